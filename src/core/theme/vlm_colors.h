/*
 * Holds the application's colours as static constants, which C++ reads directly and QML reads
 * through the constant properties of a singleton. Solid colours come first, the translucent ones
 * after them. A translucent colour repeats the red, green and blue of its solid one as plain
 * numbers, so nothing keeps the two in step: changing one means changing the others by hand.
 */
#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// The palette. Screens use these values directly.
class VlmColors : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor background MEMBER background CONSTANT)
    Q_PROPERTY(QColor surface MEMBER surface CONSTANT)
    Q_PROPERTY(QColor card MEMBER card CONSTANT)
    Q_PROPERTY(QColor field MEMBER field CONSTANT)
    Q_PROPERTY(QColor placeholderHighlight MEMBER placeholderHighlight CONSTANT)
    Q_PROPERTY(QColor accent MEMBER accent CONSTANT)
    Q_PROPERTY(QColor accentEnd MEMBER accentEnd CONSTANT)
    Q_PROPERTY(QColor secondary MEMBER secondary CONSTANT)
    Q_PROPERTY(QColor error MEMBER error CONSTANT)
    Q_PROPERTY(QColor rating MEMBER rating CONSTANT)
    Q_PROPERTY(QColor textSecondary MEMBER textSecondary CONSTANT)
    Q_PROPERTY(QColor textMuted MEMBER textMuted CONSTANT)
    Q_PROPERTY(QColor white MEMBER white CONSTANT)
    // The colour of `orangeGlow` (despite the name, the accent at 40 %).
    Q_PROPERTY(QColor glow MEMBER glow CONSTANT)
    // Tints: the accent behind a selected or focused entry, its border, the
    // focused programme; the error box; the dimming behind dialogs and over video.
    Q_PROPERTY(QColor accentTint MEMBER accentTint CONSTANT)
    Q_PROPERTY(QColor accentBorder MEMBER accentBorder CONSTANT)
    Q_PROPERTY(QColor accentFocus MEMBER accentFocus CONSTANT)
    Q_PROPERTY(QColor errorTint MEMBER errorTint CONSTANT)
    Q_PROPERTY(QColor errorBorder MEMBER errorBorder CONSTANT)
    Q_PROPERTY(QColor scrim MEMBER scrim CONSTANT)
    Q_PROPERTY(QColor backgroundVeil MEMBER backgroundVeil CONSTANT)

public:
    using QObject::QObject;

    // Three values make an opaque colour, as alpha defaults to 255. backgroundVeil repeats these
    // three.
    static inline const QColor background{0x05, 0x06, 0x15};
    static inline const QColor surface{0x13, 0x14, 0x2B};
    static inline const QColor card{0x14, 0x15, 0x2E};
    static inline const QColor field{0x1E, 0x20, 0x40};
    static inline const QColor placeholderHighlight{0x27, 0x2A, 0x52};
    // glow, accentTint, accentBorder and accentFocus repeat these numbers and must change with
    // them.
    static inline const QColor accent{0x4C, 0x7D, 0xFF};
    static inline const QColor accentEnd{0x9B, 0x4D, 0xFF};
    static inline const QColor secondary{0xB1, 0x4D, 0xFF};
    // errorTint and errorBorder repeat these numbers.
    static inline const QColor error{0xF4, 0x43, 0x36};
    static inline const QColor rating{0xFF, 0xB3, 0x00};
    // AppTheme::styleColor() gives this to bodyLarge and bodyMedium, textMuted to bodySmall and
    // white to the other styles.
    static inline const QColor textSecondary{0xB0, 0xB0, 0xB0};
    static inline const QColor textMuted{0x66, 0x66, 0x66};
    static inline const QColor white{0xFF, 0xFF, 0xFF};
    // The fourth value is alpha from 0 to 255: 102 / 255 is 40 %. accentBorder has the same value
    // but is a constant of its own, so either can change alone.
    static inline const QColor glow{0x4C, 0x7D, 0xFF, 102};

    // Alpha is the share times 255, rounded: 0.15 * 255 = 38.25, so 38.
    static inline const QColor accentTint{0x4C, 0x7D, 0xFF, 38};      // 15 %
    static inline const QColor accentBorder{0x4C, 0x7D, 0xFF, 102};   // 40 %
    static inline const QColor accentFocus{0x4C, 0x7D, 0xFF, 64};     // 25 %
    static inline const QColor errorTint{0xF4, 0x43, 0x36, 31};       // 12 %
    static inline const QColor errorBorder{0xF4, 0x43, 0x36, 153};    // 60 %
    static inline const QColor scrim{0, 0, 0, 153};                   // 60 %
    // 0.9 * 255 = 229.5, rounded up to 230.
    static inline const QColor backgroundVeil{0x05, 0x06, 0x15, 230}; // 90 %
};

} // namespace velmora
