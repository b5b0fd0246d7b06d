// The file the window's log is added to, and the user's settings folder.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/appending_file.h"
#include "platform/user_folders.h"
#include "tests/support/workspace.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

using testing_support::Workspace;

TEST(AppendingFile, CreatesThenAddsAtTheEndAndTellsTheSizeItFound) {
    Workspace workspace;
    const auto path = workspace.Path("log.txt");
    // The second size is 4, the length of "one\n", so the line feed must reach the file as a
    // single byte on every platform.
    for (const auto& [text, sizeBefore] : {std::pair<std::string, std::uint64_t>{"one\n", 0}, {"two\n", 4}}) {
        platform::AppendingFile file;
        // 99 is neither expected size, so an Open that leaves the size unwritten fails the test.
        std::uint64_t size = 99;
        ASSERT_EQ(file.Open(path, size), 0);
        EXPECT_EQ(size, sizeBefore);
        ASSERT_EQ(file.Append(text.data(), text.size()), 0);
    }
    EXPECT_EQ(workspace.ReadText("log.txt"), "one\ntwo\n");
}

TEST(AppendingFile, OnlyARegularFileIsOpened) {
    Workspace workspace;
    platform::AppendingFile file;
    std::uint64_t size = 0;
    EXPECT_EQ(file.Open(workspace.Path("src"), size), EISDIR);
    // The parent folder is missing, and Open reports that instead of creating it.
    EXPECT_EQ(file.Open(workspace.Path("gone/log.txt"), size), ENOENT);
    // The same object went through both failed opens. It must still count as closed, and Append
    // must return an error code for it.
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Append("x", 1), EBADF);
#ifndef _WIN32
    // A FIFO under the name is refused at once, not waited on.
    ASSERT_EQ(::mkfifo(workspace.Path("fifo").c_str(), 0600), 0);
    // Nothing reads from this FIFO, so an ordinary blocking open for writing would hang the test
    // here.
    EXPECT_EQ(file.Open(workspace.Path("fifo"), size), EIO);
#endif
}

// The environment variable named, set to `value` (unset when none) while the object lives.
class EnvironmentValue {
public:
    EnvironmentValue(const char* name, std::optional<std::string> value) : name_(name) {
        // The old value is copied before Set runs, because changing the environment may invalidate
        // the pointer getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        Set(value);
    }
    ~EnvironmentValue() { Set(old_); }

private:
    void Set(const std::optional<std::string>& value) {
#ifdef _WIN32
        // An empty value removes the variable on Windows, so empty and unset are the same there.
        // On the other branch they stay distinct, which the Linux cases rely on.
        _putenv_s(name_, value ? value->c_str() : "");
#else
        if (value)
            ::setenv(name_, value->c_str(), 1);
        else
            ::unsetenv(name_);
#endif
    }
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* name_;
    // Empty when the variable was not set before, in which case the destructor unsets it again.
    std::optional<std::string> old_;
};

#ifndef _WIN32
TEST(UserSettingsFolder, TheBaseDirectoryRulesOfLinux) {
    struct Case {
        std::optional<std::string> ConfigHome;
        std::optional<std::string> Home;
        std::filesystem::path Folder;
    };
    // XDG_CONFIG_HOME counts only as an absolute path; empty or relative values fall back to
    // .config under HOME. With neither variable set the result is an empty path.
    const Case cases[] = {
        {"/cfg", "/home/u", "/cfg/scrivolt"},
        {std::nullopt, "/home/u", "/home/u/.config/scrivolt"},
        {"", "/home/u", "/home/u/.config/scrivolt"},
        {"relative/cfg", "/home/u", "/home/u/.config/scrivolt"},
        {std::nullopt, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        // Both guards need names: an unnamed temporary would restore the variable before the call
        // below reads it.
        const EnvironmentValue config("XDG_CONFIG_HOME", c.ConfigHome);
        const EnvironmentValue home("HOME", c.Home);
        EXPECT_EQ(platform::UserSettingsFolder("scrivolt"), c.Folder) << c.ConfigHome.value_or("(unset)");
    }
}
#else
TEST(UserSettingsFolder, TheRoamingApplicationData) {
    const EnvironmentValue appData("APPDATA", std::string("C:\\Users\\u\\AppData\\Roaming"));
    EXPECT_EQ(platform::UserSettingsFolder("Scrivolt"), std::filesystem::path(L"C:\\Users\\u\\AppData\\Roaming\\Scrivolt"));
}
#endif

TEST(FullPath, PlainAndWithoutASeparatorAtTheEnd) {
    const std::filesystem::path current = std::filesystem::current_path();
    EXPECT_EQ(platform::FullPath("."), current);
    // Paths compare element by element, and a trailing separator adds an empty last element, so
    // "b/" would not equal "b" here.
    EXPECT_EQ(platform::FullPath("a/../b/"), current / "b");
    EXPECT_EQ(platform::FullPath(current / "c" / "."), current / "c");
}

}  // namespace
