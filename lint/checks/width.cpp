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

// The widest line, counted in half characters so that no byte needs a
// branch: a character is two halves (four in a JAP run), each "{" of a "{{"
// one (two in a JAP run), a CR nothing; a line end starts the next line.
std::size_t Widest(const ParsedScript& script, const Message& message) {
    std::size_t halves = 0;
    std::size_t widest = 0;
    TextContext context;
    std::size_t pos = message.Start;
    for (std::size_t t = message.First;; ++t) {
        const std::size_t gapEnd = t < message.Last ? script.Tags[t].Offset : message.TextEnd;
        if (!context.InExt) {
            const std::size_t weight = context.InJap ? 2 : 1;
            for (std::size_t i = pos; i < gapEnd; ++i) {
                const char c = script.Text[i];
                const std::size_t step = c == '{' ? weight : c == '\r' ? 0 : 2 * weight;
                halves = c == '\n' ? 0 : halves + step;
                widest = std::max(widest, halves);
            }
        } else {
            // An EXT string has no width, but its line ends still end lines.
            for (std::size_t i = pos; i < gapEnd; ++i)
                if (script.Text[i] == '\n') halves = 0;
        }
        if (t >= message.Last) return widest / 2;
        const Token& tag = script.Tags[t];
        context = ContextAfter(tag, context);
        if (tag.Is(TagKind::JapCode)) widest = std::max(widest, halves += 4);
        pos = tag.End();
    }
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
        // The widths alone first; the places of a line too wide are looked
        // for only when there is one.
        if (Widest(script, message) <= limit) continue;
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
