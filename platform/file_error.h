#pragma once
// Errors raised by the file layer and by number conversion. A batch lets them
// propagate; its host reports the text and returns to idle.
#include <filesystem>
#include <stdexcept>
#include <string>

namespace platform {

// A failed file operation: carries the system error number and the file's name.
class FileError : public std::runtime_error {
public:
    FileError(std::string_view operation, const std::filesystem::path& path, int errorNumber);

    int ErrorNumber() const noexcept { return errorNumber_; }
    // What failed, as the English text names it ("open", "read"...).
    const std::string& Operation() const noexcept { return operation_; }
    const std::filesystem::path& Path() const noexcept { return path_; }

private:
    std::string operation_;
    int errorNumber_;
    std::filesystem::path path_;
};

// Raised when a "$"-prefixed hexadecimal field holds no valid number.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace platform
