#pragma once

#include "channel_order_model.h"
#include "core/playback/video_engine.h"
#include "core/services/catalogue_records.h"
#include "core/services/epg_entry.h"
#include "core/services/store_records.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace velmora {

class LocalStore;
class Notices;
class PinGate;

// "/live": categories on the left, channel rows with their programmes, and
// the focused channel previewed in place. Driven by a remote's keys.
class LiveTvScreen : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QVariantList categories READ categoryList NOTIFY changed)
    Q_PROPERTY(int selectedCategory READ selectedCategory NOTIFY changed)
    Q_PROPERTY(int channelCount READ channelCount NOTIFY channelsChanged)
    Q_PROPERTY(int focusedIndex READ focusedIndex NOTIFY changed)
    Q_PROPERTY(int programIndex READ programIndex NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool channelsLoading READ channelsLoading NOTIFY changed)
    Q_PROPERTY(bool sidebarOpen READ sidebarOpen NOTIFY changed)
    Q_PROPERTY(bool fullscreen READ fullscreen NOTIFY changed)
    Q_PROPERTY(QString numberBuffer READ numberBuffer NOTIFY changed)
    Q_PROPERTY(velmora::VideoEngine* engine READ engine NOTIFY engineChanged)
    // The open channel menu: channelId, name, favorite, locked; empty when closed.
    Q_PROPERTY(QVariantMap channelMenu READ channelMenu NOTIFY changed)
    // The reorder dialog's working list while it is open, else null.
    Q_PROPERTY(velmora::ChannelOrderModel* reorder READ reorder NOTIFY reorderChanged)
    // Advances on every change: bindings that call the view's functions name it.
    Q_PROPERTY(int revision READ revision NOTIFY changed)

public:
    struct Timings
    {
        std::chrono::milliseconds previewDelay{700};
        std::chrono::milliseconds numberCommit{1500};
        std::chrono::milliseconds longPress{1200};
        std::chrono::milliseconds reminderCheck{30000};
    };

    explicit LiveTvScreen(QObject* parent = nullptr);
    ~LiveTvScreen() override;

    // Set before open(); tests shorten the timers, fix the clock, use their
    // own store, gate and messages, and see where the screen navigates.
    using Navigator = std::function<void(const QString& location)>;
    void setTimings(const Timings& timings) { m_timings = timings; }
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    void setStore(LocalStore* store) { m_store = store; }
    void setPinGate(PinGate* gate) { m_gate = gate; }
    void setNotices(Notices* notices) { m_notices = notices; }
    void setNavigator(Navigator push) { m_push = std::move(push); }

    Q_INVOKABLE void open();
    Q_INVOKABLE void close();

    // Categories and channels.
    QCoro::Task<> loadCategories();
    QCoro::Task<> selectCategory(int index);
    Q_INVOKABLE void selectCategoryAt(int index) { selectCategory(index); }
    Q_INVOKABLE void moveCategory(int step);
    Q_INVOKABLE void moveChannel(int step);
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
    QList<EpgEntry> progsFor(const Channel& channel) const;
    bool hasGuide(const QString& channelId) const { return m_guideByChannel.contains(channelId); }
    int guideRequests() const { return m_guideRequests; }
    std::optional<EpgEntry> focusedProgram() const;
    Q_INVOKABLE void moveProgram(int step);
    QDateTime windowStart() const { return m_windowStart; }
    static QDateTime floor30(const QDateTime& time);

    // What the view draws.
    struct Block
    {
        int index;    // the programme's position in the row's list
        double x;     // from the start of the programme area
        double width; // with the 2-pixel gap taken off, never below 0
    };
    static QList<Block> blocksFor(const QList<EpgEntry>& programmes, const QDateTime& windowStart,
                                  double pixelsPerMinute);
    static QString clockText(const QTime& time);
    static QString dateLabel(const QDateTime& time);
    Q_INVOKABLE QVariantMap row(int index) const;
    Q_INVOKABLE QVariantList rowBlocks(int index, double pixelsPerMinute) const;
    Q_INVOKABLE void rowShown(int index);
    Q_INVOKABLE double nowMinutes() const;
    Q_INVOKABLE QStringList rulerLabels() const;
    Q_INVOKABLE QString nowLabel() const;
    Q_INVOKABLE QVariantMap detail() const;
    Q_INVOKABLE void tapRow(int index);
    Q_INVOKABLE void doubleTapRow(int index);
    Q_INVOKABLE void tapProgramme(int rowIndex, int programmeIndex);
    Q_INVOKABLE void enterFullscreenFocused() { enterFullscreen(); }
    Q_INVOKABLE void closeSidebar()
    {
        m_sidebarOpen = false;
        emit changed();
    }
    Q_INVOKABLE void toggleCategoryLockAt(int index) { toggleCategoryLock(index); }

    // Full screen.
    QCoro::Task<> enterFullscreen(std::optional<Channel> channel = std::nullopt);
    Q_INVOKABLE void exitFullscreen();

    // The channel menu.
    enum class MenuEntry { Favorite, Lock, Reorder };
    void openChannelMenu(const Channel& channel);
    Q_INVOKABLE void openChannelMenuAt(int row);
    QVariantMap channelMenu() const;
    void chooseMenuEntry(MenuEntry entry);
    // "favorite", "lock" or "reorder".
    Q_INVOKABLE void chooseMenuEntry(const QString& entry);
    Q_INVOKABLE void dismissChannelMenu();
    QCoro::Task<> toggleChannelLock(Channel channel);

    // Rearranging the selected category's channels.
    Q_INVOKABLE void openReorder();
    Q_INVOKABLE void finishReorder(bool save);
    ChannelOrderModel* reorder() const { return m_reorder.get(); }

    // Catch-up and reminders.
    static int catchupMinutes(const EpgEntry& programme);
    void playCatchup(const Channel& channel, const EpgEntry& programme);
    void offerReminder(const Channel& channel, const EpgEntry& programme);
    Q_INVOKABLE void checkReminders();

    int selectedCategory() const { return m_selectedCategory; }
    const QList<Category>& categories() const { return m_categories; }
    QVariantList categoryList() const;
    const QList<Channel>& channels() const { return m_channels; }
    int channelCount() const { return int(m_channels.size()); }
    int focusedIndex() const { return m_focusedIndex; }
    int programIndex() const { return m_programIndex; }
    bool loading() const { return m_loading; }
    bool channelsLoading() const { return m_channelsLoading; }
    bool sidebarOpen() const { return m_sidebarOpen; }
    bool fullscreen() const { return m_fullscreen; }
    QString numberBuffer() const { return m_numberBuffer; }
    int revision() const { return m_revision; }
    std::optional<QString> previewChannelId() const { return m_previewChannelId; }
    VideoEngine* engine() const { return m_engine.get(); }

signals:
    void changed();
    void channelsChanged(); // the list of rows itself
    void engineChanged();
    void reorderChanged();
    // The guide list should bring the focused row into view.
    void scrollToFocused();

private:
    LocalStore* store() const;
    PinGate* gate() const;
    Notices* notices() const;
    void notify(const QString& text);
    bool pseudoSelected() const;
    QDateTime now() const { return m_clock(); }
    void focusRow(int index, bool resetWindow);
    void startPreviewOf(const Channel& channel);
    bool handleOk(KeyPhase phase);

    Timings m_timings;
    std::function<QDateTime()> m_clock;
    LocalStore* m_store = nullptr;
    PinGate* m_gate = nullptr;
    Notices* m_notices = nullptr;
    Navigator m_push;
    bool m_closed = false;

    QList<Category> m_categories;
    int m_selectedCategory = 0;
    QList<Channel> m_channels;
    QHash<QString, QList<Channel>> m_channelCache;
    bool m_loading = true;
    bool m_channelsLoading = false;
    bool m_sidebarOpen = true;
    bool m_fullscreen = false;
    int m_focusedIndex = 0;
    int m_programIndex = 0;
    QDateTime m_windowStart;
    int m_selectGeneration = 0;
    int m_revision = 0;

    QHash<QString, QList<EpgEntry>> m_guideByChannel;
    QList<Channel> m_guideQueue;
    QSet<QString> m_guideInFlight;
    int m_guideRequests = 0;

    std::unique_ptr<VideoEngine> m_engine;
    QTimer m_previewTimer;
    std::optional<Channel> m_pendingPreview;
    std::optional<QString> m_previewChannelId;

    QString m_numberBuffer;
    QTimer m_numberTimer;
    std::optional<QElapsedTimer> m_okPressedAt;

    std::optional<Channel> m_menuChannel;
    std::unique_ptr<ChannelOrderModel> m_reorder;
    QTimer m_reminderTimer;
};

} // namespace velmora
