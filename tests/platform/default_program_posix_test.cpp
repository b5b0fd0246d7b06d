// The desktop's opener on POSIX systems: xdg-open, found on the search path,
// gets the file as one argument whatever its name, with no shell between.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/program_start.h"
#include "platform/utf8_path.h"
#include "tests/support/workspace.h"

namespace {

TEST(OpenWithDefaultProgram, HandsTheFileToXdgOpen) {
    const testing_support::Workspace folder(false);
    std::filesystem::create_directory(folder.Path("bin"));
    // A stand-in opener that records its arguments, whole once they are there.
    folder.WriteText("bin/xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.part\" && mv \"$0.part\" \"$0.out\"\n");
    std::filesystem::permissions(folder.Path("bin/xdg-open"), std::filesystem::perms::owner_all);
    const std::string path = platform::PathToUtf8(folder.Path("bin")) + ":" + std::getenv("PATH");
    ASSERT_EQ(setenv("PATH", path.c_str(), 1), 0);
    const std::filesystem::path file = folder.Path("мой перевод; $(x)/a b.mes.txt");

    platform::OpenWithDefaultProgram(file);

    const std::filesystem::path out = folder.Path("bin/xdg-open.out");
    for (int tries = 0; tries < 3000 && !std::filesystem::exists(out); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), platform::PathToUtf8(file) + "\n");
}

}  // namespace
