#pragma once

#include "chunk_pipe.h"

#include <atomic>
#include <cstdint>
#include <cstdio>

namespace velmora::xmltv {

// Reads a guide file into the pipe's buffers, inflating it when it is gzip
// data. A full buffer is passed on cut just before its last programme where
// it can be (the rest starts the next one), so that buffers can mostly be
// parsed each on its own, and never within a UTF-8 sequence. Ends by
// closing the pipe, with the failure if one stopped it. `bytesRead`, when
// given, counts the file's bytes read so far.
void readGuide(std::FILE* file, ChunkPipe& pipe, std::atomic<std::int64_t>* bytesRead = nullptr);

} // namespace velmora::xmltv
