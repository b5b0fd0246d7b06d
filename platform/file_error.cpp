/*
 * Builds the message of a FileError from the operation, the path and the error number, and keeps
 * those three for callers to query.
 */
#include "platform/file_error.h"

#include <cstring>

namespace platform {

namespace {

std::string Describe(std::string_view operation, const std::filesystem::path& path, int errorNumber) {
    std::string text = "Cannot ";
    text += operation;
    text += " \"";
    // In C++20 this is a string of char8_t, which std::string cannot append directly, hence the
    // copy by iterators.
    const std::u8string name = path.generic_u8string();
    text.append(name.begin(), name.end());
    text += "\": ";
    text += std::strerror(errorNumber);
    text += " (error ";
    text += std::to_string(errorNumber);
    text += ")";
    return text;
}

}  // namespace

FileError::FileError(std::string_view operation, const std::filesystem::path& path, int errorNumber)
    : std::runtime_error(Describe(operation, path, errorNumber)),
      operation_(operation),
      errorNumber_(errorNumber), path_(path) {}

}  // namespace platform
