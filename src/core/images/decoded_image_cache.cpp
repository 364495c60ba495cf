/*
 * Holds images in a list ordered by use, with a hash from key to list position, so that neither a
 * lookup nor a move to the front walks the list. m_bytes is kept equal to the summed sizes of the
 * listed images. Each insert and each change of limits ends in trimLocked(), which expects the
 * mutex to be held already.
 */
#include "decoded_image_cache.h"

namespace velmora {

DecodedImageCache& DecodedImageCache::instance()
{
    // Qt's own defaults until start-up sets the product's limits.
    static DecodedImageCache cache(1000, 100 * 1024 * 1024);
    return cache;
}

DecodedImageCache::DecodedImageCache(int maxImages, qint64 maxBytes)
    : m_maxImages(maxImages), m_maxBytes(maxBytes)
{}

void DecodedImageCache::setLimits(int maxImages, qint64 maxBytes)
{
    QMutexLocker lock(&m_mutex);
    m_maxImages = maxImages;
    m_maxBytes = maxBytes;
    trimLocked();
}

int DecodedImageCache::maxImages() const
{
    QMutexLocker lock(&m_mutex);
    return m_maxImages;
}

qint64 DecodedImageCache::maxBytes() const
{
    QMutexLocker lock(&m_mutex);
    return m_maxBytes;
}

std::optional<QImage> DecodedImageCache::find(const QString& key)
{
    QMutexLocker lock(&m_mutex);
    const auto it = m_index.constFind(key);
    if (it == m_index.cend())
        return std::nullopt;
    // Splicing relinks the node without moving it, so the iterator stored in the index stays
    // valid.
    m_entries.splice(m_entries.begin(), m_entries, *it);
    return m_entries.front().image;
}

void DecodedImageCache::insert(const QString& key, const QImage& image)
{
    QMutexLocker lock(&m_mutex);
    if (const auto it = m_index.constFind(key); it != m_index.cend()) {
        // The old image leaves the total before its node goes; the index entry then dangles until
        // the insert below replaces it.
        m_bytes -= (*it)->image.sizeInBytes();
        m_entries.erase(*it);
    }
    m_entries.push_front(Entry{key, image});
    m_index.insert(key, m_entries.begin());
    m_bytes += image.sizeInBytes();
    trimLocked();
}

int DecodedImageCache::count() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_entries.size());
}

qint64 DecodedImageCache::bytes() const
{
    QMutexLocker lock(&m_mutex);
    return m_bytes;
}

void DecodedImageCache::trimLocked()
{
    // Eviction starts at the back: with a limit of 100 bytes, inserting an image of 120 drops the
    // older ones first and then the new one itself.
    while (!m_entries.empty() && (int(m_entries.size()) > m_maxImages || m_bytes > m_maxBytes)) {
        const Entry& oldest = m_entries.back();
        m_bytes -= oldest.image.sizeInBytes();
        m_index.remove(oldest.key);
        m_entries.pop_back();
    }
}

} // namespace velmora
