/*
 * Splits a command line into words by shell-like quoting, and starts programs without waiting for
 * them to end. Both ways of starting go through Spawn, which reports a failed start as a FileError
 * and leaves the child to a detached thread. That thread drops the exit status, so callers learn
 * only whether the start succeeded.
 */
#include "platform/program_start.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <stdexcept>
#include <thread>

#include "platform/file_error.h"
#include "platform/utf8_path.h"

extern char** environ;

namespace platform {

namespace {

constexpr std::string_view Blanks = " \t\r\n";
// Inside double quotes a backslash quotes only these, as in a shell.
constexpr std::string_view QuotedByBackslash = "\"\\$`";

bool IsBlank(char c) { return Blanks.find(c) != std::string_view::npos; }

void Spawn(const std::vector<std::string>& arguments, std::string_view operation) {
    // These pointers borrow the strings in `arguments`, which must stay unchanged until
    // posix_spawnp returns.
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    // The error comes back as the result, not through errno.
    const int error = posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ);
    if (error != 0) throw FileError(operation, PathFromUtf8(arguments[0]), error);
    // Reaped whenever it ends, so that it never lingers as a zombie; the
    // window does not wait for it.
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    for (std::size_t i = 0; i < commandLine.size(); ++i) {
        const char c = commandLine[i];
        if (IsBlank(c)) {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
            continue;
        }
        // Set before any character is added, so that a bare pair of quotes still counts as a word.
        inWord = true;
        if (c == '\\') {
            // A backslash at the very end has nothing to quote and stays as itself.
            if (++i < commandLine.size()) word += commandLine[i];
            else word += '\\';
        } else if (c == '\'') {
            const std::size_t end = commandLine.find('\'', i + 1);
            if (end == std::string_view::npos) throw std::invalid_argument("unclosed ' in the command line");
            word.append(commandLine.substr(i + 1, end - i - 1));
            i = end;
        } else if (c == '"') {
            for (++i;; ++i) {
                if (i >= commandLine.size()) throw std::invalid_argument("unclosed \" in the command line");
                const char q = commandLine[i];
                if (q == '"') break;
                // Before any other character the backslash is kept: `"a\n"` gives a, backslash, n.
                if (q == '\\' && i + 1 < commandLine.size() &&
                    QuotedByBackslash.find(commandLine[i + 1]) != std::string_view::npos)
                    ++i;
                word += commandLine[i];
            }
        } else {
            word += c;
        }
    }
    if (inWord) words.push_back(std::move(word));
    return words;
}

void StartProgram(const std::vector<std::string>& arguments) {
    // Spawn reads the first argument as the program, so an empty list must stop here.
    if (arguments.empty()) throw FileError("start", {}, EINVAL);
    Spawn(arguments, "start");
}

void OpenWithDefaultProgram(const std::filesystem::path& file) { Spawn({"xdg-open", PathToUtf8(file)}, "open"); }

}  // namespace platform
