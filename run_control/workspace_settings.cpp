/*
 * Reads, checks and updates the small settings file of a working folder, which holds the ANSI
 * shift and the widest text line. Reading finds the file, limits its size and hands the text to
 * ParseWorkspaceSettings, which throws at the first line it does not understand. Recording parses
 * the old text first, and only when the setting differs lets WithAnsiSetting change or add the
 * line and writes the result. ForEachLine splits the text for both the parser and the rewriter.
 * AnsiMismatchLine then words a warning when a recorded setting and the one chosen now disagree.
 */
#include "run_control/workspace_settings.h"

#include <algorithm>
#include <array>

#include "platform/folder_search.h"
#include "platform/input_file.h"
#include "platform/temporary_output.h"
#include "platform/utf8_path.h"

namespace scrivolt {

namespace {

constexpr std::string_view AnsiKey = "ansi";
constexpr std::string_view MaxWidthKey = "max-width";
constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";
// A settings file is a few lines; anything larger is not one.
constexpr std::uint64_t MostBytes = 64 * 1024;
constexpr std::size_t MostWidth = 999999;

// What a new file says about itself before its first setting.
constexpr std::string_view NewFileHead =
    "# Настройки Scrivolt для этой папки перевода.\r\n"
    "# ansi = yes: скрипты декомпилированы с «Конверт ASCII/ANSI» (--ansi), no: без него.\r\n"
    "# Декомпиляция записывает эту строку сама; компиляция и проверка берут её отсюда.\r\n"
    "# max-width = N: проверка предупреждает о строках текста шире N знаков.\r\n";

struct Word {
    std::string_view Text;
    bool Value;
};
// Spellings accepted when reading, compared through SameLatin, so "Yes" and "ON" match too.
// AnsiLine writes only yes or no.
constexpr std::array<Word, 8> AnsiWords = {{
    {"yes", true}, {"no", false}, {"1", true}, {"0", false},
    {"true", true}, {"false", false}, {"on", true}, {"off", false},
}};

// The carriage return counts as space because ForEachLine leaves it at the end of a line that
// ended in CR LF. The result is a view into the caller's text and lives no longer than that text.
std::string_view Trimmed(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

// Folds A to Z only, whatever the locale; other bytes, UTF-8 ones included, must match exactly.
// The sizes are compared first because std::equal would otherwise read past the end of a shorter
// `b`.
bool SameLatin(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// Expects a trimmed line, since it looks at the first character alone. A mark later in the line
// opens no comment: "ansi = yes # note" has the value "yes # note", which the parser refuses.
bool IsComment(std::string_view line) { return line.empty() || line.front() == '#' || line.front() == ';'; }

// Calls `onLine(line, number)` for each line, its CR LF or LF left out.
template <typename OnLine>
void ForEachLine(std::string_view text, OnLine&& onLine) {
    // Left in place, the mark would become part of the first line's key.
    if (text.starts_with(Utf8Bom)) text.remove_prefix(Utf8Bom.size());
    std::size_t number = 1;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // Only the LF is cut off. A CR before it stays in the line: the parser trims it, and
        // WithAnsiSetting needs it to keep the file's line ends.
        onLine(text.substr(0, end), number++);
        // Must come before the cut below: npos + 1 is 0, so nothing would be removed and the loop
        // would never end. A text that ends in LF gives no extra empty line.
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
}

// The key of a "key = value" line, or nothing for a comment or a blank.
std::string_view KeyOf(std::string_view line) {
    line = Trimmed(line);
    if (IsComment(line)) return {};
    // Without "=" find returns npos and the whole line is the key.
    return Trimmed(line.substr(0, line.find('=')));
}

std::optional<std::size_t> Width(std::string_view text) {
    // Six digits at most keep the value within MostWidth and far from overflow. Leading zeros
    // count among them, so "000030" gives 30 but "0000030" is refused.
    if (text.empty() || text.size() > 6) return std::nullopt;
    std::size_t value = 0;
    for (const char c : text) {
        // Signs, spaces and fractions are refused too: "+30" and "3 0" give nothing.
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::size_t>(c - '0');
    }
    if (value == 0 || value > MostWidth) return std::nullopt;
    return value;
}

std::string AnsiLine(bool ansiShift) { return std::string(AnsiKey) + " = " + (ansiShift ? "yes" : "no"); }

}  // namespace

// A setting that no line names stays unset, which callers can tell from "no". `fileName` serves
// only to begin the error texts, together with the line number, counted from 1 with comments and
// blanks included.
WorkspaceSettings ParseWorkspaceSettings(std::string_view text, std::string_view fileName) {
    WorkspaceSettings settings;
    ForEachLine(text, [&](std::string_view raw, std::size_t number) {
        const std::string_view line = Trimmed(raw);
        if (IsComment(line)) return;
        const std::string place = std::string(fileName) + ", строка " + std::to_string(number) + ": ";
        // The first "=" divides the line, so any later one belongs to the value.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            throw WorkspaceSettingsError(place + "«" + std::string(line) +
                                         "» — не настройка; пишите «ключ = значение», например «ansi = yes»");
        const std::string_view key = Trimmed(line.substr(0, equals));
        const std::string_view value = Trimmed(line.substr(equals + 1));
        if (SameLatin(key, AnsiKey)) {
            const auto word = std::find_if(AnsiWords.begin(), AnsiWords.end(),
                                           [&](const Word& w) { return SameLatin(w.Text, value); });
            if (word == AnsiWords.end())
                throw WorkspaceSettingsError(place + "у ansi значение «" + std::string(value) +
                                             "»; напишите ansi = yes (скрипты с --ansi) или ansi = no");
            // Where the key is repeated, the later line overwrites the earlier one.
            settings.AnsiShift = word->Value;
        } else if (SameLatin(key, MaxWidthKey)) {
            const auto width = Width(value);
            if (!width)
                throw WorkspaceSettingsError(place + "у max-width значение «" + std::string(value) +
                                             "»; напишите целое число знаков от 1, например max-width = 30");
            settings.MaxWidth = width;
        } else {
            throw WorkspaceSettingsError(place + "неизвестная настройка «" + std::string(key) +
                                         "»; здесь бывают только ansi и max-width");
        }
    });
    return settings;
}

// Copies the text line by line and touches only the ansi setting, so comments, order and other
// settings stay as the translator wrote them.
std::string WithAnsiSetting(std::string_view text, bool ansiShift) {
    std::string out;
    bool replaced = false;
    const bool bom = text.starts_with(Utf8Bom);
    // ForEachLine skips the mark, so it has to be put back here.
    if (bom) out += Utf8Bom;
    bool lastHadEnd = true;
    ForEachLine(text, [&](std::string_view line, std::size_t) {
        const bool crlf = line.ends_with('\r');
        // KeyOf gives an empty key for a comment, so a line such as "# ansi = yes" is never taken
        // for the setting.
        if (!replaced && SameLatin(KeyOf(line), AnsiKey)) {
            out += AnsiLine(ansiShift);
            if (crlf) out += '\r';
            replaced = true;
        } else {
            out += line;
        }
        out += '\n';
    });
    // The file's own last line end, or its lack, is kept.
    if (!text.empty() && !text.ends_with('\n')) {
        // The loop ends every line with LF, so the one it gave the unfinished last line is taken
        // back.
        out.pop_back();
        lastHadEnd = false;
    }
    // An empty text has no line ends of its own and takes CR LF below, as this head does.
    if (text.empty()) out += NewFileHead;
    if (!replaced) {
        // In the file's own line ends: LF alone where it has no CR LF.
        const std::string_view end =
            text.find('\n') != std::string_view::npos && text.find("\r\n") == std::string_view::npos ? "\n" : "\r\n";
        // Keeps the new setting off the unfinished last line: "max-width = 30" becomes "max-width
        // = 30", CR LF, "ansi = yes", CR LF.
        if (!lastHadEnd) out += end;
        out += AnsiLine(ansiShift) + std::string(end);
    }
    return out;
}

WorkspaceSettings ReadWorkspaceSettings(const std::filesystem::path& workDir) {
    const std::vector<std::string> found = platform::FindMatches(workDir, WorkspaceSettingsName);
    // A folder without the file is no error: both settings come back unset.
    if (found.empty()) return {};
    const std::filesystem::path path = workDir / platform::PathFromUtf8(found.front());
    platform::InputFile file(path);
    const std::uint64_t size = file.Size();
    // The path as the error texts show it: UTF-8 with forward slashes. The bytes are copied one by
    // one because a u8string does not convert to std::string.
    const std::u8string name = path.lexically_normal().generic_u8string();
    const std::string shownName(name.begin(), name.end());
    // Checked before the buffer is allocated, so an oversized file is never read into memory.
    if (size > MostBytes)
        throw WorkspaceSettingsError(shownName + ": файл больше " + std::to_string(MostBytes / 1024) +
                                     " КБ — это не файл настроек; удалите или переименуйте его");
    std::string text(static_cast<std::size_t>(size), '\0');
    file.ReadExact(text.data(), text.size());
    file.Close();
    return ParseWorkspaceSettings(text, shownName);
}

void RecordAnsiSetting(const std::filesystem::path& workDir, bool ansiShift) {
    const std::vector<std::string> found = platform::FindMatches(workDir, WorkspaceSettingsName);
    const std::filesystem::path path =
        workDir / platform::PathFromUtf8(found.empty() ? std::string(WorkspaceSettingsName) : found.front());
    // Stays empty when there is no file yet, which makes WithAnsiSetting start with the
    // explanatory head.
    std::string old;
    if (!found.empty()) {
        platform::InputFile file(path);
        old.resize(static_cast<std::size_t>(std::min(file.Size(), MostBytes)));
        file.ReadExact(old.data(), old.size());
        file.Close();
        // A file that cannot be understood is not rewritten: it is the
        // translator's, and the next compile says what is wrong with it.
        const WorkspaceSettings settings = ParseWorkspaceSettings(old, found.front());
        // An unset AnsiShift equals neither true nor false, so a file without the setting goes on
        // to get its line.
        if (settings.AnsiShift == ansiShift) return;
    }
    const std::string text = WithAnsiSetting(old, ansiShift);
    platform::TemporaryOutput output(path);
    output.WriteAt(0, text.data(), text.size());
    output.Commit();
}

std::optional<std::string> AnsiMismatchLine(const WorkspaceSettings& recorded, bool chosen, SettingAudience audience) {
    // Without a record there is nothing to compare, and a matching choice needs no warning.
    if (!recorded.AnsiShift || *recorded.AnsiShift == chosen) return std::nullopt;
    const bool made = *recorded.AnsiShift;
    // The window's text names the check box and says which way to turn it back, to how the scripts
    // were made; the command line's text names the options and advises dropping the one given.
    if (audience == SettingAudience::Window)
        return std::string("Внимание: скрипты этой папки декомпилированы с ") + (made ? "включённым" : "выключенным") +
               " «Конверт ASCII/ANSI» (так записано в scrivolt.ini), а сейчас он " +
               (chosen ? "включён" : "выключен") + "; " + (made ? "включите" : "выключите") +
               " его, если не декомпилировали заново";
    return std::string("Внимание: скрипты этой папки декомпилированы ") + (made ? "с --ansi" : "без --ansi") +
           " (так записано в scrivolt.ini), а команда запущена " + (chosen ? "с --ansi" : "с --no-ansi") +
           "; уберите этот ключ, и настройка возьмётся из scrivolt.ini";
}

}  // namespace scrivolt
