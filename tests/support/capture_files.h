#pragma once
// Where a started program's standard output and error go: two files in a
// fresh temporary folder, so that a large output cannot block the program.
// The folder is removed with the object.
#include <filesystem>
#include <string>

namespace testing_support {

class CaptureFiles {
public:
    CaptureFiles();
    ~CaptureFiles();
    CaptureFiles(const CaptureFiles&) = delete;
    CaptureFiles& operator=(const CaptureFiles&) = delete;

    const std::filesystem::path& OutputPath() const noexcept { return output_; }
    const std::filesystem::path& ErrorPath() const noexcept { return error_; }
    std::string Output() const;
    std::string Error() const;

private:
    std::filesystem::path folder_;
    std::filesystem::path output_;
    std::filesystem::path error_;
};

}  // namespace testing_support
