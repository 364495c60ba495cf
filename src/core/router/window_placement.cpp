/*
 * Restores the main window's geometry and state from a small JSON file and writes them back after
 * changes. attach() restores first and then listens to the window; the handlers update m_normal
 * and the two flags and start a one-second timer that ends in save(). m_normal holds the last
 * windowed geometry even while the window is maximised or full screen, so there is a size to come
 * back to.
 */
#include "window_placement.h"

#include "core/json/json.h"
#include "core/playback/immersive_mode.h"

#include <QFile>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QSaveFile>
#include <QScreen>

namespace velmora {

namespace {

constexpr QSize kFirstSize(1280, 720);
constexpr qint64 kMaxFileBytes = 4096;

int numberOr(const Json& json, const char* key, int fallback)
{
    if (!json.contains(key) || !json.at(key).is_number_integer())
        return fallback;
    const auto value = json.at(key).get<qint64>();
    // The range is checked before narrowing to int, and it also keeps the rectangle sums in
    // restore() far from overflow.
    return value < -100000 || value > 100000 ? fallback : int(value);
}

// The available area of the screen that holds most of `rect`, if any.
std::optional<QRect> screenAreaFor(const QRect& rect)
{
    std::optional<QRect> best;
    qint64 bestArea = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect shared = screen->availableGeometry().intersected(rect);
        const qint64 area = qint64(shared.width()) * shared.height();
        // A screen that does not touch `rect` shares an area of 0, which never exceeds bestArea;
        // with no overlap anywhere the result stays empty.
        if (area > bestArea) {
            bestArea = area;
            best = screen->availableGeometry();
        }
    }
    return best;
}

QRect centredOnPrimary(QSize size)
{
    const QScreen* primary = QGuiApplication::primaryScreen();
    // Without a primary screen the area is the window's own size at the origin, so the sums below
    // still hold.
    const QRect area = primary ? primary->availableGeometry() : QRect(QPoint(0, 0), size);
    size = size.boundedTo(area.size());
    return QRect(area.center() - QPoint(size.width() / 2, size.height() / 2), size);
}

} // namespace

WindowPlacement* WindowPlacement::instance()
{
    static WindowPlacement* placement = new WindowPlacement;
    return placement;
}

WindowPlacement* WindowPlacement::create(QQmlEngine*, QJSEngine*)
{
    WindowPlacement* placement = instance();
    // The instance is shared with C++ code, so the QML engine must not delete it.
    QQmlEngine::setObjectOwnership(placement, QQmlEngine::CppOwnership);
    return placement;
}

void WindowPlacement::attach(QWindow* window, const QString& file)
{
    m_window = window;
    m_file = file;
    m_saveSoon.setSingleShot(true);
    m_saveSoon.setInterval(1000);
    connect(&m_saveSoon, &QTimer::timeout, this, &WindowPlacement::save, Qt::UniqueConnection);
    // Runs before the geometry signals are connected, so placing the window does not count as a
    // change to keep.
    restore();
    for (const auto moved :
         {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged})
        connect(window, moved, this, &WindowPlacement::keepGeometry);
    connect(window, &QWindow::visibilityChanged, this, &WindowPlacement::keepVisibility);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &WindowPlacement::save,
            Qt::UniqueConnection);
}

void WindowPlacement::restore()
{
    Json kept = Json::object();
    QFile in(m_file);
    // A missing file has size 0 and then fails to open, which leaves the empty object and so the
    // first-start placement.
    if (in.size() <= kMaxFileBytes && in.open(QIODevice::ReadOnly)) {
        try {
            kept = readJson(in.readAll().toStdString());
        } catch (const std::exception&) {
            kept = Json::object(); // a damaged file places the window as at a first start
        }
    }
    // Valid JSON may still be a list or a number, and the lookups by key below need an object.
    if (!kept.is_object())
        kept = Json::object();
    const QSize minimum = m_window->minimumSize();
    const int width = numberOr(kept, "width", 0), height = numberOr(kept, "height", 0);
    const QRect wanted(numberOr(kept, "x", 0), numberOr(kept, "y", 0),
                       std::max(width, minimum.width()), std::max(height, minimum.height()));
    const bool sized = width > 0 && height > 0;
    const std::optional<QRect> area = sized ? screenAreaFor(wanted) : std::nullopt;
    if (area) {
        // Shrunk to the screen first, so that the upper bound of each clamp is not below its lower
        // one. On an area 1920 wide starting at 0, right() is 1919; a window 1280 wide kept at x
        // 1500 moves to 1919 - 1280 + 1 = 640.
        const QSize size = wanted.size().boundedTo(area->size());
        const QPoint topLeft(
            std::clamp(wanted.x(), area->left(), area->right() - size.width() + 1),
            std::clamp(wanted.y(), area->top(), area->bottom() - size.height() + 1));
        m_normal = QRect(topLeft, size);
    } else {
        m_normal = centredOnPrimary(kFirstSize);
    }
    m_maximized = kept.value("maximized", false) == true;
    m_fullScreen = kept.value("fullScreen", false) == true;

    m_changing = true;
    // Set before the window is shown maximised or full screen, so it has a normal geometry to
    // return to.
    m_window->setGeometry(m_normal);
    if (m_fullScreen)
        m_window->showFullScreen();
    else if (m_maximized)
        m_window->showMaximized();
    else
        m_window->showNormal();
    m_changing = false;
}

void WindowPlacement::toggleFullScreen()
{
    if (!m_window)
        return;
    m_changing = true;
    if (m_window->visibility() == QWindow::FullScreen) {
        m_fullScreen = false;
        if (m_maximized)
            m_window->showMaximized();
        else
            m_window->showNormal();
    } else {
        // m_maximized is left alone, so the next toggle returns to a maximised window if it was
        // one.
        m_fullScreen = true;
        m_window->showFullScreen();
    }
    m_changing = false;
    // Started here because the handlers ignore changes made while m_changing is set.
    m_saveSoon.start();
}

void WindowPlacement::keepGeometry()
{
    if (m_changing || !m_window || m_window->visibility() != QWindow::Windowed)
        return;
    m_normal = m_window->geometry();
    // Each change restarts the timer, so a drag leads to one write, a second after its last step.
    m_saveSoon.start();
}

void WindowPlacement::keepVisibility(QWindow::Visibility visibility)
{
    if (m_changing || !m_window || ImmersiveMode::instance()->isImmersive(m_window))
        return;
    // Minimised, hidden and full-screen states are passed over, so they do not overwrite what the
    // window returns to.
    if (visibility == QWindow::Maximized || visibility == QWindow::Windowed) {
        m_maximized = visibility == QWindow::Maximized;
        m_fullScreen = false;
        m_saveSoon.start();
    }
}

void WindowPlacement::save()
{
    // Drops a pending write, since this one already holds the latest values.
    m_saveSoon.stop();
    if (m_file.isEmpty())
        return;
    const Json kept{{"x", m_normal.x()},         {"y", m_normal.y()},
                    {"width", m_normal.width()}, {"height", m_normal.height()},
                    {"maximized", m_maximized},  {"fullScreen", m_fullScreen}};
    // QSaveFile replaces the old file only on commit(), so an interrupted write leaves the
    // previous placement intact.
    QSaveFile out(m_file);
    if (out.open(QIODevice::WriteOnly)) {
        out.write(QByteArray::fromStdString(kept.dump()));
        out.commit(); // a window placement that cannot be kept is placed afresh next time
    }
}

} // namespace velmora
