#pragma once

#include "store_part.h"

#include <QString>

namespace velmora::store {

// "prefs": the settings, each a JSON value under its own name.
class Preferences
{
public:
    explicit Preferences(Writer& writer) : m_writer(writer) {}

    void read(const Json& prefs);
    const Json& json() const { return m_prefs; }
    Json& json() { return m_prefs; }

    // The stored value, or `fallback` when it is absent or null.
    Json value(const QString& key, const Json& fallback) const;
    void set(const QString& key, const Json& value);

    QString text(const char* key, const char* fallback) const;
    bool flag(const char* key, bool fallback) const;
    double number(const char* key, double fallback) const;

private:
    Writer& m_writer;
    Json m_prefs = Json::object();
};

} // namespace velmora::store
