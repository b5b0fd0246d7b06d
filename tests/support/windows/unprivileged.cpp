// On Windows the read-only attribute binds every user: nothing to give up.
#include "tests/support/unprivileged.h"

namespace testing_support {

ProgramResult RunProgramUnprivileged(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                                     const std::filesystem::path& workDir, const std::filesystem::path&) {
    return RunProgram(program, arguments, workDir);
}

int CallUnprivileged(const std::function<int()>& body, const std::filesystem::path&) {
    try {
        return body();
    } catch (...) {
        return 99;
    }
}

}  // namespace testing_support
