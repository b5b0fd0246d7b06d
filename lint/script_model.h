#pragma once
// A script cut into tags the way the compiler reads it, and into blocks and
// messages the way the compile batch walks it, with the byte position of
// every piece, so that each check can name a line and a column. The text
// between the tags is cut into characters only for the messages a check
// looks into: a translation leaves most of a script as it was.
#include <cstddef>
#include <compare>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/tag_table.h"

namespace scrivolt::lint {

inline constexpr std::size_t NoToken = static_cast<std::size_t>(-1);

// Places in a script are kept in 32 bits, in records of both the script and
// its original for every tag and message: a script the lint takes is at
// most this long.
inline constexpr std::size_t MostScriptBytes = std::numeric_limits<std::uint32_t>::max();

// Each entry of the compiler's tag table stands at the place of its kind, so
// that a token tells its kind by its entry's place alone.
static_assert([] {
    for (std::size_t i = 0; i < TagTable.size(); ++i)
        if (static_cast<std::size_t>(TagTable[i].Kind) != i) return false;
    return true;
}());

struct Token {
    enum class Type : std::uint8_t { Char, Tag };
    static constexpr std::uint8_t NoEntry = 0xFF;
    std::uint32_t Offset = 0;          // first byte in the script
    std::uint32_t Length = 1;          // bytes in the script: 2 for "{{", braces included for a tag
    std::uint8_t EntryIndex = NoEntry;  // Tag: the compiler's match in TagTable (its kind), none when it knows no such tag
    Type Kind = Type::Char;
    char Character = 0;               // Char: the character ("{{" gives "{")
    // Whole bytes rather than bit-fields: a bit-field is stored by reading
    // its byte first, which maps each new page of a tag list twice, and
    // across every thread's processor the second time.
    static constexpr std::uint8_t ClosedFlag = 1;        // Tag: a "}" ends it
    static constexpr std::uint8_t LineEndInsideFlag = 2;  // Tag: a CR or an LF stands between its braces
    static constexpr std::uint8_t SkippedByExtFlag = 4;   // Char: one of the two characters that "{STR:EXT}" skips unread
    std::uint8_t Flags = ClosedFlag;

    bool Closed() const { return (Flags & ClosedFlag) != 0; }
    bool LineEndInside() const { return (Flags & LineEndInsideFlag) != 0; }
    bool SkippedByExt() const { return (Flags & SkippedByExtFlag) != 0; }
    const TagEntry* Entry() const { return EntryIndex != NoEntry ? &TagTable[EntryIndex] : nullptr; }
    // Tag: the text between the braces as written in `script`, the text it was found in.
    std::string_view TextIn(std::string_view script) const {
        return script.substr(Offset + std::size_t{1}, Length - (Closed() ? std::size_t{2} : std::size_t{1}));
    }
    bool IsTag() const { return Kind == Type::Tag; }
    bool IsChar() const { return Kind == Type::Char; }
    bool Is(TagKind kind) const { return IsTag() && EntryIndex == static_cast<std::uint8_t>(kind); }
    bool IsEndTag() const {
        return Is(TagKind::EndString) || Is(TagKind::EndStringCode) || Is(TagKind::EndStringEnd) ||
               Is(TagKind::EndStringNext);
    }
    std::size_t End() const { return std::size_t{Offset} + Length; }
};
static_assert(sizeof(Token) == 12, "a token for every tag of the script and of its original");

// Which kinds of byte a text holds at all, found in one pass that the
// compiler can vectorise: most checks need not look further when a kind is absent.
struct ByteKinds {
    bool UpperHalfPunctuation = false;  // 80 to BF: UTF-8 continuations, and no letters under the ANSI shift
    bool Control = false;               // below 20, CR and LF aside
    bool LoneLineEnd = false;           // a CR or an LF that is not part of a CR LF
};
ByteKinds KindsOfBytes(std::string_view text);

// Indices below name tags of ParsedScript::Tags.
struct Message {
    std::uint32_t Block = 0;    // ordinal of the block in the script
    std::uint32_t Index = 0;    // ordinal within its block, from 0
    std::uint32_t First = 0;    // its tags are [First, Last), the marker not among them
    std::uint32_t Last = 0;
    std::uint32_t Start = 0;    // offset of its text in the script
    std::uint32_t TextEnd = 0;  // offset where its marker, or whatever ended it, begins
    std::uint32_t End = 0;      // offset past its marker, or TextEnd without one
    bool Marked = false;        // ends at its "{@:nnnn}", tag Last

    // Its "{@:nnnn}", none when the block or the script ends first.
    std::size_t Marker() const { return Marked ? Last : NoToken; }
};
static_assert(sizeof(Message) == 32, "a record for every message of the script and of its original");

struct Block {
    std::size_t Header = NoToken;  // "{MES:nnnn}"
    std::size_t End = NoToken;     // "{/MES:cccc}", none when the script ends first
    std::size_t FirstMessage = 0;
    std::size_t MessageCount = 0;
};

// The tags of a script in order, each run of at least MinRun equal tags side
// by side (the same text, each starting where the one before ends) kept as
// one record: a script of millions of one mistyped tag costs a few records
// rather than twelve bytes a tag. A tag is had by its ordinal, as a value.
class TagList {
public:
    static constexpr std::size_t MinRun = 8;

    class Iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = Token;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = Token;
        Iterator() = default;
        Iterator(const TagList* list, std::size_t at) : list_(list), at_(at) {}
        Token operator*() const { return (*list_)[at_]; }
        Token operator[](difference_type n) const { return (*list_)[at_ + static_cast<std::size_t>(n)]; }
        Iterator& operator++() { ++at_; return *this; }
        Iterator operator++(int) { Iterator before = *this; ++at_; return before; }
        Iterator& operator--() { --at_; return *this; }
        Iterator operator--(int) { Iterator before = *this; --at_; return before; }
        Iterator& operator+=(difference_type n) { at_ += static_cast<std::size_t>(n); return *this; }
        Iterator& operator-=(difference_type n) { at_ -= static_cast<std::size_t>(n); return *this; }
        friend Iterator operator+(Iterator i, difference_type n) { return i += n; }
        friend Iterator operator+(difference_type n, Iterator i) { return i += n; }
        friend Iterator operator-(Iterator i, difference_type n) { return i -= n; }
        friend difference_type operator-(const Iterator& a, const Iterator& b) {
            return static_cast<difference_type>(a.at_) - static_cast<difference_type>(b.at_);
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.at_ == b.at_; }
        friend auto operator<=>(const Iterator& a, const Iterator& b) { return a.at_ <=> b.at_; }

    private:
        const TagList* list_ = nullptr;
        std::size_t at_ = 0;
    };

    std::size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    Token operator[](std::size_t ordinal) const {
        if (runs_.empty()) return records_[ordinal];
        return FromRuns(ordinal);
    }
    Token back() const { return (*this)[count_ - 1]; }
    Iterator begin() const { return {this, 0}; }
    Iterator end() const { return {this, count_}; }
    // Records kept, which is what the list costs.
    std::size_t Records() const { return records_.size(); }

    void clear();
    // Room for `records` records (see TagRecordsFor).
    void reserve(std::size_t records) { records_.reserve(records); }
    // `tag`, found in `text` after those added before.
    void push_back(const Token& tag, std::string_view text);

private:
    struct Run {
        std::uint32_t Record;  // of records_
        std::uint32_t First;   // ordinal of its first tag
        std::uint32_t Count;
    };
    Token FromRuns(std::size_t ordinal) const;

    std::vector<Token> records_;
    std::vector<Run> runs_;  // in order
    std::size_t count_ = 0;
    std::size_t equalAtEnd_ = 0;  // the last records not in a run that are equal tags side by side
};

// The records a TagList of the tags of `text` keeps, with room for the
// MinRun that a run holds before it becomes one: tags run from a "{" that
// is not "{{" to the next "}".
std::size_t TagRecordsFor(std::string_view text);

struct ParsedScript {
    std::string_view Text;
    TagList Tags;
    bool Container = false;
    std::size_t ContainerHeader = NoToken;  // "{BIN:nnnn}"
    std::size_t ContainerEnd = NoToken;     // "{/BIN}"
    std::vector<Block> Blocks;
    std::vector<Message> Messages;
    ByteKinds Bytes;

    // A tag's text between its braces, as written.
    std::string_view TextOf(const Token& tag) const { return tag.TextIn(Text); }
    // A message's script text, its marker included.
    std::string_view BytesOf(const Message& message) const {
        return Text.substr(message.Start, message.End - message.Start);
    }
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
std::vector<TextContext> TextContexts(const std::vector<Token>& tokens);
// The context after `tag`, given the one before it.
TextContext ContextAfter(const Token& tag, TextContext before);

// Whether a message has anything to translate: a character outside tags,
// line ends and spaces that is no word of an EXT string. `messageText` runs
// from the message's start to its marker, which it leaves out; a message of
// tags alone holds none.
bool HoldsText(std::string_view messageText);
// The same for a message of a parsed script, by the tags of its parse.
bool HoldsText(const ParsedScript& script, const Message& message);

// Walks a message's text, its marker left out: `onChar(token)` for each
// character, `onTag(tag)` for each tag, in order, without building a list.
template <typename OnChar, typename OnTag>
void ForEachPiece(const ParsedScript& script, const Message& message, OnChar&& onChar, OnTag&& onTag) {
    const std::string_view text = script.Text;
    std::size_t pos = message.Start;
    std::size_t skip = 0;  // characters still to be skipped after "{STR:EXT}"
    Token token;           // one character at a time, reused
    for (std::size_t t = message.First;; ++t) {
        const std::size_t gapEnd = t < message.Last ? script.Tags[t].Offset : message.TextEnd;
        while (pos < gapEnd) {
            token.Offset = static_cast<std::uint32_t>(pos);
            token.Character = text[pos];
            token.Length = 1;
            token.Flags = Token::ClosedFlag | (skip > 0 ? Token::SkippedByExtFlag : 0);
            if (skip > 0) --skip;
            else if (text[pos] == '{' && pos + 1 < text.size() && text[pos + 1] == '{') token.Length = 2;
            pos += token.Length;
            onChar(static_cast<const Token&>(token));
        }
        if (t >= message.Last) break;
        const Token& tag = script.Tags[t];
        onTag(tag);
        pos = tag.End();
        if (tag.Is(TagKind::ExtString)) skip = 2;
    }
}

// The characters and tags of a message's text, its marker left out.
std::vector<Token> MessageTokens(const ParsedScript& script, const Message& message);

// The number of "{@:nnnn}" markers, found without a parse: for a script as
// the decompiler writes it, its number of messages.
std::size_t CountMessageMarkers(std::string_view text);

// `text`, at most MostScriptBytes long, must outlive the result.
ParsedScript ParseScript(std::string_view text);
// The same into `script`, whose lists keep their room from the parse before;
// `byteKinds` false leaves ParsedScript::Bytes unread (for an original).
void ParseScriptInto(std::string_view text, ParsedScript& script, bool byteKinds = true);

// The number in characters `first` to `last` (from 1 after the "{") of a tag's
// text, as the compiler reads it; none where the compiler would stop.
std::optional<std::uint32_t> ReadField(std::string_view tagText, std::size_t first, std::size_t last);

// Where the compiler reads a tag's number fields: (first, last) pairs.
struct FieldPlace {
    std::size_t First;
    std::size_t Last;
};
// Calls `onField(place)` for each, in order, until it returns false.
// `tagText` is the tag's text between its braces.
template <typename OnField>
void ForEachField(const Token& tag, std::string_view tagText, bool headerPlace, OnField&& onField) {
    if (headerPlace) {
        onField(FieldPlace{5, 8});
        return;
    }
    const TagEntry* entry = tag.Entry();
    if (entry == nullptr) return;
    if (entry->Bytes.FieldFirst != 0) {
        onField(FieldPlace{entry->Bytes.FieldFirst, entry->Bytes.FieldLast});
        return;
    }
    switch (entry->Kind) {
        case TagKind::EndStringCode: onField(FieldPlace{6, 7}); return;
        case TagKind::JapCode: onField(FieldPlace{5, 8}); return;
        case TagKind::Driver:
            if (onField(FieldPlace{5, 6})) onField(FieldPlace{8, 9});
            return;
        case TagKind::BlockEnd: onField(FieldPlace{6, 9}); return;
        case TagKind::JapCloseMarked:
        case TagKind::SpacingClose: {
            // Groups of five characters from character 7 or 11 on: "ppvv|".
            const std::size_t from = entry->Kind == TagKind::JapCloseMarked ? 7 : 11;
            for (std::size_t group = from; group + 4 <= tagText.size(); group += 5)
                if (!onField(FieldPlace{group, group + 1}) || !onField(FieldPlace{group + 2, group + 3})) return;
            return;
        }
        default: return;
    }
}

}  // namespace scrivolt::lint
