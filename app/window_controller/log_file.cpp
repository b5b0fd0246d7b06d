/*
 * Keeps the window's log on disk. Open closes whatever was open, opens the folder's file and
 * writes the header; Write then appends blocks to it. An error in either goes through Failure,
 * which closes the file, so later writes return nothing and the complaint is made once until the
 * next Open.
 */
#include "app/window_controller/log_file.h"

#include "app/window_controller/app_identity.h"
#include "app/window_controller/window_messages.h"
#include "app/window_controller/working_folder.h"
#include "platform/utf8_path.h"

namespace scrivolt {

std::optional<std::string> LogFile::Open(const std::filesystem::path& folder, std::string_view header) {
    file_.Close();
    path_ = folder / platform::PathFromUtf8(LogFileName);
    std::uint64_t size = 0;
    if (const int error = file_.Open(path_, size); error != 0) return Failure("open", error);
    // Only an empty file gets start_, so a byte order mark never lands in the middle of an
    // existing log.
    std::string text = size == 0 ? start_ : std::string();
    text += header;
    text += lineEnd_;
    if (const int error = file_.Append(text.data(), text.size()); error != 0) return Failure("append to", error);
    return std::nullopt;
}

std::optional<std::string> LogFile::Write(std::string_view lines) {
    if (!file_.IsOpen()) return std::nullopt;
    std::string converted;
    if (lineEnd_ != "\n") {
        // Room for one extra byte per 16: 1600 bytes reserve 1716, enough for 116 two-byte line
        // ends before the string must grow.
        converted.reserve(lines.size() + lines.size() / 16 + 16);
        for (const char c : lines) {
            if (c == '\n')
                converted += lineEnd_;
            else
                converted += c;
        }
        // `converted` is declared outside this block because `lines` views it until Append is
        // done.
        lines = converted;
    }
    if (const int error = file_.Append(lines.data(), lines.size()); error != 0) return Failure("append to", error);
    return std::nullopt;
}

std::string LogFile::Failure(std::string_view operation, int error) {
    file_.Close();
    return "Журнал не записывается в файл: " + RussianFileError(platform::FileError(operation, path_, error)) +
           " Окно работает дальше, журнал остаётся только в окне.";
}

std::string LogFileHeader(std::string_view localTime, const std::filesystem::path& folder) {
    return "==== " + std::string(localTime) + " " + std::string(ProductName) + " " + std::string(ProductVersion) +
           ", папка " + FolderText(folder) + " ====";
}

}  // namespace scrivolt
