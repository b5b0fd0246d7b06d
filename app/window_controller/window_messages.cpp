/*
 * Builds the Russian sentences that the window shows or logs about failures and folders. A failure
 * is sorted by its type: file errors are put together from two lookup tables, lack of memory has a
 * fixed text, and the rest keep their own message. Whatever the tables lack passes through
 * untranslated. The folder lines only format the path they are given and do not look at the disk.
 */
#include "app/window_controller/window_messages.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <new>
#include <string_view>

#include "app/window_controller/working_folder.h"

namespace scrivolt {

namespace {

// English must match the operation text of the FileError exactly; a new operation there needs a
// row here to be shown in Russian.
struct OperationName {
    std::string_view English;
    std::string_view Russian;
};
// The operations the file layer names, as the window says them.
constexpr std::array<OperationName, 10> OperationNames = {{
    {"open", "открыть"},
    {"read", "прочитать"},
    {"create", "создать"},
    {"write", "записать"},
    {"close", "закрыть"},
    {"replace", "заменить"},
    {"lint", "проверить"},
    {"get the size of", "узнать размер"},
    {"append to", "дописать"},
    {"start", "запустить"},
}};

struct Reason {
    int Number;
    std::string_view Russian;
};
// The system's reasons a translator meets, in Russian whatever the system's
// language; any other is the system's own text.
constexpr std::array<Reason, 14> Reasons = {{
    {ENOENT, "нет такого файла или папки"},
    {EACCES, "нет доступа"},
    {EPERM, "действие не разрешено"},
    {EEXIST, "такой файл уже есть"},
    {ENOTDIR, "это не папка"},
    {EISDIR, "это папка, а не файл"},
    {ENOSPC, "на диске нет места"},
    {EROFS, "диск только для чтения"},
    {EBUSY, "файл занят другой программой"},
    {EMFILE, "открыто слишком много файлов"},
    {EFBIG, "файл слишком велик"},
    {ENOMEM, "не хватает памяти"},
    {EIO, "ошибка ввода-вывода"},
    {ENOEXEC, "это не программа, которую можно запустить"},
}};


// An unknown operation comes back as the caller's own view, so the result must be used while that
// text still exists.
std::string_view RussianOperation(std::string_view english) {
    for (const OperationName& name : OperationNames)
        if (name.English == english) return name.Russian;
    return english;
}

// Continues a sentence after a comma, hence the small first letter; both lines that use it end
// with it.
constexpr std::string_view ChooseAnother = "или выберите другую папку кнопкой «Папка…».";

}  // namespace

std::string RussianReason(int number) {
    for (const Reason& reason : Reasons)
        if (reason.Number == number) return std::string(reason.Russian);
    return std::strerror(number);
}

// A failed open with ENOENT, which is 2, reads: Не удалось открыть «ПУТЬ»: нет такого файла или
// папки (ошибка 2). The number stays in the text even when the reason is translated.
std::string RussianFileError(const platform::FileError& error) {
    return "Не удалось " + std::string(RussianOperation(error.Operation())) + " «" + FolderText(error.Path()) +
           "»: " + RussianReason(error.ErrorNumber()) + " (ошибка " + std::to_string(error.ErrorNumber()) + ").";
}

// The casts are on pointers, so a failure of another type gives null and falls to the next test
// instead of throwing. Both special types must be tested before what(), which would show their
// technical text.
std::string RussianFailure(const std::exception& failure) {
    if (const auto* fileError = dynamic_cast<const platform::FileError*>(&failure)) return RussianFileError(*fileError);
    if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr)
        return "Не хватает памяти. Закройте другие программы и начните снова.";
    return failure.what();
}

std::string MissingSourcesLine(const std::filesystem::path& folder) {
    return "В папке " + FolderText(folder) +
           " нет папки src. Создайте в ней папку src и положите туда файлы сообщений игры, " +
           std::string(ChooseAnother);
}

std::string MissingScriptsLine(const std::filesystem::path& folder) {
    return "В папке " + FolderText(folder) + " нет папки txt со скриптами: сначала нажмите «Декомпиль», " +
           std::string(ChooseAnother);
}

std::string MissingFolderLine(const std::filesystem::path& folder) {
    return "Папки " + FolderText(folder) + " больше нет: выберите папку перевода кнопкой «Папка…».";
}

std::string ScriptsPlaceLine(const std::filesystem::path& folder) {
    return "Сценарии в папке " + FolderText(folder / "txt");
}

std::string MessageFilesPlaceLine(const std::filesystem::path& folder) {
    return "Файлы сообщений в папке " + FolderText(folder / "dst");
}

}  // namespace scrivolt
