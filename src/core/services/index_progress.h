#pragma once

#include "core/catalogue_index/index_rows.h"

#include <QObject>
#include <QString>

namespace velmora {

// What the catalogue index is doing, for a screen that waits for it: a first
// search on a slow connection can wait minutes for the movie list.
class IndexProgress : public QObject
{
    Q_OBJECT

public:
    enum class Step { Idle, Reading, Downloading, Building };

    struct State
    {
        Step step = Step::Idle;
        index::Kind kind = index::Kind::Movies; // the list being read or built
        qint64 bytes = 0;                       // of its answer, received or read
        qint64 bytesTotal = -1;                 // -1: not announced
        qint64 titles = 0;                      // of this list, built so far
        qint64 titlesDone = 0;                  // of the lists already done in this build
        bool operator==(const State&) const = default;
    };

    using QObject::QObject;

    const State& state() const { return m_state; }
    void set(const State& state);

    // "Building the search index… 120,000 of 300,000 titles"; "" when idle.
    // The total is estimated from the share of the answer read so far.
    static QString describe(const State& state);

signals:
    void stateChanged();

private:
    State m_state;
};

} // namespace velmora
