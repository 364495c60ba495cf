#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <vector>

namespace velmora::xmltv {

// Hands filled buffers from one producer thread to the consumers and the
// emptied ones back, so that decompressing and parsing run side by side on
// a fixed set of buffers (memory stays flat however long the stream). Each
// filled buffer carries its place in the stream.
class ChunkPipe
{
public:
    ChunkPipe(size_t buffers, size_t bufferSize) : m_bufferSize(bufferSize)
    {
        for (size_t i = 0; i < buffers; ++i)
            m_free.emplace_back(bufferSize);
    }

    size_t bufferSize() const { return m_bufferSize; }

    // Producer: an empty buffer to fill; none when the consumer has stopped.
    std::optional<std::vector<char>> takeEmpty()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return !m_free.empty() || m_stopped; });
        if (m_stopped)
            return std::nullopt;
        std::vector<char> buffer = std::move(m_free.front());
        m_free.pop_front();
        return buffer;
    }
    // Producer: `used` bytes of `buffer` are ready.
    void putFilled(std::vector<char> buffer, size_t used)
    {
        std::lock_guard lock(m_mutex);
        m_filled.push_back({std::move(buffer), used, m_filledCount++});
        m_changed.notify_all();
    }
    // Producer: the end, with the failure that ended it if any.
    void close(std::exception_ptr failure = nullptr)
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_failure = failure;
        m_changed.notify_all();
    }

    struct Filled
    {
        std::vector<char> buffer;
        size_t used = 0;
        size_t index = 0; // 0 for the first buffer of the stream, and so on
    };
    // Consumer: the next filled buffer; none at the end. Rethrows the
    // producer's failure once every buffer before it has been taken.
    std::optional<Filled> takeFilled()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return !m_filled.empty() || m_closed; });
        if (!m_filled.empty()) {
            Filled next = std::move(m_filled.front());
            m_filled.pop_front();
            return next;
        }
        if (m_failure)
            std::rethrow_exception(m_failure);
        return std::nullopt;
    }
    // Consumer: a buffer it has finished with.
    void giveBack(std::vector<char> buffer)
    {
        std::lock_guard lock(m_mutex);
        m_free.push_back(std::move(buffer));
        m_changed.notify_all();
    }
    // Consumer: no more buffers wanted (a consumer failed); the producer ends.
    void stop()
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_changed.notify_all();
    }

private:
    const size_t m_bufferSize;
    size_t m_filledCount = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::vector<char>> m_free;
    std::deque<Filled> m_filled;
    bool m_closed = false;
    bool m_stopped = false;
    std::exception_ptr m_failure;
};

} // namespace velmora::xmltv
