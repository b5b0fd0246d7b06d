#pragma once
// What the window tests of every toolkit share: a batch shaped like the real
// ones that records what it did, and a small message file the real batches
// take apart and put back together.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "run_control/batch_bracket.h"
#include "format/message_format.h"
#include "tests/support/workspace.h"
#include "app/window_controller/main_window_controller.h"

namespace testing_support {

// The bracket around a loop over named files, one log line per file. Records
// which files it handled; AfterFile runs once a file's line is logged, as a
// user acting while that file is processed.
struct ScriptedBatch {
    std::vector<std::string> Files{"FILE1", "FILE2", "FILE3"};
    std::vector<std::string> Handled;
    std::vector<std::filesystem::path> WorkDirs;
    std::vector<bool> AnsiShifts;
    std::function<void(const std::string&)> AfterFile = [](const std::string&) {};

    scrivolt::BatchFunction Function(std::string firstLine) {
        return [this, firstLine](scrivolt::BatchHost& host, const std::filesystem::path& workDir) {
            scrivolt::BatchBracket bracket(host, firstLine);
            WorkDirs.push_back(workDir);
            AnsiShifts.push_back(host.AnsiShift());
            for (const std::string& file : Files) {
                if (!bracket.MayBeginNextFile()) break;
                host.AppendLine(file);
                Handled.push_back(file);
                AfterFile(file);
            }
            bracket.Finish();
        };
    }
    scrivolt::BatchFunctions Both() { return {Function("DEC"), Function("COMP")}; }
};

// A .mes file with one message, "Hello" in white, as the compiler writes it:
// count, offset table, FillerBlock, message.
inline Bytes OneMessageMes() {
    Bytes file = HexBytes("01 00 2A 00");
    file.insert(file.end(), scrivolt::format::FillerBlock.begin(), scrivolt::format::FillerBlock.end());
    const Bytes message = HexBytes("00 80 FF 00 28 45 4C 4C 4F FF FF 00 00 80");
    file.insert(file.end(), message.begin(), message.end());
    return file;
}

}  // namespace testing_support
