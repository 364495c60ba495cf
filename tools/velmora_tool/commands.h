#pragma once

#include <map>
#include <string>
#include <vector>

// The commands of velmora-tool beside the parsers' own (main.cpp).
namespace velmora::tool {

// "--name value" options after the positional arguments; false when they are
// not pairs of that form.
bool options(const std::vector<std::string>& args, size_t from,
             std::map<std::string, std::string>& values);

// What the product makes of one saved provider answer, as JSON.
int mapCommand(const std::vector<std::string>& args);

// Prints what the playlist reader makes of a file or an http(s) address.
int m3uCommand(int argc, char* argv[], const std::vector<std::string>& args);

// Signs in to a provider and tries every action the product uses.
int checkCommand(int argc, char* argv[], const std::vector<std::string>& args);

} // namespace velmora::tool
