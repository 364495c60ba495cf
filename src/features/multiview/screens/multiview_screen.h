#pragma once

#include "channel_pick_model.h"
#include "core/playback/video_engine.h"
#include "multiview_cell_model.h"
#include "shared/screens/screen.h"

#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QVariantMap>
#include <QWindow>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <qcorotask.h>
#include <vector>

namespace velmora {

// "/multiview": several live channels at once in a grid of 2, 4, 6 or 9
// cells, one engine per cell, the sound on exactly one of them. The channels
// are the favourite channels (newest first), else the provider's first live
// category. The account's connection limit is kept: cells past it say so and
// never open a stream.
class MultiviewScreen : public velmora::Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the router")

    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(int cellCount READ cellCount NOTIFY layoutChanged)
    Q_PROPERTY(int columns READ columns NOTIFY layoutChanged)
    Q_PROPERTY(int activeCell READ activeCell NOTIFY activeCellChanged)
    Q_PROPERTY(velmora::MultiviewCellModel* cells READ cells CONSTANT)
    Q_PROPERTY(QVariantList layouts READ layouts CONSTANT)
    // The remote's focus ring: on a cell, or on a button of the top bar
    // (0 the back button, then one per layout); -1 where it is not.
    Q_PROPERTY(int focusedCell READ focusedCell NOTIFY focusChanged)
    Q_PROPERTY(int focusedButton READ focusedButton NOTIFY focusChanged)
    // "Your account allows N streams at once", shown on the cells past it.
    Q_PROPERTY(QString capText READ capText NOTIFY layoutChanged)
    // The channel picker of one cell; -1 while it is closed.
    Q_PROPERTY(int pickerCell READ pickerCell NOTIFY pickerChanged)
    Q_PROPERTY(bool pickerLoading READ pickerLoading NOTIFY pickerChanged)
    Q_PROPERTY(int pickerRow READ pickerRow NOTIFY pickerRowChanged)
    Q_PROPERTY(velmora::ChannelPickModel* picks READ picks CONSTANT)

public:
    static constexpr qint64 kCellDemuxerBytes = 8 * 1024 * 1024;

    explicit MultiviewScreen(QObject* parent = nullptr);
    ~MultiviewScreen() override;

    // Set before open(); tests use null outputs.
    void setEngineConfig(const VideoEngine::Config& config) { m_engineConfig = config; }

    // The live category the screen was opened from, offered by the channel
    // picker after the favourites; empty when opened from elsewhere.
    void setCategory(const QString& categoryId) { m_category = categoryId; }

    // `window` goes full screen while the screen is shown.
    Q_INVOKABLE void open(QWindow* window = nullptr);
    Q_INVOKABLE void close();
    QCoro::Task<> load();
    void buildPlayers();
    void disposePlayers();
    Q_INVOKABLE void changeLayout(int count);
    Q_INVOKABLE void setActive(int cell);
    // A tap or OK on a cell: the sound moves there; a locked channel asks
    // for the PIN first.
    Q_INVOKABLE void tapCell(int cell);

    // The remote. Key-down only, OK excepted: the view tells short and long
    // presses of OK apart and calls pressOk or holdOk.
    Q_INVOKABLE bool handleKey(int key, bool autoRepeat);
    Q_INVOKABLE void pressOk();
    // Back to the page under multiview.
    Q_INVOKABLE void leave();
    Q_INVOKABLE void holdOk();
    Q_INVOKABLE void focusCell(int cell);

    Q_INVOKABLE void openPicker(int cell);
    Q_INVOKABLE void pick(int row);
    Q_INVOKABLE void closePicker();

    bool loading() const { return m_loading; }
    int cellCount() const { return m_cellCount; }
    int columns() const { return columnsFor(m_cellCount); }
    int activeCell() const { return m_activeCell; }
    MultiviewCellModel* cells() { return &m_cells; }
    static QVariantList layouts() { return {2, 4, 6, 9}; }
    int focusedCell() const { return m_focusInBar ? -1 : m_focusedCell; }
    int focusedButton() const { return m_focusInBar ? m_focusedButton : -1; }
    QString capText() const;
    int pickerCell() const { return m_pickerCell; }
    bool pickerLoading() const { return m_pickerLoading; }
    int pickerRow() const { return m_pickerRow; }
    ChannelPickModel* picks() { return &m_picks; }

    const QList<Channel>& channels() const { return m_channels; }
    // The engines, one per cell; empty before the first build and after leaving.
    QList<VideoEngine*> players() const;
    // How many streams the account may open at once; none when it did not say.
    std::optional<int> allowedStreams() const;
    static int columnsFor(int cellCount);

signals:
    void loadingChanged();
    void layoutChanged();
    void activeCellChanged();
    void focusChanged();
    void pickerChanged();
    void pickerRowChanged();
    // The view answers it through the router.

protected:
    void rest() override;
    void resume() override;

private:
    QList<Channel> favoriteChannels() const;
    QCoro::Task<QList<Channel>> categoryChannels(QString categoryId);
    QCoro::Task<std::optional<Category>> firstLiveCategory();
    QCoro::Task<> fillPicker();
    QCoro::Task<> unlockCell(int cell);
    MultiviewCellState stateOf(int cell) const;
    void startCell(int cell);
    bool mustWaitForClosingStreams();
    static constexpr std::chrono::seconds kClosingGrace{5};
    void startWaitingCells();
    void applyVolumes();
    void setFocus(bool inBar, int cell, int button);
    void moveFocus(int key);
    void movePickerRow(int by);
    void notify(const QString& text);

    VideoEngine::Config m_engineConfig = VideoEngine::defaults();
    QString m_category;
    QPointer<QWindow> m_window;
    bool m_opened = false;
    bool m_closed = false;

    bool m_loading = true;
    // Covered with its engines let go: they are made again when it is on top.
    bool m_buildWhenUncovered = false;
    int m_cellCount = 4;
    int m_activeCell = 0;
    QList<Channel> m_channels; // cell i shows entry i; an entry without an id is an empty cell
    std::vector<std::unique_ptr<VideoEngine>> m_players;
    // The cells whose engine has a stream open. A stream of an engine let go
    // of (another layout, leaving) is closed when its player is destroyed,
    // which a picture still being drawn can hold back a moment: until then
    // it counts against the account's limit, and a cell that would pass the
    // limit waits for it.
    QSet<int> m_openCells;
    struct Closing
    {
        std::weak_ptr<mpv_handle> player;
        QDeadlineTimer counts; // the engine stopped its stream as it went:
                               // past this it is closed whoever holds the player
    };
    std::vector<Closing> m_closing;
    QList<int> m_waitingCells;
    QTimer m_closingWatch;
    MultiviewCellModel m_cells;

    bool m_focusInBar = false;
    int m_focusedCell = 0;
    int m_focusedButton = 0;

    int m_pickerCell = -1;
    int m_pickerRow = 0;
    bool m_pickerLoading = false;
    int m_pickerGeneration = 0;
    ChannelPickModel m_picks;
    // The picker's category, once fetched: its name and channels.
    std::optional<std::pair<QString, QList<Channel>>> m_pickerCategory;
};

} // namespace velmora
