#pragma once

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// Whether a held key is repeating anywhere in the program. A remote's held
// arrow passes rows and cards by the dozen a second: views use this to skip
// work for what only flashes by (pictures are asked for once the key is let
// go, for what is then near the view).
class HeldKeys : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool repeating READ repeating NOTIFY repeatingChanged)

public:
    explicit HeldKeys(QObject* parent = nullptr);

    bool repeating() const { return m_repeating; }

signals:
    void repeatingChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setRepeating(bool repeating);

    bool m_repeating = false;
    // Ends a hold whose release never arrived (the window lost the keys).
    QTimer m_quiet;
};

} // namespace velmora
