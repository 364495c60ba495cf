#pragma once

#include "core/services/store_records.h"
#include "store_part.h"

namespace velmora::store {

// Where the user stopped: the continue-watching entries ("watching", newest
// first, at most 20) and the resume position of every item ("positions").
class WatchProgressList
{
public:
    static constexpr qsizetype kMaxEntries = 20;
    // Positions a cloud library may add.
    static constexpr qsizetype kMaxMergedPositions = 20000;

    struct Report
    {
        QString contentId;
        qint64 durationSecs = 0;
        std::optional<QString> imageUrl;
        QString key;
        ContentKind kind = ContentKind::Movie;
        qint64 positionSecs = 0;
        std::optional<QString> streamUrl;
        QString subtitle;
        QString title;
    };

    explicit WatchProgressList(Writer& writer) : m_writer(writer) {}

    void read(const Json& root, Reader& reader);
    void write(Json& root) const;

    void save(const Report& report, qint64 nowMs);
    std::optional<qint64> resumeSeconds(const QString& contentId) const;
    // Stream URLs as kept: without the server and the account.
    const QList<WatchProgress>& entries() const { return m_watching; }
    void remove(const QString& key);

    // The cloud library's part. Merging keeps the newer of two entries of one
    // key and every local position.
    void exportTo(Json& library) const;
    void mergeFrom(const Json& library);

private:
    static bool isPosition(const Json& value);
    static void keptWithoutAccounts(QList<WatchProgress>& entries);

    Writer& m_writer;
    QList<WatchProgress> m_watching;
    Json m_positions = Json::object();
};

} // namespace velmora::store
