/*
 * Sorts a caught exception by its dynamic type into a text for the page and a flag for offering a
 * retry.
 */
#include "load_failure.h"

#include "core/net/errors.h"

namespace velmora {

LoadFailure LoadFailure::of(const std::exception& error, const QString& notFoundText)
{
    if (dynamic_cast<const NotFoundError*>(&error))
        return {notFoundText, false};
    // Kinds other than these two, and exceptions of any other type, fall through to the general
    // answer below.
    if (const auto* request = dynamic_cast<const RequestError*>(&error)) {
        if (request->kind() == RequestError::Kind::Connection ||
            request->kind() == RequestError::Kind::Timeout)
            return {QStringLiteral("Could not reach the provider"), true};
    }
    return {QStringLiteral("The provider answered with an error"), true};
}

} // namespace velmora
