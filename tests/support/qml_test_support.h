#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantMap>
#include <memory>

namespace velmora::test {

// Collects every Qt warning (QML ones included) while it lives.
class WarningCollector
{
public:
    WarningCollector();
    ~WarningCollector();
    QStringList warnings() const;
};

// Builds a QML object from inline source; fails the test on errors.
std::unique_ptr<QObject> createQml(QQmlEngine& engine, const QByteArray& source);

// Builds `source`, where `routeScreen` names the screen `screenClass` as the
// router makes it with `args`; the screen goes with the object, after it.
std::unique_ptr<QObject> createQmlWithScreen(QQmlEngine& engine, const QByteArray& source,
                                             const QString& screenClass,
                                             const QVariantMap& args = {});

// Finds a child item by objectName, searching visual and object children.
QObject* findNamed(QObject* root, const QString& name);

// A readable test-case name: the index, then the letters and digits of `text`.
std::string caseName(size_t index, const char* text);

// Spins the event loop for `ms` milliseconds (animations, queued calls).
void settle(int ms);

} // namespace velmora::test
