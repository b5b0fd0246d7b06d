// RunProgram on POSIX: posix_spawn with the descriptors and folder set up
// in the child.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <stdexcept>

#include "tests/support/capture_files.h"
#include "tests/support/run_program.h"

extern char** environ;

namespace testing_support {

ProgramResult RunProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         const std::filesystem::path& workDir) {
    const CaptureFiles capture;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, capture.OutputPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, capture.ErrorPath().c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // File actions run in the order they were added, so the streams are opened before the child
    // changes folder.
    posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());

    // The child is already in workDir when the program is looked up, so a relative path would be
    // resolved against the wrong folder.
    const std::string programText = std::filesystem::absolute(program).string();
    // The pointers refer to the text of programText and arguments, which must stay unchanged until
    // the spawn; the null pointer ends the list.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(programText.c_str()));
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, programText.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number directly, so zero is the only success.
    if (spawned != 0) throw std::runtime_error("cannot start " + programText);

    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {}
    ProgramResult result;
    // A child ended by a signal has no exit status and is reported as -1.
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.Stdout = capture.Output();
    result.Stderr = capture.Error();
    return result;
}

}  // namespace testing_support
