#pragma once

#include "category_list_model.h"
#include "channel_order_model.h"
#include "core/playback/stream_reconnect.h"
#include "core/playback/video_engine.h"
#include "core/services/catalogue_records.h"
#include "core/services/epg_entry.h"
#include "core/services/store_records.h"
#include "guide_row_model.h"
#include "shared/minute_ticker.h"
#include "shared/screens/screen.h"
#include "shared/services/key_hold.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcorotask.h>

namespace velmora {

// "/live": categories on the left, channel rows with their programmes, and
// the focused channel previewed in place. Driven by a remote's keys.
class LiveTvScreen : public velmora::Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the router")

    Q_PROPERTY(velmora::CategoryListModel* categories READ categoryModel CONSTANT)
    Q_PROPERTY(velmora::GuideRowModel* rows READ rows CONSTANT)
    Q_PROPERTY(int selectedCategory READ selectedCategory NOTIFY selectedCategoryChanged)
    Q_PROPERTY(int channelCount READ channelCount NOTIFY channelsChanged)
    // Why the chosen category shows no channels when its list could not be
    // fetched ("" otherwise); OK or Retry asks again.
    Q_PROPERTY(QString channelsError READ channelsError NOTIFY channelsChanged)
    Q_PROPERTY(int focusedIndex READ focusedIndex NOTIFY focusChanged)
    Q_PROPERTY(int programmeIndex READ programmeIndex NOTIFY focusChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool channelsLoading READ channelsLoading NOTIFY loadingChanged)
    Q_PROPERTY(bool sidebarOpen READ sidebarOpen NOTIFY sidebarOpenChanged)
    // OK is still held from the guide: a sheet it opened ignores it until it
    // is let go and pressed again (and hands it back here meanwhile).
    Q_PROPERTY(bool okHeld READ okHeld NOTIFY okHeldChanged)
    Q_PROPERTY(bool fullscreen READ fullscreen NOTIFY fullscreenChanged)
    Q_PROPERTY(QString numberBuffer READ numberBuffer NOTIFY numberBufferChanged)
    // The focused channel and programme, as the detail panel and full screen show them.
    Q_PROPERTY(QVariantMap detail READ detail NOTIFY detailChanged)
    // The time window: its five ruler times, the date line and where now is.
    Q_PROPERTY(QStringList rulerLabels READ rulerLabels NOTIFY windowChanged)
    Q_PROPERTY(QString nowLabel READ nowLabel NOTIFY windowChanged)
    Q_PROPERTY(QString windowDayLabel READ windowDayLabel NOTIFY windowChanged)
    Q_PROPERTY(double nowMinutes READ nowMinutes NOTIFY windowChanged)
    Q_PROPERTY(velmora::VideoEngine* engine READ engine NOTIFY engineChanged)
    // "Reconnecting…" over the preview while a channel that dropped comes back.
    Q_PROPERTY(QString reconnectText READ reconnectText NOTIFY reconnectChanged)
    // Why the channel shown does not play (refused, missing, gone): full
    // screen shows it with Retry; the small preview stays silent and black.
    Q_PROPERTY(QString playError READ playError NOTIFY reconnectChanged)
    // The open channel menu: channelId, name, favorite, locked; empty when closed.
    Q_PROPERTY(QVariantMap channelMenu READ channelMenu NOTIFY channelMenuChanged)
    // "REC 12:05" while the channel shown records, else "".
    Q_PROPERTY(QString recordingText READ recordingText NOTIFY recordingChanged)
    // Full screen's Record control has the keys.
    Q_PROPERTY(bool recordFocused READ recordFocused NOTIFY recordingChanged)
    // The reorder dialog's working list while it is open, else null.
    Q_PROPERTY(velmora::ChannelOrderModel* reorder READ reorder NOTIFY reorderChanged)

public:
    static inline const QString kFavoritesId = QStringLiteral("favorites");
    static inline const QString kRecentId = QStringLiteral("recent");

    struct Timings
    {
        std::chrono::milliseconds previewDelay{700};
        std::chrono::milliseconds numberCommit{1500};
        std::chrono::milliseconds longPress{1200};
        std::chrono::milliseconds reminderCheck{30000};
        // A channel that shows no picture for this long after it was opened
        // is told as not responding (in full screen; the preview goes black).
        std::chrono::milliseconds openTimeout{18000};
    };

    explicit LiveTvScreen(QObject* parent = nullptr);
    ~LiveTvScreen() override;

    // Set before open(); tests shorten the timers, fix the clock and use
    // services of their own.
    void setTimings(const Timings& timings);
    void setClock(std::function<QDateTime()> clock) { m_minutes.setClock(std::move(clock)); }

    Q_INVOKABLE void open();
    Q_INVOKABLE void close();

    // Categories and channels.
    QCoro::Task<> loadCategories();
    QCoro::Task<> selectCategory(int index);
    Q_INVOKABLE void selectCategoryAt(int index) { selectCategory(index); }
    // Asks again for the chosen category's channels after a failure.
    Q_INVOKABLE void retryChannels();
    Q_INVOKABLE void moveCategory(int step);
    Q_INVOKABLE void moveChannel(int step);
    // The rows a page key moves by: the whole rows the guide shows.
    int pageRows() const;
    QList<Channel> favoriteChannels() const;
    QList<Channel> recentChannelsList() const;
    QList<Channel> fromStored(const QList<StoredItem>& items) const;
    std::optional<Channel> focusedChannel() const;

    // Channel numbers (row positions, from 1).
    Q_INVOKABLE void onDigit(QChar digit);
    Q_INVOKABLE void commitNumber();

    // Keys: key-down, repeat and key-up; true when used.
    enum class KeyPhase { Down, Repeat, Up };
    bool onKey(int key, KeyPhase phase);
    Q_INVOKABLE bool keyDown(int key, bool autoRepeat)
    {
        return onKey(key, autoRepeat ? KeyPhase::Repeat : KeyPhase::Down);
    }
    Q_INVOKABLE bool keyUp(int key) { return onKey(key, KeyPhase::Up); }

    // Favourites and locks.
    void toggleFavorite(const Channel& channel);
    Q_INVOKABLE void toggleFavoriteFocused();
    QCoro::Task<> toggleCategoryLock(int index);

    // Preview and guide data.
    void openPreview(const Channel& channel, bool immediate = false);
    void ensureEpg(const Channel& channel);
    void pumpEpg();
    QList<EpgEntry> programmesFor(const Channel& channel) const;
    bool hasGuide(const QString& channelId) const { return m_guideByChannel.contains(channelId); }
    int guideRequests() const { return m_guideRequests; }
    std::optional<EpgEntry> focusedProgramme() const;
    Q_INVOKABLE void moveProgramme(int step);
    // The pointer's way through time: the window moves by half hours, from
    // a week back (what catch-up keeps at most) to a week ahead.
    Q_INVOKABLE void shiftWindow(int halfHours);
    Q_INVOKABLE void openCategories() { setSidebarOpen(true); }
    QDateTime windowStart() const { return m_windowStart; }
    static QDateTime floor30(const QDateTime& time);

    // On the 12-hour clock ("9:15 PM") unless `twentyFour` ("21:15").
    static QString clockText(const QTime& time, bool twentyFour = false);
    static QString dateLabel(const QDateTime& time, bool twentyFour = false);
    // The detail panel's words for a programme's time: what is left of it,
    // when it starts, or when it ended.
    static QString timingText(const EpgEntry& programme, const QDateTime& now,
                              bool twentyFour = false);
    // A row's programmes in the window, placed in minutes from its start:
    // index, startMinute, minutes, title, focused, past, catchup.
    QVariantList programmeBlocks(int row) const;
    bool rowFocused(int row) const { return row == m_focusedIndex && !m_sidebarOpen; }
    Q_INVOKABLE void rowShown(int index);
    // The rows the guide list shows, first to last: the guide is asked only
    // for rows near them, so a held key through thousands of channels leaves
    // no queue of rows long gone behind it.
    Q_INVOKABLE void showRows(int first, int last);
    double nowMinutes() const;
    QStringList rulerLabels() const;
    QString nowLabel() const;
    // The day the window shows when it went back before today, else empty.
    QString windowDayLabel() const;
    QVariantMap detail() const;
    Q_INVOKABLE void tapRow(int index);
    Q_INVOKABLE void doubleTapRow(int index);
    Q_INVOKABLE void tapProgramme(int rowIndex, int programmeIndex);
    Q_INVOKABLE void enterFullscreenFocused() { enterFullscreen(); }
    // Opens the channel shown again after it failed.
    Q_INVOKABLE void retryPlay();
    Q_INVOKABLE void closeSidebar() { setSidebarOpen(false); }
    Q_INVOKABLE void toggleCategoryLockAt(int index) { toggleCategoryLock(index); }

    // Full screen.
    QCoro::Task<> enterFullscreen(std::optional<Channel> channel = std::nullopt);
    Q_INVOKABLE void exitFullscreen();

    // The channel menu.
    enum class MenuEntry { Favorite, Lock, Reorder, Multiview, Record };
    void openChannelMenu(const Channel& channel);
    Q_INVOKABLE void openChannelMenuAt(int row);
    QVariantMap channelMenu() const;
    void chooseMenuEntry(MenuEntry entry);
    // "favorite", "lock" or "reorder".
    Q_INVOKABLE void chooseMenuEntry(const QString& entry);
    Q_INVOKABLE void dismissChannelMenu();
    QCoro::Task<> toggleChannelLock(Channel channel);

    // Recording.
    void toggleRecording(const Channel& channel);
    Q_INVOKABLE void toggleRecordingFocused();
    bool isRecording(const QString& channelId) const;
    QString recordingText() const;
    bool recordFocused() const { return m_recordFocused; }
    Q_INVOKABLE void setRecordFocused(bool focused);

    // Rearranging the selected category's channels.
    Q_INVOKABLE void openReorder();
    void openMultiview();
    Q_INVOKABLE void finishReorder(bool save);
    ChannelOrderModel* reorder() const { return m_reorder.get(); }

    // Catch-up and reminders.
    static int catchupMinutes(const EpgEntry& programme);
    void playCatchup(const Channel& channel, const EpgEntry& programme);
    void offerReminder(const Channel& channel, const EpgEntry& programme);
    Q_INVOKABLE void checkReminders();
    // At each minute boundary: the now-line, the ruler, what ended and the
    // detail's minutes move on; a window that followed now follows it on.
    void minuteTick();

    CategoryListModel* categoryModel() { return &m_categoryModel; }
    GuideRowModel* rows() { return &m_rows; }
    int selectedCategory() const { return m_selectedCategory; }
    const QList<Category>& categories() const { return m_categoryModel.categories(); }
    const QList<Channel>& channels() const { return m_rows.channels(); }
    int channelCount() const { return int(channels().size()); }
    QString channelsError() const { return m_channelsError; }
    int focusedIndex() const { return m_focusedIndex; }
    // The focused programme's position in the focused row's list.
    int programmeIndex() const;
    bool loading() const { return m_loading; }
    bool channelsLoading() const { return m_channelsLoading; }
    bool sidebarOpen() const { return m_sidebarOpen; }
    bool okHeld() const { return m_okHold.held(); }
    bool fullscreen() const { return m_fullscreen; }
    QString numberBuffer() const { return m_numberBuffer; }
    std::optional<QString> previewChannelId() const { return m_previewChannelId; }
    VideoEngine* engine() const { return m_engine.get(); }
    QString reconnectText() const { return m_reconnect.text(); }
    QString playError() const { return m_playError; }
    StreamReconnect& reconnect() { return m_reconnect; }

signals:
    void selectedCategoryChanged();
    void channelsChanged(); // the list of rows itself
    void focusChanged();
    void loadingChanged();
    void sidebarOpenChanged();
    void okHeldChanged();
    void fullscreenChanged();
    void reconnectChanged();
    void numberBufferChanged();
    void detailChanged();
    void windowChanged();
    void channelMenuChanged();
    void engineChanged();
    void reorderChanged();
    void recordingChanged();
    // The guide list should bring the focused row into view.
    void scrollToFocused();

protected:
    void rest() override;
    void resume() override;

private:
    void notify(const QString& text);
    bool pseudoSelected() const;
    QDateTime now() const { return m_minutes.now(); }
    // The clock the user chose for guide times.
    bool twentyFour() const;
    void focusRow(int index, bool resetWindow);
    void setFocus(int row, int programme);
    void setSidebarOpen(bool open);
    void setWindowStart(const QDateTime& start);
    void setLoading(bool loading, bool channelsLoading);
    void setChannels(QList<Channel> channels);
    void selectCategoryRow(int index);
    void guideArrived(const QString& channelId, QList<EpgEntry> programmes);
    // The XMLTV guide's programmes for the channel, when it knows the channel.
    std::optional<QList<EpgEntry>> fromXmltv(const Channel& channel) const;
    // A guide loaded after some rows asked the panel: those rows take it.
    void takeLoadedGuide();
    bool nearView(const Channel& channel) const;
    // First and last row near the view (every row before the list has said
    // what it shows).
    std::pair<int, int> nearRows() const;
    // The channel's row among those near the view (among all before the list
    // has said what it shows).
    std::optional<int> rowNearView(const QString& channelId) const;
    void markWhenViewFilled();
    int programmeIndexIn(const QList<EpgEntry>& programmes) const;
    void stopPreview();
    void startPreviewOf(const Channel& channel);
    void watchForDrops();
    // The channel shown failed for good: its last picture goes, and why is kept.
    void showPlayError(const QString& text);
    void clearPlayError();
    bool handleRecordKey(int key);
    void watchRecordings();
    bool handleOk(int key, KeyPhase phase);
    void handleLeft(KeyPhase phase);
    void openMenuOnHold();
    void activateFocused();

    Timings m_timings;
    bool m_closed = false;

    CategoryListModel m_categoryModel{*this};
    GuideRowModel m_rows{*this};
    int m_selectedCategory = 0;
    QHash<QString, QList<Channel>> m_channelCache; // lists fetched whole
    QString m_channelsError;
    // Every live channel of the account by id, asked for once the favourites
    // or the recent channels are shown: what they keep of a channel (id, name,
    // logo) is completed from it with its guide id and catch-up archive.
    std::optional<QHash<QString, Channel>> m_allChannels;
    bool m_loading = true;
    bool m_channelsLoading = false;
    bool m_sidebarOpen = true;
    bool m_fullscreen = false;
    bool m_recordFocused = false;
    int m_focusedIndex = 0;
    // A position in the focused row's programmes once moved along the row;
    // before that, whichever programme is on now, as time passes.
    static constexpr int kProgrammeOnNow = -1;
    int m_programmeIndex = kProgrammeOnNow;
    QDateTime m_windowStart;
    int m_selectGeneration = 0;

    QHash<QString, QList<EpgEntry>> m_guideByChannel;
    QList<Channel> m_guideQueue;
    // Channels whose short EPG is being asked for, with the object whose
    // deletion abandons the request.
    QHash<QString, QObject*> m_guideInFlight;
    QSet<QString> m_fromPanel; // rows filled by the panel's short EPG
    int m_guideRequests = 0;
    // Rows shown by the list, and how far beyond them rows are still asked
    // for; none known before the list says.
    static constexpr int kGuideMargin = 20;
    std::optional<std::pair<int, int>> m_viewRows;
    bool m_viewFilledMarked = false;

    std::unique_ptr<VideoEngine> m_engine;
    StreamReconnect m_reconnect; // the preview's, and full screen's
    QString m_previewUrl;
    QString m_playError;
    QTimer m_previewTimer;
    QTimer m_openWatch; // the channel opened shows no picture yet
    // Runs while the guide list moves, and a moment after.
    QTimer m_viewMoving;
    std::optional<Channel> m_pendingPreview;
    std::optional<QString> m_previewChannelId;

    QString m_numberBuffer;
    QTimer m_numberTimer;
    KeyHold m_okHold; // OK on the guide: a short press acts, a long one opens the menu

    std::optional<Channel> m_menuChannel;
    std::unique_ptr<ChannelOrderModel> m_reorder;
    QTimer m_reminderTimer;
    MinuteTicker m_minutes;
    QDateTime m_lastTick;
};

} // namespace velmora
