#pragma once

#include <QLocale>
#include <QString>

namespace velmora {

// A playback speed as the player and the settings show it: the shortest
// text that reads back as the same number, with a digit after the point
// ("1.0x", "0.75x").
inline QString speedText(double rate)
{
    QString text = QString::number(rate, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text + u'x';
}

} // namespace velmora
