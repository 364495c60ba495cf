#pragma once

#include "settings_models.h"
#include "shared/screens/screen.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

namespace velmora {

// "/settings": every preference as a tile in its section, the pickers that
// change them, the parental settings behind the PIN, saved accounts and
// sign-out. It keeps no state of its own: the tiles are rebuilt from the
// store whenever it changes.
class SettingsScreen : public velmora::Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the router")

    Q_PROPERTY(velmora::SettingsTileModel* tiles READ tiles CONSTANT)
    Q_PROPERTY(velmora::SettingsChoiceModel* choices READ choices CONSTANT)
    Q_PROPERTY(QString pickerTitle READ pickerTitle NOTIFY pickerChanged)
    Q_PROPERTY(QString version READ version CONSTANT)

public:
    struct Language
    {
        const char* code;
        const char* label;
    };
    static const QList<Language>& languages();
    static const QStringList& qualities();
    static const QList<double>& speeds();
    // The label of a stored language code; "Off" for one not offered.
    static QString languageLabel(const QString& code);

    explicit SettingsScreen(QObject* parent = nullptr);

    SettingsTileModel* tiles() { return &m_tiles; }
    SettingsChoiceModel* choices() { return &m_choices; }
    QString pickerTitle() const { return m_pickerTitle; }
    static QString version();

    // Runs the tile's action: opens a page, a picker or a dialog, toggles.
    Q_INVOKABLE void activate(int row);
    // The picker's row chosen: stored under the picker's key.
    Q_INVOKABLE void choose(int row);
    // The switch-account list's row chosen, or its delete button.
    Q_INVOKABLE void switchTo(int row);
    Q_INVOKABLE void forgetAccount(int row);
    // The new PIN was stored by its dialog.
    Q_INVOKABLE void newPinSaved();

    // The page's tiles for what the store and the session hold now.
    static QList<SettingsTile> tilesFor(const LocalStore& store);

    QCoro::Task<> changePin();
    QCoro::Task<> toggleHideAdult();
    QCoro::Task<> switchAccount(int row);
    QCoro::Task<> signOut();

signals:
    void pickerChanged();
    // The view opens the picker, the account list or the new-PIN dialog.
    void pickerRequested();
    void accountsRequested();
    void newPinRequested();
    // Where the view goes next.
    // Then the screen goes on to "/loading" or "/login".
    void switched();
    void signedOut();

protected:
    void watchServices() override;

private:
    enum class Picker {
        None,
        Quality,
        Language,
        Speed,
        TimeFormat,
        RecordBefore,
        RecordAfter,
        Accounts
    };

    void rebuild();
    void openPicker(Picker picker);

    SettingsTileModel m_tiles;
    SettingsChoiceModel m_choices;
    Picker m_picker = Picker::None;
    QString m_pickerTitle;
};

} // namespace velmora
