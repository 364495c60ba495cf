/*
 * Keeps the recording schedule and runs the recorders. The store holds an entry for each recording
 * with its state, while m_running holds the recorders at work, so an entry marked Recording
 * without a recorder is one that was cut short. recordNow() goes straight to begin(), and
 * schedule() stores an entry that review() starts when it is due. A recorder that finishes comes
 * back through ended(), while closeNow() stops one and waits for it. Both give its stream back to
 * the StreamLedger before the recorder is destroyed. After changes plan() sets the single-shot
 * timer that calls review() again.
 */
#include "recording_service.h"

#include "core/playback/stream_ledger.h"
#include "core/recording/recording_names.h"
#include "local_store.h"
#include "xtream_session.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <algorithm>

namespace velmora {

namespace {

constexpr qint64 kMinute = 60000;
// The schedule is looked at again at least this often, so a clock that
// jumps (a laptop waking) is caught up with soon.
constexpr qint64 kLongestWait = 30000;

} // namespace

// Two timers: m_due fires once for the next look at the schedule and is set again by plan(), and
// m_clock gives the one-second tick while something records.
RecordingService::RecordingService(LocalStore* store, XtreamSession* session, QObject* parent)
    : QObject(parent), m_store(store), m_session(session)
{
    m_due.setSingleShot(true);
    connect(&m_due, &QTimer::timeout, this, &RecordingService::review);
    m_clock.setInterval(1000);
    connect(&m_clock, &QTimer::timeout, this, &RecordingService::tick);
}

// The ledger knows a holder by its recorder's address, so the release comes before m_running frees
// the recorders. The store is not written here: an entry still marked Recording is settled by
// review() in the next run.
RecordingService::~RecordingService()
{
    // The recorders close their files as they go.
    for (auto it = m_running.begin(); it != m_running.end(); ++it)
        StreamLedger::instance().release(it->recorder.get());
}

RecordingService* RecordingService::instance()
{
    static auto* service = new RecordingService(LocalStore::instance(), XtreamSession::instance());
    return service;
}

QString RecordingService::folder() const
{
    return m_folder.isEmpty() ? recording::defaultFolder() : m_folder;
}

qint64 RecordingService::nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// A playlist has no user name, and its session keeps no key: its address is
// the account.
QString RecordingService::owner() const
{
    // No address means nobody is signed in. The empty result is what recordNow() and schedule()
    // test for, and it makes review() leave scheduled entries waiting.
    if (!m_session->baseUrl)
        return {};
    if (const QString key = m_session->accountKey(); !key.isEmpty())
        return key;
    return QString::fromLatin1(
        QCryptographicHash::hash(m_session->baseUrl->toUtf8(), QCryptographicHash::Sha256)
            .toHex()
            .left(16));
}

QString RecordingService::holderName(const Recording& recording)
{
    return QStringLiteral("the recording of \u201c%1\u201d on %2")
        .arg(recording.title, recording.channelName);
}

// A recording of this account's channel, its logo kept without the server.
Recording RecordingService::newRecording(const Channel& channel, const QString& title) const
{
    Recording recording;
    recording.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    recording.account = owner();
    recording.channelId = channel.id;
    recording.channelName = channel.name;
    recording.logo = channel.logoUrl ? m_session->keptPicture(*channel.logoUrl) : QString();
    recording.title = title;
    return recording;
}

std::optional<QString> RecordingService::recordNow(const Channel& channel, const QString& title)
{
    if (owner().isEmpty())
        return QStringLiteral("Sign in to record.");
    if (activeOn(channel.id))
        return QStringLiteral("%1 is being recorded already.").arg(channel.name);
    // No end is set here. review() and plan() read an endMs of 0 as a recording that runs until it
    // is stopped.
    Recording recording = newRecording(channel, title.isEmpty() ? channel.name : title);
    recording.startMs = nowMs();
    return begin(recording);
}

std::optional<QString> RecordingService::schedule(const Channel& channel, const EpgEntry& programme)
{
    if (owner().isEmpty())
        return QStringLiteral("Sign in to record.");
    const qint64 now = nowMs();
    // Measured against the programme's own stop, not the padded end, so a programme that is over
    // is refused even if its padding is still running.
    if (programme.stop.toMSecsSinceEpoch() <= now)
        return QStringLiteral("\u201c%1\u201d has ended.").arg(programme.title);
    if (isScheduled(channel.id, programme.start))
        return QStringLiteral("\u201c%1\u201d is set to record already.").arg(programme.title);
    const Preferences& prefs = *m_store->prefs();
    Recording recording = newRecording(channel, programme.title);
    // The guide's start is kept apart from the padded one, so isScheduled() still finds the
    // programme after the padding settings change. With 2 minutes before and 5 after, a programme
    // from 20:00 to 21:00 records from 19:58 to 21:05.
    recording.programmeStartMs = programme.start.toMSecsSinceEpoch();
    recording.startMs = recording.programmeStartMs - prefs.recordBefore() * kMinute;
    recording.endMs = programme.stop.toMSecsSinceEpoch() + prefs.recordAfter() * kMinute;
    // Stored before review(), which finds its work in the store. If it then fails to start at
    // once, the caller still gets no message here; the problem signal carries the reason.
    m_store->recordings().put(recording);
    emit recordingsChanged();
    review(); // one that has begun starts at once
    return std::nullopt;
}

bool RecordingService::isScheduled(const QString& channelId, const QDateTime& programmeStart) const
{
    const qint64 start = programmeStart.toMSecsSinceEpoch();
    const QString me = owner();
    // Only entries waiting or running count, so a programme that was missed or is already recorded
    // can be scheduled again.
    return std::any_of(m_store->recordings().entries().begin(),
                       m_store->recordings().entries().end(), [&](const Recording& entry) {
                           return entry.programmeStartMs == start && entry.account == me &&
                                  entry.channelId == channelId &&
                                  (entry.state == Recording::State::Scheduled ||
                                   entry.state == Recording::State::Recording);
                       });
}

// A running recording is stopped and its entry kept, a scheduled or missed one is removed, and a
// finished one is left alone.
void RecordingService::cancel(const QString& id)
{
    const std::optional<Recording> entry = m_store->recordings().find(id);
    if (!entry)
        return;
    if (m_running.contains(id)) {
        stop(id);
        return;
    }
    if (entry->state == Recording::State::Scheduled || entry->state == Recording::State::Missed) {
        m_store->recordings().remove(id);
        emit recordingsChanged();
        plan();
    }
}

// Only asks the recorder to stop. The entry, the ledger and m_running are put in order by ended()
// when its finished signal arrives.
void RecordingService::stop(const QString& id)
{
    if (const auto it = m_running.find(id); it != m_running.end())
        it->recorder->stop();
}

void RecordingService::stopAll()
{
    // A copy of the keys, because closeNow() removes from m_running during the loop.
    const QStringList ids = m_running.keys();
    for (const QString& id : ids)
        closeNow(id);
    emit recordingsChanged();
}

// Stops a recording and waits for its file to close: for quitting, for
// deleting what still records, and when its account signs out (`reason`).
void RecordingService::closeNow(const QString& id, const QString& reason)
{
    const auto it = m_running.find(id);
    if (it == m_running.end())
        return;
    // The recorder is moved out before the erase, so that it outlives its place in m_running. No
    // signal is sent from here; the callers emit recordingsChanged() themselves.
    std::shared_ptr<StreamRecorder> recorder = std::move(it->recorder);
    m_running.erase(it);
    // With the connection cut, finishing does not reach ended(), and the end is recorded once,
    // below.
    recorder->disconnect(this);
    recorder->stop();
    const double seconds = recorder->mediaSeconds();
    // Comes before the reset, while the address the ledger knows still belongs to this recorder.
    StreamLedger::instance().release(recorder.get());
    recorder.reset(); // joins its thread once the file is closed
    if (m_running.isEmpty())
        m_clock.stop();
    if (std::optional<Recording> entry = m_store->recordings().find(id)) {
        entry->seconds = seconds;
        finishState(*entry, reason);
        m_store->recordings().put(*entry);
    }
}

std::optional<QString> RecordingService::activeOn(const QString& channelId) const
{
    const QString me = owner();
    for (auto it = m_running.begin(); it != m_running.end(); ++it) {
        // Running holds no channel or account, so both are looked up in the store by the
        // recording's id.
        const std::optional<Recording> entry = m_store->recordings().find(it.key());
        if (entry && entry->channelId == channelId && entry->account == me)
            return it.key();
    }
    return std::nullopt;
}

QStringList RecordingService::activeTitles() const
{
    QStringList titles;
    for (auto it = m_running.begin(); it != m_running.end(); ++it) {
        if (const std::optional<Recording> entry = m_store->recordings().find(it.key()))
            titles.append(entry->title);
    }
    return titles;
}

int RecordingService::elapsedSeconds(const QString& id) const
{
    const auto it = m_running.find(id);
    // Counts wall-clock time since the start in whole seconds, so 61,900 ms gives 61; an id that
    // is not running gives 0.
    return it == m_running.end() ? 0 : int((nowMs() - it->beganMs) / 1000);
}

QList<Recording> RecordingService::mine(const std::function<bool(const Recording&)>& wanted) const
{
    QList<Recording> list;
    const QString me = owner();
    for (const Recording& entry : m_store->recordings().entries()) {
        if (entry.account == me && !m_hidden.contains(entry.id) && wanted(entry))
            list.append(entry);
    }
    return list;
}

QList<Recording> RecordingService::recordings() const
{
    // A running recording is listed even before its file exists. A finished one whose file has
    // gone is left out here, though its entry stays in the store.
    QList<Recording> list = mine([this](const Recording& entry) {
        const bool made =
            entry.state == Recording::State::Done || entry.state == Recording::State::Recording;
        return made && (m_running.contains(entry.id) || QFileInfo::exists(entry.file));
    });
    std::sort(list.begin(), list.end(), [](const Recording& a, const Recording& b) {
        return a.recordedAtMs > b.recordedAtMs;
    });
    return list;
}

QList<Recording> RecordingService::scheduled() const
{
    QList<Recording> list = mine([](const Recording& entry) {
        return entry.state == Recording::State::Scheduled ||
               entry.state == Recording::State::Missed;
    });
    std::sort(list.begin(), list.end(),
              [](const Recording& a, const Recording& b) { return a.startMs < b.startMs; });
    return list;
}

std::optional<qint64> RecordingService::resumeSeconds(const QString& id) const
{
    const std::optional<Recording> entry = m_store->recordings().find(id);
    // A position of 0 or less means the viewer has no place to go back to.
    if (!entry || entry->positionSecs <= 0)
        return std::nullopt;
    return entry->positionSecs;
}

void RecordingService::setResumeSeconds(const QString& id, qint64 seconds)
{
    std::optional<Recording> entry = m_store->recordings().find(id);
    // An unchanged position is not written again, which spares the store when a player reports the
    // same second repeatedly.
    if (!entry || entry->positionSecs == seconds)
        return;
    entry->positionSecs = seconds;
    m_store->recordings().put(*entry);
}

void RecordingService::hide(const QString& id)
{
    // Hides the entry from the lists only: it stays in the store, and a recording that runs goes
    // on until erase().
    m_hidden.insert(id);
    emit recordingsChanged();
}

void RecordingService::unhide(const QString& id)
{
    if (m_hidden.remove(id))
        emit recordingsChanged();
}

void RecordingService::erase(const QString& id)
{
    m_hidden.remove(id);
    const std::optional<Recording> entry = m_store->recordings().find(id);
    if (!entry)
        return;
    // The recorder must close its file before the file is deleted. The entry is removed last,
    // because closeNow() writes it back to the store.
    closeNow(id);
    if (!entry->file.isEmpty())
        QFile::remove(entry->file);
    m_store->recordings().remove(id);
    emit recordingsChanged();
}

// Starts the recorder of `recording`, which holds one of the account's
// streams. The message when the account has none left, or when the folder
// cannot take the file.
std::optional<QString> RecordingService::begin(Recording recording)
{
    const QString where = folder();
    if (!QDir().mkpath(where))
        return StreamRecorder::reasonText(StreamRecorder::End::CannotWrite);
    const QDateTime start = QDateTime::currentDateTime();
    recording.file = recording::freePath(
        where, recording::fileName(recording.channelName, recording.title, start));
    auto recorder = std::make_shared<StreamRecorder>(m_session->liveUrl(recording.channelId),
                                                     recording.file, m_options);
    // The stream is claimed before anything is stored or started, so a refusal leaves no entry
    // behind. recordNow() passes the message on, and review() marks its entry as missed.
    if (const std::optional<QString> refusal =
            StreamLedger::instance().take(recorder.get(), holderName(recording)))
        return refusal;
    const QString id = recording.id;
    // Connected before start(), so that an early finish is not lost. The id is captured by value
    // because `recording` is gone when the signal comes.
    connect(recorder.get(), &StreamRecorder::finished, this,
            [this, id](StreamRecorder::End end) { ended(id, end); });
    recording.state = Recording::State::Recording;
    recording.recordedAtMs = start.toMSecsSinceEpoch();
    recording.reason.clear();
    // Written before the recorder starts: if the program dies while recording, review() finds this
    // state at the next start and closes the entry.
    m_store->recordings().put(recording);
    // Taken before the move below empties `recorder`. The entry goes into m_running before
    // start(), so ended() can find it however soon the recorder finishes.
    StreamRecorder* raw = recorder.get();
    m_running.insert(id, Running{std::move(recorder), nowMs()});
    raw->start();
    m_clock.start();
    emit recordingsChanged();
    plan();
    return std::nullopt;
}

void RecordingService::ended(const QString& id, StreamRecorder::End end)
{
    // Nothing to do when closeNow() has already taken this recorder out and settled its entry.
    const auto it = m_running.find(id);
    if (it == m_running.end())
        return;
    std::shared_ptr<StreamRecorder> recorder = std::move(it->recorder);
    m_running.erase(it);
    StreamLedger::instance().release(recorder.get());
    const double seconds = recorder->mediaSeconds();
    const qint64 bytes = recorder->bytesWritten();
    // This runs inside the recorder's own signal: it goes once that is over.
    QTimer::singleShot(0, this, [done = std::move(recorder)] {});
    if (m_running.isEmpty())
        m_clock.stop();

    std::optional<Recording> entry = m_store->recordings().find(id);
    if (!entry)
        return;
    const QString reason = StreamRecorder::reasonText(end);
    entry->seconds = seconds;
    if (bytes == 0) {
        // Nothing came: there is no recording to watch, only why.
        QFile::remove(entry->file);
        entry->file.clear();
        // As Missed the entry shows in scheduled() with its reason, not in recordings(), which
        // lists what can be watched.
        entry->state = Recording::State::Missed;
        entry->reason = reason.isEmpty() ? QStringLiteral("Nothing was recorded.") : reason;
    } else {
        finishState(*entry, reason);
    }
    m_store->recordings().put(*entry);
    // A recorder that was asked to stop ends quietly; for other ends the user is told why.
    if (end != StreamRecorder::End::Stopped)
        emit problem(
            QStringLiteral("Recording \u201c%1\u201d: %2").arg(entry->title, entry->reason));
    emit recordingsChanged();
    plan();
}

void RecordingService::finishState(Recording& recording, const QString& reason)
{
    recording.state = Recording::State::Done;
    recording.reason = reason;
}

// What is due: scheduled recordings whose time has come start (one that
// began while the program was closed starts late, for what is left), ones
// whose time has passed are missed, and ones that reached their end stop.
void RecordingService::review()
{
    // One reading of the clock serves the whole pass, so starts and ends are judged by the same
    // moment.
    const qint64 now = nowMs();
    const QString me = owner();
    // A recording plays on its account's stream: it ends when the account does.
    for (const QString& id : m_running.keys()) {
        const std::optional<Recording> entry = m_store->recordings().find(id);
        // Signed out, `me` is empty and differs from the stored account, so running recordings are
        // closed. This comes before the list is copied below, which therefore shows them as Done
        // and not as cut short.
        if (entry && entry->account != me) {
            closeNow(id, QStringLiteral("Stopped when its account signed out."));
            emit recordingsChanged();
        }
    }
    const QList<Recording> entries = m_store->recordings().entries(); // put() changes the list
    for (Recording entry : entries) {
        if (entry.state == Recording::State::Recording && !m_running.contains(entry.id)) {
            // The program stopped while it recorded: the file holds what
            // came until then, and plays.
            finishState(entry, QStringLiteral("Cut short when Velmora TV closed."));
            entry.seconds = StreamRecorder::fileSeconds(entry.file);
            m_store->recordings().put(entry);
            emit recordingsChanged();
            continue;
        }
        // Without an account nothing is started or marked as missed; the entries keep waiting for
        // a sign-in.
        if (entry.state != Recording::State::Scheduled || entry.startMs > now || me.isEmpty())
            continue;
        if (entry.account != me) {
            entry.state = Recording::State::Missed;
            entry.reason = QStringLiteral("Another account was signed in when it was to start.");
        } else if (entry.endMs <= now) {
            entry.state = Recording::State::Missed;
            entry.reason = QStringLiteral("Velmora TV was not running when it was to start.");
        } else if (const std::optional<QString> refusal = begin(entry)) {
            entry.state = Recording::State::Missed;
            entry.reason = *refusal;
            emit problem(QStringLiteral("Recording \u201c%1\u201d could not start: %2")
                             .arg(entry.title, *refusal));
        } else {
            // begin() has stored its own copy as Recording. This one still says Scheduled, and the
            // put() below would overwrite that state.
            continue; // started
        }
        m_store->recordings().put(entry);
        emit recordingsChanged();
    }
    // Goes by the stored end; 0 means none, so a recording made with recordNow() is passed over.
    for (auto it = m_running.begin(); it != m_running.end(); ++it) {
        const std::optional<Recording> entry = m_store->recordings().find(it.key());
        if (entry && entry->endMs != 0 && entry->endMs <= now)
            it->recorder->stop();
    }
    // The timer fires once, so it has to be set again here or the schedule would not be looked at
    // any more.
    plan();
}

// Waits until the next start or end, and no longer than half a minute.
void RecordingService::plan()
{
    const qint64 now = nowMs();
    qint64 next = now + kLongestWait;
    // A running recording keeps the timer going even without an end of its own, because review()
    // must also notice a change of account.
    bool anything = !m_running.isEmpty();
    for (const Recording& entry : m_store->recordings().entries()) {
        if (entry.state == Recording::State::Scheduled) {
            next = std::min(next, entry.startMs);
            anything = true;
        } else if (m_running.contains(entry.id) && entry.endMs != 0) {
            next = std::min(next, entry.endMs);
        }
    }
    // With nothing running or scheduled the timer rests until schedule() or begin() leads back
    // here.
    if (!anything) {
        m_due.stop();
        return;
    }
    // A start 10 seconds away gives 10,000 ms, and one 5 minutes away gives 30,000 ms and another
    // look then. The cap also keeps a start weeks ahead within an int.
    m_due.start(int(std::clamp<qint64>(next - now, 0, kLongestWait)));
}

} // namespace velmora
