#pragma once
// The names in one folder, as the operating system lists them.
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

// UTF-8 names (without folder) of every entry of `folder` but "." and "..",
// in the order the system gives them; none when the folder cannot be listed.
std::vector<std::string> ListFolder(const std::filesystem::path& folder);

}  // namespace platform
