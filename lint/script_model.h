#pragma once
// A script cut into characters and tags the way the compiler reads it, and
// into blocks and messages the way the compile batch walks it, with the byte
// position of every piece, so that each check can name a line and a column.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/tag_table.h"

namespace scrivolt::lint {

inline constexpr std::size_t NoToken = static_cast<std::size_t>(-1);

struct Token {
    enum class Type : std::uint8_t { Char, Tag };
    Type Kind = Type::Char;
    std::size_t Offset = 0;  // first byte in the script
    std::size_t Length = 1;  // bytes in the script: 2 for "{{", braces included for a tag
    char Character = 0;      // Char: the character ("{{" gives "{")
    std::string_view Text;   // Tag: between the braces, as written
    bool Closed = true;      // Tag: a "}" ends it
    const TagEntry* Entry = nullptr;  // Tag: the compiler's match, none when it knows no such tag
    bool SkippedByExt = false;        // Char: one of the two characters that "{STR:EXT}" skips unread

    bool IsTag() const { return Kind == Type::Tag; }
    bool IsChar() const { return Kind == Type::Char; }
    bool Is(TagKind kind) const { return IsTag() && Entry != nullptr && Entry->Kind == kind; }
    bool IsEndTag() const {
        return Is(TagKind::EndString) || Is(TagKind::EndStringCode) || Is(TagKind::EndStringEnd) ||
               Is(TagKind::EndStringNext);
    }
    std::size_t End() const { return Offset + Length; }
};

struct Message {
    std::size_t Block = 0;         // ordinal of the block in the script
    std::size_t Index = 0;         // ordinal within its block, from 0
    std::size_t First = 0;         // its tokens are [First, Last)
    std::size_t Last = 0;
    std::size_t Marker = NoToken;  // its "{@:nnnn}", none when the block or the script ends first
    std::string_view Bytes;        // its script text, the marker included
};

struct Block {
    std::size_t Header = NoToken;  // "{MES:nnnn}"
    std::size_t End = NoToken;     // "{/MES:cccc}", none when the script ends first
    std::size_t FirstMessage = 0;
    std::size_t MessageCount = 0;
};

struct ParsedScript {
    std::string_view Text;
    std::vector<Token> Tokens;
    bool Container = false;
    std::size_t ContainerHeader = NoToken;  // "{BIN:nnnn}"
    std::size_t ContainerEnd = NoToken;     // "{/BIN}"
    std::vector<Block> Blocks;
    std::vector<Message> Messages;

    // The message whose text holds `offset`, or none.
    const Message* MessageAt(std::size_t offset) const;
    // How a finding names the message: its marker as written, else its place.
    std::string MessageName(const Message& message) const;
};

// Where each token stands: inside a JAP run (wide characters) or an EXT
// string (hexadecimal words), where text is not ordinary characters.
struct TextContext {
    bool InJap = false;
    bool InExt = false;
};
std::vector<TextContext> TextContexts(const ParsedScript& script);

// `text` must outlive the result.
ParsedScript ParseScript(std::string_view text);

// The number in characters `first` to `last` (from 1 after the "{") of a tag's
// text, as the compiler reads it; none where the compiler would stop.
std::optional<std::uint32_t> ReadField(std::string_view tagText, std::size_t first, std::size_t last);

// Where the compiler reads a tag's number fields: (first, last) pairs.
struct FieldPlace {
    std::size_t First;
    std::size_t Last;
};
std::vector<FieldPlace> FieldsOf(const Token& tag, bool headerPlace);

}  // namespace scrivolt::lint
