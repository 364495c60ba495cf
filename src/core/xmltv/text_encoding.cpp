/*
 * Finds the encoding that a guide's XML declaration names and rewrites single-byte text as UTF-8.
 * declaredEncoding only picks a value from the guide's first bytes; appendAsUtf8 takes that value,
 * copies ASCII as it is and maps each higher byte to a code point, which appendCode writes out.
 * Nothing is kept between calls, and in these encodings a byte is a whole character, so the text
 * may be split anywhere between calls.
 */
#include "text_encoding.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace velmora::xmltv {

namespace {

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c + 32) : c;
}

// The name with case, "-" and "_" ignored: "ISO_8859-1" is "iso88591".
std::string folded(std::string_view name)
{
    // Spaces are dropped too, and only ASCII letters change case, so the result does not depend on
    // the locale.
    std::string out;
    for (char c : name)
        if (c != '-' && c != '_' && c != ' ')
            out += lower(c);
    return out;
}

// Windows-1252's characters for 0x80 to 0x9F; the five it leaves undefined
// stay the control codes of the same number.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Latin-9 differs from Latin-1 in these eight places; any other byte is its own code point.
char16_t latin9(unsigned char byte)
{
    switch (byte) {
    case 0xA4:
        return 0x20AC;
    case 0xA6:
        return 0x0160;
    case 0xA8:
        return 0x0161;
    case 0xB4:
        return 0x017D;
    case 0xB8:
        return 0x017E;
    case 0xBC:
        return 0x0152;
    case 0xBD:
        return 0x0153;
    case 0xBE:
        return 0x0178;
    default:
        return byte;
    }
}

void appendCode(std::string& out, char16_t code)
{
    // Codes must be 0x80 or more: a smaller one would get an overlong two-byte form, which is not
    // valid UTF-8. 0xE9 becomes C3 A9, and 0x20AC becomes E2 82 AC.
    if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

} // namespace

Encoding declaredEncoding(std::string_view head)
{
    head = head.substr(0, kDeclarationBytes);
    if (head.substr(0, 3) == "\xEF\xBB\xBF")
        return Encoding::Utf8;
    const size_t open = head.find_first_not_of(" \t\r\n");
    if (open == std::string_view::npos || head.substr(open, 5) != "<?xml")
        return Encoding::Utf8;
    // The declaration is short; a missing end within the first bytes is no declaration.
    const size_t close = head.find("?>", open);
    if (close == std::string_view::npos)
        return Encoding::Utf8;
    const std::string_view declaration = head.substr(open, close - open);
    const size_t key = declaration.find("encoding");
    if (key == std::string_view::npos)
        return Encoding::Utf8;
    // 8 is the length of "encoding"; white space may stand on both sides of the "=".
    size_t at = declaration.find_first_not_of(" \t\r\n", key + 8);
    if (at == std::string_view::npos || declaration[at] != '=')
        return Encoding::Utf8;
    at = declaration.find_first_not_of(" \t\r\n", at + 1);
    if (at == std::string_view::npos || (declaration[at] != '"' && declaration[at] != '\''))
        return Encoding::Utf8;
    // The value ends at the same kind of quote that opened it.
    const size_t end = declaration.find(declaration[at], at + 1);
    if (end == std::string_view::npos)
        return Encoding::Utf8;
    const std::string name = folded(declaration.substr(at + 1, end - at - 1));
    // Aliases must be listed as folded() leaves them, or they never match. ASCII can join this
    // group because its bytes are the same in Windows-1252.
    for (const char* alias : {"iso88591", "latin1", "l1", "isoir100", "cp819", "ibm819",
                              "windows1252", "cp1252", "xcp1252", "usascii", "ascii"})
        if (name == alias)
            return Encoding::Windows1252;
    for (const char* alias : {"iso885915", "latin9", "l9", "csisolatin9"})
        if (name == alias)
            return Encoding::Latin9;
    return Encoding::Utf8;
}

void appendAsUtf8(std::string_view bytes, Encoding encoding, std::string& out)
{
    // Room for one byte in eight growing by one; text with more high bytes than that still fits,
    // as the string grows.
    out.reserve(out.size() + bytes.size() + bytes.size() / 8);
    size_t at = 0;
    while (at < bytes.size()) {
        // Runs of ASCII go over whole.
        const auto high = std::find_if(bytes.begin() + at, bytes.end(), [](char c) {
            return static_cast<unsigned char>(c) >= 0x80;
        });
        // An index into `bytes`, not a length: the ASCII stretch is [at, run).
        const size_t run = size_t(high - bytes.begin());
        out.append(bytes.substr(at, run - at));
        if (run == bytes.size())
            return;
        const auto byte = static_cast<unsigned char>(bytes[run]);
        // The byte is at least 0x80 here, so the table index below stays within 0 to 31. Utf8 has
        // no branch of its own: its high bytes would be encoded a second time.
        if (encoding == Encoding::Latin9)
            appendCode(out, latin9(byte));
        else if (encoding == Encoding::Windows1252 && byte < 0xA0)
            appendCode(out, kWindows1252High[byte - 0x80]);
        else
            appendCode(out, byte);
        at = run + 1;
    }
}

} // namespace velmora::xmltv
