/*
 * Turns the scripts of a working folder into PO files. Workers load a script, write its catalogue
 * to a temporary file and count its translations; a finishing step then puts the file in place and
 * passes on its line. What a worker loads lives in a slot reused for its next script, so only the
 * open writer and the finished line go from one step to the other.
 */
#include "po/po_export.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "lint/workspace_scripts.h"
#include "platform/folder_listing.h"
#include "platform/folder_tree.h"
#include "platform/text_writer.h"
#include "platform/utf8_path.h"
#include "po/loaded_script.h"
#include "po/po_form.h"
#include "po/po_text.h"
#include "po/status_text.h"
#include "run_control/ordered_jobs.h"

namespace scrivolt::po {

namespace {

// Entries are handed on in batches of about this many bytes.
constexpr std::size_t BatchBytes = 1 << 16;

}  // namespace

void WriteCatalog(std::string_view catalogName, std::string_view scriptName, const std::vector<PlacedMessage>& messages,
                  const ExportOptions& options, const std::function<void(std::string_view text)>& write) {
    std::string text;
    // A batch goes out only after an entry has carried it past BatchBytes, so the second half is
    // room for that last entry.
    text.reserve(2 * BatchBytes);
    // The entry with an empty msgid is the PO header; its msgstr holds the fields, one to a line.
    AppendPoString(text, "msgid", "");
    AppendPoString(text, "msgstr",
                   "Project-Id-Version: " + std::string(catalogName) +
                       "\n"
                       // Left empty: the translation tool fills them in.
                       "PO-Revision-Date: \n"
                       "Last-Translator: \n"
                       "Language-Team: \n"
                       "Language: ru\n"
                       "MIME-Version: 1.0\n"
                       "Content-Type: text/plain; charset=UTF-8\n"
                       "Content-Transfer-Encoding: 8bit\n"
                       "X-Generator: " +
                       options.Generator + "\n");
    const std::string reference = "#: txt/" + std::string(scriptName) + ":";
    for (const PlacedMessage& message : messages) {
        text += '\n';
        // In a PO file `#.` is a note shown to the translator and `#:` a place in the source, here
        // as "#: txt/dialog.mes.txt:12".
        text += "#. ширина строк: не больше ";
        text += std::to_string(message.Width);
        text += '\n';
        text += reference;
        text += std::to_string(message.Line);
        text += '\n';
        AppendPoString(text, "msgctxt", message.Context);
        AppendScriptPoString(text, "msgid", message.Original);
        // An untranslated message gets an empty msgstr; import passes over such entries, so the
        // original is not taken back as a translation.
        AppendScriptPoString(text, "msgstr", message.Translated() ? message.Current : std::string_view());
        // Tested after a whole entry, so no entry is split between two parts. `text` is reused: a
        // part is valid only during the call of `write`.
        if (text.size() >= BatchBytes) {
            write(text);
            text.clear();
        }
    }
    // The rest, which is the header alone for a script without messages, and empty when the last
    // entry has just sent a batch.
    write(text);
}

namespace {

// A script's PO file written to its temporary file, waiting for its turn.
struct PreparedCatalog {
    std::unique_ptr<platform::TextWriter> File;
    std::string Line;
};

}  // namespace

void ExportWorkspace(const std::filesystem::path& workDir, const std::vector<std::string>& names,
                     const ExportOptions& options, const std::function<void(std::string_view line)>& onLine) {
    const std::vector<lint::ChosenScript> chosen = lint::ChooseScripts(workDir, names);
    const std::filesystem::path folder = workDir / "po";
    platform::EnsureFolder(folder);
    // Each thread's script, original and write buffers are kept from script to script.
    const unsigned threads = std::max(1u, options.Jobs);
    // One slot for each worker number; with Jobs at 0 there is still one.
    std::vector<LoadedScript> loaded(threads);
    std::vector<platform::WriterRoom> rooms(threads);
    platform::SilentLog noLog;
    RunOrderedJobs<PreparedCatalog>(
        chosen.size(), OrderedJobs{options.Jobs}, noLog, [](std::size_t) { return true; },
        [&](std::size_t i, platform::LogSink&, unsigned worker) {
            LoadedScript& script = loaded[worker];
            LoadScript(chosen[i], options.AnsiShift, options.MaxWidth, script);
            const std::string fileName = script.Name + ".po";
            PreparedCatalog prepared;
            // A script in a folder of txt has its PO file in the same folder of po.
            const std::filesystem::path catalogPath = platform::PathInTree(folder, fileName);
            platform::StagingFolder staging =
                platform::OpenFolderInTree(folder, platform::FolderInTree(fileName), catalogPath);
            prepared.File = std::make_unique<platform::TextWriter>(catalogPath, rooms[worker], std::move(staging));
            WriteCatalog(script.Name, chosen[i].Name, script.Messages, options,
                         [&](std::string_view part) { prepared.File->Write(part); });
            (void)prepared.File->FinishReportingTargetDiffers();
            // Counted here, while the slot still holds this script: the finishing step may run
            // after the worker has loaded another.
            std::size_t translated = 0;
            for (const PlacedMessage& message : script.Messages) translated += message.Translated() ? 1 : 0;
            prepared.Line = "po/" + fileName + ": " +
                            CountText(script.Messages.size(), "сообщение", "сообщения", "сообщений") +
                            ", переведено " + GroupedNumber(translated);
            return prepared;
        },
        [&](std::size_t, PreparedCatalog& prepared) {
            // An earlier PO file is replaced, not kept: the scripts hold the work.
            prepared.File->PutInPlace({}, false);
            // Comes after PutInPlace, so a file that could not be put in place is not reported as
            // written.
            onLine(prepared.Line);
        });
}

}  // namespace scrivolt::po
