/*
 * Keeps the chosen audio and subtitle of each title as JSON entries whose place in the object is
 * their age, the oldest first. `read` admits the entries that `readable` accepts, and `find` and
 * `onlineFiles` rely on that shape without checking it again. Both remember methods go through
 * `entryFor`, which moves the title to the end and trims the front, and then save.
 */
#include "track_choices.h"

#include "core/json/text_form.h"

#include <algorithm>

namespace velmora::store {

namespace {

const char* kindName(SubtitlePick::Kind kind)
{
    switch (kind) {
    case SubtitlePick::Kind::Off:
        return "off";
    case SubtitlePick::Kind::Track:
        return "track";
    case SubtitlePick::Kind::Online:
        return "online";
    }
    // Reached just for a value outside the enum, which then counts as no subtitle.
    return "off";
}

Json trackJson(const TrackPick& pick)
{
    return Json{{"lang", pick.lang.toStdString()}, {"title", pick.title.toStdString()}};
}

TrackPick trackOf(const Json& json)
{
    return TrackPick{textOf(json, "lang"), textOf(json, "title")};
}

} // namespace

bool TrackChoices::readable(const Json& entry)
{
    if (!entry.is_object() || !entry.contains("at") || !entry.at("at").is_number_integer())
        return false;
    if (entry.contains("audio") && !entry.at("audio").is_object())
        return false;
    if (!entry.contains("subtitle"))
        return true;
    const Json& subtitle = entry.at("subtitle");
    if (!subtitle.is_object())
        return false;
    const QString kind = textOf(subtitle, "kind");
    // The name is checked on loading too, as the file may have been changed by hand: "../x" makes
    // the whole entry unreadable.
    if (kind == u"online")
        return isKeptFileName(textOf(subtitle, "file"));
    return kind == u"off" || kind == u"track";
}

void TrackChoices::read(const Json& root, Reader& reader)
{
    reader.key(root, "trackChoices", [&](const Json& v) {
        const Json& stored = Reader::object(v);
        // Gathered aside, so that one unreadable title is left out while the others load.
        Json choices = Json::object();
        for (auto it = stored.begin(); it != stored.end(); ++it) {
            if (readable(*it))
                choices[it.key()] = *it;
            else
                reader.damaged = true;
        }
        m_choices = choices;
    });
}

void TrackChoices::write(Json& root) const
{
    if (!m_choices.empty())
        root["trackChoices"] = m_choices;
}

std::optional<TrackChoice> TrackChoices::find(const QString& titleKey) const
{
    const auto it = m_choices.find(titleKey.toStdString());
    if (it == m_choices.end())
        return std::nullopt;
    TrackChoice choice;
    if (it->contains("audio"))
        choice.audio = trackOf(it->at("audio"));
    if (it->contains("subtitle")) {
        const Json& subtitle = it->at("subtitle");
        const QString kind = textOf(subtitle, "kind");
        SubtitlePick pick;
        pick.kind = kind == u"online"  ? SubtitlePick::Kind::Online
                    : kind == u"track" ? SubtitlePick::Kind::Track
                                       : SubtitlePick::Kind::Off;
        pick.track = trackOf(subtitle);
        pick.file = textOf(subtitle, "file");
        pick.contentId = textOf(subtitle, "contentId");
        choice.subtitle = pick;
    }
    return choice;
}

Json& TrackChoices::entryFor(const QString& titleKey, qint64 nowMs)
{
    // Taken out and put back: the newest choice is last, the oldest first.
    const std::string key = titleKey.toStdString();
    // An existing entry is carried over, so that a new audio choice keeps the title's subtitle
    // choice, and the other way round.
    Json entry = Json::object();
    if (const auto it = m_choices.find(key); it != m_choices.end()) {
        entry = *it;
        m_choices.erase(it);
    }
    entry["at"] = nowMs;
    m_choices[key] = std::move(entry);
    // The entry just added is last, so trimming from the front cannot take it. The reference is
    // looked up after this, because erasing moves the elements behind the erased one. It holds
    // until the next change to the choices.
    dropOldest();
    return m_choices[key];
}

void TrackChoices::dropOldest()
{
    // A loop, since `read` sets no limit: with 250 titles loaded, a choice for a new one makes
    // 251, and the 51 oldest go.
    while (qsizetype(m_choices.size()) > kMaxTitles)
        m_choices.erase(m_choices.begin());
}

void TrackChoices::rememberAudio(const QString& titleKey, const TrackPick& pick, qint64 nowMs)
{
    entryFor(titleKey, nowMs)["audio"] = trackJson(pick);
    // Writes the file without waking followers: Writer::Part has no value for track choices.
    m_writer.save();
}

void TrackChoices::rememberSubtitle(const QString& titleKey, const SubtitlePick& pick, qint64 nowMs)
{
    // Refused before entryFor, so the earlier choice and its age stay. Once stored, such an entry
    // would be unreadable at the next start.
    if (pick.kind == SubtitlePick::Kind::Online && !isKeptFileName(pick.file))
        return;
    // A whole new object replaces the old subtitle, so changing from an online file to a track
    // leaves no old file name or content id behind.
    Json subtitle = trackJson(pick.track);
    subtitle["kind"] = kindName(pick.kind);
    if (pick.kind == SubtitlePick::Kind::Online) {
        subtitle["file"] = pick.file.toStdString();
        subtitle["contentId"] = pick.contentId.toStdString();
    }
    entryFor(titleKey, nowMs)["subtitle"] = std::move(subtitle);
    m_writer.save();
}

bool TrackChoices::isKeptFileName(const QString& name)
{
    // Refusing a leading dot rules out "." and "..", and the character test below rules out
    // slashes, backslashes and colons. Letters of any script pass.
    if (name.isEmpty() || name.size() > 80 || name.startsWith(u'.'))
        return false;
    return std::all_of(name.begin(), name.end(), [](QChar c) {
        return c.isLetterOrNumber() || c == u'.' || c == u'-' || c == u'_';
    });
}

QStringList TrackChoices::onlineFiles() const
{
    QStringList files;
    for (const Json& entry : m_choices) {
        if (!entry.contains("subtitle"))
            continue;
        const Json& subtitle = entry.at("subtitle");
        if (textOf(subtitle, "kind") == u"online")
            files.append(textOf(subtitle, "file"));
    }
    return files;
}

} // namespace velmora::store
