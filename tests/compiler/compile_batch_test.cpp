#include "compiler/compile_batch.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <iterator>
#include <chrono>
#include <filesystem>
#include <string>
#include <functional>
#include <string_view>

#include "format/message_format.h"
#include "platform/file_error.h"
#include "tests/support/recording_host.h"
#include "tests/support/workspace.h"

namespace {

using testing_support::Bytes;
using testing_support::HexBytes;
using testing_support::RecordingHost;
using testing_support::ToHex;
using testing_support::Workspace;

constexpr const char* OneMessageScript = "{MES:0001}{STR}\r\n\xc0\r\n{/STR}{@:0000}{/MES:0000}";

class CompileBatchTest : public ::testing::Test {
protected:
    

    // Count, one table entry and the filler, then the messages.
    static Bytes OneBlock(const char* messages) {
        Bytes bytes = HexBytes("01 00 2A 00");
        bytes.insert(bytes.end(), scrivolt::format::FillerBlock.begin(), scrivolt::format::FillerBlock.end());
        const Bytes tail = HexBytes(messages);
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        return bytes;
    }

    Workspace workspace_;
};

TEST_F(CompileBatchTest, CompilesEveryScriptUnderItsNameLessTxt) {
    workspace_.WriteText("txt/b.mes.txt", OneMessageScript);
    workspace_.WriteText("txt/message_0a.bin.txt",
                         "{BIN:0001}{MES:0001}{STR}\r\nA\r\n{/STR}{@:0000}{/MES:0000}{/BIN}");
    workspace_.WriteText("txt/notes.TXT", "no tags here");
    workspace_.WriteText("txt/ignored.text", OneMessageScript);
    RecordingHost host(true);
    scrivolt::RunCompileBatch(host, workspace_.Root());

    const std::vector<std::string> log = {
        "Компиляция...", "B.MES", "Размер (ориг/всего): 1/1", "MESSAGE_0A.BIN", "Размер (ориг/всего): 1/1",
        "NOTES", "...всё.",
    };
    EXPECT_EQ(host.Log, log);
    EXPECT_EQ(host.PumpCount, 3);
    EXPECT_EQ(ToHex(workspace_.ReadFile("dst/b.mes")), ToHex(OneBlock("00 80 60 FF FF 00 00 80")))
        << "the host's ANSI shift is used";
    Bytes container = HexBytes("01 00 00 00 10 00 00 00 00 00 00 00 00 00 00 00");
    const Bytes block = OneBlock("00 80 BF FF FF 00 00 80");
    container.insert(container.end(), block.begin(), block.end());
    EXPECT_EQ(ToHex(workspace_.ReadFile("dst/message_0a.bin")), ToHex(container));
    EXPECT_TRUE(workspace_.ReadFile("dst/notes").empty());
    EXPECT_FALSE(workspace_.Exists("dst/ignored"));
    EXPECT_FALSE(host.Run().Busy());
    EXPECT_FALSE(host.ShownRunning);
}

TEST_F(CompileBatchTest, NoScripts) {
    RecordingHost host;
    EXPECT_FALSE(scrivolt::RunCompileBatchWithSummary(host, workspace_.Root()).Irregular);
    EXPECT_EQ(host.Log, (std::vector<std::string>{"Компиляция...", "Файлов НЕТ!", "...всё."}));
}

// A working folder or txt that is missing, or no folder, is an error naming
// it: the batch has nothing to work on.
TEST_F(CompileBatchTest, AMissingFolderIsAnErrorNamingIt) {
    struct Case {
        const char* Label;
        std::function<void(const Workspace&)> Prepare;
        const char* Folder;  // relative to the workspace
        int Errno;
    };
    const Case cases[] = {
        {"no txt", [](const Workspace& ws) { std::filesystem::remove_all(ws.Path("txt")); }, "txt", ENOENT},
        {"txt is a file",
         [](const Workspace& ws) {
             std::filesystem::remove_all(ws.Path("txt"));
             ws.WriteText("txt", "");
         },
         "txt", ENOTDIR},
        {"no working folder", [](const Workspace&) {}, "absent", ENOENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        Workspace workspace;
        c.Prepare(workspace);
        const std::filesystem::path workDir =
            std::string_view(c.Folder) == "absent" ? workspace.Path("absent") : workspace.Root();
        RecordingHost host;
        try {
            scrivolt::RunCompileBatch(host, workDir);
            ADD_FAILURE() << "no error";
        } catch (const platform::FileError& error) {
            EXPECT_EQ(error.ErrorNumber(), c.Errno);
            EXPECT_EQ(error.Path(), workspace.Path(c.Folder));
        }
        EXPECT_FALSE(host.Run().Busy());
        EXPECT_FALSE(host.ShownRunning);
    }
}

TEST_F(CompileBatchTest, ReplacesEveryOutput) {
    workspace_.WriteFile("dst/b.mes", Bytes(500, 0xAA));
    workspace_.WriteText("txt/b.mes.txt", OneMessageScript);
    RecordingHost host;
    scrivolt::RunCompileBatch(host, workspace_.Root());
    EXPECT_EQ(ToHex(workspace_.ReadFile("dst/b.mes")), ToHex(OneBlock("00 80 A0 FF FF 00 00 80")));
}

// A file that the compile would write with the very bytes it holds is left as
// it is, its time kept; one with other bytes anywhere, or a longer one, is
// replaced. The scripts are large enough for the image to spill.
TEST_F(CompileBatchTest, AnOutputEqualToTheFileThereLeavesItAsItIs) {
    // Blocks of a container, each within what its offset table can reach.
    std::string script = "{BIN:0004}";
    for (int block = 0; block < 4; ++block) {
        script += "{MES:0001}{STR}\r\n" + std::string(100000, static_cast<char>('a' + block)) +
                  "\r\n{/STR}{@:0000}{/MES:0000}";
    }
    script += "{/BIN}";
    for (const char* name : {"same", "start", "table", "end", "longer"})
        workspace_.WriteText(std::string("txt/") + name + ".mes.txt", script);
    RecordingHost first;
    scrivolt::RunCompileBatch(first, workspace_.Root());
    const Bytes compiled = workspace_.ReadFile("dst/same.mes");
    ASSERT_GT(compiled.size(), 400000u);

    const auto changed = [&](std::size_t at) {
        Bytes bytes = compiled;
        bytes[at] ^= 0x01;
        return bytes;
    };
    workspace_.WriteFile("dst/start.mes", changed(300));      // in the first window
    workspace_.WriteFile("dst/table.mes", changed(2));        // in the offset table, written last
    workspace_.WriteFile("dst/end.mes", changed(compiled.size() - 1));
    Bytes longer = compiled;
    longer.push_back(0);
    workspace_.WriteFile("dst/longer.mes", longer);
    // An old time, read back as the file system keeps it.
    const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
    for (const char* name : {"same", "start", "table", "end", "longer"})
        std::filesystem::last_write_time(workspace_.Path(std::string("dst/") + name + ".mes"), old);
    const auto kept = std::filesystem::last_write_time(workspace_.Path("dst/same.mes"));

    RecordingHost second;
    scrivolt::RunCompileBatch(second, workspace_.Root());
    EXPECT_EQ(second.Log, first.Log);
    for (const char* name : {"same", "start", "table", "end", "longer"}) {
        SCOPED_TRACE(name);
        const std::string path = std::string("dst/") + name + ".mes";
        EXPECT_EQ(workspace_.ReadFile(path), compiled);
        EXPECT_EQ(std::filesystem::last_write_time(workspace_.Path(path)) == kept, std::string(name) == "same");
    }
    const auto entries = std::distance(std::filesystem::directory_iterator(workspace_.Path("dst")), {});
    EXPECT_EQ(entries, 5) << "no temporary file is left";
}

TEST_F(CompileBatchTest, CancelStopsBeforeTheNextScript) {
    workspace_.WriteText("txt/a.mes.txt", OneMessageScript);
    workspace_.WriteText("txt/b.mes.txt", OneMessageScript);
    RecordingHost host;
    host.OnPump = [&host] {
        if (host.PumpCount == 2) host.Run().AskToCancel();
    };
    scrivolt::RunCompileBatch(host, workspace_.Root());
    EXPECT_TRUE(workspace_.Exists("dst/a.mes"));
    EXPECT_FALSE(workspace_.Exists("dst/b.mes"));
    EXPECT_EQ(host.Log.back(), "...не всё.");
    EXPECT_FALSE(host.Run().Busy());
}

TEST_F(CompileBatchTest, AMissingDstFolderIsCreated) {
    Workspace workspace(false);
    std::filesystem::create_directory(workspace.Path("txt"));
    workspace.WriteText("txt/a.mes.txt", OneMessageScript);
    RecordingHost host;
    scrivolt::RunCompileBatch(host, workspace.Root());
    EXPECT_EQ(ToHex(workspace.ReadFile("dst/a.mes")), ToHex(OneBlock("00 80 A0 FF FF 00 00 80")));
    EXPECT_EQ(host.Log.back(), "...всё.");
}

// A conversion error names the script, the line and the column of the field,
// in UTF-8, ends the batch, and leaves the script's output as it was, also
// after a part of it went to disk.
TEST_F(CompileBatchTest, AConversionErrorNamesTheFieldAndWritesNothing) {
    struct Case {
        std::string Script;
        const char* Located;
    };
    const std::string pastTheWindow = "{MES:0002}{STR}\r\n" + std::string(300000, 'A') + "\r\n{/STR}{@:0000}";
    const Case cases[] = {
        {pastTheWindow + "{STR}\r\nA{ VAR:12}", ":4:7: '$:1' is not a valid integer value"},
        {"{MES:0001}{STR}\r\nA{ VAR:12}", ":2:7: '$:1' is not a valid integer value"},
        {"{MES:00G1}{/MES:0000}", ":1:6: '$00G1' is not a valid integer value"},
        {"\r\n\r\n  {mes:00g1}", ":3:8: '$00G1' is not a valid integer value"},
        {"{MES:\xC0\xC1}", ":1:6: '$АБ' is not a valid integer value"},
        {"{MES:}", ":1:6: '$' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Script.substr(0, 40));
        Workspace workspace;
        workspace.WriteText("txt/a.mes.txt", c.Script);
        workspace.WriteText("dst/a.mes", "previous");
        workspace.WriteText("txt/b.mes.txt", OneMessageScript);
        RecordingHost host;
        try {
            scrivolt::RunCompileBatch(host, workspace.Root());
            ADD_FAILURE() << "no error";
        } catch (const platform::ConversionError& error) {
            const std::u8string script = workspace.Path("txt/a.mes.txt").generic_u8string();
            EXPECT_EQ(error.what(), std::string(script.begin(), script.end()) + c.Located);
        }
        EXPECT_EQ(workspace.ReadText("dst/a.mes"), "previous");
        EXPECT_FALSE(workspace.Exists("dst/b.mes"));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(workspace.Path("dst")),
                                std::filesystem::directory_iterator()),
                  1);
        EXPECT_EQ(host.Log.back(), "A.MES");
    }
}

// One worker reads every script into the same room, which keeps the larger
// script's bytes past a smaller one's end: a script must end at its own end,
// for an unclosed last tag, the encoder's lookahead and an error's place.
TEST_F(CompileBatchTest, AScriptAfterALargerOneEndsAtItsOwnEnd) {
    const std::string larger = "{MES:0001}{STR}\r\n" + std::string(5000, 'Z') + "}{{VAR:01}\r\n{/STR}{@:0000}{/MES:0000}";
    const struct {
        const char* Script;
        const char* Bytes;  // of its block's one message
    } cases[] = {
        {"{MES:0001}{STR}\r\nAB{RED", "00 80 21 22 FF 02"},  // a tag to the script's end
        {"{MES:0001}{STR}\r\nAB{RE", "00 80 21 22"},         // an unknown one
        {"{MES:0001}{STR}\r\nAB", "00 80 21 22"},
        {"{MES:0001}{JAP}AB{/JAP", "E0 7C 01 E0 7D 01"},  // the run closed by its marked close tag
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Script);
        Workspace alone;
        alone.WriteText("txt/b.mes.txt", c.Script);
        RecordingHost aloneHost;
        scrivolt::RunCompileBatch(aloneHost, alone.Root());
        Workspace both;
        both.WriteText("txt/a.mes.txt", larger);
        both.WriteText("txt/b.mes.txt", c.Script);
        RecordingHost bothHost;
        scrivolt::RunCompileBatch(bothHost, both.Root());
        EXPECT_EQ(ToHex(both.ReadFile("dst/b.mes")), ToHex(alone.ReadFile("dst/b.mes")));
        const Bytes output = both.ReadFile("dst/b.mes");
        const Bytes message = HexBytes(c.Bytes);
        ASSERT_GE(output.size(), message.size());
        EXPECT_EQ(ToHex(Bytes(output.end() - static_cast<std::ptrdiff_t>(message.size()), output.end())), ToHex(message));
    }
    // An error's place is counted in the script itself.
    Workspace workspace;
    workspace.WriteText("txt/a.mes.txt", larger);
    workspace.WriteText("txt/b.mes.txt", "{MES:0001}{STR}\r\nA{VAR:1G");
    RecordingHost host;
    try {
        scrivolt::RunCompileBatch(host, workspace.Root());
        ADD_FAILURE() << "no error";
    } catch (const platform::ConversionError& error) {
        const std::u8string script = workspace.Path("txt/b.mes.txt").generic_u8string();
        EXPECT_EQ(error.what(), std::string(script.begin(), script.end()) + ":2:7: '$1G' is not a valid integer value");
    }
}

// A count mismatch is written but makes the batch irregular; a block too
// large to read back is not put in place, though most of it went to disk, and
// the batch goes on.
TEST_F(CompileBatchTest, IrregularScriptsAreReported) {
    const std::string tooFar = "{MES:0002}{STR}\r\n" + std::string(300000, 'A') +
                               "\r\n{/STR}{@:0000}{STR}\r\nB\r\n{/STR}{@:0001}{/MES:0000}";
    struct Case {
        const char* Label;
        std::string Script;
        bool Written;
        bool Irregular;
    };
    const Case cases[] = {
        {"clean", OneMessageScript, true, false},
        {"message count mismatch", "{MES:0002}{STR}\r\nA\r\n{/STR}{@:0000}{/MES:0000}", true, true},
        {"tag count mismatch", "{MES:0001}{STR}\r\n{RED}A\r\n{/STR}{@:0000}{/MES:0005}", true, true},
        {"message beyond the offset table", tooFar, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        Workspace workspace;
        workspace.WriteText("txt/a.mes.txt", c.Script);
        workspace.WriteText("dst/a.mes", "previous");
        workspace.WriteText("txt/b.mes.txt", OneMessageScript);
        RecordingHost host;
        EXPECT_EQ(scrivolt::RunCompileBatchWithSummary(host, workspace.Root()).Irregular, c.Irregular);
        EXPECT_EQ(workspace.ReadText("dst/a.mes") != "previous", c.Written);
        EXPECT_TRUE(workspace.Exists("dst/b.mes"));
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(workspace.Path("dst")),
                                std::filesystem::directory_iterator()),
                  2);
        EXPECT_EQ(host.Log.back(), "...всё.");
    }
}

TEST_F(CompileBatchTest, ScriptThatIsAFolderFailsToOpen) {
    std::filesystem::create_directory(workspace_.Path("txt/x.mes.txt"));
    RecordingHost host;
    EXPECT_THROW(scrivolt::RunCompileBatch(host, workspace_.Root()), platform::FileError);
}

}  // namespace
