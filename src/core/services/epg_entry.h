#pragma once

#include <QDateTime>
#include <QString>

namespace velmora {

// One programme of the guide.
struct EpgEntry
{
    QString title;
    QString description;
    QDateTime start; // local time
    QDateTime stop;

    // How far the programme has run at `now`, 0 to 1; 0 for one shorter than a second.
    double progress(const QDateTime& now = QDateTime::currentDateTime()) const;
    bool operator==(const EpgEntry&) const = default;
};

} // namespace velmora
