#pragma once

#include <QObject>

namespace velmora {

// Keeps the screen saver and display sleep away while any video is shown.
// Each shown video output holds the display awake; the desktop is asked once,
// when the first holder arrives, and released with the last one.
class DisplayAwake : public QObject
{
    Q_OBJECT

public:
    static DisplayAwake* instance();

    void hold();
    void release();
    int holders() const { return m_holders; }
    bool inhibited() const { return m_cookie != 0; }

private:
    DisplayAwake() = default;
    void inhibit();
    void uninhibit();

    int m_holders = 0;
    uint m_cookie = 0;
    bool m_asking = false;
};

} // namespace velmora
