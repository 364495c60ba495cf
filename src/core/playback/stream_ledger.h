#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace velmora {

// Who holds one of the account's streams: the player, live TV's picture,
// each multiview cell and each recording. Providers count the connections of
// an account and refuse one past their limit, often with nothing a player
// can tell from a dead channel; asked before a stream opens, this names what
// holds the streams instead.
class StreamLedger
{
public:
    static StreamLedger& instance();

    // How many streams the account allows; none, or 0 (some panels), for no limit.
    void setLimit(std::function<std::optional<int>()> limit) { m_limit = std::move(limit); }

    // `holder` opens a stream, named for the user by `who` ("the recording of
    // “News” on BBC One"). None when it may; else what to tell the user. A
    // holder that holds one already keeps it under its new name.
    std::optional<QString> take(const void* holder, const QString& who);
    void release(const void* holder);
    int count() const { return int(m_holders.size()); }

    // The message for a stream refused because `holders` hold them all.
    static QString refusalText(int allowed, const QStringList& holders);

private:
    struct Holder
    {
        const void* key;
        QString who;
    };
    QList<Holder> m_holders;
    std::function<std::optional<int>()> m_limit;
};

} // namespace velmora
