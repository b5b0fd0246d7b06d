/*
 * Turns a tag into a short text key for comparing tags, and tells whether a tag counts as a code.
 * TagKey works from the token's table entry: first the bytes held there, then the entry's kind,
 * with the tag's own text as the fallback when there is no entry. IsCode reads the same entry but
 * builds no key.
 */
#include "lint/tag_key.h"

#include "format/character_mapping.h"
#include "format/hex_notation.h"
#include "platform/latin_case.h"

namespace scrivolt::lint {

std::string TagKey(const Token& token, std::string_view tagText, bool binMode) {
    const TagEntry* entry = token.Entry();
    if (entry == nullptr) return "?" + platform::UpperLatin(tagText);
    // A field that yields no value counts as 0, so a malformed tag still gets a key.
    const auto field = [&](std::size_t first, std::size_t last) { return ReadField(tagText, first, last).value_or(0); };
    std::string key;
    if (const TagBytes& bytes = entry->Bytes; bytes.First != 0) {
        // The second byte comes from the tag's field if it has one, otherwise from the mode's
        // column. First 0x12 with a field of 7 gives "b1207".
        const std::uint32_t second = bytes.FieldFirst != 0 ? field(bytes.FieldFirst, bytes.FieldLast)
                                                           : (binMode ? bytes.SecondBin : bytes.SecondMes);
        key = "b";
        format::AppendHex2(key, bytes.First);
        format::AppendHex2(key, static_cast<std::uint8_t>(second));
        return key;
    }
    switch (entry->Kind) {
        case TagKind::Driver:
            key = "b";
            // Same "b" form as above, so a tag spelled by its two byte values matches a named one.
            format::AppendHex2(key, static_cast<std::uint8_t>(field(5, 6)));
            format::AppendHex2(key, static_cast<std::uint8_t>(field(8, 9)));
            return key;
        case TagKind::EndString: return "e80";
        case TagKind::EndStringEnd: return "e90";
        case TagKind::EndStringNext: return "e10";
        // A field value of 0x80 gives "e80", the key of EndString.
        case TagKind::EndStringCode: return "e" + format::Hex2(static_cast<std::uint8_t>(field(6, 7)));
        case TagKind::JapCode: {
            // A code with a character of its own comes back as that character.
            const auto code = static_cast<std::uint16_t>(field(5, 8));
            // A zero character means the code has none, and the key falls back to its four digits.
            if (const char c = format::ExtendedCharacter(code)) return std::string(1, c);
            return "jc" + format::Hex4(code);
        }
        case TagKind::JapClose: return "j)";
        case TagKind::JapCloseMarked:
        case TagKind::SpacingClose: return "c" + platform::UpperLatin(tagText);
        // Only the kind counts here; tags differing in their text share a key.
        default: return "t" + std::to_string(static_cast<int>(entry->Kind));
    }
}

bool IsCode(const Token& token) {
    const TagEntry* entry = token.Entry();
    if (!token.IsTag() || entry == nullptr) return false;
    if (entry->Bytes.First != 0 || token.IsEndTag()) return true;
    return entry->Kind == TagKind::Driver;
}

}  // namespace scrivolt::lint
