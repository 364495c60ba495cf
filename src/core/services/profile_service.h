#pragma once

#include "api_client.h"

#include <QObject>
#include <QTimer>
#include <chrono>
#include <optional>

namespace velmora {

class LocalStore;

// The optional cloud profile: signs in to one, and keeps the library in step
// with it (pull and merge at sign-in and start-up, one upload a few seconds
// after the last local change).
class ProfileService : public QObject
{
    Q_OBJECT

public:
    static ProfileService* instance();
    ProfileService(ApiClient* api, LocalStore* store, QObject* parent = nullptr);

    // The quiet time after the last change before the library is uploaded.
    void setUploadDelay(std::chrono::milliseconds delay) { m_uploadDelay = delay; }

    bool signedIn() const;

    QCoro::Task<> bootstrap();
    QCoro::Task<> signup(QString username, QString password, QString displayName);
    QCoro::Task<> login(QString username, QString password);
    QCoro::Task<> onSignedIn(QString profileId, std::optional<QString> displayName);
    void logout();
    QCoro::Task<Json> linkInit();
    QCoro::Task<Json> linkPoll(QString code);
    // Failures leave the local library as it was and never throw; each
    // gives "" when it worked, else why not, for a caller that tells the user.
    QCoro::Task<QString> pull();
    QCoro::Task<QString> push();

    bool uploadPending() const { return m_uploadTimer.isActive(); }

private:
    void wireAutoPush();
    QCoro::Task<> signInWith(ApiClient::Request request);
    Headers profileHeader() const;

    ApiClient* m_api;
    LocalStore* m_store;
    QTimer m_uploadTimer;
    std::chrono::milliseconds m_uploadDelay{3000};
    bool m_autoPush = false;
    // The profile whose library was pulled in this run: only its library is
    // ever uploaded, so a glitch at sign-in on a new device cannot replace
    // the cloud library with an empty one.
    std::optional<QString> m_pulledProfile;
};

} // namespace velmora
