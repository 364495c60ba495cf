#pragma once

#include <nlohmann/json.hpp>

namespace velmora {

// General JSON values: key order kept, integers and decimals kept apart.
using Json = nlohmann::ordered_json;

} // namespace velmora
