#include "compiler/compile_batch.h"

#include <gtest/gtest.h>

#include "run_control/filler_block.h"
#include "run_control/run_flags.h"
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
    void SetUp() override { scrivolt::BuildFillerBlock(); }

    // Count, one table entry and the filler, then the messages.
    static Bytes OneBlock(const char* messages) {
        Bytes bytes = HexBytes("01 00 2A 00");
        bytes.insert(bytes.end(), scrivolt::FillerBlock.begin(), scrivolt::FillerBlock.end());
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
    EXPECT_EQ(scrivolt::busy, 0);
    EXPECT_TRUE(host.StartControlsEnabled);
    EXPECT_EQ(host.CloseCaption, "Закрыть");
}

TEST_F(CompileBatchTest, NoScriptsOrNoTxtFolder) {
    for (const bool withFolders : {true, false}) {
        Workspace workspace(withFolders);
        RecordingHost host;
        scrivolt::RunCompileBatch(host, workspace.Root());
        EXPECT_EQ(host.Log, (std::vector<std::string>{"Компиляция...", "Файлов НЕТ!", "...всё."}));
    }
}

TEST_F(CompileBatchTest, ReplacesEveryOutput) {
    workspace_.WriteFile("dst/b.mes", Bytes(500, 0xAA));
    workspace_.WriteText("txt/b.mes.txt", OneMessageScript);
    RecordingHost host;
    scrivolt::RunCompileBatch(host, workspace_.Root());
    EXPECT_EQ(ToHex(workspace_.ReadFile("dst/b.mes")), ToHex(OneBlock("00 80 A0 FF FF 00 00 80")));
}

TEST_F(CompileBatchTest, CancelStopsBeforeTheNextScript) {
    workspace_.WriteText("txt/a.mes.txt", OneMessageScript);
    workspace_.WriteText("txt/b.mes.txt", OneMessageScript);
    RecordingHost host;
    host.OnPump = [&host] {
        if (host.PumpCount == 2) scrivolt::cancel = 1;
    };
    scrivolt::RunCompileBatch(host, workspace_.Root());
    EXPECT_TRUE(workspace_.Exists("dst/a.mes"));
    EXPECT_FALSE(workspace_.Exists("dst/b.mes"));
    EXPECT_EQ(host.Log.back(), "...не всё.");
    EXPECT_EQ(scrivolt::busy, 0);
}

TEST_F(CompileBatchTest, MissingDstFolderEndsTheBatchWithAFileError) {
    Workspace workspace(false);
    std::filesystem::create_directory(workspace.Path("txt"));
    workspace.WriteText("txt/a.mes.txt", OneMessageScript);
    RecordingHost host;
    try {
        scrivolt::RunCompileBatch(host, workspace.Root());
        ADD_FAILURE() << "no error";
    } catch (const platform::FileError& error) {
        EXPECT_EQ(error.ErrorNumber(), ENOENT);
    }
    EXPECT_EQ(host.Log.back(), "A.MES") << "no end line after a failure";
    EXPECT_EQ(scrivolt::busy, 0) << "the host is returned to idle";
    EXPECT_TRUE(host.StartControlsEnabled);
}

TEST_F(CompileBatchTest, ConversionErrorEndsTheBatchAndKeepsWhatWasWritten) {
    workspace_.WriteText("txt/a.mes.txt", "{MES:0001}{STR}\r\nA{ VAR:12}");
    workspace_.WriteText("txt/b.mes.txt", OneMessageScript);
    RecordingHost host;
    try {
        scrivolt::RunCompileBatch(host, workspace_.Root());
        ADD_FAILURE() << "no error";
    } catch (const platform::ConversionError& error) {
        EXPECT_STREQ(error.what(), "'$:1' is not a valid integer value");
    }
    // The message bytes written so far stay; the header was still to be written back.
    const Bytes written = workspace_.ReadFile("dst/a.mes");
    EXPECT_EQ(ToHex(Bytes(written.begin() + 84, written.end())), "00 80 21");
    EXPECT_FALSE(workspace_.Exists("dst/b.mes"));
    EXPECT_EQ(host.Log.back(), "A.MES");
}

TEST_F(CompileBatchTest, ScriptThatIsAFolderFailsToOpen) {
    std::filesystem::create_directory(workspace_.Path("txt/x.mes.txt"));
    RecordingHost host;
    EXPECT_THROW(scrivolt::RunCompileBatch(host, workspace_.Root()), platform::FileError);
}

}  // namespace
