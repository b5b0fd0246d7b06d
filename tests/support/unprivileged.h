#pragma once
// Root may write a file whatever its mode, so a test that a read-only file is
// refused runs that part as an unprivileged user when the tests run as root
// (as CI runs them): the folder it works in is handed to that user first.
// Elsewhere (another user, or Windows, where the read-only attribute binds
// every user) it runs as it is.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace testing_support {

// RunProgram, as the user nobody when the tests run as root, after `folder`
// and everything in it became that user's.
ProgramResult RunProgramUnprivileged(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                                     const std::filesystem::path& workDir, const std::filesystem::path& folder);

// What `body` returns, called in a child process as the user nobody when the
// tests run as root (after `folder` became that user's), else called here.
// A body that throws gives 99.
int CallUnprivileged(const std::function<int()>& body, const std::filesystem::path& folder);

}  // namespace testing_support
