#include "platform/program_start.h"

#include <windows.h>

#include <shellapi.h>

#include <cerrno>

#include "platform/file_error.h"
#include "platform/utf8_path.h"
#include "platform/windows/utf8_text.h"
#include "platform/windows/windows_error.h"

namespace platform {

namespace {

// One argument as CommandLineToArgvW and the C runtime read it back: quoted
// when it holds a blank or a quote (or is empty), a quote escaped, and the
// backslashes before a quote or the closing quote doubled.
void AppendQuoted(std::wstring& commandLine, const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        commandLine += argument;
        return;
    }
    commandLine += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') backslashes = 2 * backslashes + 1;
        commandLine.append(backslashes, L'\\');
        backslashes = 0;
        commandLine += c;
    }
    commandLine.append(2 * backslashes, L'\\');
    commandLine += L'"';
}

// CreateProcessW hands a batch file to cmd.exe, which reads the line again by
// its own rules: a script's name holding "&" would run a command there.
bool IsBatchFile(std::string_view program) {
    if (program.size() < 4) return false;
    std::string end(program.substr(program.size() - 4));
    for (char& c : end) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    return end == ".bat" || end == ".cmd";
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
    // The call reads an empty line as this program's own name.
    if (commandLine.find_first_not_of(" \t\r\n") == std::string_view::npos) return {};
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(WideFromUtf8(commandLine).c_str(), &count);
    if (words == nullptr) throw FileError("split", PathFromUtf8(commandLine), LastErrorNumber());
    std::vector<std::string> result;
    result.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) result.push_back(Utf8FromWide(words[i]));
    LocalFree(words);
    return result;
}

void StartProgram(const std::vector<std::string>& arguments) {
    if (arguments.empty()) throw FileError("start", {}, EINVAL);
    if (IsBatchFile(arguments[0])) throw FileError("start", PathFromUtf8(arguments[0]), ENOEXEC);
    std::wstring commandLine;
    for (const std::string& argument : arguments) {
        if (!commandLine.empty()) commandLine += L' ';
        AppendQuoted(commandLine, WideFromUtf8(argument));
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // No application name: the first word is looked up as a command is.
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        throw FileError("start", PathFromUtf8(arguments[0]), LastErrorNumber());
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

void OpenWithDefaultProgram(const std::filesystem::path& file) {
    const std::wstring name = file.wstring();
    SHELLEXECUTEINFOW execute{};
    execute.cbSize = sizeof execute;
    // No box of the shell's own: the window says what went wrong.
    execute.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    execute.lpVerb = L"open";
    execute.lpFile = name.c_str();
    execute.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&execute)) throw FileError("open", file, LastErrorNumber());
}

}  // namespace platform
