/*
 * Turns typing into two searches, one of the catalogue and one of the TV guide. setText restarts a
 * timer; when it runs out, typingPauseOver refreshes the guide hits and starts run, which awaits
 * the catalogue's answer and shows it only if the field still asks for the same words. While the
 * index is being built, followIndex fills the same result list with early hits, flagged by
 * m_partial. The guide hits need the account's channels, which loadChannels fetches before
 * refreshOnTv can match anything.
 */
#include "search_screen.h"

#include "core/router/route_table.h"
#include "core/services/epg_guide.h"
#include "core/services/local_store.h"
#include "core/services/xtream_service.h"
#include "core/xmltv/title_index.h"
#include "shared/programme_actions.h"
#include "shared/services/notices.h"

#include <QPointer>

namespace velmora {

SearchScreen::SearchScreen(QObject* parent)
    : Screen(parent),
      m_search([this](QString query) { return m_services.search->search(std::move(query)); })
{
    m_typingPause.setSingleShot(true);
    m_typingPause.setInterval(kTypingPause);
    connect(&m_typingPause, &QTimer::timeout, this, &SearchScreen::typingPauseOver);
    watchServices();
}

void SearchScreen::watchServices()
{
    watch(connect(m_services.catalogue->indexProgress(), &IndexProgress::stateChanged, this,
                  &SearchScreen::followIndex));
    // "On TV" follows the guide (a reload, a refresh) and the locks.
    if (m_services.guide)
        watch(
            connect(m_services.guide, &EpgGuide::titlesChanged, this, &SearchScreen::refreshOnTv));
    if (m_services.store) {
        watch(
            connect(m_services.store, &LocalStore::locksChanged, this, &SearchScreen::refreshOnTv));
        watch(connect(m_services.store->prefs(), &Preferences::hideAdultChanged, this,
                      &SearchScreen::refreshOnTv));
    }
}

void SearchScreen::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_query = text.trimmed();
    emit textChanged();
    // The pause counts from the last change: with 300 ms, a key pressed after 200 ms starts the
    // count again, so fast typing ends in one search.
    m_typingPause.stop();
    // Complete hits may stay listed while the new query waits for its answer; early ones go at
    // once.
    if (m_partial)
        showResults({}, false); // hits for what the field said before
    if (!m_query.isEmpty()) {
        setSearching(true);
        m_typingPause.start();
    } else {
        showResults({}, false);
        setSearching(false);
        refreshOnTv();
    }
}

void SearchScreen::typingPauseOver()
{
    // A direct call can come while the timer still runs. Left running, it would start the same
    // search again and make followIndex hold back the early hits.
    m_typingPause.stop();
    const QString query = m_text.trimmed();
    if (query.isEmpty())
        return;
    refreshOnTv();
    run(query);
}

// The query is taken by value, since the coroutine goes on after its caller has returned.
QCoro::Task<> SearchScreen::run(QString query)
{
    QPointer<SearchScreen> self(this);
    // Zero lets followIndex take early hits for this query even if the index has not grown since
    // the last one. It is called from here because m_searching has been true since the keystroke,
    // so setSearching would return early.
    m_partialFromTitles = 0;
    followIndex();
    try {
        QCoro::Task<SearchResults> searching = m_search(query);
        SearchResults answer = co_await std::move(searching);
        // The page may be gone after the wait; no member may be touched before this check.
        if (!self)
            co_return;
        // A newer search is on its way when the field says something else.
        if (m_text.trimmed() == query) {
            // With "news" under way and "news 9" now in the field, the answer for "news" fails the
            // test above and changes nothing; the search for "news 9" ends the waiting itself.
            showResults(std::move(answer.items), false);
            setSearching(false);
        }
    } catch (const std::exception&) {
        if (!self)
            co_return;
        // The index could not be built: the next change of the query tries
        // again. Earlier hits stay; those of a build that broke off go.
        if (m_text.trimmed() == query) {
            if (m_partial)
                showResults({}, false);
            setSearching(false);
        }
    }
}

void SearchScreen::followIndex()
{
    XtreamService* catalogue = m_services.catalogue;
    QString progress;
    // The text stays empty unless a search is waiting for an index that is not ready, so ending
    // the search clears it too, through setSearching.
    if (catalogue && m_searching && !catalogue->indexReady()) {
        progress = IndexProgress::describe(catalogue->indexProgress()->state());
        if (progress.isEmpty())
            progress = QStringLiteral("(first search builds the index — a few seconds)");
    }
    if (progress != m_progressText) {
        m_progressText = progress;
        emit progressTextChanged();
    }
    // The hits among the lists finished so far, for the search the field
    // still asks for.
    if (!catalogue || !catalogue->indexBuilding() || !m_searching || typingPauseRunning())
        return;
    // The sum tells whether the index has grown since the last look: 500 and 200 titles make 700,
    // and another call at 700 returns without searching again.
    const size_t titles = catalogue->vodIndex().size() + catalogue->seriesIndex().size();
    if (titles == m_partialFromTitles)
        return;
    m_partialFromTitles = titles;
    // No match so far leaves the list as it is, rather than emptying it before the full answer is
    // known.
    QList<SearchResultItem> hits = m_services.search->searchIndexed(m_query).items;
    if (!hits.isEmpty())
        showResults(std::move(hits), true);
}

void SearchScreen::setSearching(bool searching)
{
    if (searching == m_searching)
        return;
    m_searching = searching;
    emit searchingChanged();
    followIndex();
}

void SearchScreen::showResults(QList<SearchResultItem> items, bool partial)
{
    // Set before resultsChanged, which announces `partial` as well as the hits.
    m_partial = partial;
    m_results.setItems(std::move(items));
    emit resultsChanged();
}

void SearchScreen::open(int row)
{
    if (row < 0 || row >= m_results.rowCount())
        return;
    const SearchResultItem& item = m_results.items()[row];
    m_services.navigator.push(contentDetailLocation(item.kind, item.id));
}

// On TV ---------------------------------------------------------------------------

QCoro::Task<> SearchScreen::loadChannels()
{
    QPointer<SearchScreen> self(this);
    // Raised before the first wait, so that a refresh arriving meanwhile does not start a second
    // load. A failure lowers it again.
    m_channelsAsked = true;
    QList<ListedChannel> channels;
    QSet<QString> adult;
    try {
        QCoro::Task<QList<Category>> categories =
            m_services.catalogue->cachedCategories(ContentKind::Channel);
        for (const Category& category : co_await std::move(categories))
            if (LocalStore::isAdultName(category.name))
                adult.insert(category.id);
        QCoro::Task<QList<ListedChannel>> listing = m_services.catalogue->getAllLiveStreams();
        channels = co_await std::move(listing);
    } catch (const std::exception&) {
        // No channels, no hits on TV; the next search asks again.
        if (self)
            m_channelsAsked = false;
        co_return;
    }
    if (!self)
        co_return;
    // The channels and the adult category ids are replaced together, because hiddenChannel looks
    // up the category of one in the other.
    m_channels = std::move(channels);
    m_adultCategories = std::move(adult);
    refreshOnTv();
}

bool SearchScreen::hiddenChannel(const ListedChannel& listed) const
{
    const LocalStore& store = *m_services.store;
    // An id hides the channel while the store has it locked and not unlocked. An empty id, as for
    // a channel without a category, counts as no lock.
    const auto locked = [&](LockKind kind, const QString& id) {
        return !id.isEmpty() && store.isCatLocked(kind, id) && !store.isCatUnlocked(kind, id);
    };
    if (locked(LockKind::Channel, listed.channel.id) ||
        locked(LockKind::LiveCategory, listed.categoryId))
        return true;
    // Separate from the locks: unlocking an adult category does not bring its channels back while
    // this preference is on.
    return store.prefs()->hideAdult() && m_adultCategories.contains(listed.categoryId);
}

void SearchScreen::refreshOnTv()
{
    // One moment serves both the grouping of the hits and their time texts, so the two agree.
    const QDateTime now = QDateTime::currentDateTime();
    const bool use24h = m_services.store ? m_services.store->prefs()->epg24h() : true;
    const std::shared_ptr<const xmltv::TitleIndex> titles =
        m_services.guide ? m_services.guide->titleIndex() : nullptr;
    if (m_query.isEmpty() || !titles) {
        // An already empty list is left alone, which spares the view a reset.
        if (m_onTv.rowCount() > 0)
            m_onTv.setHits({}, now, use24h);
        return;
    }
    if (!m_channelsAsked && m_services.catalogue) {
        loadChannels();
        return; // the hits come with the channels
    }
    m_onTv.setHits(OnTvSearch::find(*titles, m_channels, m_query, now,
                                    [this](const ListedChannel& c) { return hiddenChannel(c); }),
                   now, use24h);
}

void SearchScreen::openOnTv(int row)
{
    if (row < 0 || row >= m_onTv.rowCount())
        return;
    // A copy, not a reference: `channel` points into it, and a refresh set off by the calls below
    // would replace the model's list.
    const OnTvHit hit = m_onTv.hits()[row];
    const Channel& channel = hit.channel.channel;
    switch (hit.when) {
    case OnTvHit::When::OnNow:
        m_services.navigator.push(programme::liveLocation(*m_services.session, channel));
        break;
    case OnTvHit::When::LaterToday:
    case OnTvHit::When::ThisWeek:
        programme::offerReminder(*m_services.notices, m_services.store, m_services.recordings,
                                 channel, EpgEntry{hit.title, {}, hit.start, hit.stop});
        break;
    case OnTvHit::When::Earlier:
        m_services.navigator.push(programme::catchupLocation(*m_services.session, channel,
                                                             hit.title, hit.start, hit.stop));
        break;
    }
}

} // namespace velmora
