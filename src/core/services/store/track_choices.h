#pragma once

#include "store_part.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace velmora::store {

// A track of the stream, known by what it says of itself: its id may differ
// in another file of the same title (another episode, another quality).
struct TrackPick
{
    QString lang;
    QString title;
    bool operator==(const TrackPick&) const = default;
};

// What the user chose to read: nothing, one of the stream's tracks, or a
// file found online. An online file belongs to one item (`contentId`); the
// other episodes of a series get its language instead.
struct SubtitlePick
{
    enum class Kind { Off, Track, Online };
    Kind kind = Kind::Off;
    TrackPick track;
    QString file; // Online: the kept file's name, in the store's subtitle folder
    QString contentId;
    bool operator==(const SubtitlePick&) const = default;
};

struct TrackChoice
{
    std::optional<TrackPick> audio;
    std::optional<SubtitlePick> subtitle;
};

// The audio and subtitle tracks chosen per title ("trackChoices", keyed by
// the title's progress key, so that a series keeps one choice for all its
// episodes). At most kMaxTitles: the one chosen longest ago goes first.
class TrackChoices
{
public:
    static constexpr qsizetype kMaxTitles = 200;

    explicit TrackChoices(Writer& writer) : m_writer(writer) {}

    void read(const Json& root, Reader& reader);
    // Writes the key only once a choice was made.
    void write(Json& root) const;

    std::optional<TrackChoice> find(const QString& titleKey) const;
    void rememberAudio(const QString& titleKey, const TrackPick& pick, qint64 nowMs);
    void rememberSubtitle(const QString& titleKey, const SubtitlePick& pick, qint64 nowMs);
    // The online files some choice still names.
    QStringList onlineFiles() const;
    // A kept file's name is the store's own (letters, digits, "." "-" "_"):
    // whatever the file says must not name a place outside its folder.
    static bool isKeptFileName(const QString& name);

private:
    static bool readable(const Json& entry);
    Json& entryFor(const QString& titleKey, qint64 nowMs);
    void dropOldest();

    Writer& m_writer;
    Json m_choices = Json::object();
};

} // namespace velmora::store
