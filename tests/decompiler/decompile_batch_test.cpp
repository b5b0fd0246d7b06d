#include <gtest/gtest.h>

#include "decompiler/decompile_batch.h"
#include "platform/file_error.h"
#include "tests/decompiler/decoder_test_support.h"
#include "tests/support/recording_host.h"
#include "tests/support/workspace.h"

namespace scrivolt {
namespace {

using testing_support::Bytes;
using testing_support::HexBytes;
using testing_support::RecordingHost;
using testing_support::Script;
using testing_support::Workspace;

// A .mes file with one message holding "A" (MES mode).
Bytes OneMessageMes() {
    // One message, at word offset 0x2A: 42 * 2 = byte 84, which is the 4 bytes of count and offset
    // plus 80 filler bytes. The resize below must end exactly there, or the offset would miss the
    // message.
    Bytes file = HexBytes("01 00 2A 00");
    file.resize(84, 0x11);
    for (const auto b : HexBytes("00 80 21 FF FF 00 00 80")) file.push_back(b);
    return file;
}

// A container of `blocks` empty MES blocks.
Bytes EmptyBlocksBin(std::uint8_t blocks) {
    // Each offset by index: g++ 12 misreads inserting a list into this vector.
    Bytes file(4 + 4 * std::size_t{blocks}, 0);
    // Works for up to three blocks: 4 + 4 * 3 = 16 bytes of table. With four, the resize to 16
    // would cut off the last offset.
    file[0] = blocks;
    // Every offset points to byte 16, where the two zero bytes added last read as a message count
    // of 0.
    for (std::size_t k = 0; k < blocks; ++k) file[4 + 4 * k] = 0x10;
    file.resize(16, 0);
    file.resize(file.size() + 2, 0);
    return file;
}

// Checks both the run state and what the host was last told to show, since one could be reset
// without the other. It has to hold after a finished, a cancelled and a failed batch alike.
void ExpectIdle(RecordingHost& host) {
    EXPECT_FALSE(host.Run().Busy());
    EXPECT_FALSE(host.ShownRunning);
}

// The mixed case in a.Mes shows that the extension matches in either case, that the log
// upper-cases names and that the script keeps the input's own spelling. other.bin is a valid
// container but gets neither a log line nor a script, because its name lacks the message_ start.
// The three pumps match the three files taken.
TEST(DecompileBatch, DecompilesBothPassesInNameOrder) {
    Workspace ws;
    ws.WriteFile("src/b.mes", OneMessageMes());
    ws.WriteFile("src/a.Mes", OneMessageMes());
    ws.WriteFile("src/message_0a.bin", EmptyBlocksBin(2));
    ws.WriteFile("src/other.bin", EmptyBlocksBin(1));
    RecordingHost host;
    RunDecompileBatch(host, ws.Root());

    EXPECT_EQ(host.Log, (std::vector<std::string>{"Декомпиляция...", "A.MES", "Размер: 1", "B.MES", "Размер: 1",
                                                  "MESSAGE_0A.BIN", "Блок: 1", "Размер: 0", "Блок: 2", "Размер: 0",
                                                  "...всё."}));
    const std::string mesScript = Script("{MES:0001}{STR}↵A↵{/STR}{@:0000}{/MES:0000}");
    EXPECT_EQ(ws.ReadText("txt/a.Mes.txt"), mesScript);
    EXPECT_EQ(ws.ReadText("txt/b.mes.txt"), mesScript);
    EXPECT_EQ(ws.ReadText("txt/message_0a.bin.txt"), "{BIN:0002}{MES:0000}{/MES:0000}{MES:0000}{/MES:0000}{/BIN}");
    EXPECT_FALSE(ws.Exists("txt/other.bin.txt"));
    EXPECT_EQ(host.PumpCount, 3);
    ExpectIdle(host);
}

TEST(DecompileBatch, ShowsTheBusyStateWhileItRuns) {
    Workspace ws;
    ws.WriteFile("src/a.mes", OneMessageMes());
    RecordingHost host;
    bool seen = false;
    host.OnPump = [&] {
        // Without this flag the test would pass even if the callback never ran and its
        // expectations were never checked.
        seen = true;
        EXPECT_TRUE(host.Run().Busy());
        EXPECT_TRUE(host.ShownRunning);
    };
    // A cancel left over from an earlier batch of this host: cleared at the start.
    host.Run().Begin();
    host.Run().AskToCancel();
    host.Run().End();
    RunDecompileBatch(host, ws.Root());
    EXPECT_TRUE(seen);
    // This end line also proves that the leftover cancel was dropped; a batch that still saw it
    // would end with "...не всё.".
    EXPECT_EQ(host.Log.back(), "...всё.");
    ExpectIdle(host);
}

TEST(DecompileBatch, ReportsMissingFiles) {
    Workspace ws;
    RecordingHost host;
    RunDecompileBatch(host, ws.Root());
    EXPECT_EQ(host.Log, (std::vector<std::string>{"Декомпиляция...", "Нет MES файлов!", "Нет BIN файлов!", "...всё."}));
}

TEST(DecompileBatch, StopsBeforeTheNextFileWhenCancelled) {
    Workspace ws;
    ws.WriteFile("src/a.mes", OneMessageMes());
    ws.WriteFile("src/b.mes", OneMessageMes());
    RecordingHost host;
    host.OnPump = [&] {
        if (host.PumpCount == 2) host.Run().AskToCancel();  // the user clicks while a.mes is decompiled
    };
    RunDecompileBatch(host, ws.Root());
    // Cancelling lets a.mes finish, script included, and only keeps b.mes from starting. The BIN
    // pass still reports that it found no files, and the end line changes.
    EXPECT_EQ(host.Log, (std::vector<std::string>{"Декомпиляция...", "A.MES", "Размер: 1", "Нет BIN файлов!",
                                                  "...не всё."}));
    EXPECT_TRUE(ws.Exists("txt/a.mes.txt"));
    EXPECT_FALSE(ws.Exists("txt/b.mes.txt"));
    // The request outlives the batch; it is the next batch's start that clears it.
    EXPECT_TRUE(host.Run().CancelAsked());
    ExpectIdle(host);
}

// A script that differs from the new one may hold the translator's edits: it
// is kept as NAME.txt.bak (replacing an older one) and the log says so; an
// equal one is simply rewritten.
TEST(DecompileBatch, KeepsAnEditedScriptAsBackup) {
    Workspace ws;
    ws.WriteFile("src/a.mes", OneMessageMes());
    const std::string fresh = Script("{MES:0001}{STR}↵A↵{/STR}{@:0000}{/MES:0000}");
    const std::string backupLine = "a.mes.txt: прежний скрипт сохранён как a.mes.txt.bak";
    const std::vector<std::string> plainLog{"Декомпиляция...", "A.MES", "Размер: 1", "Нет BIN файлов!", "...всё."};
    std::vector<std::string> backupLog = plainLog;
    // Index 3 puts the line after "Размер: 1" and before the BIN pass's message, so the backup is
    // reported with the file it belongs to.
    backupLog.insert(backupLog.begin() + 3, backupLine);
    struct Step {
        const char* Label;
        const char* EditedScript;  // written before the run; nullptr: left as the last run wrote it
        const char* BackupAfter;   // nullptr: no backup exists
        bool Logged;
    };
    const Step steps[] = {
        {"no script yet", nullptr, nullptr, false},
        {"script unchanged", nullptr, nullptr, false},
        {"script edited", "edited once", "edited once", true},
        {"script edited again: the older backup is replaced", "edited twice", "edited twice", true},
        {"script unchanged after a backup", nullptr, "edited twice", false},
    };
    // The steps share one workspace and depend on their order: each starts from the script and
    // backup the previous one left. In the last step the script on disk equals the new one, so the
    // "edited twice" backup must survive. The host is new each time, so its log holds one run
    // only.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Label);
        if (step.EditedScript != nullptr) ws.WriteText("txt/a.mes.txt", step.EditedScript);
        RecordingHost host;
        RunDecompileBatch(host, ws.Root());
        EXPECT_EQ(host.Log, step.Logged ? backupLog : plainLog);
        EXPECT_EQ(ws.ReadText("txt/a.mes.txt"), fresh);
        EXPECT_EQ(ws.Exists("txt/a.mes.txt.bak"), step.BackupAfter != nullptr);
        if (step.BackupAfter != nullptr) {
            EXPECT_EQ(ws.ReadText("txt/a.mes.txt.bak"), step.BackupAfter);
        }
    }
}

// The MES pass fails in every case, and the error must leave the batch at once: message_1.bin is
// there to show that the BIN pass does not run afterwards.
TEST(DecompileBatch, AFileErrorEndsTheBatchWithoutAnEndLine) {
    struct Case {
        const char* Name;
        std::function<void(const Workspace&)> Prepare;
        int Errno;
        const char* File;
    };
    // 0.mes sorts before a.mes, so the folder is the first input met. The closing quote in
    // "/src\"" ties the match to a path that ends in src, so an error naming a file inside it
    // would not pass.
    const Case cases[] = {
        {"missing txt folder", [](const Workspace& ws) { std::filesystem::remove(ws.Path("txt")); }, ENOENT,
         "txt/a.mes.txt"},
        {"folder named like an input", [](const Workspace& ws) { std::filesystem::create_directory(ws.Path("src/0.mes")); },
         EISDIR, "src/0.mes"},
        {"missing src folder", [](const Workspace& ws) { std::filesystem::remove_all(ws.Path("src")); }, ENOENT, "/src\""},
        {"src is a plain file",
         [](const Workspace& ws) {
             std::filesystem::remove_all(ws.Path("src"));
             ws.WriteText("src", "");
         },
         ENOTDIR, "/src\""},
    };
    for (const auto& c : cases) {
        Workspace ws;
        ws.WriteFile("src/a.mes", OneMessageMes());
        ws.WriteFile("src/message_1.bin", EmptyBlocksBin(1));
        // Runs after the inputs are written, because some cases remove or replace the folder that
        // holds them.
        c.Prepare(ws);
        RecordingHost host;
        try {
            RunDecompileBatch(host, ws.Root());
            ADD_FAILURE() << c.Name << ": no error";
        } catch (const platform::FileError& error) {
            EXPECT_EQ(error.ErrorNumber(), c.Errno) << c.Name;
            EXPECT_NE(std::string(error.what()).find(c.File), std::string::npos) << error.what();
        }
        // back() needs a non-empty log, so this relies on the opening line being written before
        // any of these failures.
        EXPECT_NE(host.Log.back(), "...всё.") << c.Name;
        EXPECT_NE(host.Log.back(), "...не всё.") << c.Name;
        EXPECT_FALSE(ws.Exists("txt/message_1.bin.txt")) << c.Name;
        ExpectIdle(host);
    }
}

// The error must carry the working folder itself, not the src folder below it, which would be just
// as absent.
TEST(DecompileBatch, AMissingWorkingFolderIsAnErrorNamingIt) {
    const Workspace ws(false);
    const std::filesystem::path absent = ws.Path("absent");
    RecordingHost host;
    try {
        RunDecompileBatch(host, absent);
        ADD_FAILURE() << "no error";
    } catch (const platform::FileError& error) {
        EXPECT_EQ(error.ErrorNumber(), ENOENT);
        EXPECT_EQ(error.Path(), absent);
    }
    ExpectIdle(host);
}

TEST(DecompileBatch, ReadsReadOnlyInputs) {
    Workspace ws;
    ws.WriteFile("src/a.mes", OneMessageMes());
    // With only the owner's read permission left, an ordinary user's attempt to open the input for
    // writing would fail, so the batch must open it for reading alone.
    std::filesystem::permissions(ws.Path("src/a.mes"), std::filesystem::perms::owner_read);
    RecordingHost host;
    RunDecompileBatch(host, ws.Root());
    EXPECT_EQ(host.Log.back(), "...всё.");
}

}  // namespace
}  // namespace scrivolt
