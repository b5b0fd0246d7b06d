#include "platform/file_error.h"

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

std::string Describe(std::string_view operation, const std::filesystem::path& path, int errorNumber) {
    std::string text = "Cannot ";
    text += operation;
    text += " \"";
    text += path.generic_string();
    text += "\": ";
    text += std::strerror(errorNumber);
    text += " (error ";
    text += std::to_string(errorNumber);
    text += ")";
    return text;
}

}  // namespace

FileError::FileError(std::string_view operation, const std::filesystem::path& path, int errorNumber)
    : std::runtime_error(Describe(operation, path, errorNumber)), errorNumber_(errorNumber), path_(path) {}

void ThrowFileError(std::string_view operation, const std::filesystem::path& path) {
    throw FileError(operation, path, errno);
}

}  // namespace platform
