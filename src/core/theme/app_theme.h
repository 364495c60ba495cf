#pragma once

#include "guide_metrics.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// The one dark theme: text styles, shapes and spacing shared by every screen.
class AppTheme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString defaultFamily READ defaultFamily CONSTANT)
    Q_PROPERTY(QString displayFamily READ displayFamily CONSTANT)

    Q_PROPERTY(QFont displayLarge READ displayLarge CONSTANT)
    Q_PROPERTY(QFont displayMedium READ displayMedium CONSTANT)
    Q_PROPERTY(QFont displaySmall READ displaySmall CONSTANT)
    Q_PROPERTY(QFont headlineLarge READ headlineLarge CONSTANT)
    Q_PROPERTY(QFont headlineMedium READ headlineMedium CONSTANT)
    Q_PROPERTY(QFont headlineSmall READ headlineSmall CONSTANT)
    Q_PROPERTY(QFont titleLarge READ titleLarge CONSTANT)
    Q_PROPERTY(QFont titleMedium READ titleMedium CONSTANT)
    Q_PROPERTY(QFont titleSmall READ titleSmall CONSTANT)
    Q_PROPERTY(QFont bodyLarge READ bodyLarge CONSTANT)
    Q_PROPERTY(QFont bodyMedium READ bodyMedium CONSTANT)
    Q_PROPERTY(QFont bodySmall READ bodySmall CONSTANT)
    Q_PROPERTY(QFont labelLarge READ labelLarge CONSTANT)
    Q_PROPERTY(QFont buttonLabel READ buttonLabel CONSTANT)

    Q_PROPERTY(int cardRadius MEMBER cardRadius CONSTANT)
    Q_PROPERTY(int fieldRadius MEMBER fieldRadius CONSTANT)
    Q_PROPERTY(int dividerThickness MEMBER dividerThickness CONSTANT)
    Q_PROPERTY(int buttonPaddingH MEMBER buttonPaddingH CONSTANT)
    Q_PROPERTY(int buttonPaddingV MEMBER buttonPaddingV CONSTANT)
    Q_PROPERTY(int themeChangeMs MEMBER themeChangeMs CONSTANT)
    Q_PROPERTY(int pageTitleSize MEMBER pageTitleSize CONSTANT)
    Q_PROPERTY(int pageSpinnerSize MEMBER pageSpinnerSize CONSTANT)
    Q_PROPERTY(int inlineSpinnerSize MEMBER inlineSpinnerSize CONSTANT)
    Q_PROPERTY(int posterCardWidth MEMBER posterCardWidth CONSTANT)
    Q_PROPERTY(int onTvCardWidth MEMBER onTvCardWidth CONSTANT)
    Q_PROPERTY(int onTvCardHeight MEMBER onTvCardHeight CONSTANT)
    Q_PROPERTY(int focusRingWidth MEMBER focusRingWidth CONSTANT)
    Q_PROPERTY(int sidebarRailWidth MEMBER sidebarRailWidth CONSTANT)
    Q_PROPERTY(int focusRingGap MEMBER focusRingGap CONSTANT)
    Q_PROPERTY(qreal posterCardRatio MEMBER posterCardRatio CONSTANT)
    // The programme guide's geometry (guide_metrics.h).
    Q_PROPERTY(int guideWindowMinutes MEMBER guideWindowMinutes CONSTANT)
    Q_PROPERTY(int guideChannelColumn MEMBER guideChannelColumn CONSTANT)
    Q_PROPERTY(int guideRowHeight MEMBER guideRowHeight CONSTANT)
    Q_PROPERTY(int guidePageHalfHours MEMBER guidePageHalfHours CONSTANT)
    Q_PROPERTY(int guidePageHalfHourWidth MEMBER guidePageHalfHourWidth CONSTANT)

public:
    using QObject::QObject;

    static QString defaultFamily() { return QStringLiteral("Inter"); }
    static QString displayFamily() { return QStringLiteral("Rajdhani"); }

    static QFont displayLarge();
    static QFont displayMedium();
    static QFont displaySmall();
    static QFont headlineLarge();
    static QFont headlineMedium();
    static QFont headlineSmall();
    static QFont titleLarge();
    static QFont titleMedium();
    static QFont titleSmall();
    static QFont bodyLarge();
    static QFont bodyMedium();
    static QFont bodySmall();
    static QFont labelLarge();
    static QFont buttonLabel();

    // The colour a text style draws in: white, except the body styles.
    Q_INVOKABLE static QColor styleColor(const QString& style);

    // Loads the bundled font files and makes "Inter" the application's font.
    // Returns false when a font could not be loaded.
    static bool installFonts();

    static constexpr int cardRadius = 12;
    static constexpr int fieldRadius = 8;
    static constexpr int dividerThickness = 1;
    static constexpr int buttonPaddingH = 24;
    static constexpr int buttonPaddingV = 14;
    static constexpr int themeChangeMs = 200;
    // A page's title ("SETTINGS", a category's name), and the spinner of a
    // page that loads; the small one sits in a line of text or a button.
    static constexpr int pageTitleSize = 28;
    static constexpr int pageSpinnerSize = 36;
    static constexpr int inlineSpinnerSize = 18;
    // A poster card in a row; grids fit as many columns as cards this wide
    // allow. Its width to its height with the title under it.
    static constexpr int posterCardWidth = 150;
    static constexpr qreal posterCardRatio = 0.6;
    // A programme card of the search's "On TV" row.
    static constexpr int onTvCardWidth = 280;
    static constexpr int onTvCardHeight = 118;
    // The one focus look of every control a remote reaches: an accent ring
    // this wide, this far outside the control.
    static constexpr int focusRingWidth = 3;
    static constexpr int focusRingGap = 3;
    // The navigation rail collapsed; the page starts right of it, and the
    // rail widens over the page, never pushing it.
    static constexpr int sidebarRailWidth = 72;
    static constexpr int guideWindowMinutes = guide::kWindowMinutes;
    static constexpr int guideChannelColumn = guide::kChannelColumn;
    static constexpr int guideRowHeight = guide::kRowHeight;
    static constexpr int guidePageHalfHours = guide::kPageHalfHours;
    static constexpr int guidePageHalfHourWidth = guide::kPageHalfHourWidth;
};

} // namespace velmora
