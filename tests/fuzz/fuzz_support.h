#pragma once

// What the targets share: the input as text, JSON read the way the product
// reads answers, a scratch folder, and the one way a target reports a fault.
#include "core/json/json.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::fuzz {

inline std::string_view bytes(const std::uint8_t* data, size_t size)
{
    return {reinterpret_cast<const char*>(data), size};
}

// The first byte picks what the rest is fed to, so that one corpus covers
// every reader of a family.
struct Picked
{
    int choice = 0;
    std::string_view rest;
};
inline std::optional<Picked> pick(const std::uint8_t* data, size_t size, int choices)
{
    if (size == 0)
        return std::nullopt;
    return Picked{data[0] % choices, bytes(data + 1, size - 1)};
}

// An answer body as the product reads it: decoded as UTF-8 and trimmed; none
// when empty, and "unreadable" (nullopt in `readable`) when it is not JSON.
struct Answer
{
    bool readable = true;
    std::optional<Json> json;
};
inline Answer readAnswer(std::string_view body)
{
    const std::string text =
        QString::fromUtf8(body.data(), qsizetype(body.size())).trimmed().toStdString();
    if (text.empty())
        return {};
    Json json = Json::parse(text, nullptr, false);
    if (json.is_discarded())
        return {false, std::nullopt};
    return {true, std::move(json)};
}

// A folder for this process's files, emptied for every input.
inline QString emptyScratchFolder()
{
    static QTemporaryDir root(QDir::tempPath() + QStringLiteral("/velmora-fuzz-XXXXXX"));
    QDir folder(root.path() + QStringLiteral("/work"));
    folder.removeRecursively();
    QDir().mkpath(folder.path());
    return folder.path();
}

[[noreturn]] inline void fault(const char* what)
{
    std::fprintf(stderr, "fault: %s\n", what);
    std::abort();
}

} // namespace velmora::fuzz
