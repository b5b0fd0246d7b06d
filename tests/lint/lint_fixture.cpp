#include "tests/lint/lint_fixture.h"

#include <array>
#include <stdexcept>


namespace lint_testing {

namespace {

struct Typed {
    char32_t CodePoint;
    unsigned char Byte;
};
// These lie outside the run from А to я, so no offset gives their byte and each needs its own
// pair; ё is U+0451 while я is U+044F.
constexpr std::array<Typed, 18> Typeable = {{
    {U'ё', 0xB8}, {U'Ё', 0xA8}, {U'«', 0xAB}, {U'»', 0xBB}, {U'—', 0x97}, {U'№', 0xB9}, {U'…', 0x85},
    {U'€', 0x88}, {U'ї', 0xBF}, {U'Ґ', 0xA5}, {U'Є', 0xAA}, {U'І', 0xB2}, {U'–', 0x96}, {U'\u00A0', 0xA0},
    {U'‘', 0x91}, {U'’', 0x92}, {U'“', 0x93}, {U'”', 0x94},
}};

// Decodes the character that starts at `at` and moves `at` past it. The text must be well-formed
// UTF-8 of at most three bytes a character, with `at` on a lead byte.
char32_t NextCodePoint(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return at += 1, lead;
    if (lead < 0xE0) {
        // П is D0 9F: 10 shifted left by six bits is 400, and 1F from the second byte makes 41F,
        // all in hex.
        const char32_t c = (lead & 0x1F) << 6 | (byte(1) & 0x3F);
        at += 2;
        return c;
    }
    const char32_t c = (lead & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    at += 3;
    return c;
}

}  // namespace

std::string Cp1251(std::string_view utf8) {
    std::string out;
    for (std::size_t at = 0; at < utf8.size();) {
        const char32_t c = NextCodePoint(utf8, at);
        // The letters А to я keep their order in both encodings, so an offset is enough: П is 0F
        // past А and becomes CF.
        if (c < 0x80) out += static_cast<char>(c);
        else if (c >= U'А' && c <= U'я') out += static_cast<char>(0xC0 + (c - U'А'));
        else {
            bool found = false;
            for (const Typed& typed : Typeable) {
                if (typed.CodePoint == c) {
                    out += static_cast<char>(typed.Byte);
                    found = true;
                }
            }
            // Failing here keeps a test from running on text with a character silently dropped.
            if (!found) throw std::invalid_argument("no Windows-1251 byte in the test table");
        }
    }
    return out;
}

Bytes DialogFile(scrivolt::MessageFileKind kind, bool ansiShift) {
    using scrivolt::generator::MessageWriter;
    const bool bin = kind == scrivolt::MessageFileKind::BinContainer;
    std::vector<Bytes> messages;
    const auto text = [](MessageWriter& writer, std::string_view utf8) { writer.Text(Cp1251(utf8)); };
    {
        MessageWriter writer(bin, ansiShift);
        writer.OpenString();
        writer.Control(0x00);  // {WHITE}
        text(writer, ansiShift ? "Привет, странник!" : "Hello, traveller!");
        writer.LineBreak();
        text(writer, ansiShift ? "Добро пожаловать." : "Welcome.");
        writer.CloseString(0x80);
        messages.push_back(writer.Take());
    }
    {
        MessageWriter writer(bin, ansiShift);
        writer.OpenString();
        writer.Control(0x04);  // {YELLOW}
        text(writer, ansiShift ? "Купить меч за " : "Buy a sword for ");
        writer.Control(0xE0);  // {VAR:E0}
        text(writer, ansiShift ? " золотых?" : " gold?");
        writer.CloseString(0x80);
        messages.push_back(writer.Take());
    }
    {
        MessageWriter writer(bin, ansiShift);
        writer.OpenString();
        text(writer, ansiShift ? "Он живет у реки." : "He lives by the river.");
        // Closed with 90 instead of 80, which the script shows as {/STR:END}.
        writer.CloseString(0x90);
        messages.push_back(writer.Take());
    }
    {
        MessageWriter writer(bin, ansiShift);
        writer.OpenString();
        writer.Control(0x02);  // {RED}
        writer.JapText("ABC");
        writer.CloseString(0x80);
        messages.push_back(writer.Take());
    }
    // An empty message still takes its number, so two markers stand side by side in the script.
    messages.emplace_back();
    {
        MessageWriter writer(bin, ansiShift);
        // Written without OpenString, unlike the other strings; the script shows it as {STR:EXT}.
        writer.ExtWord(0x3412);
        writer.CloseString(0x80);
        messages.push_back(writer.Take());
    }
    if (!bin) return scrivolt::generator::LayOutMesBlock(messages);
    const std::vector<scrivolt::generator::MessageList> blocks{messages};
    return scrivolt::generator::LayOutBinContainer(blocks);
}

Bytes StandInFile(scrivolt::MessageFileKind kind, bool ansiShift) {
    using scrivolt::generator::MessageWriter;
    const bool bin = kind == scrivolt::MessageFileKind::BinContainer;
    MessageWriter writer(bin, ansiShift);
    writer.OpenString();
    writer.Text(Cp1251("Шепнул он: \"Еще - N1...\""));
    writer.LineBreak();
    writer.Text(Cp1251("\"Елка\" и 'все' - тоже."));
    writer.CloseString(0x80);
    std::vector<Bytes> messages{writer.Take()};
    if (!bin) return scrivolt::generator::LayOutMesBlock(messages);
    const std::vector<scrivolt::generator::MessageList> blocks{messages};
    return scrivolt::generator::LayOutBinContainer(blocks);
}

std::string Decompiled(const Bytes& file, scrivolt::MessageFileKind kind, bool ansiShift) {
    return scrivolt::DecompileInMemory(file, kind, ansiShift);
}

std::string Edited(std::string script, std::string_view from, std::string_view to) {
    const std::string what = Cp1251(from);
    // Only the first match is edited, so `from` needs enough context to be unique, line ends
    // included.
    const std::size_t at = script.find(what);
    // An edit that matches nothing would leave the script unchanged and the test checking the
    // wrong thing.
    if (at == std::string::npos) throw std::invalid_argument("the script has no " + std::string(from));
    return script.replace(at, what.size(), Cp1251(to));
}

std::vector<std::string> Places(const scrivolt::lint::ScriptResult& result) {
    std::vector<std::string> places;
    // Findings keep the order of the result, so comparing the lists checks order as well.
    for (const auto& finding : result.Findings)
        places.push_back(std::to_string(finding.Line) + ":" + std::to_string(finding.Column) + " " +
                         std::string(finding.Check));
    return places;
}

}  // namespace lint_testing
