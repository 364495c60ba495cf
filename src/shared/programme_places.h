#pragma once

#include "core/services/epg_entry.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace velmora {

// Where a programme sits in a guide's time window, in whole minutes from the
// window's start. Both guides place their programmes with placeProgrammes();
// a view turns the minutes into pixels with its own width of a minute.
struct ProgrammePlace
{
    Q_GADGET
    QML_VALUE_TYPE(programmePlace)
    Q_PROPERTY(int index MEMBER index)
    Q_PROPERTY(int startMinute MEMBER startMinute)
    Q_PROPERTY(int minutes MEMBER minutes)

public:
    static constexpr double kGap = 2; // pixels between two blocks

    int index = 0;       // the programme's position in the row's list
    int startMinute = 0; // 0 when it began before the window
    int minutes = 0;     // cut at the window's end

    Q_INVOKABLE double x(double pixelsPerMinute) const { return startMinute * pixelsPerMinute; }
    // With `gap` taken off for the space before the next block; never below 0.
    Q_INVOKABLE double width(double pixelsPerMinute, double gap = kGap) const;

    bool operator==(const ProgrammePlace&) const = default;
};

// The programmes of a row that show in the window of `windowMinutes` from
// `windowStart`, in the row's order; a programme over an edge is cut there.
QList<ProgrammePlace> placeProgrammes(const QList<EpgEntry>& programmes,
                                      const QDateTime& windowStart, int windowMinutes);

} // namespace velmora
