/*
 * Makes sample live, movie and episode files by running ffmpeg on generated test pictures, sine
 * tones and subtitle text. ensureMedia works through the targets in order, writing each subtitle
 * file before the ffmpeg run that reads it. Small helpers return argument fragments, joined into
 * one command with the inputs first, then codecs and output options. A target already in the
 * folder is kept, so a repeated call runs ffmpeg only for what is absent.
 */
#include "media.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;

namespace velmora::peers {

namespace {

std::string srt(const char* language, int seconds)
{
    std::string text;
    int index = 1;
    // A cue lasts 3.5 seconds and must end before the media does: for 20 seconds the cues start at
    // 1 and 11, as 21 + 3 is past the end.
    for (int start = 1; start + 3 < seconds; start += 10, ++index) {
        char cue[160];
        std::snprintf(cue, sizeof cue,
                      "%d\n00:%02d:%02d,000 --> 00:%02d:%02d,500\n[%s] Line %d\n\n", index,
                      start / 60, start % 60, (start + 3) / 60, (start + 3) % 60, language, index);
        text += cue;
    }
    return text;
}

void writeFile(const fs::path& path, const std::string& text)
{
    if (fs::exists(path))
        return;
    const fs::path partial = path.string() + ".partial" + std::to_string(getpid());
    // The unnamed stream is closed at the end of this statement, so the text is flushed before the
    // rename.
    std::ofstream(partial, std::ios::binary) << text;
    fs::rename(partial, path);
}

// Runs ffmpeg into a temporary name, then renames, so an interrupted run never
// leaves a half-written file that a later run would take as finished.
void make(const fs::path& target, const std::string& arguments)
{
    // Only the name is checked: changed arguments take effect once the old file is deleted.
    if (fs::exists(target))
        return;
    // Unique per process: two test processes may make the same file at once.
    const fs::path partial =
        target.string() + ".partial" + std::to_string(getpid()) + target.extension().string();
    // The partial name keeps the target's extension because ffmpeg picks the container from it
    // when no -f is given.
    const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y " + arguments +
                                " '" + partial.string() + "'";
    if (std::system(command.c_str()) != 0 || !fs::exists(partial))
        throw std::runtime_error("ffmpeg could not make " + target.filename().string());
    fs::rename(partial, target);
}

std::string video(int seconds)
{
    return "-f lavfi -i testsrc2=size=320x180:rate=15:duration=" + std::to_string(seconds) + " ";
}

std::string tone(int hz, int seconds)
{
    return "-f lavfi -i sine=frequency=" + std::to_string(hz) +
           ":sample_rate=44100:duration=" + std::to_string(seconds) + " ";
}

const char* kVideoCodec = "-c:v libx264 -preset ultrafast -tune zerolatency -crf 32 -g 30 "
                          "-pix_fmt yuv420p ";
const char* kAudioCodec = "-c:a aac -b:a 48k ";

MediaFiles filesIn(const fs::path& dir)
{
    // Filled by position, so the order must match the members of MediaFiles.
    return {(dir / "live.ts").string(), (dir / "movie-long.mkv").string(),
            (dir / "movie-short.mp4").string(), (dir / "episode.mp4").string(),
            (dir / "episode.mkv").string()};
}

} // namespace

// Looks for the five standard files only; live-720p.ts and the subtitle files are not considered.
bool mediaMissing(const std::string& folder)
{
    const MediaFiles files = filesIn(folder);
    for (const std::string* file :
         {&files.live, &files.movieLong, &files.movieShort, &files.episodeMp4, &files.episodeMkv})
        if (!fs::exists(*file))
            return true;
    return false;
}

MediaFiles ensureMedia(const std::string& folder, bool live720p,
                       const std::function<void(int, int)>& progress)
{
    const fs::path dir(folder);
    fs::create_directories(dir);
    MediaFiles files = filesIn(dir);
    // Must equal the number of made() calls below, which also count targets that already existed.
    const int total = live720p ? 6 : 5;
    int done = 0;
    const auto made = [&] {
        if (progress)
            progress(++done, total);
    };

    make(files.live, video(30) + tone(440, 30) + kVideoCodec + kAudioCodec + "-f mpegts");
    made();
    if (live720p) {
        // From here the result names the larger file, though the standard live.ts has been made as
        // well.
        files.live = (dir / "live-720p.ts").string();
        make(files.live, "-f lavfi -i testsrc2=size=1280x720:rate=25:duration=30 " + tone(440, 30) +
                             kVideoCodec + kAudioCodec + "-f mpegts");
        made();
    }

    const fs::path english = dir / "long.en.srt", spanish = dir / "long.es.srt";
    writeFile(english, srt("English", 320));
    writeFile(spanish, srt("Espanol", 320));
    // Inputs count from 0: the video, two tones, then two subtitle files. Without the maps ffmpeg
    // would keep one stream of each type, losing the second audio and subtitle tracks.
    make(files.movieLong, video(320) + tone(440, 320) + tone(660, 320) + "-i '" + english.string() +
                              "' -i '" + spanish.string() +
                              "' -map 0:v -map 1:a -map 2:a -map 3:s -map 4:s " + kVideoCodec +
                              kAudioCodec +
                              "-c:s srt "
                              "-metadata:s:a:0 language=eng -metadata:s:a:0 title=English "
                              "-metadata:s:a:1 language=fre -metadata:s:a:1 title=Francais "
                              "-metadata:s:s:0 language=eng -metadata:s:s:0 title=English "
                              "-metadata:s:s:1 language=spa -metadata:s:s:1 title=Espanol");
    made();
    // With faststart the MP4 index goes to the front, so playback can begin before the whole file
    // has arrived.
    make(files.movieShort,
         video(30) + tone(550, 30) + kVideoCodec + kAudioCodec + "-movflags +faststart");
    made();
    make(files.episodeMp4,
         video(20) + tone(330, 20) + kVideoCodec + kAudioCodec + "-movflags +faststart");
    made();
    const fs::path episodeSubs = dir / "episode.en.srt";
    writeFile(episodeSubs, srt("English", 20));
    make(files.episodeMkv, video(20) + tone(330, 20) + "-i '" + episodeSubs.string() +
                               "' -map 0:v -map 1:a -map 2:s " + kVideoCodec + kAudioCodec +
                               "-c:s srt -metadata:s:a:0 language=eng "
                               "-metadata:s:s:0 language=eng");
    made();
    return files;
}

} // namespace velmora::peers
