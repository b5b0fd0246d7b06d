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
    std::size_t Over = NoToken;  // where the first character past the limit stands
    std::size_t OverLength = 0;
};

// The message's lines; EXT strings hold no text and count nothing.
std::vector<Line> LinesOf(const ParsedScript& script, const Message& message, std::size_t limit) {
    std::vector<Line> lines(1);
    TextContext context;
    const auto add = [&](const Token& token, std::size_t width) {
        Line& line = lines.back();
        line.Width += width;
        if (line.Width > limit && line.Over == NoToken) {
            line.Over = token.Offset;
            line.OverLength = token.Length;
        }
    };
    ForEachPiece(
        script, message,
        [&](const Token& c) {
            if (c.Character == '\n') lines.emplace_back();
            else if (c.Character != '\r' && !context.InExt) add(c, context.InJap ? 2 : 1);
        },
        [&](const Token& tag) {
            context = ContextAfter(tag, context);
            if (tag.Is(TagKind::JapCode)) add(tag, 2);
        });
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
            std::string text = script.MessageName(message) + ": строка шириной " + std::to_string(line.Width) + ", ";
            text += maxWidth ? "а --max-width " + std::to_string(limit)
                             : "а самая широкая строка оригинала — " + std::to_string(limit);
            text += "; перенесите часть текста на новую строку";
            subject.Add(line.Over, line.OverLength, Severity::Warning, check::Width, std::move(text));
        }
    }
}

}  // namespace scrivolt::lint
