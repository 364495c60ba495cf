#include "index_rows.h"

#include <QString>
#include <charconv>
#include <cstdio>
#include <memory>
#include <simdjson.h>

namespace velmora::index {

namespace {

using namespace simdjson;

std::string_view trim(std::string_view text)
{
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return text;
}

// The text form of a provider value; none for null.
std::optional<std::string> textForm(ondemand::value value)
{
    ondemand::json_type type;
    if (value.type().get(type))
        return std::nullopt;
    switch (type) {
    case ondemand::json_type::string: {
        std::string_view text;
        if (value.get_string().get(text))
            return std::nullopt;
        return std::string(text);
    }
    case ondemand::json_type::number: {
        ondemand::number_type numberType;
        if (!value.get_number_type().get(numberType) &&
            numberType == ondemand::number_type::floating_point_number) {
            double d = 0;
            if (value.get_double().get(d))
                return std::nullopt;
            char buffer[64];
            const auto end = std::to_chars(buffer, buffer + sizeof buffer, d).ptr;
            std::string text(buffer, end);
            if (text.find_first_of(".e") == std::string::npos)
                text += ".0";
            return text;
        }
        return std::string(trim(value.raw_json_token()));
    }
    case ondemand::json_type::boolean: {
        bool b = false;
        if (value.get_bool().get(b))
            return std::nullopt;
        return std::string(b ? "true" : "false");
    }
    case ondemand::json_type::null:
        return std::nullopt;
    default:
        return std::nullopt; // an object or a list where text belongs: as if absent
    }
}

bool startsWithHttp(const std::string& text)
{
    return text.rfind("http", 0) == 0;
}

void writeString(std::string& out, std::string_view text)
{
    out += '"';
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                out += buffer;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

} // namespace

std::string lowerCase(std::string_view text)
{
    std::string out(text);
    bool ascii = true;
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        else if (static_cast<unsigned char>(c) >= 0x80)
            ascii = false;
    }
    if (ascii)
        return out;
    // Titles such as "ÉTÉ" need the full Unicode rules.
    return QString::fromUtf8(text.data(), qsizetype(text.size())).toLower().toStdString();
}

Rows buildRows(std::string_view answer, Kind kind, const Account& account)
{
    ondemand::parser parser;
    const padded_string padded(answer);
    ondemand::document document;
    if (parser.iterate(padded).get(document))
        throw IndexError("the catalogue answer is not JSON");
    ondemand::array array;
    if (document.get_array().get(array))
        throw IndexError("the catalogue answer is not a list");
    Rows rows;
    const std::string prefix = account.moviePrefix();
    const char* idKey = kind == Kind::Movies ? "stream_id" : "series_id";
    const char* imageKey = kind == Kind::Movies ? "stream_icon" : "cover";
    for (auto element : array) {
        ondemand::object object;
        if (element.get_object().get(object))
            throw IndexError("a catalogue entry is not an object");
        std::optional<std::string> id, name, image, extension, category;
        for (auto field : object) {
            std::string_view key;
            if (field.unescaped_key().get(key))
                throw IndexError("a catalogue entry is malformed");
            std::optional<std::string>* target = key == idKey                   ? &id
                                                 : key == "name"                ? &name
                                                 : key == imageKey              ? &image
                                                 : key == "container_extension" ? &extension
                                                 : key == "category_id"         ? &category
                                                                                : nullptr;
            if (target)
                *target = textForm(field.value());
        }
        Row row(6);
        row[0] = id.value_or("null");
        row[2] = std::string(trim(name.value_or("")));
        row[1] = lowerCase(row[2]);
        row[3] = image && startsWithHttp(*image) ? *image : "";
        if (kind == Kind::Movies)
            row[4] = prefix + row[0] + "." + extension.value_or("mp4");
        row[5] = category.value_or("");
        rows.push_back(std::move(row));
    }
    return rows;
}

bool writeIndexFile(const std::string& path, const Rows& rows, const Account& account)
{
    const std::string prefix = account.moviePrefix();
    std::string out = "[";
    out.reserve(rows.size() * 160);
    for (size_t r = 0; r < rows.size(); ++r) {
        out += r ? ",[" : "[";
        for (size_t i = 0; i < rows[r].size(); ++i) {
            if (i)
                out += ',';
            std::string_view field = rows[r][i];
            if (i == 4 && field.substr(0, prefix.size()) == prefix)
                field.remove_prefix(prefix.size());
            writeString(out, field);
        }
        out += ']';
    }
    out += ']';
    const std::string partial = path + ".partial";
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(partial.c_str(), "wb"),
                                                         std::fclose);
    if (!file || std::fwrite(out.data(), 1, out.size(), file.get()) != out.size())
        return false;
    file.reset();
    return std::rename(partial.c_str(), path.c_str()) == 0;
}

std::optional<Rows> readIndexFile(const std::string& path, const Account& account)
{
    padded_string text;
    if (padded_string::load(path).get(text))
        return std::nullopt;
    ondemand::parser parser;
    ondemand::document document;
    ondemand::array array;
    if (parser.iterate(text).get(document) || document.get_array().get(array))
        return std::nullopt;
    const std::string prefix = account.moviePrefix();
    Rows rows;
    for (auto element : array) {
        ondemand::array fields;
        if (element.get_array().get(fields))
            return std::nullopt;
        Row row;
        for (auto field : fields) {
            ondemand::value value;
            if (field.get(value))
                return std::nullopt;
            row.push_back(textForm(value).value_or("null"));
        }
        if (row.size() > 4 && !row[4].empty() && row[4].rfind("http", 0) != 0)
            row[4] = prefix + row[4];
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<Hit> search(const Rows& movies, const Rows& series, std::string_view query)
{
    std::vector<Hit> hits;
    const std::string q = lowerCase(trim(query));
    if (q.empty())
        return hits;
    for (const Row& row : movies) {
        if (hits.size() >= 500)
            break;
        if (row.size() > 1 && row[1].find(q) != std::string::npos)
            hits.push_back({&row, Kind::Movies});
    }
    for (const Row& row : series) {
        if (hits.size() >= 1000)
            break;
        if (row.size() > 1 && row[1].find(q) != std::string::npos)
            hits.push_back({&row, Kind::Series});
    }
    return hits;
}

} // namespace velmora::index
