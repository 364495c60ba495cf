#include "json.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace velmora {

namespace {

// Builds the value as the library's own reader does, with two differences
// that outside input needs: nesting past kMaxJsonDepth stops the reading
// before anything deeper is built, and an object's members are found by a
// hash once it has more than a few (an ordered object looks its keys up one
// by one: 80,000 members took 12 s).
class BoundedBuilder
{
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    Json take() { return std::move(m_root); }

    bool null() { return put(Json(nullptr)); }
    bool boolean(bool value) { return put(Json(value)); }
    bool number_integer(number_integer_t value) { return put(Json(value)); }
    bool number_unsigned(number_unsigned_t value) { return put(Json(value)); }
    bool number_float(number_float_t value, const string_t&) { return put(Json(value)); }
    bool string(string_t& value) { return put(Json(std::move(value))); }
    bool binary(binary_t& value) { return put(Json::binary(std::move(value))); }

    bool start_object(std::size_t) { return open(Json::object()); }
    bool start_array(std::size_t) { return open(Json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(string_t& name)
    {
        Level& level = m_levels.back();
        // The members as the list they are (the ordered object hides its
        // list's index operator behind its key look-up).
        Members& members = level.value->get_ref<Json::object_t&>();
        const std::size_t at = find(level, members, name);
        if (at < members.size()) {
            m_member = &members[at].second; // a repeated key: the last value counts
            return true;
        }
        if (level.index)
            level.index->emplace(name, members.size());
        members.emplace_back(std::move(name), nullptr);
        if (!level.index && members.size() > kScannedMembers) {
            level.index = std::make_unique<std::unordered_map<std::string, std::size_t>>();
            for (std::size_t i = 0; i < members.size(); ++i)
                level.index->emplace(members[i].first, i);
        }
        m_member = &members.back().second;
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&)
    {
        return false;
    }

private:
    static constexpr std::size_t kScannedMembers = 16;
    using Members = Json::object_t::Container;

    struct Level
    {
        Json* value;
        std::unique_ptr<std::unordered_map<std::string, std::size_t>> index; // large objects
    };

    static std::size_t find(const Level& level, const Members& members, const std::string& name)
    {
        if (level.index) {
            const auto it = level.index->find(name);
            return it == level.index->end() ? members.size() : it->second;
        }
        for (std::size_t i = 0; i < members.size(); ++i)
            if (members[i].first == name)
                return i;
        return members.size();
    }

    // Where the next value goes: the root, the end of the open list, or the
    // member whose key came last. Returns it.
    Json* place(Json&& value)
    {
        if (m_levels.empty()) {
            m_root = std::move(value);
            return &m_root;
        }
        Json* parent = m_levels.back().value;
        if (parent->is_array()) {
            parent->get_ref<Json::array_t&>().push_back(std::move(value));
            return &parent->get_ref<Json::array_t&>().back();
        }
        *m_member = std::move(value);
        return m_member;
    }
    bool put(Json&& value)
    {
        place(std::move(value));
        return true;
    }
    bool open(Json&& container)
    {
        if (m_levels.size() >= std::size_t(kMaxJsonDepth))
            return false;
        m_levels.push_back({place(std::move(container)), nullptr});
        return true;
    }
    bool close()
    {
        m_levels.pop_back();
        return true;
    }

    Json m_root;
    std::vector<Level> m_levels;
    Json* m_member = nullptr;
};

} // namespace

Json readJson(std::string_view text)
{
    BoundedBuilder builder;
    if (!Json::sax_parse(text.begin(), text.end(), &builder))
        return Json(Json::value_t::discarded);
    return builder.take();
}

} // namespace velmora
