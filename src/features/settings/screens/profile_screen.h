#pragma once

#include "shared/screens/screen.h"

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <qcorotask.h>

namespace velmora {

class ProfileService;

// "/profiles": the optional cloud profile. Signed out, a phone links it by
// QR code, or the form signs in to a profile or creates one; signed in, it
// offers "Sync now" and "Sign out". Which view shows follows the store.
class ProfileScreen : public velmora::Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the router")

    Q_PROPERTY(bool signedIn READ signedIn NOTIFY profileChanged)
    Q_PROPERTY(QString profileName READ profileName NOTIFY profileChanged)
    Q_PROPERTY(bool createMode READ createMode NOTIFY createModeChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool syncing READ syncing NOTIFY syncingChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(QString qrPayload READ qrPayload NOTIFY qrPayloadChanged)

public:
    static constexpr std::chrono::seconds kPollInterval{3};

    explicit ProfileScreen(QObject* parent = nullptr);

    // Starts the phone link when no profile is signed in.
    Q_INVOKABLE void open();
    // Back to the page under it, or to Settings.
    Q_INVOKABLE void back();

    bool signedIn() const;
    QString profileName() const;
    bool createMode() const { return m_createMode; }
    bool busy() const { return m_busy; }
    bool syncing() const { return m_syncing; }
    QString errorText() const { return m_errorText; }
    QString qrPayload() const { return m_qrPayload; }
    bool polling() const { return m_poll.isActive(); }

    Q_INVOKABLE void toggleMode();
    Q_INVOKABLE void submit(const QString& username, const QString& password,
                            const QString& displayName)
    {
        send(username, password, displayName);
    }
    Q_INVOKABLE void syncNow() { sync(); }
    Q_INVOKABLE void signOut();

    QCoro::Task<> send(QString username, QString password, QString displayName);
    QCoro::Task<> sync();
    QCoro::Task<> startLink();
    QCoro::Task<> pollLink();

    // What a failed sign-up or sign-in tells the user.
    static QString failureText(const std::exception& error);

signals:
    // Whether a profile is signed in, and its name.
    void profileChanged();
    void createModeChanged();
    void busyChanged();
    void syncingChanged();
    void errorTextChanged();
    void qrPayloadChanged();

protected:
    void watchServices() override;

private:
    QTimer m_poll;
    QString m_linkCode;
    QString m_qrPayload;
    QString m_errorText;
    bool m_createMode = false;
    bool m_busy = false;
    bool m_syncing = false;
    bool m_polling = false; // a poll request is out
};

} // namespace velmora
