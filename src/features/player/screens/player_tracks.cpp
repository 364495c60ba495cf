// Which audio and subtitle track plays: the one the user chose for the title
// the last time, else the subtitle language of the settings. The choices the
// user makes in the player are remembered here too.
#include "core/services/local_store.h"
#include "player_screen.h"

namespace velmora {

namespace {

QStringList subtitleAliases(const QString& code)
{
    static const QHash<QString, QStringList> aliases = {
        {"en", {"en", "eng", "english"}},        {"hi", {"hi", "hin", "hindi"}},
        {"zh", {"zh", "chi", "zho", "chinese"}}, {"fr", {"fr", "fre", "fra", "french"}},
        {"de", {"de", "ger", "deu", "german"}},
    };
    return aliases.value(code, QStringList{code});
}

QString idOf(const QVariantMap& track)
{
    return track.value(QStringLiteral("id")).toString();
}

// TRACKS are the stream's own, without the engine's "auto" and "no".
std::optional<QVariantMap> trackWithId(const QVariantList& tracks, const QString& id)
{
    for (const QVariant& value : tracks) {
        const QVariantMap track = value.toMap();
        if (idOf(track) == id)
            return track;
    }
    return std::nullopt;
}

store::TrackPick pickOf(const QVariantMap& track)
{
    return {track.value(QStringLiteral("lang")).toString(),
            track.value(QStringLiteral("title")).toString()};
}

// Of the stream's own TRACKS, the one that says the same of itself, else
// the first of its language.
std::optional<QString> matchingTrack(const QVariantList& tracks, const store::TrackPick& pick)
{
    std::optional<QString> sameLanguage;
    for (const QVariant& value : tracks) {
        const QVariantMap track = value.toMap();
        const store::TrackPick candidate = pickOf(track);
        const bool language = candidate.lang.compare(pick.lang, Qt::CaseInsensitive) == 0;
        if (language && candidate.title == pick.title)
            return idOf(track);
        if (language && !pick.lang.isEmpty() && !sameLanguage)
            sameLanguage = idOf(track);
    }
    return sameLanguage;
}

} // namespace

void PlayerScreen::onTracks()
{
    if (m_closed)
        return;
    m_audioTracks = m_engine->audioTracks();
    m_subtitleTracks = m_engine->subtitleTracks();
    emit tracksChanged();
    restoreAudio();
    applyDefaultSubtitle(m_subtitleTracks);
    // The engine places a track it has just read at the bottom again, even
    // under the controls: each new track is placed anew.
    placeSubtitles();
}

std::optional<store::TrackChoice> PlayerScreen::rememberedTracks() const
{
    if (!tracksProgress())
        return std::nullopt;
    return m_services.store->trackChoice(progressKey());
}

bool PlayerScreen::streamTracksKnown() const
{
    return !streamAudioTracks().isEmpty() || !streamSubtitleTracks().isEmpty();
}

void PlayerScreen::restoreAudio()
{
    const QVariantList tracks = streamAudioTracks();
    if (m_audioRestored || tracks.isEmpty())
        return;
    m_audioRestored = true;
    const std::optional<store::TrackChoice> choice = rememberedTracks();
    if (!choice || !choice->audio)
        return;
    if (const std::optional<QString> id = matchingTrack(tracks, *choice->audio))
        m_engine->selectAudio(*id);
}

std::optional<QString> PlayerScreen::defaultSubtitleId(const QVariantList& tracks,
                                                       const QString& preferred)
{
    // A plain substring test in the engine's order: "en" also finds "French".
    const QStringList aliases = subtitleAliases(preferred);
    for (const QVariant& value : tracks) {
        const QVariantMap track = value.toMap();
        const QString text = (track.value(QStringLiteral("lang")).toString() + u' ' +
                              track.value(QStringLiteral("title")).toString())
                                 .toLower();
        for (const QString& alias : aliases) {
            if (text.contains(alias))
                return track.value(QStringLiteral("id")).toString();
        }
    }
    return std::nullopt;
}

void PlayerScreen::applyDefaultSubtitle(const QVariantList& tracks)
{
    if (m_subtitleDefaultApplied || isLive() || tracks.isEmpty())
        return;
    if (const std::optional<store::TrackChoice> choice = rememberedTracks();
        choice && choice->subtitle) {
        if (!streamTracksKnown())
            return; // the file's own tracks are not read yet
        if (restoreSubtitle(*choice->subtitle)) {
            m_subtitleDefaultApplied = true;
            return;
        }
    }
    const QString preferred = m_services.store->prefs()->subtitleLang();
    if (preferred == u"off" || preferred.isEmpty()) {
        // A track the stream marks as default shows unless it is turned off.
        m_engine->selectSubtitle(QStringLiteral("no"));
        m_subtitleDefaultApplied = true;
        return;
    }
    if (const std::optional<QString> id = defaultSubtitleId(tracks, preferred)) {
        m_engine->selectSubtitle(*id);
        m_subtitleDefaultApplied = true;
    }
}

bool PlayerScreen::restoreSubtitle(const store::SubtitlePick& pick)
{
    using Kind = store::SubtitlePick::Kind;
    if (pick.kind == Kind::Off) {
        m_engine->selectSubtitle(QStringLiteral("no"));
        return true;
    }
    if (pick.kind == Kind::Online && pick.contentId == m_args.contentId) {
        if (const std::optional<QString> text = m_services.store->onlineSubtitleText(pick)) {
            m_engine->addSubtitleText(*text, pick.track.title, pick.track.lang);
            return true;
        }
    }
    // A track of the stream, or for another episode than the one an online
    // file was found for, the stream's track of that file's language.
    if (const std::optional<QString> id = matchingTrack(streamSubtitleTracks(), pick.track)) {
        m_engine->selectSubtitle(*id);
        return true;
    }
    return false;
}

// The user's choices ------------------------------------------------------------

void PlayerScreen::selectAudio(const QString& id)
{
    if (m_engine)
        m_engine->selectAudio(id);
    if (const std::optional<QVariantMap> track = trackWithId(streamAudioTracks(), id);
        track && tracksProgress())
        m_services.store->rememberAudio(progressKey(), pickOf(*track));
    resetHideTimer();
}

void PlayerScreen::subtitlesOff()
{
    if (m_engine)
        m_engine->selectSubtitle(QStringLiteral("no"));
    if (tracksProgress())
        m_services.store->rememberSubtitle(progressKey(), store::SubtitlePick{});
}

void PlayerScreen::selectSubtitle(const QString& id)
{
    if (m_engine)
        m_engine->selectSubtitle(id);
    const std::optional<QVariantMap> track = trackWithId(streamSubtitleTracks(), id);
    if (!track || !tracksProgress())
        return;
    store::SubtitlePick pick;
    pick.kind = store::SubtitlePick::Kind::Track;
    pick.track = pickOf(*track);
    m_services.store->rememberSubtitle(progressKey(), pick);
}

void PlayerScreen::loadSubtitle(const QString& text, const QString& label, const QString& language)
{
    if (m_engine)
        m_engine->addSubtitleText(text, label, language);
    if (tracksProgress())
        m_services.store->rememberOnlineSubtitle(progressKey(), *m_args.contentId,
                                                 store::TrackPick{language, label}, text);
}

} // namespace velmora
