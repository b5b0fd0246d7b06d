// The walk that every batch takes its files from, and the folders made for
// its outputs.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_error.h"
#include "platform/folder_tree.h"
#include "platform/temporary_output.h"
#include "tests/support/test_platform.h"
#include "tests/support/workspace.h"

namespace platform {
namespace {

using testing_support::Workspace;
namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// Makes every path of `files` (UTF-8, "/"), folders on the way too; a path
// ending in "/" is an empty folder.
void Plant(const Workspace& ws, const Names& files) {
    for (const std::string& file : files) {
        if (file.ends_with('/')) {
            fs::create_directories(ws.Path(file));
            continue;
        }
        fs::create_directories(ws.Path(file).parent_path());
        ws.WriteText(file, "x");
    }
}

// True when a link to a folder can be made here (wine and Windows without
// the right to make links cannot).
bool LinkFolder(const fs::path& target, const fs::path& link) {
    // With an error code the call reports failure instead of throwing, so that a test can skip
    // itself where links cannot be made.
    std::error_code error;
    fs::create_directory_symlink(target, link, error);
    return !error;
}

TEST(FolderTree, ListsEachFolderInNameOrderAfterItsParentsFiles) {
    struct Case {
        const char* Label;
        Names Planted;
        Names Files;
    };
    // Files holds folders as well as files, without a trailing slash. A folder's entries are
    // listed together, sorted by bytes, before those of any folder inside it: "msg/top.mes"
    // precedes "msg/en/dialog.mes".
    const Case cases[] = {
        {"flat, in byte order", {"b.mes", "C.mes", "a.mes", "message_00.bin"}, {"C.mes", "a.mes", "b.mes", "message_00.bin"}},
        {"nested: each folder after its parent, depth first",
         {"z.mes", "msg/jp/talk/dialog.mes", "msg/jp/menu.mes", "msg/en/dialog.mes", "a/b.mes", "msg/top.mes"},
         {"a", "msg", "z.mes", "a/b.mes", "msg/en", "msg/jp", "msg/top.mes", "msg/en/dialog.mes", "msg/jp/menu.mes",
          "msg/jp/talk", "msg/jp/talk/dialog.mes"}},
        {"empty folders", {"e/", "e/f/"}, {"e", "e/f"}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        Workspace ws(false);
        // Made explicitly, because the case with nothing planted would otherwise have no folder to
        // walk.
        fs::create_directory(ws.Path("src"));
        Plant(ws, [&] {
            Names planted;
            for (const std::string& name : c.Planted) planted.push_back("src/" + name);
            return planted;
        }());
        // The names come back relative to the folder walked, so "src/" is added for planting but
        // absent from the expected lists.
        const FolderTree tree = WalkFolderTree(ws.Path("src"));
        EXPECT_EQ(tree.Files, c.Files);
        EXPECT_TRUE(tree.Links.empty());
    }
    Workspace none(false);
    EXPECT_TRUE(WalkFolderTree(none.Path("missing")).Files.empty());
}

TEST(FolderTree, MatchesTheFileNameOnlyInTheWalksOrder) {
    Workspace ws(false);
    Plant(ws, {"src/message_01.bin", "src/x.mes", "src/message/a.mes", "src/msg/MESSAGE_02.BIN", "src/msg/b.MES",
               "src/msg/message_x.txt"});
    const FolderTree tree = WalkFolderTree(ws.Path("src"));
    // The matches keep the order of the walk and are not sorted again: "x.mes", from the root,
    // stays ahead of "message/a.mes". The pattern sees the last part of the path only, so
    // "message_*.bin" finds "msg/MESSAGE_02.BIN".
    EXPECT_EQ(TreeMatches(tree, "*.mes"), (Names{"x.mes", "message/a.mes", "msg/b.MES"}));
    EXPECT_EQ(TreeMatches(tree, "message_*.bin"), (Names{"message_01.bin", "msg/MESSAGE_02.BIN"}));
}

TEST(FolderTree, NamesALinkToAFolderAndNeverWalksIt) {
    Workspace ws(false);
    Plant(ws, {"src/msg/a.mes", "outside/secret.mes", "outside/deep/more.mes"});
    if (!LinkFolder(ws.Path("outside"), ws.Path("src/msg/link")) || !LinkFolder(ws.Path("outside"), ws.Path("src/top")))
        GTEST_SKIP() << "no links to folders here";
    const FolderTree tree = WalkFolderTree(ws.Path("src"));
    EXPECT_EQ(tree.Files, (Names{"msg", "msg/a.mes"}));
    // Links are reported apart from Files, and nothing below them appears in either list. Their
    // order is that of the whole path: "top" lies in the root, yet follows "msg/link".
    EXPECT_EQ(tree.Links, (Names{"msg/link", "top"}));
}

TEST(FolderTree, MakesOutputFoldersButNeverThroughALink) {
    Workspace ws(false);
    Plant(ws, {"txt/", "outside/", "txt/file"});
    EnsureFoldersInTree(ws.Path("txt"), "msg/jp/talk");
    EXPECT_TRUE(fs::is_directory(ws.Path("txt/msg/jp/talk")));
    EnsureFoldersInTree(ws.Path("txt"), "msg/jp");  // already there
    // An empty path stands for the root itself: nothing to make and no error.
    EnsureFoldersInTree(ws.Path("txt"), "");
    // Gives 0 when no FileError was thrown, so a call that wrongly succeeds shows up as 0 against
    // the expected number.
    const auto errorOf = [&](const char* folder) {
        try {
            EnsureFoldersInTree(ws.Path("txt"), folder);
        } catch (const FileError& error) {
            return error.ErrorNumber();
        }
        return 0;
    };
    EXPECT_EQ(errorOf("file/below"), ENOTDIR);
    if (!LinkFolder(ws.Path("outside"), ws.Path("txt/msg/link"))) GTEST_SKIP() << "no links to folders here";
    EXPECT_EQ(errorOf("msg/link/below"), ELOOP);
    // A link is refused as the last part of the path too, even though it leads to a folder that
    // exists.
    EXPECT_EQ(errorOf("msg/link"), ELOOP);
    EXPECT_TRUE(fs::is_empty(ws.Path("outside")));
}

// The folder opened for an output stays the one the walk made: a link put
// in a folder's place afterwards leads the file nowhere else.
TEST(FolderTree, AnOutputGoesToTheFolderOpenedWhateverReplacesItsPath) {
    if (testing_support::OnWindows) GTEST_SKIP() << "a staging folder on Windows is held by its name";
    Workspace ws(false);
    Plant(ws, {"txt/", "outside/jp/"});
    // Only "txt/" was planted, so opening also makes "msg" and "jp" on the way.
    StagingFolder folder = OpenFolderInTree(ws.Path("txt"), "msg/jp", ws.Path("txt/msg/jp/a.mes.txt"));
    // The order matters: the folder is opened first, then moved away, then a link takes its old
    // name. As "outside/jp" exists, an output that looked its path up again would succeed there,
    // and the check for an empty folder would catch it.
    fs::rename(ws.Path("txt/msg"), ws.Path("txt/moved"));
    if (!LinkFolder(ws.Path("outside"), ws.Path("txt/msg"))) GTEST_SKIP() << "no links to folders here";
    // The opened folder is moved into the output, which from then on works in it; the path given
    // beside it now leads through the link.
    TemporaryOutput output(ws.Path("txt/msg/jp/a.mes.txt"), std::move(folder));
    output.WriteAt(0, "x", 1);
    output.Commit();
    EXPECT_EQ(ws.ReadText("txt/moved/jp/a.mes.txt"), "x");
    EXPECT_TRUE(fs::is_empty(ws.Path("outside/jp")));
    // And a link on the way is refused when the folder is opened.
    try {
        (void)OpenFolderInTree(ws.Path("txt"), "msg/jp", ws.Path("txt/msg/jp/b.mes.txt"));
        ADD_FAILURE() << "opened through a link";
    } catch (const FileError& error) {
        EXPECT_EQ(error.ErrorNumber(), ELOOP);
    }
}

TEST(FolderTree, TellsAPathThatStaysBelowTheRoot) {
    struct Case {
        const char* Path;
        bool Plain;
    };
    // The path is judged by its form, not by where it would lead: "msg/./a.txt" stays below the
    // root and is refused all the same. Only a whole part ".." counts, so "..a.txt" passes. A
    // colon is refused after a single leading letter, as in a drive name, but allowed in "a
    // b:c.txt". Empty parts and backslashes are refused.
    const Case cases[] = {
        {"a.mes.txt", true},     {"msg/jp/a.mes.txt", true}, {"a b:c.txt", true},   {"msg/..a.txt", true},
        {"", false},             {"/etc/a.txt", false},      {"../a.txt", false},   {"msg/../../a.txt", false},
        {"./a.txt", false},      {"msg//a.txt", false},      {"msg/", false},       {"sub\\a.txt", false},
        {"C:/a.txt", false},     {"c:a.txt", false},         {"msg/./a.txt", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsPlainRelativePath(c.Path), c.Plain) << c.Path;
}

}  // namespace
}  // namespace platform
