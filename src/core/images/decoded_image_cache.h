#pragma once

#include <QHash>
#include <QImage>
#include <QMutex>
#include <list>
#include <optional>

namespace velmora {

// Decoded images, least recently used dropped first, bounded by a count and a
// byte total. Image loads run on worker threads, so every call locks.
class DecodedImageCache
{
public:
    static DecodedImageCache& instance();

    DecodedImageCache(int maxImages, qint64 maxBytes);

    void setLimits(int maxImages, qint64 maxBytes);
    int maxImages() const;
    qint64 maxBytes() const;

    std::optional<QImage> find(const QString& key);
    void insert(const QString& key, const QImage& image);

    int count() const;
    qint64 bytes() const;

private:
    struct Entry
    {
        QString key;
        QImage image;
    };

    void trimLocked();

    mutable QMutex m_mutex;
    std::list<Entry> m_entries; // most recently used first
    QHash<QString, std::list<Entry>::iterator> m_index;
    int m_maxImages;
    qint64 m_maxBytes;
    qint64 m_bytes = 0;
};

} // namespace velmora
