/*
 * Turns changes of the search field into searches. setText restarts a one-shot pause; when that
 * ends, typingPauseOver starts run, which awaits the answer and shows it only if the field still
 * asks for the same text. While the index is being built, followIndex fills the wait with a
 * progress text and partial hits. Every list shown goes through showResults, which also records
 * whether it is partial.
 */
#include "search_screen.h"

#include "core/router/route_table.h"
#include "core/services/xtream_service.h"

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
}

void SearchScreen::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_query = text.trimmed();
    emit textChanged();
    m_typingPause.stop();
    if (m_partial)
        showResults({}, false); // hits for what the field said before
    if (!m_query.isEmpty()) {
        setSearching(true);
        m_typingPause.start();
    } else {
        showResults({}, false);
        setSearching(false);
    }
}

void SearchScreen::typingPauseOver()
{
    // When this is called ahead of the timer, stopping it prevents a second run and lets
    // followIndex see the pause as over.
    m_typingPause.stop();
    const QString query = m_text.trimmed();
    if (!query.isEmpty())
        run(query);
}

QCoro::Task<> SearchScreen::run(QString query)
{
    // The page can be destroyed while the search is awaited, so no member may be touched
    // afterwards until this pointer has been tested.
    QPointer<SearchScreen> self(this);
    // A new query must search the titles again even if their number has not changed since the last
    // one.
    m_partialFromTitles = 0;
    followIndex();
    try {
        QCoro::Task<SearchResults> searching = m_search(query);
        SearchResults answer = co_await std::move(searching);
        if (!self)
            co_return;
        // A newer search is on its way when the field says something else.
        if (m_text.trimmed() == query) {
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
    // The title count tells whether there is anything new to search: if 500 were searched and 500
    // are there now, nothing is done; at 800 the search is repeated.
    const size_t titles = catalogue->vodIndex().size() + catalogue->seriesIndex().size();
    if (titles == m_partialFromTitles)
        return;
    m_partialFromTitles = titles;
    QList<SearchResultItem> hits = m_services.search->searchIndexed(m_query).items;
    // An empty partial answer leaves the current list in place, since the build may still bring
    // hits.
    if (!hits.isEmpty())
        showResults(std::move(hits), true);
}

void SearchScreen::setSearching(bool searching)
{
    if (searching == m_searching)
        return;
    m_searching = searching;
    emit searchingChanged();
    // Must follow the change of m_searching, which followIndex reads: when it turns false, the
    // progress text is cleared.
    followIndex();
}

void SearchScreen::showResults(QList<SearchResultItem> items, bool partial)
{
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

} // namespace velmora
