#pragma once

#include <QString>
#include <exception>

namespace velmora {

// Why a page's content could not be shown, told as what happened: a title
// the provider says does not exist is "not found"; a provider that could not
// be reached or answered with an error is said to be so, and may be asked
// again.
struct LoadFailure
{
    QString text;           // "" when nothing failed
    bool retryable = false; // not for "not found": asking again changes nothing

    static LoadFailure of(const std::exception& error, const QString& notFoundText);
    bool failed() const { return !text.isEmpty(); }
};

} // namespace velmora
