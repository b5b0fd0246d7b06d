#include "lint/script_model.h"

#include <algorithm>
#include <cstring>

#include "compiler/script_scanner.h"
#include "format/hex_notation.h"
#include "platform/latin_case.h"

namespace scrivolt::lint {

namespace {

std::vector<Token> Tokenize(std::string_view text) {
    std::vector<Token> tokens;
    tokens.reserve(text.size() / 2);
    std::size_t skip = 0;  // characters still to be skipped after "{STR:EXT}"
    for (std::size_t pos = 0; pos < text.size();) {
        Token token;
        token.Offset = pos;
        if (skip > 0) {
            --skip;
            token.Character = text[pos];
            token.SkippedByExt = true;
            tokens.push_back(token);
            ++pos;
            continue;
        }
        if (text[pos] != '{') {
            token.Character = text[pos];
            tokens.push_back(token);
            ++pos;
            continue;
        }
        if (pos + 1 < text.size() && text[pos + 1] == '{') {
            token.Character = '{';
            token.Length = 2;
            tokens.push_back(token);
            pos += 2;
            continue;
        }
        // A tag runs to the next "}", or takes the rest of the script.
        const std::size_t close = text.find('}', pos + 1);
        token.Kind = Token::Type::Tag;
        token.Closed = close != std::string_view::npos;
        const std::size_t end = token.Closed ? close : text.size();
        token.Text = text.substr(pos + 1, end - pos - 1);
        token.Length = (token.Closed ? end + 1 : end) - pos;
        token.Entry = MatchTag(token.Text);
        if (token.Entry != nullptr && token.Entry->Kind == TagKind::ExtString) skip = 2;
        tokens.push_back(token);
        pos += token.Length;
    }
    return tokens;
}

bool IsBlockHeaderText(std::string_view upper) {
    return upper.find('/') == std::string_view::npos && upper.find("MES") != std::string_view::npos;
}

std::size_t NextTag(const std::vector<Token>& tokens, std::size_t from) {
    for (std::size_t i = from; i < tokens.size(); ++i)
        if (tokens[i].IsTag()) return i;
    return NoToken;
}

// The blocks and messages, as the compile batch meets them.
void Outline(ParsedScript& script) {
    const auto& tokens = script.Tokens;
    std::size_t i = 0;
    if (const std::size_t first = NextTag(tokens, 0); first != NoToken) {
        const std::string upper = platform::UpperLatin(tokens[first].Text);
        if (upper.find('/') == std::string::npos && upper.find("BIN") != std::string::npos) {
            script.Container = true;
            script.ContainerHeader = first;
            i = first + 1;
        }
    }
    bool containerEnded = false;
    while (i < tokens.size() && !containerEnded) {
        const std::size_t headerAt = NextTag(tokens, i);
        if (headerAt == NoToken) break;
        const std::string upper = platform::UpperLatin(tokens[headerAt].Text);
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
        const auto addMessage = [&](std::size_t last, std::size_t marker) {
            Message message;
            message.Block = script.Blocks.size();
            message.Index = block.MessageCount++;
            message.First = start;
            message.Last = last;
            message.Marker = marker;
            const std::size_t from = start < tokens.size() ? tokens[start].Offset : script.Text.size();
            const std::size_t to = marker != NoToken ? tokens[marker].End()
                                   : last > start   ? tokens[last - 1].End()
                                                    : from;
            message.Bytes = script.Text.substr(from, to - from);
            script.Messages.push_back(message);
        };
        for (; i < tokens.size(); ++i) {
            const Token& token = tokens[i];
            if (token.Is(TagKind::MessageEnd)) {
                addMessage(i, i);
                start = i + 1;
            } else if (token.Is(TagKind::BlockEnd)) {
                block.End = i;
                break;
            } else if (token.Is(TagKind::ContainerEnd)) {
                // The encoder's call that meets "{/BIN}" still counts as a message.
                addMessage(i, NoToken);
                script.ContainerEnd = i;
                containerEnded = true;
                break;
            }
        }
        if (i >= tokens.size() && start < tokens.size() && block.End == NoToken && !containerEnded)
            addMessage(tokens.size(), NoToken);
        ++i;
        script.Blocks.push_back(block);
        if (!script.Container) break;
    }
}

}  // namespace

ParsedScript ParseScript(std::string_view text) {
    ParsedScript script;
    script.Text = text;
    script.Tokens = Tokenize(text);
    Outline(script);
    return script;
}

const Message* ParsedScript::MessageAt(std::size_t offset) const {
    // Messages lie in the script's order: the last one that starts at or before the offset.
    const auto after = std::upper_bound(Messages.begin(), Messages.end(), offset, [&](std::size_t at, const Message& m) {
        return at < static_cast<std::size_t>(m.Bytes.data() - Text.data());
    });
    if (after == Messages.begin()) return nullptr;
    const Message& message = *(after - 1);
    const auto start = static_cast<std::size_t>(message.Bytes.data() - Text.data());
    return offset < start + message.Bytes.size() ? &message : nullptr;
}

std::string ParsedScript::MessageName(const Message& message) const {
    if (message.Marker != NoToken) return "{" + std::string(Tokens[message.Marker].Text) + "}";
    return "сообщение без {@:" + format::Hex4(static_cast<std::uint32_t>(message.Index)) + "}";
}

std::vector<TextContext> TextContexts(const ParsedScript& script) {
    std::vector<TextContext> contexts(script.Tokens.size());
    TextContext now;
    for (std::size_t i = 0; i < script.Tokens.size(); ++i) {
        const Token& token = script.Tokens[i];
        if (token.IsTag()) {
            // A tag stands in the context it changes; the text after it takes the new one.
            contexts[i] = now;
            if (token.Is(TagKind::JapOpen)) now.InJap = true;
            else if (token.Is(TagKind::JapClose) || token.Is(TagKind::JapCloseMarked)) now.InJap = false;
            else if (token.Is(TagKind::ExtString)) now.InExt = true;
            else if (token.IsEndTag()) now.InExt = false;
            else if (token.Is(TagKind::MessageEnd) || token.Is(TagKind::BlockEnd)) now = {};
        } else {
            contexts[i] = now;
        }
    }
    return contexts;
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

std::vector<FieldPlace> FieldsOf(const Token& tag, bool headerPlace) {
    if (headerPlace) return {{5, 8}};
    if (tag.Entry == nullptr) return {};
    if (tag.Entry->Bytes.FieldFirst != 0) return {{tag.Entry->Bytes.FieldFirst, tag.Entry->Bytes.FieldLast}};
    switch (tag.Entry->Kind) {
        case TagKind::EndStringCode: return {{6, 7}};
        case TagKind::JapCode: return {{5, 8}};
        case TagKind::Driver: return {{5, 6}, {8, 9}};
        case TagKind::BlockEnd: return {{6, 9}};
        case TagKind::JapCloseMarked:
        case TagKind::SpacingClose: {
            // Groups of five characters from character 7 or 11 on: "ppvv|".
            const std::size_t from = tag.Entry->Kind == TagKind::JapCloseMarked ? 7 : 11;
            std::vector<FieldPlace> places;
            for (std::size_t group = from; group + 4 <= tag.Text.size(); group += 5) {
                places.push_back({group, group + 1});
                places.push_back({group + 2, group + 3});
            }
            return places;
        }
        default: return {};
    }
}

}  // namespace scrivolt::lint
