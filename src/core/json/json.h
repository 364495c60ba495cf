#pragma once

#include "json_depth.h"

#include <nlohmann/json.hpp>
#include <string_view>

namespace velmora {

// General JSON values: key order kept, integers and decimals kept apart.
using Json = nlohmann::ordered_json;

// Every JSON text from outside is read here: a discarded value
// (`is_discarded()`) when it is not JSON or is nested deeper than
// kMaxJsonDepth.
Json readJson(std::string_view text);

} // namespace velmora
