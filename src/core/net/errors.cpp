/*
 * Keeps a UTF-8 copy of each message, so that what() can return a lasting pointer.
 */
#include "errors.h"

namespace velmora {

AppError::AppError(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

RequestError::RequestError(Kind kind, QString message, std::optional<int> status)
    : AppError(std::move(message)), m_kind(kind), m_status(status)
{}

} // namespace velmora
