/*
 * Checks the XMLTV parser against hand-written guides, generated guides and a second reader built
 * on libxml2. Short tests pass `programme` snippets through `parse` and look at the rows of a
 * channel; larger ones take the rows parsed from memory as the reference and demand equal rows
 * from plain and gzip files read at several piece sizes. "Now" and the cutoff are fixed constants,
 * so no result depends on the clock. `withLibxml` states the programme rules a second time, so a
 * change to those rules in the parser has to be made there too, or the comparison tests fail.
 */
#include "core/xmltv/xml_event_reader.h"
#include "core/xmltv/xmltv_parse.h"
#include "xmltv_generator.h"

#include <QTemporaryDir>
#include <fstream>
#include <gtest/gtest.h>
#include <libxml/xmlreader.h>
#include <map>
#include <zlib.h>

using namespace velmora::xmltv;

namespace {

constexpr std::int64_t kNow = 1'706'733'000'000; // 2024-01-31 20:30 UTC
// 18:30 UTC. The guides below spell out dates around 2024-01-31, so moving either constant changes
// which programmes survive and breaks the expected rows.
constexpr std::int64_t kCutoff = kNow - 2 * 3600 * 1000;

std::string programme(const std::string& attributes, const std::string& body)
{
    // Both arguments are pasted in unescaped, which lets a test put broken markup, doubled
    // attributes or raw bytes into a guide.
    return "<programme " + attributes + ">" + body + "</programme>";
}

Guide parse(const std::string& body)
{
    // Goes through the in-memory parser only; tests that also read files build their own `<tv>`
    // text so that the same bytes can be written to disk.
    return parseXmltvBuffer("<tv>" + body + "</tv>", kCutoff);
}

TEST(XmltvTime, Table)
{
    // The offset is subtracted to reach UTC: 20:30 +0100 is 19:30 UTC, so 1706733000000 - 3600000
    // = 1706729400000, while -0130 adds 90 minutes. Either 12 or 14 digits are accepted; 11 and 13
    // are refused. An `x` after a blank is ignored and the time read as UTC, yet an offset with a
    // colon is refused.
    const struct
    {
        const char* text;
        // Empty when the text must be refused rather than read as some default time.
        std::optional<std::int64_t> ms;
    } cases[] = {
        {"20240131203000 +0100", 1706729400000},
        {"20240131203000", 1706733000000},
        {"20240131203000 Z", 1706733000000},
        {"20240131203000 -0130", 1706738400000},
        {"20240131203000 +01:00", std::nullopt},
        {"20240131203000+0100", 1706729400000},
        {"2024013120300", std::nullopt},
        {"2024013120300x", std::nullopt},
        {"20241301000000", 1735689600000}, // month 13 rolls into the next year
        {"20240132000000", 1706745600000}, // day 32 rolls into February
        {"20240115203000 +0100", 1705347000000},
        {"20231114221320", 1700000000000},
        {"20240228120000 -0500", 1709139600000},
        {"20240228126000 -0500", 1709143200000}, // minute 60 rolls into the next hour
        // Minutes without seconds, as the format allows.
        {"202401312030", 1706733000000},
        {"202401312030 +0100", 1706729400000},
        {"202401312030+0100", 1706729400000},
        {"202401312030 x", 1706733000000},
        {"20240131203", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(xmltvTime(c.text), c.ms) << c.text;
}

TEST(XmltvParse, ProgrammeRules)
{
    const std::string now = "20240131203000 +0000", later = "20240131213000 +0000";
    const std::string body =
        programme(R"(start=")" + now + R"(" stop=")" + later + R"(")",
                  "<title>No channel</title>") +
        programme(R"(channel="" start=")" + now + R"(" stop=")" + later + R"(")",
                  "<title>Empty</title>") +
        programme(R"(channel="a" start=")" + now + R"(")", "<title>No stop</title>") +
        programme(R"(channel="a" start="20240131180000 +0000" stop="20240131193000 +0000")",
                  "<title>Ended 1 h ago</title>") +
        programme(R"(channel="a" start="20240131160000 +0000" stop="20240131173000 +0000")",
                  "<title>Ended 3 h ago</title>") +
        programme(
            R"(channel="a" start=")" + now + R"(" stop=")" + later + R"(")",
            R"(<title lang="en">  One </title><title lang="fr">Deux</title>)"
            R"(<desc> Text <![CDATA[& <cdata>]]> &amp; more </desc><sub-title>x</sub-title>)");
    const Guide guide = parse(body);
    // Of six programmes two survive. The first two have no usable channel, and "Ended 3 h ago"
    // stopped at 17:30, before the 18:30 cutoff. "No stop" starts at 20:30 and no programme of
    // channel `a` starts later, so nothing gives it an end.
    ASSERT_EQ(guide.size(), 1u);
    const auto& rows = guide.at("a");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].title, "Ended 1 h ago");
    EXPECT_EQ(rows[1].title, "One");
    // The CDATA part is taken literally, so `<cdata>` is text and not a tag, while `&amp;` outside
    // it is decoded. The pieces are joined into one text, and only the blanks at its outer ends
    // are trimmed.
    EXPECT_EQ(rows[1].description, "Text & <cdata> & more");
    EXPECT_EQ(rows[1].startMs, kNow);
}

// Titles and descriptions in several languages are never joined: the first
// English one is kept, else the first one.
TEST(XmltvParse, OneTitleAndDescriptionAmongLanguages)
{
    const std::string ok = R"(channel="c" start="20240131220000" stop="20240131230000")";
    // A title without a `lang` does not count as English, so "Plain" gives way to "British"; the
    // later "US" then comes too late. Case and blanks around the language code do not matter, as
    // `EN-gb` and ` en ` show.
    const struct
    {
        const char* elements;
        const char* title;
        const char* description;
    } cases[] = {
        {R"(<title lang="fr">Titre</title><title lang="en">Title</title>)", "Title", ""},
        {R"(<title lang="de">Titel</title><title lang="fr">Titre</title>)", "Titel", ""},
        {R"(<title>Plain</title><title lang="EN-gb">British</title><title lang="en">US</title>)",
         "British", ""},
        {R"(<title lang="eng">Three letters</title><title lang="enx">X</title>)", "Three letters",
         ""},
        {R"(<title lang="en">A <![CDATA[B]]> &amp; C</title>)", "A B & C", ""},
        {R"(<title>T</title><desc lang="fr">Le texte</desc><desc lang=" en ">The text</desc>)", "T",
         "The text"},
    };
    for (const auto& c : cases) {
        const Guide guide = parse(programme(ok, c.elements));
        ASSERT_EQ(guide.count("c"), 1u) << c.elements;
        EXPECT_EQ(guide.at("c")[0].title, c.title) << c.elements;
        EXPECT_EQ(guide.at("c")[0].description, c.description) << c.elements;
    }
}

TEST(XmltvParse, RowsComeSortedByStart)
{
    const Guide guide =
        parse(programme(R"(channel="c" start="20240131230000" stop="20240131233000")",
                        "<title>B</title>") +
              programme(R"(channel="c" start="20240131220000" stop="20240131230000")",
                        "<title>A</title>"));
    ASSERT_EQ(guide.at("c").size(), 2u);
    EXPECT_EQ(guide.at("c")[0].title, "A");
}

TEST(XmltvParse, MalformedGuidesKeepEveryReadableProgramme)
{
    const std::string ok = R"(channel="c" start="20240131220000" stop="20240131230000")";
    // What cannot be decoded stays in the title as it was written: names such as `&eacute;` that
    // XML does not predefine, and references such as `&#0;` and `&#x110000;` that name no XML
    // character. A closing `</title>` also ends an element left open inside it.
    const struct
    {
        const char* name;
        std::string xml;
        std::string title;
    } cases[] = {
        {"bare ampersand", programme(ok, "<title>Tom & Jerry</title>"), "Tom & Jerry"},
        {"unknown entity", programme(ok, "<title>Caf&eacute; &nbsp;Bar</title>"),
         "Caf&eacute; &nbsp;Bar"},
        {"numeric references", programme(ok, "<title>&#233;t&#xE9; &#0; &#x110000;</title>"),
         "\xc3\xa9t\xc3\xa9 &#0; &#x110000;"},
        {"lone less-than", programme(ok, "<title>1 < 2</title>"), "1 < 2"},
        {"unclosed inner element", programme(ok, "<title>Open<b>Bold</title>"), "OpenBold"},
        {"attribute with >",
         programme(R"(channel="c" note="a>b" start="20240131220000" stop="20240131230000")",
                   "<title>Quoted</title>"),
         "Quoted"},
        {"comment and PI", programme(ok, "<!-- <title>no</title> --><?pi x?><title>Yes</title>"),
         "Yes"},
        {"attributes given twice: the first counts",
         programme(ok + R"( channel="d" start="x" stop="")", "<title>First</title>"), "First"},
    };
    for (const auto& c : cases) {
        const Guide guide = parse(c.xml);
        ASSERT_EQ(guide.count("c"), 1u) << c.name;
        EXPECT_EQ(guide.at("c")[0].title, c.title) << c.name;
    }
    // A file cut off in the middle keeps the programmes before the cut.
    const std::string full =
        "<tv>" + programme(ok, "<title>Whole</title>") + "<programme " + ok + "><title>Cut";
    // The second programme never reaches its end tag, so it gives no row although its attributes
    // are complete.
    EXPECT_EQ(parseXmltvBuffer(full, kCutoff).at("c").size(), 1u);
    // The byte 0xFF occurs in no UTF-8 sequence, and no declaration names another encoding. Broken
    // markup is tolerated, but undecodable bytes throw.
    EXPECT_THROW(parseXmltvBuffer("<tv>\xff</tv>", kCutoff), ParseError);
}

// Feeding the reader in pieces of any size gives the same events.
TEST(XmltvParse, ChunkBoundariesDoNotMatter)
{
    std::string xml;
    // The generator is given its start in seconds, hence the division; the `Row` times are in
    // milliseconds.
    velmora::bench::generateGuide({3, 1, kNow / 1000 - 3600, 7}, xml);
    const Guide whole = parseXmltvBuffer(xml, kCutoff);
    QTemporaryDir dir;
    // A chunk of 1 cuts between all bytes, so tags, names and entities are each split at every
    // place they can be.
    for (size_t chunk : {1u, 7u, 4096u}) {
        // The file parser reads 1 MiB at a time; emulate smaller chunks through the reader.
        struct Collect : velmora::xml::Handler
        {
            // Text is appended with no mark between calls, so a text handed over in several parts
            // leaves the same trace as one handed over whole. Only content and order are compared,
            // not the number of `text` calls.
            std::string trace;
            bool inText = false;
            void startElement(std::string_view n, const velmora::xml::Attributes&) override
            {
                trace += "<" + std::string(n) + ">";
                inText = n == "title" || n == "desc";
            }
            void endElement(std::string_view n) override
            {
                trace += "</" + std::string(n) + ">";
                inText = false;
            }
            bool wantText() const override { return inText; }
            void text(std::string_view t) override { trace += t; }
        } a, b;
        velmora::xml::EventReader whole(a), pieces(b);
        whole.feed(xml);
        whole.finish();
        for (size_t at = 0; at < xml.size(); at += chunk)
            pieces.feed(std::string_view(xml).substr(at, chunk));
        // `finish` has to come after the last piece on both readers, so that anything held back at
        // the end of input reaches the trace before the comparison.
        pieces.finish();
        EXPECT_EQ(a.trace, b.trace) << "chunk " << chunk;
    }
    EXPECT_FALSE(whole.empty());
}

// libxml2's reader as the oracle, applying the same programme rules.
Guide withLibxml(const std::string& xml, std::int64_t cutoff)
{
    // Works in two steps. Programmes with a readable stop are added as their end tag is met; those
    // without one wait in `open` until the whole guide is read, because the start that ends them
    // may stand anywhere in it. The length limits on titles and descriptions are not imitated, so
    // compare only guides whose texts stay below them.
    Guide guide;
    // The encoding as the file declares it (UTF-8 when it declares none).
    xmlTextReaderPtr reader = xmlReaderForMemory(xml.data(), int(xml.size()), nullptr, nullptr, 0);
    struct Open
    {
        std::string channel, title, desc;
        std::int64_t start;
    };
    std::vector<Open> open;
    // Holds the starts of all programmes with a channel and a readable start, including those that
    // yield no row because they ended too early or have a bad stop. They still mark where an open
    // programme ends.
    std::map<std::string, std::vector<std::int64_t>> starts;
    // Tells a missing stop from an unreadable one, since `stop` is empty in both cases. A missing
    // stop is worked out later; an unreadable one costs the programme its row.
    bool stopGiven = false;
    // `target` points at the text being collected, `title` or `desc`, and is null when text is to
    // be ignored. Only the end of a title or desc element clears it, so text in an element nested
    // inside a title still counts.
    std::string channel, title, desc, *target = nullptr;
    std::optional<std::int64_t> start, stop;
    bool hasChannel = false;
    const auto attribute = [&](const char* name) -> std::optional<std::string> {
        // libxml2 returns a copy that the caller owns, so it is freed once its text has been
        // copied. The reader must still stand on the start tag, as the attributes are looked up on
        // the current node.
        xmlChar* value = xmlTextReaderGetAttribute(reader, BAD_CAST name);
        if (!value)
            return std::nullopt;
        std::string text(reinterpret_cast<char*>(value));
        xmlFree(value);
        return text;
    };
    const auto trim = [](std::string s) {
        const auto b = s.find_first_not_of(" \t\n\r");
        const auto e = s.find_last_not_of(" \t\n\r");
        return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
    };
    // Ranks: 0 none yet, 1 the first one, 2 an English one (final).
    int titleRank = 0, descRank = 0;
    // Returns where the text of the element just opened should go, or null to skip it. With
    // "Titre" (fr) and then "Title" (en), the first call gives rank 1 and keeps the French text;
    // the second clears it and sets rank 2, after which later titles are skipped.
    const auto choose = [&](std::string& text, int& rank) -> std::string* {
        if (rank == 2)
            return nullptr;
        std::string lang = trim(attribute("lang").value_or(""));
        for (char& c : lang)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        // `rfind` with position 0 is a prefix test, so `en-gb` matches while `eng` and `enx` do
        // not.
        if (lang == "en" || lang.rfind("en-", 0) == 0) {
            text.clear();
            rank = 2;
            return &text;
        }
        if (rank == 0) {
            rank = 1;
            return &text;
        }
        return nullptr;
    };
    const auto endElement = [&](const std::string& name) {
        if (name == "title" || name == "desc") {
            target = nullptr;
        } else if (name == "programme") {
            // Recorded before the programme is judged, so that even a dropped one can end an open
            // programme.
            if (hasChannel && !channel.empty() && start)
                starts[channel].push_back(*start);
            if (hasChannel && !channel.empty() && start && !stopGiven)
                open.push_back({channel, trim(title), trim(desc), *start});
            else if (hasChannel && !channel.empty() && start && stop && *stop >= cutoff)
                guide.add(channel, *start, *stop, trim(title), trim(desc));
            hasChannel = false;
        }
    };
    // The loop ends on a parse error just as it does at the end of input, leaving only the rows
    // read so far. The oracle is therefore of use for well-formed guides only; malformed ones need
    // expectations written by hand.
    while (xmlTextReaderRead(reader) == 1) {
        const int type = xmlTextReaderNodeType(reader);
        const std::string name = reinterpret_cast<const char*>(xmlTextReaderConstName(reader));
        if (type == XML_READER_TYPE_ELEMENT) {
            if (name == "programme") {
                const auto c = attribute("channel");
                hasChannel = c.has_value();
                channel = c.value_or("");
                start = attribute("start") ? xmltvTime(*attribute("start")) : std::nullopt;
                stop = attribute("stop") ? xmltvTime(*attribute("stop")) : std::nullopt;
                stopGiven = attribute("stop").has_value();
                title.clear();
                desc.clear();
                // The ranks belong to one programme. Left over from the last one, a rank of 2
                // would make `choose` skip the titles of the next.
                titleRank = descRank = 0;
            } else if (name == "title") {
                target = choose(title, titleRank);
            } else if (name == "desc") {
                target = choose(desc, descRank);
            }
            // libxml2 reports no end node for an element written as `<title/>`, so its end is
            // handled here. Without this, `target` would stay set and take in text that follows
            // the element.
            if (xmlTextReaderIsEmptyElement(reader))
                endElement(name);
        } else if (type == XML_READER_TYPE_END_ELEMENT) {
            endElement(name);
        } else if ((type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_CDATA ||
                    type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE) &&
                   target) {
            // Appends, because plain text and CDATA sections arrive as separate nodes: `A
            // <![CDATA[B]]> &amp; C` has to become one title.
            target->append(reinterpret_cast<const char*>(xmlTextReaderConstValue(reader)));
        }
    }
    xmlFreeTextReader(reader);
    // A programme without a stop ends at the earliest later start of its
    // channel; without one it is dropped.
    for (const Open& programme : open) {
        std::optional<std::int64_t> end;
        // The comparison is strict, so neither the programme itself nor another with the same
        // start can end it. An open programme at 20:00 with others of its channel at 22:00 and
        // 21:00 ends at 21:00.
        for (std::int64_t other : starts[programme.channel])
            if (other > programme.start && (!end || other < *end))
                end = other;
        if (end && *end >= cutoff)
            guide.add(programme.channel, programme.start, *end, programme.title, programme.desc);
    }
    // Needed because the open programmes were added after all the others, out of start order, and
    // the guides are compared as wholes.
    guide.sortByStart();
    return guide;
}

TEST(XmltvParse, MatchesLibxml2OnWellFormedGuides)
{
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        std::string xml;
        velmora::bench::generateGuide({20, 2, kNow / 1000 - 86400, seed}, xml);
        const Guide ours = parseXmltvBuffer(xml, kCutoff);
        const Guide oracle = withLibxml(xml, kCutoff);
        // Two empty guides would compare equal and prove nothing.
        ASSERT_FALSE(oracle.empty());
        EXPECT_EQ(ours, oracle) << "seed " << seed;
    }
}

TEST(XmltvParse, FilesPlainAndGzipGiveTheSameRows)
{
    // Several MB: read in pieces whose ends fall anywhere.
    std::string xml;
    velmora::bench::generateGuide({250, 2, kNow / 1000 - 86400, 5}, xml);
    // More than 4 MiB makes sure that even the largest piece size, 1 MiB, needs several reads.
    ASSERT_GT(xml.size(), 4u << 20);
    QTemporaryDir dir;
    const std::string plain = dir.filePath("epg.xml").toStdString();
    const std::string packed = dir.filePath("epg.xml.gz").toStdString();
    std::ofstream(plain, std::ios::binary) << xml;
    // Two gzip members one after the other, as some hosts serve them.
    const size_t half = xml.size() / 2;
    // Mode `wb` starts the file with the first half and `ab` appends the second as a gzip member
    // of its own. The split ignores the markup, so a reader that stopped after the first member
    // would lose the rest of the guide.
    for (const auto& [mode, part] : {std::pair{"wb", std::string_view(xml).substr(0, half)},
                                     std::pair{"ab", std::string_view(xml).substr(half)}}) {
        gzFile gz = gzopen(packed.c_str(), mode);
        gzwrite(gz, part.data(), unsigned(part.size()));
        gzclose(gz);
    }
    const Guide expected = parseXmltvBuffer(xml, kCutoff);
    // Small pieces cut through programmes, tags and entities.
    for (size_t pieceBytes : {size_t(1) << 20, size_t(4096), size_t(101)}) {
        EXPECT_EQ(parseXmltvFile(plain, kCutoff, pieceBytes), expected) << pieceBytes;
        EXPECT_EQ(parseXmltvFile(packed, kCutoff, pieceBytes), expected) << pieceBytes;
    }

    // The first has a lead byte followed by `<` instead of a continuation byte. The second breaks
    // off inside a three-byte character at the very end of the file, which shows only once the
    // input is known to be over.
    for (const char* broken : {"<tv>\xc3</tv>", "<tv></tv>\xe2\x82"}) {
        std::ofstream(plain, std::ios::binary) << broken;
        EXPECT_THROW(parseXmltvFile(plain, kCutoff), ParseError) << broken;
    }
    EXPECT_THROW(parseXmltvFile(dir.filePath("missing").toStdString(), kCutoff), ParseError);
}

// A file is read in pieces of 1 MiB, each parsed on its own where it can be.
// Every section here is longer than a piece, so each holds at least one cut:
// inside a comment and a CDATA section full of programmes that are not
// there, inside a description of multi-byte characters, and between two
// elements of a programme.
TEST(XmltvParse, PiecesCutInsideMarkupOrTextGiveTheSameRows)
{
    // The hour is a single digit placed after `202401312`, so only 0 to 3 give valid times:
    // `at(1)` runs from 21:00 to 21:30.
    const auto at = [](int hour) {
        return "channel=\"c\" start=\"202401312" + std::to_string(hour) +
               "0000\" stop=\"202401312" + std::to_string(hour) + "3000\"";
    };
    const auto longerThanAPiece = [](const std::string& unit) {
        std::string text;
        // 1200 KiB against pieces of 1024 KiB: wherever such a text begins, a piece boundary falls
        // inside it.
        while (text.size() < (1200u << 10))
            text += unit;
        return text;
    };
    // Complete, valid programmes on a channel of their own. If a piece that begins inside the
    // comment or CDATA section were parsed as ordinary markup, they would show up as rows of
    // `ghost`.
    const std::string ghosts = longerThanAPiece(programme(
        R"(channel="ghost" start="20240131220000" stop="20240131230000")", "<title>No</title>"));
    const std::string description = longerThanAPiece("\xf0\x9d\x84\x9e"); // 4 bytes
    const std::string xml =
        "<tv>" + programme(at(0), "<title>First</title>") + "<!--" + ghosts + "-->" +
        programme(at(1), "<title>Long</title><desc>" + description + "</desc>") + "<![CDATA[" +
        ghosts + "]]>" +
        programme(at(2), "<title>Many</title>" + longerThanAPiece("<category>x</category>")) +
        programme(at(3), "<title>Last</title>") + "</tv>";

    const Guide expected = parseXmltvBuffer(xml, kCutoff);
    EXPECT_EQ(expected.count("ghost"), 0u);
    ASSERT_EQ(expected.at("c").size(), 4u);
    // 64 KiB is 16384 characters of 4 bytes, so the cut here falls exactly between two characters.
    EXPECT_EQ(expected.at("c")[1].description, description.substr(0, 64 << 10)) << "cut at 64 KiB";
    EXPECT_EQ(expected.at("c")[2].title, "Many");

    QTemporaryDir dir;
    const std::string plain = dir.filePath("epg.xml").toStdString();
    const std::string packed = dir.filePath("epg.xml.gz").toStdString();
    std::ofstream(plain, std::ios::binary) << xml;
    gzFile gz = gzopen(packed.c_str(), "wb");
    gzwrite(gz, xml.data(), unsigned(xml.size()));
    gzclose(gz);
    EXPECT_EQ(parseXmltvFile(plain, kCutoff), expected);
    EXPECT_EQ(parseXmltvFile(packed, kCutoff), expected);
}

// A text longer than any real one is cut at a whole character (4 KiB for a
// title, 64 KiB for a description) and the rest passed over; markup longer
// than the reader keeps is skipped to its end, whether the file comes whole
// or in pieces.
TEST(XmltvParse, OverlongTextsAndMarkupAreCut)
{
    std::string euros;
    for (int i = 0; i < 1'000'000; ++i)
        euros += "\xe2\x82\xac"; // three bytes: the cuts fall inside a character
    // A start tag of over 3 MiB that is never closed. The programme after it must still be found,
    // so skipping has to stop at this tag's own `>`.
    const std::string huge = "<x a=\"" + std::string(3 << 20, 'v') + "\">";
    const auto at = [](int hour) {
        return "channel=\"c\" start=\"202401312" + std::to_string(hour) +
               "0000\" stop=\"202401312" + std::to_string(hour) + "3000\"";
    };
    const std::string xml =
        "<tv>" +
        programme(at(0), "<title>" + euros + "</title><desc>" + euros + " &amp; more</desc>") +
        huge + programme(at(1), "<title>After</title>") + "</tv>";
    const Guide whole = parseXmltvBuffer(xml, kCutoff);
    ASSERT_EQ(whole.at("c").size(), 2u);
    // 4096 bytes hold 1365 whole characters of 3 bytes, which makes 4095.
    EXPECT_EQ(whole.at("c")[0].title, euros.substr(0, 4095));
    // 65536 / 3 gives 21845 characters, or 65535 bytes. One byte is left over, and the blank
    // before `&amp;` would fit in it, so this also checks that nothing more is added once a text
    // has been cut.
    EXPECT_EQ(whole.at("c")[0].description, euros.substr(0, 65535));
    EXPECT_EQ(whole.at("c")[1].title, "After");

    QTemporaryDir dir;
    const std::string path = dir.filePath("epg.xml").toStdString();
    std::ofstream(path, std::ios::binary) << xml;
    for (size_t piece : {size_t(4096), size_t(1) << 20})
        EXPECT_EQ(parseXmltvFile(path, kCutoff, piece), whole) << piece;
}

// Writes `xml` as a plain and a gzip file in `dir`; their paths.
std::pair<std::string, std::string> writeGuideFiles(const QTemporaryDir& dir,
                                                    const std::string& xml)
{
    // The file names are fixed, so a second call with the same `dir` replaces the files of the
    // first. The files go when `dir` is destroyed, so it must outlive the returned paths.
    const std::string plain = dir.filePath("epg.xml").toStdString();
    const std::string packed = dir.filePath("epg.xml.gz").toStdString();
    std::ofstream(plain, std::ios::binary | std::ios::trunc) << xml;
    gzFile gz = gzopen(packed.c_str(), "wb");
    gzwrite(gz, xml.data(), unsigned(xml.size()));
    gzclose(gz);
    return {plain, packed};
}

// The same rows from memory and from files read in pieces that cut the
// declaration, tags and text anywhere.
void expectSameFromFiles(const std::string& xml, const Guide& expected, const char* name)
{
    QTemporaryDir dir;
    const auto [plain, packed] = writeGuideFiles(dir, xml);
    // 16 bytes are fewer than an XML declaration, so the encoding has to be pieced together from
    // several reads before the text after it can be decoded.
    for (size_t pieceBytes : {size_t(16), size_t(37), size_t(101), size_t(1) << 20}) {
        EXPECT_EQ(parseXmltvFile(plain, kCutoff, pieceBytes), expected)
            << name << " " << pieceBytes;
        EXPECT_EQ(parseXmltvFile(packed, kCutoff, pieceBytes), expected)
            << name << " " << pieceBytes;
    }
}

// Guides declared in the single-byte encodings of Western Europe are read
// and handed on as UTF-8; bytes that are UTF-8 stay so whatever the
// declaration says; any other bytes that are not UTF-8 are refused.
TEST(XmltvParse, LatinGuidesAreReadAsUtf8)
{
    const auto guide = [](const std::string& declaration, const std::string& title) {
        return declaration + "<tv>" +
               programme(R"(channel="c" start="20240131220000" stop="20240131230000")",
                         "<title>" + title + "</title>") +
               "</tv>";
    };
    const struct
    {
        const char* name;
        std::string declaration, title;
        std::optional<std::string> read; // none: refused
    } cases[] = {
        {"Latin-1", R"(<?xml version="1.0" encoding="ISO-8859-1"?>)", "Caf\xe9 M\xfcnchen",
         "Caf\xc3\xa9 M\xc3\xbc"
         "nchen"},
        {"Latin-1 written on Windows: its quotes", "<?xml version='1.0' encoding='iso-8859-1' ?>\n",
         "It\x92s \x93on\x94", "It\xe2\x80\x99s \xe2\x80\x9con\xe2\x80\x9d"},
        {"Windows-1252", R"(<?xml version="1.0" encoding="windows-1252"?>)", "\x80 5",
         "\xe2\x82\xac 5"},
        {"Latin-9", R"(<?xml version="1.0" encoding="ISO-8859-15"?>)", "\xa4 \xbd",
         "\xe2\x82\xac \xc5\x93"},
        {"declared Latin-1, written in UTF-8", R"(<?xml version="1.0" encoding="ISO-8859-1"?>)",
         "Caf\xc3\xa9", "Caf\xc3\xa9"},
        {"no declaration", "", "Caf\xe9", std::nullopt},
        {"declared UTF-8", R"(<?xml version="1.0" encoding="UTF-8"?>)", "Caf\xe9", std::nullopt},
        {"an encoding not read", R"(<?xml version="1.0" encoding="KOI8-R"?>)", "\xf0\xd2",
         std::nullopt},
        {"a byte order mark before it",
         "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "Caf\xe9", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::string xml = guide(c.declaration, c.title);
        if (!c.read) {
            EXPECT_THROW(parseXmltvBuffer(xml, kCutoff), ParseError) << c.name;
            QTemporaryDir dir;
            const auto [plain, packed] = writeGuideFiles(dir, xml);
            // A refusal has to come from files too, both when the declaration is split over pieces
            // of 16 bytes and at the default piece size.
            EXPECT_THROW(parseXmltvFile(plain, kCutoff, 16), ParseError) << c.name;
            EXPECT_THROW(parseXmltvFile(packed, kCutoff), ParseError) << c.name;
            continue;
        }
        const Guide read = parseXmltvBuffer(xml, kCutoff);
        ASSERT_EQ(read.count("c"), 1u) << c.name;
        EXPECT_EQ(read.at("c")[0].title, *c.read) << c.name;
        expectSameFromFiles(xml, read, c.name);
    }
}

// A programme without a stop ends where the next programme of its channel
// starts, whatever the order of the file; the last one of a channel is
// dropped, and so is one that then ended before the cutoff.
TEST(XmltvParse, ProgrammesWithoutAStopEndWhereTheNextStarts)
{
    // A null `stop` leaves the attribute out, while an empty string writes `stop=""`. The two are
    // treated differently: the first is open, the second is bad.
    const auto show = [](const char* channel, const char* start, const char* stop,
                         const char* title) {
        std::string attributes = std::string("channel=\"") + channel + "\" start=\"" + start + "\"";
        if (stop)
            attributes += std::string(" stop=\"") + stop + "\"";
        return programme(attributes, std::string("<title>") + title + "</title>");
    };
    const std::string xml = "<tv>" + show("a", "20240131220000", nullptr, "A last, open") +
                            show("a", "20240131200000", nullptr, "A1") +
                            show("b", "20240131150000", nullptr, "B old") +
                            show("a", "20240131210000", "20240131220000", "A2") +
                            show("b", "20240131160000", "20240131170000", "B ended") +
                            show("b", "20240131190000", nullptr, "B open") +
                            show("b", "20240131200000", "", "B bad stop") +
                            show("c", "202401312100", nullptr, "C open") +
                            show("c", "202401312100", "202401312130", "C same start") +
                            show("c", "202401312200", "202401312300", "C next") + "</tv>";
    const Guide guide = parseXmltvBuffer(xml, kCutoff);
    // Gives each row as its title and its start and stop in minutes from `kNow`, so 20:00 to 21:00
    // reads `-30..30`.
    const auto rows = [&](const char* channel) {
        std::vector<std::string> out;
        for (const Row& row : guide.at(channel))
            out.push_back(std::string(row.title) + " " +
                          std::to_string((row.startMs - kNow) / 60000) + ".." +
                          std::to_string((row.stopMs - kNow) / 60000));
        return out;
    };
    // (Minutes from 20:30.)
    EXPECT_EQ(rows("a"), (std::vector<std::string>{"A1 -30..30", "A2 30..90"}));
    // "B open" starts at 19:00 and ends at 20:00, the start of "B bad stop", which itself gives no
    // row.
    EXPECT_EQ(rows("b"), (std::vector<std::string>{"B open -90..-30"}))
        << "B old ended at 16:00, before the cutoff; a bad stop still tells its start";
    // "C open" and "C same start" both begin at 21:00. An equal start ends nothing, so "C open"
    // runs on to 22:00.
    EXPECT_EQ(rows("c"),
              (std::vector<std::string>{"C open 30..90", "C same start 30..60", "C next 90..150"}));
    expectSameFromFiles(xml, guide, "open programmes");
}

// XML reads CRLF and a lone CR as LF, in text and CDATA alike; a character
// reference to a CR stays one.
TEST(XmltvParse, LineEndsAreReadAsXmlReadsThem)
{
    const std::string xml =
        "<tv>\r\n" +
        programme(R"(channel="c" start="20240131220000" stop="20240131230000")",
                  "\r\n<title>Two\r\nlines\r</title>\r\n"
                  "<desc>one\r\ntwo\rthree\n\rfour&#13;five<![CDATA[\r\nsix\r]]>\rseven</desc>") +
        "\r\n</tv>\r\n";
    const Guide guide = parseXmltvBuffer(xml, kCutoff);
    ASSERT_EQ(guide.count("c"), 1u);
    EXPECT_EQ(guide.at("c")[0].title, "Two\nlines");
    // `\n\r` is two line ends, not one, hence the blank line after "three". The CR before `]]>`
    // and the one after it also count separately. `&#13;` survives as a real CR between "four" and
    // "five".
    EXPECT_EQ(guide.at("c")[0].description, "one\ntwo\nthree\n\nfour\rfive\nsix\n\nseven");
    expectSameFromFiles(xml, guide, "line ends");
}

// libxml2 agrees on a guide as they come from the world: declared Latin-1,
// written on Windows, with times in minutes and programmes without a stop.
TEST(XmltvParse, MatchesLibxml2OnGuidesAsTheWorldWritesThem)
{
    // The only bytes above ASCII used here are 0xE9 and 0xE0, which mean the same in Latin-1 and
    // Windows-1252. Bytes from 0x80 to 0x9F would make the two readers differ, as libxml2 takes
    // the declared Latin-1 literally.
    std::string xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<tv>\r\n";
    for (int channel = 0; channel < 4; ++channel) {
        for (int hour = 14; hour < 24; ++hour) {
            const std::string id = "ch" + std::to_string(channel);
            const std::string start = "20240131" + std::to_string(hour) + "00";
            const std::string stop = "20240131" + std::to_string(hour) + "45";
            std::string attributes = "channel=\"" + id + "\" start=\"" + start;
            // The start value is still missing its closing quote, which both branches supply.
            // About a third of the programmes get no stop, at hours that shift with the channel:
            // 15, 18 and 21 for `ch0`, but 14, 17, 20 and 23 for `ch1`, whose last programme is
            // therefore dropped.
            attributes += (hour + channel) % 3 == 0 ? "\"" : "\" stop=\"" + stop + " +0000\"";
            xml += programme(attributes, "<title>Caf\xe9 " + std::to_string(hour) +
                                             "</title>\r\n<desc>L\xe0\r\nbas\r" +
                                             std::to_string(channel) + "</desc>") +
                   "\r\n";
        }
    }
    xml += "</tv>\r\n";
    const Guide ours = parseXmltvBuffer(xml, kCutoff);
    const Guide oracle = withLibxml(xml, kCutoff);
    // All four channels must be there, which also shows that libxml2 did not give up on an error
    // partway through the guide.
    ASSERT_EQ(oracle.size(), 4u);
    EXPECT_EQ(ours, oracle);
}

} // namespace
