#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora::xmltv {

// The encodings a guide is read in besides UTF-8: the single-byte ones of
// Western Europe that guides written on Windows still declare.
enum class Encoding {
    Utf8,
    // "ISO-8859-1", "latin1", "US-ASCII" and "windows-1252" alike: as web
    // browsers do, bytes 0x80 to 0x9F are read as Windows-1252's quotes,
    // dashes and euro sign (in real ISO-8859-1 they are control codes no
    // text uses).
    Windows1252,
    // "ISO-8859-15", "latin9": Latin-1 with the euro sign and a few letters.
    Latin9,
};

// How far into a guide its declaration is looked for.
constexpr size_t kDeclarationBytes = 512;

// The encoding the XML declaration within the first kDeclarationBytes of
// `head` names; UTF-8 when there is none, a byte order mark comes first, or
// the name is one this reader does not read (such a guide is refused unless
// it is UTF-8).
Encoding declaredEncoding(std::string_view head);

// Appends `bytes`, written in `encoding`, to `out` as UTF-8.
void appendAsUtf8(std::string_view bytes, Encoding encoding, std::string& out);

} // namespace velmora::xmltv
