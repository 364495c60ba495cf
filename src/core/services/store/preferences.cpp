#include "preferences.h"

namespace velmora::store {

void Preferences::read(const Json& prefs)
{
    m_prefs = Reader::object(prefs);
}

Json Preferences::value(const QString& key, const Json& fallback) const
{
    const auto it = m_prefs.find(key.toStdString());
    return it == m_prefs.end() || it->is_null() ? fallback : *it;
}

void Preferences::set(const QString& key, const Json& value)
{
    m_prefs[key.toStdString()] = value;
    m_writer.changed();
}

QString Preferences::text(const char* key, const char* fallback) const
{
    const Json stored = value(QString::fromLatin1(key), fallback);
    return stored.is_string() ? QString::fromStdString(stored.get<std::string>())
                              : QString::fromLatin1(fallback);
}

bool Preferences::flag(const char* key, bool fallback) const
{
    const Json stored = value(QString::fromLatin1(key), fallback);
    return stored.is_boolean() ? stored.get<bool>() : fallback;
}

double Preferences::number(const char* key, double fallback) const
{
    const Json stored = value(QString::fromLatin1(key), fallback);
    return stored.is_number() ? stored.get<double>() : fallback;
}

} // namespace velmora::store
