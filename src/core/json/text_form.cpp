/*
 * Turns JSON values into text and parses text into numbers, so that a reader handles 7 and "7"
 * alike. Look-ups go through has(), which makes a missing key, a null and a non-object look the
 * same; textOf() then hands the value to textForm(). The parsers answer none, without throwing,
 * for text they do not accept.
 */
#include "text_form.h"

#include <charconv>
#include <cmath>

namespace velmora {

namespace {
// Decimals read the way the provider wrote them: 7.4 as "7.4", 7.0 as "7.0".
QString decimalText(double value)
{
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    // to_chars writes the shortest text that reads back as the same double: 7.0 comes out as "7"
    // and gains its ".0" here, while 1e+30 has an exponent and stays.
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}
} // namespace

QString textForm(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::string:
        return QString::fromStdString(value.get_ref<const std::string&>());
    case Json::value_t::number_integer:
        return QString::number(value.get<qint64>());
    case Json::value_t::number_unsigned:
        return QString::number(value.get<quint64>());
    case Json::value_t::number_float:
        return decimalText(value.get<double>());
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::null:
        return QStringLiteral("null");
    default:
        return QString::fromStdString(value.dump());
    }
}

bool has(const Json& object, const char* key)
{
    if (!object.is_object())
        return false;
    const auto it = object.find(key);
    return it != object.end() && !it->is_null();
}

QString textOf(const Json& object, const char* key, const QString& fallback)
{
    // has() goes first because at() throws on a missing key.
    return has(object, key) ? textForm(object.at(key)) : fallback;
}

std::optional<qint64> parseInteger(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    qsizetype i = (text[0] == u'+' || text[0] == u'-') ? 1 : 0;
    if (i == text.size())
        return std::nullopt;
    // Checked by hand because toLongLong() would let spaces around the number pass.
    for (qsizetype k = i; k < text.size(); ++k) {
        if (text[k] < u'0' || text[k] > u'9')
            return std::nullopt;
    }
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    // Digits alone can still overflow: 9223372036854775808 gives none.
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<double> parseDecimal(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    for (const QChar c : trimmed) {
        if (!(c.isDigit() || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E'))
            return std::nullopt;
    }
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<QString> httpOrNone(const QString& text)
{
    return startsWithHttp(text) ? std::optional<QString>(text) : std::nullopt;
}

} // namespace velmora
