#pragma once

#include <functional>
#include <string>

namespace velmora::peers {

// Real media files made with ffmpeg, small and quick to make, generated once
// into the cache folder and reused by later runs.
struct MediaFiles
{
    std::string live;       // MPEG-TS, 30 s, looped for live channels
    std::string movieLong;  // MKV, 320 s, two audio and two subtitle tracks
    std::string movieShort; // MP4, 30 s
    std::string episodeMp4; // MP4, 20 s
    std::string episodeMkv; // MKV, 20 s, one audio and one subtitle track
};

// Makes whatever is missing in `folder`. Throws std::runtime_error when
// ffmpeg fails or is missing.
// `live720p` makes the live clip 1280x720 at 25 frames a second.
// `progress`, when given, hears each file done of all.
MediaFiles ensureMedia(const std::string& folder, bool live720p = false,
                       const std::function<void(int done, int total)>& progress = {});

// Whether ensureMedia would have to make something first (which takes a while).
bool mediaMissing(const std::string& folder);

} // namespace velmora::peers
