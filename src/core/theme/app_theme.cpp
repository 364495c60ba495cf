/*
 * Builds the text styles from two font families and loads the bundled files those families come
 * from. Display and headline styles use displayFamily(), title, body, label and button styles
 * defaultFamily(); each goes through style(), which lets familyFor() pick the installed face. That
 * lookup sees just what is installed at the time of the call, so installFonts() has to run before
 * a style is first read.
 */
#include "app_theme.h"

#include "vlm_colors.h"

#include <QDirIterator>
#include <QFontDatabase>
#include <QGuiApplication>

namespace velmora {

namespace {
// Some font files name their medium and semi-bold faces as families of their
// own ("Rajdhani SemiBold"); use that face where it exists, so the weight is
// the designed one rather than a synthesised one.
QString familyFor(const QString& family, int weight)
{
    const QStringList installed = QFontDatabase::families();
    // For example "Rajdhani" at DemiBold asks for "Rajdhani SemiBold". Normal and Bold have no
    // suffix and keep the plain family.
    const QString face = weight == QFont::Medium     ? QStringLiteral(" Medium")
                         : weight == QFont::DemiBold ? QStringLiteral(" SemiBold")
                                                     : QString();
    if (!face.isEmpty() && installed.contains(family + face))
        return family + face;
    return family;
}

QFont style(const QString& family, int pixelSize, int weight, qreal letterSpacing = 0)
{
    QFont font(familyFor(family, weight));
    font.setPixelSize(pixelSize);
    // Set even when the family already names the weight; without it the font would ask for Normal.
    font.setWeight(QFont::Weight(weight));
    if (letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

constexpr int Normal = QFont::Normal;
constexpr int Medium = QFont::Medium;
// Qt's name for this weight is DemiBold; the font files say SemiBold.
constexpr int SemiBold = QFont::DemiBold;
constexpr int Bold = QFont::Bold;
} // namespace

QFont AppTheme::displayLarge()
{
    return style(displayFamily(), 57, Bold, -0.5);
}
QFont AppTheme::displayMedium()
{
    return style(displayFamily(), 45, Bold);
}
QFont AppTheme::displaySmall()
{
    return style(displayFamily(), 36, SemiBold);
}
QFont AppTheme::headlineLarge()
{
    return style(displayFamily(), 32, Bold);
}
QFont AppTheme::headlineMedium()
{
    return style(displayFamily(), 28, SemiBold);
}
QFont AppTheme::headlineSmall()
{
    return style(displayFamily(), 24, SemiBold);
}
QFont AppTheme::titleLarge()
{
    return style(defaultFamily(), 22, SemiBold);
}
QFont AppTheme::titleMedium()
{
    return style(defaultFamily(), 16, Medium);
}
QFont AppTheme::titleSmall()
{
    return style(defaultFamily(), 14, Medium);
}
QFont AppTheme::bodyLarge()
{
    return style(defaultFamily(), 16, Normal);
}
QFont AppTheme::bodyMedium()
{
    return style(defaultFamily(), 14, Normal);
}
QFont AppTheme::bodySmall()
{
    return style(defaultFamily(), 12, Normal);
}
QFont AppTheme::labelLarge()
{
    return style(defaultFamily(), 14, SemiBold);
}
QFont AppTheme::buttonLabel()
{
    return style(defaultFamily(), 15, SemiBold);
}

// The name is compared literally with the property names, case included; an unknown one gets
// white.
QColor AppTheme::styleColor(const QString& style)
{
    if (style == u"bodyLarge" || style == u"bodyMedium")
        return VlmColors::textSecondary;
    if (style == u"bodySmall")
        return VlmColors::textMuted;
    return VlmColors::white;
}

bool AppTheme::installFonts()
{
    bool allLoaded = true;
    QDirIterator fonts(QStringLiteral(":/fonts"), {"*.ttf", "*.otf", "*.woff"}, QDir::Files,
                       QDirIterator::Subdirectories);
    int loaded = 0;
    while (fonts.hasNext()) {
        // addApplicationFont returns -1 on failure. One bad file is remembered but does not stop
        // the rest from loading.
        if (QFontDatabase::addApplicationFont(fonts.next()) < 0)
            allLoaded = false;
        else
            ++loaded;
    }
    QFont font(defaultFamily());
    font.setPixelSize(14);
    QGuiApplication::setFont(font);
    // With no font files found allLoaded is still true, so the count is what turns that case into
    // a failure.
    return allLoaded && loaded > 0;
}

} // namespace velmora
