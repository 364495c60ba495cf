/*
 * Holds the latest state of the index build and turns a state into the sentence a waiting screen
 * shows. set() stores a state and signals the change; describe() is static and reads only its
 * argument, so a listener can pass it state(). Numbers come out in English form whatever the
 * system locale.
 */
#include "index_progress.h"

#include <QLocale>

namespace velmora {

namespace {

QString count(qint64 n)
{
    return QLocale(QLocale::English).toString(n);
}

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / 1e6, 'f', 1);
}

} // namespace

void IndexProgress::set(const State& state)
{
    // An equal state raises no signal; otherwise m_state is replaced first, so a slot calling
    // state() sees the new value.
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged();
}

QString IndexProgress::describe(const State& state)
{
    const bool movies = state.kind == index::Kind::Movies;
    switch (state.step) {
    case Step::Idle:
        return {};
    case Step::Reading:
        return QStringLiteral("Reading the search index…");
    case Step::Downloading: {
        QString text = movies ? QStringLiteral("Downloading the movie list…")
                              : QStringLiteral("Downloading the series list…");
        // A total of -1 fails this test and leaves the received amount alone.
        if (state.bytes > 0 && state.bytesTotal > 0)
            text += QStringLiteral(" %1 of %2 MB")
                        .arg(megabytes(state.bytes), megabytes(state.bytesTotal));
        else if (state.bytes > 0)
            text += QStringLiteral(" %1 MB").arg(megabytes(state.bytes));
        return text;
    }
    case Step::Building: {
        const qint64 done = state.titlesDone + state.titles;
        QString text = QStringLiteral("Building the search index… %1").arg(count(done));
        // The rate needs bytes to divide by; a total of -1 fails here too.
        if (state.bytes > 0 && state.bytesTotal > state.bytes) {
            // The titles of the answer's unread part, at the rate so far,
            // rounded so that the figure does not flicker.
            const double perByte = double(state.titles) / double(state.bytes);
            qint64 expected = state.titlesDone + qint64(perByte * double(state.bytesTotal));
            const qint64 step = expected >= 10000 ? 1000 : 10;
            // With 50,000 titles done, 1,000 more from 1,000,000 of 2,500,000 bytes give 52,500,
            // shown as 53,000. Rounding down can land below done, hence the max.
            expected = std::max(done, (expected + step / 2) / step * step);
            text += QStringLiteral(" of %1").arg(count(expected));
        }
        return text + QStringLiteral(" titles");
    }
    }
    return {};
}

} // namespace velmora
