/*
 * Takes a line of the log to a running editor: the line is parsed into a script and a line number,
 * the script is located under txt, the editor command is split and filled in, and the program is
 * started. Each step that fails returns a Russian sentence for the log instead of throwing.
 */
#include "app/window_controller/finding_open.h"

#include "app/window_controller/window_messages.h"

#include <exception>
#include <stdexcept>
#include <system_error>

#include "app/window_controller/finding_place.h"
#include "platform/folder_tree.h"
#include "platform/file_error.h"
#include "platform/program_start.h"
#include "platform/utf8_path.h"

namespace scrivolt {

namespace {

constexpr std::string_view FileMark = "{file}";
constexpr std::string_view LineMark = "{line}";

// One pass, so that a name holding "{line}" stays as it is.
std::string Substituted(std::string_view word, std::string_view file, std::string_view line, bool& namesFile) {
    std::string result;
    for (std::size_t at = 0; at < word.size();) {
        // Near the end of the word substr returns fewer characters, so the comparison simply
        // fails.
        if (word.substr(at, FileMark.size()) == FileMark) {
            result += file;
            at += FileMark.size();
            // Only ever set, never cleared, so one flag serves all the words of a command.
            namesFile = true;
        } else if (word.substr(at, LineMark.size()) == LineMark) {
            result += line;
            at += LineMark.size();
        } else {
            result += word[at++];
        }
    }
    return result;
}

}  // namespace

std::vector<std::string> EditorArguments(std::string_view editorCommand, std::string_view file, std::size_t line) {
    const std::vector<std::string> words = platform::SplitCommandLine(editorCommand);
    const std::string lineText = std::to_string(line);
    std::vector<std::string> arguments;
    bool namesFile = false;
    for (const std::string& word : words) arguments.push_back(Substituted(word, file, lineText, namesFile));
    if (!arguments.empty() && !namesFile) arguments.emplace_back(file);
    return arguments;
}

std::optional<std::string> OpenFinding(std::string_view logLine, const std::filesystem::path& workDir,
                                       std::string_view editorCommand) {
    const std::optional<FindingPlace> place = ParseFindingLine(logLine);
    if (!place) return std::nullopt;
    // Made absolute so that the path does not depend on the folder the started program works in;
    // normalising drops the "." of the default work folder.
    const std::filesystem::path script =
        std::filesystem::absolute(platform::PathInTree(workDir / "txt", place->Script)).lexically_normal();
    std::error_code error;
    // With `error` passed, a failed query returns false instead of throwing.
    if (!std::filesystem::is_regular_file(script, error))
        return "Скрипта txt/" + place->Script + " нет: он переименован или удалён; нажмите «Проверить» снова";
    // Declared outside the try blocks because the failure text below needs to know which way was
    // tried: empty means the default program.
    std::vector<std::string> arguments;
    try {
        arguments = EditorArguments(editorCommand, platform::PathToUtf8(script), place->Line);
    } catch (const std::invalid_argument&) {
        return "Команда редактора в настройках не разобрана (кавычка не закрыта): «" + std::string(editorCommand) +
               "»; исправьте её или удалите, чтобы скрипты открывались программой по умолчанию";
    }
    try {
        if (arguments.empty()) platform::OpenWithDefaultProgram(script);
        else platform::StartProgram(arguments);
    } catch (const std::exception& failure) {
        // The program's name is already in the line: only the system's reason follows it.
        const auto* fileError = dynamic_cast<const platform::FileError*>(&failure);
        // A FileError carries the system's error number, which is shown with its reason; for other
        // exceptions the cast gives null and the text comes from the exception itself.
        const std::string reason = fileError != nullptr ? RussianReason(fileError->ErrorNumber()) + " (ошибка " +
                                                              std::to_string(fileError->ErrorNumber()) + ")"
                                                        : RussianFailure(failure);
        if (arguments.empty())
            return "Не удалось открыть txt/" + place->Script + " программой для файлов .txt: " + reason +
                   "; укажите редактор в настройках";
        // front() is valid here, since the case without arguments has already returned.
        return "Не удалось запустить редактор «" + arguments.front() + "»: " + reason +
               "; проверьте команду редактора в настройках";
    }
    return std::nullopt;
}

}  // namespace scrivolt
