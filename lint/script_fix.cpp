#include "lint/script_fix.h"

#include <algorithm>

#include "lint/checks/checks.h"
#include "lint/script_lint.h"
#include "platform/cp1251.h"

namespace scrivolt::lint {

namespace {

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";
constexpr unsigned char NoBreakSpace = 0xA0;

// The fix mends only what the lint names, with every rule by which one
// finding explains others.
bool LintFinds(std::string_view text, const OriginalFile* original, const LintOptions& options, LintMemory& memory,
               std::string_view check) {
    const ScriptResult result = LintScript(text, original, options, &memory);
    return std::any_of(result.Findings.begin(), result.Findings.end(),
                       [&](const Finding& finding) { return finding.Check == check; });
}

// The character at byte `at` of UTF-8 text, with its line and column.
Unconvertible CharacterAt(std::string_view utf8, std::size_t at) {
    Unconvertible character;
    character.Line = 1;
    character.Column = 1;
    for (std::size_t i = 0; i < at; ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < at && utf8[i + 1] == '\n') ++i;
            ++character.Line;
            character.Column = 1;
        } else if ((c & 0xC0) != 0x80) {  // the first byte of a character
            ++character.Column;
        }
    }
    std::size_t end = at;
    character.CodePoint = platform::NextUtf8(utf8, end).value_or(0);
    character.Character = std::string(utf8.substr(at, end - at));
    return character;
}

// A script that is UTF-8 throughout, and that the encoding check finds saved
// so, comes back to Windows-1251; or, when a character of it cannot, stays
// as it is.
void MendEncoding(ScriptFix& fix, const OriginalFile* original, const LintOptions& options, LintMemory& memory) {
    const bool bom = fix.Text.starts_with(Utf8Bom);
    const std::string_view body = std::string_view(fix.Text).substr(bom ? Utf8Bom.size() : 0);
    // ASCII alone reads the same in both.
    if (!bom && std::all_of(body.begin(), body.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return;
    platform::Utf8ToCp1251Result converted = platform::Utf8ToCp1251(body);
    if (converted.IllFormed != std::string_view::npos) return;
    if (!LintFinds(fix.Text, original, options, memory, check::Encoding)) return;
    if (converted.Unmapped != std::string_view::npos) {
        fix.Unconverted = CharacterAt(body, converted.Unmapped);
        return;
    }
    fix.Text = std::move(converted.Text);
    FixChange change;
    change.What = FixChange::Kind::Encoding;
    change.Bom = bom;
    fix.Changes.push_back(std::move(change));
}

void MendLineEnds(ScriptFix& fix) {
    const std::string& text = fix.Text;
    if (!HasLoneLineEnd(text)) return;
    std::string mended;
    mended.reserve(text.size() + text.size() / 16);
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            mended.push_back(c);
            continue;
        }
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        else ++count;
        mended += "\r\n";
    }
    fix.Text = std::move(mended);
    FixChange change;
    change.What = FixChange::Kind::LineEnds;
    change.Count = count;
    fix.Changes.push_back(std::move(change));
}

// What a stand-in puts in the script: the no-break space's reads "пробел",
// a word for the translator, and means a space.
std::string Written(const CharsetPlace& place) {
    if (place.Character == NoBreakSpace) return " ";
    return platform::Utf8ToCp1251(place.StandIn).Text;
}

// The characters that the charset check names and has a stand-in for.
void MendStandIns(ScriptFix& fix, const OriginalFile* original, const LintOptions& options, LintMemory& memory) {
    const std::string& text = fix.Text;
    // Nearly every script holds no character the game lacks.
    if (std::all_of(text.begin(), text.end(),
                    [&](char c) { return HasGameCode(static_cast<unsigned char>(c), options.AnsiShift); }))
        return;
    std::vector<CharsetPlace> places;
    {
        if (original != nullptr) memory.DecompileOriginal(*original, options.AnsiShift);
        const LintSubject subject(text, original, memory, options);
        places = CharsetPlaces(subject);
    }
    std::erase_if(places, [](const CharsetPlace& place) { return place.StandIn.empty(); });
    // The lint names none of them in a file that is wrong throughout (saved
    // as UTF-8, made with the other setting).
    if (places.empty() || !LintFinds(text, original, options, memory, check::Charset)) return;
    std::string mended;
    mended.reserve(text.size() + 2 * places.size());
    std::vector<FixChange> changes;
    std::size_t from = 0;
    for (const CharsetPlace& place : places) {
        const std::string written = Written(place);
        mended.append(text, from, place.Offset - from);
        mended += written;
        from = place.Offset + 1;
        const auto same = std::find_if(changes.begin(), changes.end(),
                                       [&](const FixChange& change) { return change.Character == place.Character; });
        if (same != changes.end()) {
            ++same->Count;
            continue;
        }
        FixChange change;
        change.What = FixChange::Kind::StandIn;
        change.Count = 1;
        change.Character = place.Character;
        change.Written = written;
        changes.push_back(std::move(change));
    }
    mended.append(text, from);
    fix.Text = std::move(mended);
    for (FixChange& change : changes) fix.Changes.push_back(std::move(change));
}

}  // namespace

ScriptFix FixScript(std::string_view script, const OriginalFile* original, const LintOptions& options,
                    LintMemory* memory) {
    LintMemory own;
    LintMemory& storage = memory != nullptr ? *memory : own;
    ScriptFix fix;
    fix.Text = std::string(script);
    // In this order: the line ends and the characters read right only once
    // the encoding is, and a message compares with the original only once
    // its line ends do.
    MendEncoding(fix, original, options, storage);
    if (fix.Unconverted) return fix;
    MendLineEnds(fix);
    MendStandIns(fix, original, options, storage);
    return fix;
}

}  // namespace scrivolt::lint
