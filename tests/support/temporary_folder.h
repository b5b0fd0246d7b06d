#pragma once
// Fresh folders under the system's temporary folder, portable to every platform.
#include <filesystem>
#include <string_view>

namespace testing_support {

// Creates a folder `<temp>/<prefix><unique suffix>` that did not exist before
// (test programs run in parallel, so a taken name is retried) and returns it.
std::filesystem::path CreateUniqueFolder(std::string_view prefix);

}  // namespace testing_support
