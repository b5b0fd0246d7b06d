#pragma once
// The window's log kept on disk: scrivolt.log in the working folder, added to
// by every run. Each block of lines the window shows is written at once, in
// one write, so that a crash loses nothing already on the screen. A new file
// starts as the platform's text files do (a byte order mark on Windows).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/appending_file.h"

namespace scrivolt {

inline constexpr std::string_view LogFileName = "scrivolt.log";

class LogFile {
public:
    // `newFileStart` is written first into a file that is empty; `lineEnd` ends each line.
    LogFile(std::string_view newFileStart, std::string_view lineEnd) : start_(newFileStart), lineEnd_(lineEnd) {}

    // Opens <folder>/scrivolt.log (closing the one open before) and writes
    // `header` as its first line of this run. On failure the file stays
    // closed and the line that says so in the window is returned.
    std::optional<std::string> Open(const std::filesystem::path& folder, std::string_view header);
    // Writes `lines`, each ended by LF, while the file is open: as they are
    // where the line end is LF, else with each LF made the line end. On
    // failure the file is closed for good and the line that says so is returned.
    std::optional<std::string> Write(std::string_view lines);
    void Close() noexcept { file_.Close(); }
    bool IsOpen() const noexcept { return file_.IsOpen(); }

private:
    std::string Failure(std::string_view operation, int error);

    std::string start_;
    std::string lineEnd_;
    std::filesystem::path path_;
    platform::AppendingFile file_;
};

// The line that opens a run's part of the log: the date and time, the program and the folder.
std::string LogFileHeader(std::string_view localTime, const std::filesystem::path& folder);

}  // namespace scrivolt
