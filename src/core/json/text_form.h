#pragma once

#include "json.h"

#include <QString>
#include <optional>

namespace velmora {

// Providers send the same key as a number on one panel and as a string on
// the next, so every reader takes a value's text form before parsing it.

// A string as it is, a number in decimal, true/false, null as "null".
QString textForm(const Json& value);

// The text form of object[key], or `fallback` when the key is absent or null
// (or `object` is not an object).
QString textOf(const Json& object, const char* key, const QString& fallback = QString());

// Whether object[key] is present and not null.
bool has(const Json& object, const char* key);

// A whole decimal number with an optional sign; nothing else.
std::optional<qint64> parseInteger(const QString& text);

// A finite decimal number ("7.4", "-3", "1e2"); nothing else.
std::optional<double> parseDecimal(const QString& text);

// Whether a value's text begins with "http" (the test for usable image links).
inline bool startsWithHttp(const QString& text)
{
    return text.startsWith(QLatin1String("http"));
}

// The text when it starts with http, else none.
std::optional<QString> httpOrNone(const QString& text);

} // namespace velmora
