// As root, the child gives up its rights with setpriv (a program) or with
// setgroups, setgid and setuid (a forked child) before it touches the files.
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "tests/support/unprivileged.h"

namespace testing_support {

namespace {

constexpr uid_t NobodyUser = 65534;
constexpr gid_t NobodyGroup = 65534;

// lchown changes a symbolic link itself, not its target, and the iterator does not enter linked
// folders, so a link leading out leaves its target's owner alone.
void HandOver(const std::filesystem::path& folder) {
    const auto own = [](const std::filesystem::path& path) {
        if (::lchown(path.c_str(), NobodyUser, NobodyGroup) != 0) throw std::runtime_error("cannot hand over " + path.string());
    };
    own(folder);
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) own(item.path());
}

}  // namespace

ProgramResult RunProgramUnprivileged(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                                     const std::filesystem::path& workDir, const std::filesystem::path& folder) {
    if (::geteuid() != 0) return RunProgram(program, arguments, workDir);
    HandOver(folder);
    // The program path is made absolute because RunProgram starts setpriv in workDir, where a
    // relative path would point elsewhere.
    std::vector<std::string> all = {"--reuid=" + std::to_string(NobodyUser), "--regid=" + std::to_string(NobodyGroup),
                                    "--clear-groups", "--", std::filesystem::absolute(program).string()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return RunProgram("/usr/bin/setpriv", all, workDir);
}

int CallUnprivileged(const std::function<int()>& body, const std::filesystem::path& folder) {
    // An exception must not leave the forked child, which would then go on as a second copy of the
    // test program.
    const auto guarded = [&body] {
        try {
            return body();
        } catch (...) {
            return 99;
        }
    };
    if (::geteuid() != 0) return guarded();
    HandOver(folder);
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("cannot fork");
    if (child == 0) {
        // The user changes last, since setgroups and setgid need root's rights. _exit skips the
        // exit handlers and unwritten stream buffers copied from the parent.
        if (::setgroups(0, nullptr) != 0 || ::setgid(NobodyGroup) != 0 || ::setuid(NobodyUser) != 0) ::_exit(98);
        ::_exit(guarded());
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {}
    // Only the low eight bits of the body's result arrive here, so 256 would read as 0. A child
    // ended by a signal gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testing_support
