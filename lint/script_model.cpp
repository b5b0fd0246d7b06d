#include "lint/script_model.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "compiler/tag_reader.h"
#include "format/hex_notation.h"
#include "platform/latin_case.h"

namespace scrivolt::lint {

namespace {

// The tag at `pos`, a "{" that is not the first of "{{": it runs to the next
// "}", or takes the rest of the script, and has the compiler's match.
Token TagAt(std::string_view text, std::size_t pos) {
    const MatchedTag tag = MatchAnyTagAt(text, pos);
    Token token;
    token.Kind = Token::Type::Tag;
    token.Offset = static_cast<std::uint32_t>(pos);
    if (tag.Entry != nullptr) token.EntryIndex = static_cast<std::uint8_t>(tag.Entry - TagTable.data());
    const std::size_t end = pos + 1 + tag.Text.size();
    const bool closed = end < text.size();
    token.Length = static_cast<std::uint32_t>((closed ? end + 1 : end) - pos);
    // Tags are short, and an unclosed one is broken whatever it holds: a
    // plain loop, where a search for either of two characters would look
    // each one up.
    bool lineEnd = false;
    if (closed)
        for (const char c : tag.Text) lineEnd |= (c == '\r') | (c == '\n');
    token.Flags = static_cast<std::uint8_t>((closed ? Token::ClosedFlag : 0) | (lineEnd ? Token::LineEndInsideFlag : 0));
    return token;
}

bool OpensExtString(const Token& tag) { return tag.Is(TagKind::ExtString); }

// The "{" of the text, counted in runs of bytes short enough for a
// one-byte count, which the compiler turns into a vector loop that takes
// many bytes a step.
std::size_t CountBraces(std::string_view text) {
    constexpr std::size_t RunBytes = 255;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); at += RunBytes) {
        const std::size_t end = std::min(text.size(), at + RunBytes);
        std::uint8_t run = 0;
        for (std::size_t i = at; i < end; ++i) run += bytes[i] == '{';
        count += run;
    }
    return count;
}

// Every tag of the script; "{{" is text, and so are the two characters
// after "{STR:EXT}", which the compiler skips unread.
void FindTags(std::string_view text, TagList& tags) {
    tags.clear();
    // Room for every record at once: grown by doubling, the list would cost
    // up to twice as much, and a copy at each step. A record a "{" is the
    // usual room, and no more than the script; tags denser than that are
    // counted as the list will keep them, runs as one.
    const std::size_t braces = CountBraces(text);
    tags.reserve(braces * sizeof(Token) <= text.size() ? braces : TagRecordsFor(text));
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t brace = text.find('{', pos);
        if (brace == std::string_view::npos) break;
        if (brace + 1 < text.size() && text[brace + 1] == '{') {
            pos = brace + 2;
            continue;
        }
        const Token tag = TagAt(text, brace);
        tags.push_back(tag, text);
        pos = brace + tag.Length + (OpensExtString(tag) ? 2 : 0);
    }
}

bool SameTagAfter(const Token& before, const Token& tag, std::string_view text) {
    return tag.Offset == before.End() && tag.Length == before.Length && tag.EntryIndex == before.EntryIndex &&
           tag.Flags == before.Flags && tag.Kind == before.Kind &&
           std::memcmp(text.data() + before.Offset, text.data() + tag.Offset, tag.Length) == 0;
}

// The records that a stretch of `equal` equal tags side by side takes.
std::size_t RecordsOfStretch(std::size_t equal) { return equal < TagList::MinRun ? equal : 1; }

bool IsBlockHeaderText(std::string_view upper) {
    return upper.find('/') == std::string_view::npos && upper.find("MES") != std::string_view::npos;
}

// The blocks and messages, as the compile batch meets them.
void Outline(ParsedScript& script) {
    const auto& tokens = script.Tags;
    std::size_t i = 0;
    if (!tokens.empty()) {
        const std::string upper = platform::UpperLatin(script.TextOf(tokens[0]));
        if (upper.find('/') == std::string::npos && upper.find("BIN") != std::string::npos) {
            script.Container = true;
            script.ContainerHeader = 0;
            i = 1;
        }
    }
    bool containerEnded = false;
    while (i < tokens.size() && !containerEnded) {
        const std::size_t headerAt = i;
        const std::string upper = platform::UpperLatin(script.TextOf(tokens[headerAt]));
        i = headerAt + 1;
        if (upper.find("/BIN") != std::string::npos) {
            script.ContainerEnd = headerAt;
            break;
        }
        if (!IsBlockHeaderText(upper)) {
            if (!script.Container) break;  // a lone block must open the script
            continue;
        }
        Block block;
        block.Header = headerAt;
        block.FirstMessage = script.Messages.size();
        std::size_t start = i;
        const auto addMessage = [&](std::size_t last, bool marked) {
            Message message;
            message.Block = static_cast<std::uint32_t>(script.Blocks.size());
            message.Index = static_cast<std::uint32_t>(block.MessageCount++);
            message.First = static_cast<std::uint32_t>(start);
            message.Last = static_cast<std::uint32_t>(last);
            message.Marked = marked;
            // From the end of the tag before to the end of its marker, or to
            // the start of the tag that ended it, or to the script's end.
            message.Start = static_cast<std::uint32_t>(tokens[start - 1].End());
            message.TextEnd = last < tokens.size() ? tokens[last].Offset : static_cast<std::uint32_t>(script.Text.size());
            message.End = marked ? static_cast<std::uint32_t>(tokens[last].End()) : message.TextEnd;
            script.Messages.push_back(message);
        };
        for (; i < tokens.size(); ++i) {
            const Token& token = tokens[i];
            if (token.Is(TagKind::MessageEnd)) {
                addMessage(i, true);
                start = i + 1;
            } else if (token.Is(TagKind::BlockEnd)) {
                block.End = i;
                break;
            } else if (token.Is(TagKind::ContainerEnd)) {
                // The encoder's call that meets "{/BIN}" still counts as a message.
                addMessage(i, false);
                script.ContainerEnd = i;
                containerEnded = true;
                break;
            }
        }
        // A script that ends in a block: what follows the last marker is one
        // more call of the encoder, when there is anything.
        if (i >= tokens.size() && block.End == NoToken && !containerEnded &&
            (start < tokens.size() || tokens[start - 1].End() < script.Text.size()))
            addMessage(tokens.size(), false);
        ++i;
        script.Blocks.push_back(block);
        if (!script.Container) break;
    }
}

}  // namespace

void TagList::clear() {
    records_.clear();
    runs_.clear();
    count_ = 0;
    equalAtEnd_ = 0;
}

void TagList::push_back(const Token& tag, std::string_view text) {
    ++count_;
    if (!runs_.empty() && runs_.back().Record + std::size_t{1} == records_.size()) {
        // The run is the list's end: the tag lengthens it or follows it.
        Run& run = runs_.back();
        Token last = records_[run.Record];
        last.Offset += (run.Count - 1) * last.Length;
        if (SameTagAfter(last, tag, text)) {
            ++run.Count;
            return;
        }
        records_.push_back(tag);
        equalAtEnd_ = 1;
        return;
    }
    equalAtEnd_ = equalAtEnd_ > 0 && SameTagAfter(records_.back(), tag, text) ? equalAtEnd_ + 1 : 1;
    records_.push_back(tag);
    if (equalAtEnd_ == MinRun) {
        const std::size_t first = records_.size() - MinRun;
        records_.resize(first + 1);
        runs_.push_back({static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(count_ - MinRun),
                         static_cast<std::uint32_t>(MinRun)});
        equalAtEnd_ = 0;
    }
}

Token TagList::FromRuns(std::size_t ordinal) const {
    // The last run that starts at or before the tag.
    const auto after = std::upper_bound(runs_.begin(), runs_.end(), ordinal,
                                        [](std::size_t k, const Run& run) { return k < run.First; });
    if (after == runs_.begin()) return records_[ordinal];
    const Run& run = *(after - 1);
    const std::size_t into = ordinal - run.First;
    if (into >= run.Count) return records_[run.Record + 1 + (into - run.Count)];
    Token tag = records_[run.Record];
    tag.Offset += static_cast<std::uint32_t>(into * tag.Length);
    return tag;
}

std::size_t TagRecordsFor(std::string_view text) {
    std::size_t records = 0;
    std::size_t equal = 0;  // tags in the stretch of equal ones that the last tag ends
    std::size_t before = std::string_view::npos;  // the last tag's start
    std::size_t beforeEnd = 0;
    for (std::size_t pos = 0;;) {
        const std::size_t brace = text.find('{', pos);
        if (brace == std::string_view::npos) break;
        if (brace + 1 < text.size() && text[brace + 1] == '{') {
            pos = brace + 2;
            continue;
        }
        const std::size_t close = text.find('}', brace + 1);
        const std::size_t end = close == std::string_view::npos ? text.size() : close + 1;
        const bool same = before != std::string_view::npos && beforeEnd == brace && end - brace == brace - before &&
                          std::memcmp(text.data() + before, text.data() + brace, end - brace) == 0;
        if (same) {
            ++equal;
        } else {
            records += RecordsOfStretch(equal);
            equal = 1;
        }
        before = brace;
        beforeEnd = end;
        pos = end;
    }
    return records + RecordsOfStretch(equal) + TagList::MinRun;
}

std::size_t CountMessageMarkers(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t pos = text.find('{'); pos != std::string_view::npos; pos = text.find('{', pos)) {
        if (text.substr(pos + 1, 2) == "@:") ++count;
        pos += text.substr(pos + 1, 1) == "{" ? 2 : 1;  // "{{" is a brace of the text
    }
    return count;
}

ParsedScript ParseScript(std::string_view text) {
    ParsedScript script;
    ParseScriptInto(text, script);
    return script;
}

ByteKinds KindsOfBytes(std::string_view text) {
    // Blocks without an early exit, so that each is one vector loop. A line
    // end is lone where a CR is not followed by an LF, or an LF not preceded
    // by a CR: byte i is a CR exactly when byte i + 1 is an LF.
    constexpr std::size_t BlockSize = 4096;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    ByteKinds kinds;
    if (size == 0) return kinds;
    kinds.LoneLineEnd = bytes[0] == '\n' || bytes[size - 1] == '\r';
    for (std::size_t at = 0; at < size; at += BlockSize) {
        const std::size_t end = std::min(size, at + BlockSize);
        const std::size_t pairedEnd = std::min(size - 1, end);
        unsigned upper = 0;
        unsigned control = 0;
        unsigned lone = 0;
        for (std::size_t i = at; i < end; ++i) {
            const auto c = bytes[i];
            upper |= static_cast<unsigned char>(c - 0x80) < 0x40;
            control |= c < 0x20 && c != '\r' && c != '\n';
        }
        for (std::size_t i = at; i < pairedEnd; ++i)
            lone |= static_cast<unsigned>(bytes[i] == '\r') ^ static_cast<unsigned>(bytes[i + 1] == '\n');
        kinds.UpperHalfPunctuation = kinds.UpperHalfPunctuation || upper != 0;
        kinds.Control = kinds.Control || control != 0;
        kinds.LoneLineEnd = kinds.LoneLineEnd || lone != 0;
    }
    return kinds;
}

void ParseScriptInto(std::string_view text, ParsedScript& script, bool byteKinds) {
    if (text.size() > MostScriptBytes) throw std::length_error("a script for the lint longer than 4 GiB");
    script.Text = text;
    script.Bytes = byteKinds ? KindsOfBytes(text) : ByteKinds{};
    FindTags(text, script.Tags);
    script.Container = false;
    script.ContainerHeader = NoToken;
    script.ContainerEnd = NoToken;
    script.Blocks.clear();
    script.Messages.clear();
    // A message ends at each marker, and at most once more in each block.
    std::size_t ends = 1;
    for (const Token& tag : script.Tags)
        ends += tag.Is(TagKind::MessageEnd) || tag.Is(TagKind::BlockEnd) || tag.Is(TagKind::ContainerEnd);
    script.Messages.reserve(ends);
    Outline(script);
}

const Message* ParsedScript::MessageAt(std::size_t offset) const {
    // Messages lie in the script's order: the last one that starts at or before the offset.
    const auto after = std::upper_bound(Messages.begin(), Messages.end(), offset,
                                        [](std::size_t at, const Message& m) { return at < m.Start; });
    if (after == Messages.begin()) return nullptr;
    const Message& message = *(after - 1);
    return offset < message.End ? &message : nullptr;
}

std::string ParsedScript::MessageName(const Message& message) const {
    if (message.Marked) return "{" + std::string(TextOf(Tags[message.Last])) + "}";
    return "сообщение без {@:" + format::Hex4(static_cast<std::uint32_t>(message.Index)) + "}";
}

TextContext ContextAfter(const Token& tag, TextContext before) {
    if (tag.Is(TagKind::JapOpen)) before.InJap = true;
    else if (tag.Is(TagKind::JapClose) || tag.Is(TagKind::JapCloseMarked)) before.InJap = false;
    else if (tag.Is(TagKind::ExtString)) before.InExt = true;
    else if (tag.IsEndTag()) before.InExt = false;
    return before;
}

namespace {

// The stretch between two tags holds text: a character that is no line end
// nor space, outside an EXT string.
bool GapHoldsText(std::string_view gap, TextContext context) {
    if (context.InExt) return false;
    for (const char c : gap)
        if (c != '\r' && c != '\n' && c != ' ') return true;
    return false;
}

}  // namespace

bool HoldsText(std::string_view messageText) {
    TextContext context;
    std::size_t pos = 0;
    while (pos < messageText.size()) {
        const std::size_t brace = messageText.find('{', pos);
        const std::size_t gapEnd = brace == std::string_view::npos ? messageText.size() : brace;
        if (GapHoldsText(messageText.substr(pos, gapEnd - pos), context)) return true;
        if (gapEnd == messageText.size()) return false;
        // "{{" is a brace of the text.
        if (brace + 1 < messageText.size() && messageText[brace + 1] == '{') {
            if (!context.InExt) return true;
            pos = brace + 2;
            continue;
        }
        const Token tag = TagAt(messageText, brace);
        context = ContextAfter(tag, context);
        pos = brace + tag.Length + (OpensExtString(tag) ? 2 : 0);
    }
    return false;
}

bool HoldsText(const ParsedScript& script, const Message& message) {
    TextContext context;
    std::size_t pos = message.Start;
    for (std::size_t t = message.First;; ++t) {
        const std::size_t gapEnd = t < message.Last ? script.Tags[t].Offset : message.TextEnd;
        if (GapHoldsText(std::string_view(script.Text).substr(pos, gapEnd - pos), context)) return true;
        if (t >= message.Last) return false;
        const Token tag = script.Tags[t];
        context = ContextAfter(tag, context);
        pos = tag.End();
    }
}

std::vector<TextContext> TextContexts(const std::vector<Token>& tokens) {
    std::vector<TextContext> contexts(tokens.size());
    TextContext now;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        // A tag stands in the context it changes; the text after it takes the new one.
        contexts[i] = now;
        if (tokens[i].IsTag()) now = ContextAfter(tokens[i], now);
    }
    return contexts;
}

std::vector<Token> MessageTokens(const ParsedScript& script, const Message& message) {
    std::vector<Token> tokens;
    tokens.reserve(message.TextEnd - message.Start);
    ForEachPiece(
        script, message, [&](const Token& c) { tokens.push_back(c); }, [&](const Token& tag) { tokens.push_back(tag); });
    return tokens;
}

std::optional<std::uint32_t> ReadField(std::string_view tagText, std::size_t first, std::size_t last) {
    const std::size_t start = first - 1;
    const std::size_t end = std::min(last, tagText.size());
    if (start >= end) return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = start; i < end; ++i) {
        const int digit = HexDigits[static_cast<std::uint8_t>(tagText[i])];
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
}

}  // namespace scrivolt::lint
