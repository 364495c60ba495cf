#pragma once

#include "core/services/search_service.h"
#include "on_tv_model.h"
#include "search_results_model.h"
#include "shared/screens/screen.h"

#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>

namespace velmora {

// "/search": the whole catalogue searched from the on-disk index as the user
// types. A search starts after a pause in typing; only the answer for what
// the field still says is shown. While the first search of a run waits for
// the index, the build's progress is shown, and the hits among the titles
// already indexed.
class SearchScreen : public velmora::Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the router")

    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString query READ query NOTIFY textChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY searchingChanged)
    Q_PROPERTY(bool partial READ partial NOTIFY resultsChanged)
    Q_PROPERTY(QString progressText READ progressText NOTIFY progressTextChanged)
    Q_PROPERTY(velmora::SearchResultsModel* results READ results CONSTANT)
    // The guide's programmes whose titles match, on the account's channels.
    Q_PROPERTY(velmora::OnTvModel* onTv READ onTv CONSTANT)

public:
    static constexpr std::chrono::milliseconds kTypingPause{300};
    using SearchFunction = std::function<QCoro::Task<SearchResults>(QString)>;

    explicit SearchScreen(QObject* parent = nullptr);

    // Tests answer searches themselves, to finish them in any order.
    void setSearch(SearchFunction search) { m_search = std::move(search); }

    // Every change of the field.
    void setText(const QString& text);
    Q_INVOKABLE void clear() { setText(QString()); }
    // Opens the detail page of the hit at `row`.
    Q_INVOKABLE void open(int row);
    // The "On TV" hit at `row`: on now, the channel plays; coming, a reminder
    // is offered; ended, it plays from the channel's catch-up.
    Q_INVOKABLE void openOnTv(int row);

    QString text() const { return m_text; }
    QString query() const { return m_query; }
    bool searching() const { return m_searching; }
    // The hits shown come from the titles indexed so far, and more may follow.
    bool partial() const { return m_partial; }
    QString progressText() const { return m_progressText; }
    SearchResultsModel* results() { return &m_results; }
    OnTvModel* onTv() { return &m_onTv; }

    // The typing pause is a one-shot timer; tests play its clock.
    bool typingPauseRunning() const { return m_typingPause.isActive(); }
    void typingPauseOver();

signals:
    void textChanged();
    void searchingChanged();
    void resultsChanged();
    void progressTextChanged();

protected:
    void watchServices() override;

private:
    QCoro::Task<> run(QString query);
    void setSearching(bool searching);
    void showResults(QList<SearchResultItem> items, bool partial);
    // While a search waits for the index: what the index is doing, and the
    // hits among the titles indexed so far when there are more of them.
    void followIndex();
    // "On TV": the hits for the query in the guide as it is now. The
    // account's channels are asked for once, at the first search.
    void refreshOnTv();
    QCoro::Task<> loadChannels();
    bool hiddenChannel(const ListedChannel& channel) const;

    SearchFunction m_search;
    SearchResultsModel m_results;
    OnTvModel m_onTv;
    QList<ListedChannel> m_channels;
    QSet<QString> m_adultCategories;
    bool m_channelsAsked = false;
    QTimer m_typingPause;
    QString m_text;
    QString m_query;
    bool m_searching = false;
    bool m_partial = false;
    QString m_progressText;
    size_t m_partialFromTitles = 0; // titles indexed when the partial hits were taken
};

} // namespace velmora
