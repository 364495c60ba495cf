// Channel logos, posters, covers and stills: small PNG and JPEG pictures made
// on request, the same for the same id and different from one id to the next,
// so that a screen full of rows shows which picture belongs where.
#include "peers_context.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <httplib.h>
#include <jpeglib.h>
#include <zlib.h>

namespace velmora::peers {

namespace {

struct Size
{
    int width, height;
};

Size sizeOf(const std::string& kind)
{
    if (kind == "logo")
        return {128, 128};
    if (kind == "poster" || kind == "cover")
        return {200, 300};
    return {320, 180}; // backdrops and stills
}

void putBigEndian(std::string& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(char((value >> shift) & 0xff));
}

void chunk(std::string& png, const char* type, const std::string& data)
{
    putBigEndian(png, std::uint32_t(data.size()));
    const std::string typed = std::string(type, 4) + data;
    png += typed;
    putBigEndian(png, std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()),
                                          uInt(typed.size()))));
}

// A colour of the wheel at `hue` (0-359), fully saturated, fairly bright.
std::array<std::uint8_t, 3> wheel(int hue, int light)
{
    const int sector = hue / 60, within = hue % 60;
    const int rising = light * within / 60, falling = light - rising;
    switch (sector) {
    case 0:
        return {std::uint8_t(light), std::uint8_t(rising), 0};
    case 1:
        return {std::uint8_t(falling), std::uint8_t(light), 0};
    case 2:
        return {0, std::uint8_t(light), std::uint8_t(rising)};
    case 3:
        return {0, std::uint8_t(falling), std::uint8_t(light)};
    case 4:
        return {std::uint8_t(rising), 0, std::uint8_t(light)};
    default:
        return {std::uint8_t(light), 0, std::uint8_t(falling)};
    }
}

// A background of one colour, a band of another across it and a ring in the
// middle, all chosen by the id: rows of RGB pixels.
std::string pixelsFor(Size size, long long id)
{
    const std::uint64_t mix = std::uint64_t(id) * 0x9E3779B97F4A7C15ULL;
    const int hue = int(mix % 360), bandHue = (hue + 150) % 360;
    const auto back = wheel(hue, 150), band = wheel(bandHue, 230);
    const int slope = 1 + int((mix >> 20) % 3);
    const int cx = size.width / 2, cy = size.height / 2;
    const int outer = std::min(size.width, size.height) / 4, inner = outer * 2 / 3;

    std::string rows;
    rows.reserve(size_t(size.height) * 3 * size_t(size.width));
    for (int y = 0; y < size.height; ++y) {
        for (int x = 0; x < size.width; ++x) {
            const int along = (x + y * slope) % (size.width / 2);
            const int dx = x - cx, dy = y - cy, d2 = dx * dx + dy * dy;
            const bool ring = d2 <= outer * outer && d2 >= inner * inner;
            const auto& colour = ring ? std::array<std::uint8_t, 3>{245, 245, 245}
                                 : along < size.width / 8 ? band
                                                          : back;
            rows.append(reinterpret_cast<const char*>(colour.data()), 3);
        }
    }
    return rows;
}

std::string encodePng(Size size, const std::string& pixels)
{
    std::string rows;
    rows.reserve(pixels.size() + size_t(size.height));
    const size_t stride = 3 * size_t(size.width);
    for (int y = 0; y < size.height; ++y) {
        rows.push_back(0); // no filter
        rows.append(pixels, size_t(y) * stride, stride);
    }
    uLongf packedSize = compressBound(uLong(rows.size()));
    std::string packed(packedSize, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
              reinterpret_cast<const Bytef*>(rows.data()), uLong(rows.size()), 6);
    packed.resize(packedSize);

    std::string header;
    putBigEndian(header, std::uint32_t(size.width));
    putBigEndian(header, std::uint32_t(size.height));
    header += std::string("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, no interlace
    std::string png("\x89PNG\r\n\x1a\n", 8);
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", {});
    return png;
}

std::string encodeJpeg(Size size, const std::string& pixels)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors); // only a fault of this code can fail here
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    jpeg_mem_dest(&info, &buffer, &length);
    info.image_width = JDIMENSION(size.width);
    info.image_height = JDIMENSION(size.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 85, TRUE);
    jpeg_start_compress(&info, TRUE);
    const size_t stride = 3 * size_t(size.width);
    while (info.next_scanline < info.image_height) {
        auto* row = reinterpret_cast<JSAMPLE*>(
            const_cast<char*>(pixels.data() + info.next_scanline * stride));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string jpeg(reinterpret_cast<const char*>(buffer), length);
    std::free(buffer);
    return jpeg;
}

} // namespace

std::string pictureFor(const std::string& kind, long long id, bool jpeg)
{
    const Size size = sizeOf(kind);
    const std::string pixels = pixelsFor(size, id);
    return jpeg ? encodeJpeg(size, pixels) : encodePng(size, pixels);
}

// One poster or cover in seventeen is gone from the image server, as on real
// panels, so the placeholders show; logos, backdrops and stills are all there.
bool pictureGone(const std::string& kind, long long id)
{
    return (kind == "poster" || kind == "cover") &&
           (std::uint64_t(id) * 0x9E3779B97F4A7C15ULL >> 40) % 17 == 0;
}

void addImageRoutes(httplib::Server& server, PeersContext&)
{
    server.Get(R"(/images/(logo|poster|cover|backdrop|still)/(\d{1,12})\.(png|jpg))",
               [](const httplib::Request& request, httplib::Response& response) {
                   const std::string kind = request.matches[1].str();
                   const long long id = std::stoll(request.matches[2].str());
                   if (pictureGone(kind, id)) {
                       response.status = 404;
                       return;
                   }
                   const bool jpeg = request.matches[3].str() == "jpg";
                   response.set_header("Cache-Control", "max-age=86400");
                   response.set_content(pictureFor(kind, id, jpeg),
                                        jpeg ? "image/jpeg" : "image/png");
               });
}

} // namespace velmora::peers
