#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// What a settings tile does when chosen.
enum class SettingsAction {
    Playlist,
    Quality,
    Language,
    Speed,
    Multiview,
    ResumeLast,
    TimeFormat,
    RecordBefore,
    RecordAfter,
    ChangePin,
    HideAdult,
    Profiles,
    AutoSignIn,
    SwitchAccount,
    SignOut,
};

// One row of the settings page: what it shows and the action it runs.
struct SettingsTile
{
    QString section;
    QString icon;
    QString title;
    QString subtitle;
    SettingsAction action;
    bool danger = false;
    bool operator==(const SettingsTile&) const = default;
};

// The settings page's tiles in order, each knowing whether it opens or
// closes its section's panel.
class SettingsTileModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by SettingsScreen")

public:
    enum Role {
        SectionRole = Qt::UserRole + 1,
        IconRole,
        TitleRole,
        SubtitleRole,
        DangerRole,
        FirstRole,
        LastRole
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<SettingsTile>& tiles() const { return m_tiles; }
    // The same tiles with new texts change in place, so the focused tile
    // keeps the keys; another set of tiles resets the list.
    void setTiles(QList<SettingsTile> tiles);

private:
    QList<SettingsTile> m_tiles;
};

// The rows of a picker: a label each, one of them the current choice.
class SettingsChoiceModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by SettingsScreen")
    Q_PROPERTY(int chosenRow READ chosen NOTIFY chosenChanged)

public:
    enum Role { LabelRole = Qt::UserRole + 1, ChosenRole, DetailRole };

    struct Choice
    {
        QString label;
        QString detail; // a second line, where a row has one
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Choice>& choices() const { return m_choices; }
    int chosen() const { return m_chosen; }
    // `chosen`: the row marked as the current choice, -1 for none.
    void setChoices(QList<Choice> choices, int chosen);

signals:
    void chosenChanged();

private:
    QList<Choice> m_choices;
    int m_chosen = -1;
};

} // namespace velmora
