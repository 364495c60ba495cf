#pragma once

#include "core/json/json.h"

#include <QString>
#include <functional>
#include <optional>

namespace velmora::store {

// store.json itself: read whole, written whole beside it and renamed over it,
// so that a crash leaves either the old file or the new one, never a torn
// one. A file that could not be read whole is copied aside before it is
// first replaced, so the user's data can still be recovered by hand.
class StoreFile
{
public:
    explicit StoreFile(QString path) : m_path(std::move(path)) {}

    const QString& path() const { return m_path; }
    // The file's object; none when there is no file. A file that is not a
    // JSON object reads as an empty object and marks the file damaged. A file
    // that is there but cannot be opened (locked, no permission) reads as
    // none and makes the store read-only: it is never written over unread.
    std::optional<Json> read();
    bool readOnly() const { return m_readOnly; }
    void markDamaged() { m_damaged = true; }
    // Read damaged and not yet kept aside (that happens at the first write).
    bool damaged() const { return m_damaged; }
    // `beforeCommit` runs once the new file is written, before it replaces
    // the old one (the crash tests stop there). False when the file could
    // not be written whole (a full disk, a folder made read-only): the old
    // file stays as it was.
    bool write(const Json& root, const std::function<void()>& beforeCommit);

private:
    void keepDamagedFileAside();

    QString m_path;
    bool m_damaged = false;
    bool m_readOnly = false;
};

} // namespace velmora::store
