#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace velmora {

// One programme of the guide.
struct EpgEntry
{
    QString title;
    QString description;
    QDateTime start; // local time
    QDateTime stop;

    // How far the programme has run at `now`, 0 to 1; 0 for one shorter than a second.
    double progress(const QDateTime& now = QDateTime::currentDateTime()) const;
    bool operator==(const EpgEntry&) const = default;
};

// What a guide row keeps of a channel's programmes (in start order): those
// ending after `keepFrom` (now, or the start of the channel's catch-up
// archive), with at most `coming` of those still to end after `now`. When
// every programme ended before `keepFrom`, the first `coming` of them: a
// stale guide still shows something.
QList<EpgEntry> programmesForRow(const QList<EpgEntry>& programmes, const QDateTime& now,
                                 const QDateTime& keepFrom, int coming);

} // namespace velmora
