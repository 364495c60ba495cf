#pragma once

#include <QString>
#include <exception>
#include <optional>

namespace velmora {

// The failures of asynchronous operations. Messages never carry a URL:
// provider URLs hold the user's password.
class AppError : public std::exception
{
public:
    explicit AppError(QString message);
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The request did not give an answer that counts: no connection, a time-out,
// a status that the request's rule does not accept, or an answer larger than
// the client takes.
class RequestError : public AppError
{
public:
    enum class Kind { Connection, Timeout, Status, TooLarge };
    RequestError(Kind kind, QString message, std::optional<int> status = std::nullopt);

    Kind kind() const { return m_kind; }
    std::optional<int> status() const { return m_status; }

private:
    Kind m_kind;
    std::optional<int> m_status;
};

// An answer arrived but could not be read (not JSON, the wrong shape).
class FormatError : public AppError
{
public:
    using AppError::AppError;
};

// The provider does not have what was asked for.
class NotFoundError : public AppError
{
public:
    using AppError::AppError;
};

// A failure whose text is shown to the user as it stands.
class UserError : public AppError
{
public:
    using AppError::AppError;
};

} // namespace velmora
