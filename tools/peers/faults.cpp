/*
 * Turns short fault descriptions into Fault values, keeps them per path, and damages JSON text on
 * purpose. A spec goes through Fault::parse into FaultTable::add, and the lookups walk the entries
 * from newest to oldest, so a later fault overrides an earlier one on the same path. The entries
 * are shared and m_mutex guards each access; results are returned as copies, so they stay usable
 * after clear. withWrongTypes works without the table and only rewrites the text it is given.
 */
#include "faults.h"

#include <nlohmann/json.hpp>

namespace velmora::peers {

// Accepts "name" or "name:argument" and gives no value for an unknown name or an argument out of
// range. "status:503" is accepted, "status:99" and "hang:3" are not.
std::optional<Fault> Fault::parse(const std::string& kind)
{
    const auto colon = kind.find(':');
    const std::string name = kind.substr(0, colon);
    const std::string argument = colon == std::string::npos ? "" : kind.substr(colon + 1);
    // The whole argument has to be a number of zero or more. "5x" fails the length check, while
    // empty text and numbers too large for an int make std::stoi throw.
    auto number = [&]() -> std::optional<int> {
        try {
            size_t used = 0;
            const int value = std::stoi(argument, &used);
            if (used == argument.size() && value >= 0)
                return value;
        } catch (...) {
        }
        return std::nullopt;
    };
    if (name == "delay") {
        if (auto ms = number())
            return Fault{Type::Delay, *ms, {}};
    } else if (name == "status") {
        if (auto code = number(); code && *code >= 100 && *code <= 599)
            return Fault{Type::Status, *code, {}};
    } else if (name == "drop") {
        if (auto seconds = number())
            return Fault{Type::Drop, *seconds, {}};
    } else if (name == "stall") {
        if (auto seconds = number())
            return Fault{Type::Stall, *seconds, {}};
    } else if (name == "gzipbomb") {
        if (auto megabytes = number(); megabytes && *megabytes > 0)
            return Fault{Type::GzipBomb, *megabytes, {}};
    } else if (name == "refuse") {
        if (auto count = number(); count && *count > 0)
            return Fault{Type::Refuse, *count, {}};
    } else if (argument.empty()) {
        if (name == "hang")
            return Fault{Type::Hang, 0, {}};
        if (name == "empty")
            return Fault{Type::Empty, 0, {}};
        if (name == "notjson")
            return Fault{Type::NotJson, 0, {}};
        if (name == "wrongtypes")
            return Fault{Type::WrongTypes, 0, {}};
        if (name == "truncate")
            return Fault{Type::Truncate, 0, {}};
        if (name == "endless")
            return Fault{Type::Endless, 0, {}};
    }
    return std::nullopt;
}

bool FaultTable::set(const std::string& pathSpec, const std::string& kind)
{
    const auto fault = Fault::parse(kind);
    if (!fault)
        return false;
    // Reached only with a parsed fault, so a bad description leaves the table as it was.
    add(pathSpec, *fault);
    return true;
}

void FaultTable::setAnswer(const std::string& pathSpec, int status, const std::string& body)
{
    add(pathSpec, Fault{Fault::Type::Answer, status, body});
}

void FaultTable::add(const std::string& pathSpec, const Fault& fault)
{
    // remaining counts down for Refuse only; -1 marks a fault without a limit, which find never
    // uses up.
    Entry entry{pathSpec, {}, {}, fault, fault.type == Fault::Type::Refuse ? fault.value : -1};
    // Splits "/api?action=info" into path, key and value. There is one condition at most:
    // everything after the first equals sign belongs to the value, even a further ampersand.
    if (const auto q = pathSpec.find('?'); q != std::string::npos) {
        entry.path = pathSpec.substr(0, q);
        const std::string condition = pathSpec.substr(q + 1);
        const auto eq = condition.find('=');
        entry.key = condition.substr(0, eq);
        entry.value = eq == std::string::npos ? "" : condition.substr(eq + 1);
    }
    std::lock_guard lock(m_mutex);
    m_entries.push_back(entry);
}

void FaultTable::clear()
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

// Compares the path alone and ignores any query condition stored with the entry, as mediaFault
// does too.
std::optional<int> FaultTable::dropAfter(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        if (it->path == path && it->fault.type == Fault::Type::Drop)
            return it->fault.value;
    }
    return std::nullopt;
}

std::optional<Fault> FaultTable::mediaFault(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        if (it->path == path &&
            (it->fault.type == Fault::Type::Drop || it->fault.type == Fault::Type::Stall))
            return it->fault;
    }
    return std::nullopt;
}

// Returns the newest entry that fits. A parameter may occur several times in the query, and one
// equal value is enough. With count false the caller can look without using up a refusal.
std::optional<Fault> FaultTable::find(const std::string& path,
                                      const std::multimap<std::string, std::string>& query,
                                      bool count)
{
    std::lock_guard lock(m_mutex);
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        if (it->path != path)
            continue;
        if (!it->key.empty()) {
            const auto range = query.equal_range(it->key);
            bool matched = false;
            for (auto q = range.first; q != range.second; ++q)
                matched = matched || q->second == it->value;
            if (!matched)
                continue;
        }
        // After "refuse:2" has been counted twice, the entry stays in the table but is passed
        // over, so an older fault on the same path can show again.
        if (it->remaining == 0)
            continue; // a Refuse fault that has refused its K opens
        if (it->remaining > 0 && count)
            --it->remaining;
        return it->fault;
    }
    return std::nullopt;
}

namespace {
// Turns numbers into text and text into numbers, with 0 for text that is not a whole number.
// Objects and arrays keep their kind for two levels; deeper ones become an empty container of the
// other kind. So [{"id":5,"tags":[1]}] becomes [{"id":"5","tags":{}}]. Booleans and null stay as
// they are.
nlohmann::ordered_json swapTypes(const nlohmann::ordered_json& value, int depth)
{
    using json = nlohmann::ordered_json;
    if (value.is_number())
        return value.dump();
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        try {
            size_t used = 0;
            const long long number = std::stoll(text, &used);
            if (used == text.size())
                return number;
        } catch (...) {
        }
        return 0;
    }
    if (value.is_object()) {
        if (depth >= 2)
            return json::array();
        json out = json::object();
        for (auto it = value.begin(); it != value.end(); ++it)
            out[it.key()] = swapTypes(it.value(), depth + 1);
        return out;
    }
    if (value.is_array()) {
        if (depth >= 2)
            return json::object();
        json out = json::array();
        for (const auto& element : value)
            out.push_back(swapTypes(element, depth + 1));
        return out;
    }
    return value;
}
} // namespace

std::string withWrongTypes(const std::string& text)
{
    // The false argument makes the parser return a discarded value instead of throwing, and text
    // that is not JSON is then handed back unchanged. The ordered type keeps the keys in their
    // original order.
    const auto parsed = nlohmann::ordered_json::parse(text, nullptr, false);
    if (parsed.is_discarded())
        return text;
    return swapTypes(parsed, 0).dump();
}

} // namespace velmora::peers
