// RunProgram on Windows: CreateProcessW with a wide command line quoted the
// way the C runtime and CommandLineToArgvW read it back, so that any UTF-8
// argument reaches the program unchanged.
#include <windows.h>

#include <stdexcept>
#include <string_view>

#include "platform/windows/utf8_text.h"
#include "tests/support/capture_files.h"
#include "tests/support/run_program.h"

namespace testing_support {

namespace {

class OwnedHandle {
public:
    explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
    ~OwnedHandle() {
        if (IsValid()) ::CloseHandle(handle_);
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;

    HANDLE Get() const noexcept { return handle_; }
    bool IsValid() const noexcept { return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

// Backslashes count only before a quote: 2n before a closing quote, 2n+1
// before a literal one.
void AppendQuoted(std::wstring& line, std::wstring_view argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring_view::npos) {
        line += argument;
        return;
    }
    line += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

// A handle the child inherits as one of its standard streams.
HANDLE OpenInherited(const wchar_t* path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return ::CreateFileW(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

ProgramResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         const std::filesystem::path& workDir) {
    const CaptureFiles capture;
    // Paths such as "/work/build/x.exe" from the build resolve on the current
    // drive, which under wine is the one that maps the Unix root.
    const std::filesystem::path programPath = std::filesystem::absolute(program);
    const std::filesystem::path folder = std::filesystem::absolute(workDir);

    std::wstring line;
    AppendQuoted(line, programPath.native());
    for (const auto& argument : arguments) {
        line += L' ';
        AppendQuoted(line, platform::WideFromUtf8(argument));
    }

    ProgramResult result;
    {
        const OwnedHandle input(OpenInherited(L"NUL", GENERIC_READ, OPEN_EXISTING));
        const OwnedHandle output(OpenInherited(capture.OutputPath().c_str(), GENERIC_WRITE, CREATE_ALWAYS));
        const OwnedHandle error(OpenInherited(capture.ErrorPath().c_str(), GENERIC_WRITE, CREATE_ALWAYS));
        if (!input.IsValid() || !output.IsValid() || !error.IsValid()) {
            throw std::runtime_error("cannot open the standard streams of a started program");
        }
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = input.Get();
        startup.hStdOutput = output.Get();
        startup.hStdError = error.Get();
        PROCESS_INFORMATION started{};
        if (!::CreateProcessW(programPath.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, folder.c_str(),
                              &startup, &started)) {
            throw std::runtime_error("cannot start " + platform::Utf8FromWide(programPath.native()) + " (Windows error " +
                                     std::to_string(::GetLastError()) + ")");
        }
        const OwnedHandle process(started.hProcess);
        const OwnedHandle thread(started.hThread);
        ::WaitForSingleObject(process.Get(), INFINITE);
        DWORD code = 0;
        ::GetExitCodeProcess(process.Get(), &code);
        // A crash ends the program with an NTSTATUS error code, not an exit status.
        result.ExitCode = (code & 0xC0000000u) == 0xC0000000u ? -1 : static_cast<int>(code);
    }
    result.Stdout = capture.Output();
    result.Stderr = capture.Error();
    return result;
}

}  // namespace testing_support
