#pragma once

#include <QString>
#include <QTime>

namespace velmora {

// A guide time as the user chose to read it: "21:05" on the 24-hour clock,
// "9:05 PM" on the 12-hour one (hour 0 and hour 12 read 12).
inline QString clockText(const QTime& time, bool twentyFour)
{
    if (twentyFour)
        return QStringLiteral("%1:%2")
            .arg(time.hour(), 2, 10, QChar(u'0'))
            .arg(time.minute(), 2, 10, QChar(u'0'));
    const int hour = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
    return QStringLiteral("%1:%2 %3")
        .arg(hour)
        .arg(time.minute(), 2, 10, QChar(u'0'))
        .arg(time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

} // namespace velmora
