/*
 * Goes through the command line once, from left to right, and turns it into a request for the
 * window program. Help, version and usage errors return at once with their text and exit code, so
 * the first of them met decides. A folder is only remembered during the pass and checked on disk
 * after it.
 */
#include "app/window_controller/window_arguments.h"

#include "app/window_controller/app_identity.h"
#include "app/window_controller/working_folder.h"
#include "platform/user_folders.h"
#include "platform/utf8_path.h"

namespace scrivolt {

namespace {

constexpr int UsageExitCode = 2;

WindowArguments BadUsage(std::string text) {
    return {WindowRequest::BadUsage, std::nullopt, std::move(text), UsageExitCode};
}

}  // namespace

std::string WindowHelpText() {
    return "Использование: scrivolt [ПАПКА]\n"
           "Окно Scrivolt для ПАПКИ перевода: «Декомпиль» делает из файлов сообщений её папки src\n"
           "скрипты в папке txt, «Компиль» — из скриптов файлы сообщений в папке dst.\n"
           "Без ПАПКИ окно открывает текущую папку, если в ней есть src или txt,\n"
           "иначе папку, открытую в прошлый раз; другую папку выберите кнопкой «Папка…»\n"
           "или перетащите её в окно. Всё, что пишет журнал окна, дописывается в scrivolt.log в ПАПКЕ.\n"
           "  -h, --help   эта справка\n"
           "  --version    версия программы\n";
}

WindowArguments ParseWindowArguments(const std::vector<std::string>& arguments) {
    WindowArguments result;
    // Set by "--": whatever follows is taken as a folder, even a name that begins with '-'.
    bool optionsEnd = false;
    for (const std::string& argument : arguments) {
        if (!optionsEnd && argument == "--") {
            optionsEnd = true;
            continue;
        }
        if (!optionsEnd && (argument == "-h" || argument == "--help"))
            return {WindowRequest::ShowHelp, std::nullopt, WindowHelpText(), 0};
        if (!optionsEnd && argument == "--version")
            return {WindowRequest::ShowVersion, std::nullopt,
                    std::string(ProductName) + " " + std::string(ProductVersion) + "\n", 0};
        // A lone "-" has size 1 and so passes as a folder name.
        if (!optionsEnd && argument.size() > 1 && argument.front() == '-')
            return BadUsage("Неизвестный ключ «" + argument + "».\n" + WindowHelpText());
        if (result.Folder) return BadUsage("Папка указана дважды: «" + argument + "».\n" + WindowHelpText());
        result.Folder = platform::PathFromUtf8(argument);
    }
    // Checked after the loop, so a missing folder followed by --help still shows the help. The
    // message gives the full path, which shows where a relative name was looked for.
    if (result.Folder && !IsFolder(*result.Folder))
        return BadUsage("Папки " + FolderText(platform::FullPath(*result.Folder)) +
                        " нет (или это не папка): укажите папку перевода, в которой лежит src.\n");
    return result;
}

}  // namespace scrivolt
