/*
 * Holds the settings as one JSON object and gives typed access to them by name. Setters lead to
 * set(), which keeps a changed value, asks the writer to save and raises the setting's signal
 * through the table pairing names with signals. Typed getters go through value() and fall back
 * when the JSON type does not fit. Changes made through the mutable json() neither save nor
 * signal.
 */
#include "preferences.h"

#include <array>
#include <utility>

namespace velmora {

namespace {

using Signal = void (Preferences::*)();

// Each setting's name in the file and the signal it raises.
const std::array<std::pair<const char*, Signal>, 13> kSignals = {{
    {"hideAdult", &Preferences::hideAdultChanged},
    {"resumeLast", &Preferences::resumeLastChanged},
    {"autoSignIn", &Preferences::autoSignInChanged},
    {"epg24h", &Preferences::epg24hChanged},
    {"preferredQuality", &Preferences::preferredQualityChanged},
    {"subtitleLang", &Preferences::subtitleLangChanged},
    {"playbackSpeed", &Preferences::playbackSpeedChanged},
    {"recordBefore", &Preferences::recordBeforeChanged},
    {"recordAfter", &Preferences::recordAfterChanged},
    {"playlistAuto", &Preferences::playlistAutoChanged},
    {"epgAuto", &Preferences::epgAutoChanged},
    {"playlistLastUpdate", &Preferences::playlistLastUpdateChanged},
    {"epgLastUpdate", &Preferences::epgLastUpdateChanged},
}};

// The auto-update choices as the file names them, in the enum's order.
constexpr std::array<const char*, 4> kAutoUpdateNames = {"off", "startup", "daily", "weekly"};

} // namespace

Preferences::Preferences(store::Writer& writer, QObject* parent) : QObject(parent), m_writer(writer)
{}

void Preferences::read(const Json& prefs)
{
    // Replaced before the signals go out, so their handlers read the new values. No comparison is
    // made: settings that stayed the same are signalled too.
    m_prefs = store::Reader::object(prefs);
    for (const auto& [key, signal] : kSignals)
        emit(this->*signal)();
}

Json Preferences::value(const QString& key, const Json& fallback) const
{
    const auto it = m_prefs.find(key.toStdString());
    // A stored null counts as missing and gives the fallback.
    return it == m_prefs.end() || it->is_null() ? fallback : *it;
}

void Preferences::set(const QString& key, const Json& value)
{
    const std::string name = key.toStdString();
    // An equal value stops here, which spares a file write and keeps a handler that sets the same
    // value again from looping.
    if (const auto it = m_prefs.find(name); it != m_prefs.end() && *it == value)
        return;
    m_prefs[name] = value;
    m_writer.save();
    announce(name);
}

void Preferences::announce(const std::string& key)
{
    // A name outside the table, such as "lockedCats", is saved but raises no signal.
    for (const auto& [name, signal] : kSignals)
        if (key == name)
            emit(this->*signal)();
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

Preferences::AutoUpdate Preferences::autoUpdate(const char* key) const
{
    const QString stored = text(key, "off");
    // The position in the table is the enum's value: "daily" is found at 2 and becomes
    // AutoUpdate::Daily. Unknown text gives Off.
    for (std::size_t i = 0; i < kAutoUpdateNames.size(); ++i)
        if (stored == QLatin1String(kAutoUpdateNames[i]))
            return AutoUpdate(i);
    return AutoUpdate::Off;
}

// The same table read the other way, so a new choice needs the same position in the enum and in
// the names.
void Preferences::setAutoUpdate(const char* key, AutoUpdate value)
{
    set(QString::fromLatin1(key), kAutoUpdateNames[std::size_t(value)]);
}

} // namespace velmora
