// libFuzzer target for what the subtitle services send and what is made of a
// title to ask them: a title cleaned for the catalogue (0; its expressions run
// on any text, so a slow one shows as a time-out), the catalogue's answer
// (1), the add-on's list (2), a subtitle file (3). A list gives at most one
// hit per entry; a file decodes within the bound on its size or not at all.
#include "core/services/subtitle_addon_service.h"
#include "fuzz_support.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const auto picked = fuzz::pick(data, size, 4);
    if (!picked)
        return 0;
    const QByteArray bytes(picked->rest.data(), qsizetype(picked->rest.size()));
    const Json json = fuzz::readAnswer(picked->rest).json.value_or(Json());
    switch (picked->choice) {
    case 0:
        SubtitleAddonService::clean(QString::fromUtf8(bytes));
        break;
    case 1:
        SubtitleAddonService::imdbIdFrom(json);
        break;
    case 2: {
        const size_t entries =
            json.is_object() && json.contains("subtitles") && json.at("subtitles").is_array()
                ? json.at("subtitles").size()
                : 0;
        if (size_t(SubtitleAddonService::subtitlesFrom(json).size()) > entries)
            fuzz::fault("more hits than the list has entries");
        break;
    }
    default: {
        const std::optional<QString> text = SubtitleAddonService::decodeFile(bytes);
        if (text && text->size() > SubtitleAddonService::kMaxFileBytes)
            fuzz::fault("a subtitle file decoded past the bound");
        break;
    }
    }
    return 0;
}
