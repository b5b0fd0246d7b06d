// encoding: a script saved as UTF-8 instead of Windows-1251.
#include <algorithm>
#include <optional>
#include <string>

#include "format/hex_notation.h"
#include "lint/checks/checks.h"
#include "platform/cp1251.h"

namespace scrivolt::lint {

namespace {

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

bool Continuation(unsigned char c) { return c >= 0x80 && c <= 0xBF; }

// The length of a well-formed UTF-8 sequence of two to four bytes at `at`, or 0.
std::size_t MultiByteAt(std::string_view text, std::size_t at) {
    std::size_t end = at;
    return platform::NextUtf8(text, end) && end - at >= 2 ? end - at : 0;
}

std::size_t FirstMultiByte(std::string_view text) {
    // A sequence needs a lead from C2 to F4 and a byte from 80 to BF after it,
    // which Windows-1251 letters seldom give: test that pair first, over a
    // block at a time without an early exit, which the compiler makes a
    // vector loop, and byte by byte only in a block that holds one.
    constexpr std::size_t BlockSize = 64;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t pairs = text.empty() ? 0 : text.size() - 1;
    for (std::size_t at = 0; at < pairs; at += BlockSize) {
        const std::size_t end = std::min(pairs, at + BlockSize);
        unsigned any = 0;
        for (std::size_t i = at; i < end; ++i)
            any |= static_cast<unsigned>(static_cast<unsigned char>(bytes[i] - 0xC2) <= 0xF4 - 0xC2) &
                   static_cast<unsigned>((bytes[i + 1] & 0xC0) == 0x80);
        if (any == 0) continue;
        for (std::size_t i = at; i < end; ++i) {
            const unsigned char lead = bytes[i];
            if (lead < 0xC2 || lead > 0xF4 || !Continuation(bytes[i + 1])) continue;
            if (MultiByteAt(text, i) != 0) return i;
        }
    }
    return std::string_view::npos;
}

// Every byte above 7F belongs to a well-formed sequence, and there is one.
bool WholeTextIsUtf8(std::string_view text) {
    bool any = false;
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = MultiByteAt(text, i);
        if (length == 0) return false;
        any = true;
        i += length;
    }
    return any;
}

std::string HexBytes(std::string_view bytes) {
    std::string text;
    for (const char c : bytes) {
        if (!text.empty()) text += ' ';
        text += format::Hex2(static_cast<std::uint8_t>(c));
    }
    return text;
}

}  // namespace

void CheckEncoding(LintSubject& subject) {
    const ParsedScript& script = subject.Script();
    const std::string_view text = script.Text;
    if (text.starts_with(Utf8Bom)) {
        subject.SetSavedAsUtf8();
        subject.Add(0, Utf8Bom.size(), Severity::Error, check::Encoding,
                    "файл сохранён в UTF-8 с меткой BOM (EF BB BF); сохраните его в кодировке Windows-1251 без BOM");
        return;
    }
    if (!script.Bytes.UpperHalfPunctuation) return;  // no UTF-8 sequence without a byte from 80 to BF
    // Without an original, only a script that is UTF-8 throughout is taken for one.
    std::optional<bool> wholeUtf8;
    for (const Message& message : script.Messages) {
        if (subject.Unchanged(message)) continue;
        const std::string_view bytes = script.BytesOf(message);
        const std::size_t at = FirstMultiByte(bytes);
        if (at == std::string_view::npos) continue;
        const Message* original = subject.OriginalOf(message);
        if (original != nullptr && FirstMultiByte(subject.Original()->BytesOf(*original)) != std::string_view::npos)
            continue;
        if (original == nullptr) {
            if (!wholeUtf8) wholeUtf8 = WholeTextIsUtf8(text);
            if (!*wholeUtf8) continue;
        }
        if (wholeUtf8.value_or(WholeTextIsUtf8(text))) subject.SetSavedAsUtf8();
        const std::string_view sequence = bytes.substr(at, MultiByteAt(bytes, at));
        const std::size_t offset = message.Start + at;
        subject.Add(offset, sequence.size(), Severity::Error, check::Encoding,
                    subject.MessagePrefix(offset) + "«" + std::string(sequence) + "» записан в UTF-8 (байты " +
                        HexBytes(sequence) + "); сохраните файл в кодировке Windows-1251");
        return;
    }
}

}  // namespace scrivolt::lint
