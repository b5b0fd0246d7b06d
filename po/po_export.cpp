#include "po/po_export.h"

#include "lint/workspace_scripts.h"
#include "platform/folder_listing.h"
#include "platform/text_writer.h"
#include "platform/utf8_path.h"
#include "po/loaded_script.h"
#include "po/po_form.h"
#include "po/po_text.h"
#include "po/status_text.h"

namespace scrivolt::po {

namespace {

// Entries are handed on in batches of about this many bytes.
constexpr std::size_t BatchBytes = 1 << 16;

}  // namespace

void WriteCatalog(std::string_view catalogName, std::string_view scriptName, const std::vector<PlacedMessage>& messages,
                  const ExportOptions& options, const std::function<void(std::string_view text)>& write) {
    std::string text;
    text.reserve(2 * BatchBytes);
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
        text += "#. ширина строк: не больше ";
        text += std::to_string(message.Width);
        text += '\n';
        text += reference;
        text += std::to_string(message.Line);
        text += '\n';
        AppendPoString(text, "msgctxt", message.Context);
        AppendScriptPoString(text, "msgid", message.Original);
        AppendScriptPoString(text, "msgstr", message.Translated() ? message.Current : std::string_view());
        if (text.size() >= BatchBytes) {
            write(text);
            text.clear();
        }
    }
    write(text);
}

void ExportWorkspace(const std::filesystem::path& workDir, const std::vector<std::string>& names,
                     const ExportOptions& options, const std::function<void(std::string_view line)>& onLine) {
    const std::vector<lint::ChosenScript> chosen = lint::ChooseScripts(workDir, names);
    const std::filesystem::path folder = workDir / "po";
    platform::EnsureFolder(folder);
    LoadedScript loaded;
    platform::WriterRoom room;
    for (const lint::ChosenScript& script : chosen) {
        LoadScript(script, options.AnsiShift, options.MaxWidth, loaded);
        const std::string fileName = loaded.Name + ".po";
        platform::TextWriter writer(folder / platform::PathFromUtf8(fileName), room);
        WriteCatalog(loaded.Name, script.Name, loaded.Messages, options,
                     [&](std::string_view part) { writer.Write(part); });
        writer.Close();
        std::size_t translated = 0;
        for (const PlacedMessage& message : loaded.Messages) translated += message.Translated() ? 1 : 0;
        onLine("po/" + fileName + ": " + CountText(loaded.Messages.size(), "сообщение", "сообщения", "сообщений") +
               ", переведено " + GroupedNumber(translated));
    }
}

}  // namespace scrivolt::po
