// width: a text line wider than the limit, by the characters the game draws:
// one for a character, two for a wide character of a JAP run, none for a tag.
#include <algorithm>
#include <string>
#include <vector>

#include "lint/checks/checks.h"

namespace scrivolt::lint {

namespace {

struct Line {
    std::size_t Width = 0;
    std::size_t Over = NoToken;  // the token that first passes the limit
};

// The message's lines; EXT strings hold no text and count nothing.
std::vector<Line> LinesOf(const ParsedScript& script, const Message& message, std::size_t limit) {
    std::vector<Line> lines(1);
    bool jap = false;
    bool ext = false;
    for (std::size_t i = message.First; i < message.Last; ++i) {
        const Token& token = script.Tokens[i];
        std::size_t width = 0;
        if (token.IsTag()) {
            if (token.Is(TagKind::JapOpen)) jap = true;
            else if (token.Is(TagKind::JapClose) || token.Is(TagKind::JapCloseMarked)) jap = false;
            else if (token.Is(TagKind::ExtString)) ext = true;
            else if (token.IsEndTag()) ext = false;
            else if (token.Is(TagKind::JapCode)) width = 2;
        } else if (token.Character == '\n') {
            lines.emplace_back();
            continue;
        } else if (token.Character != '\r' && !ext) {
            width = jap ? 2 : 1;
        }
        Line& line = lines.back();
        line.Width += width;
        if (line.Width > limit && line.Over == NoToken) line.Over = i;
    }
    return lines;
}

std::size_t Widest(const ParsedScript& script, const Message& message) {
    std::size_t widest = 0;
    for (const Line& line : LinesOf(script, message, static_cast<std::size_t>(-1))) widest = std::max(widest, line.Width);
    return widest;
}

}  // namespace

void CheckWidth(LintSubject& subject) {
    const ParsedScript& script = subject.Script();
    const auto& maxWidth = subject.Options().MaxWidth;
    for (const Message& message : script.Messages) {
        if (subject.Unchanged(message)) continue;
        const Message* original = subject.OriginalOf(message);
        if (!maxWidth && original == nullptr) continue;
        const std::size_t limit = maxWidth ? *maxWidth : Widest(*subject.Original(), *original);
        for (const Line& line : LinesOf(script, message, limit)) {
            if (line.Over == NoToken) continue;
            const Token& token = script.Tokens[line.Over];
            std::string text = script.MessageName(message) + ": строка шириной " + std::to_string(line.Width) + ", ";
            text += maxWidth ? "а --max-width " + std::to_string(limit)
                             : "а самая широкая строка оригинала — " + std::to_string(limit);
            text += "; перенесите часть текста на новую строку";
            subject.Add(token.Offset, token.Length, Severity::Warning, check::Width, std::move(text));
        }
    }
}

}  // namespace scrivolt::lint
