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

// The widest line, read a stretch between two tags at a time: a character is
// a byte, "{{" two bytes, and a CR nothing.
std::size_t Widest(const ParsedScript& script, const Message& message) {
    std::size_t widest = 0;
    std::size_t width = 0;
    TextContext context;
    std::size_t pos = message.Start;
    for (std::size_t t = message.First;; ++t) {
        const std::size_t gapEnd = t < message.Last ? script.Tags[t].Offset : message.TextEnd;
        std::string_view gap = script.Text.substr(pos, gapEnd - pos);
        while (!gap.empty()) {
            const std::size_t lf = gap.find('\n');
            const std::string_view line = gap.substr(0, lf);
            if (!context.InExt) {
                const auto braces = static_cast<std::size_t>(std::count(line.begin(), line.end(), '{'));
                const auto crs = static_cast<std::size_t>(std::count(line.begin(), line.end(), '\r'));
                width += (line.size() - braces / 2 - crs) * (context.InJap ? 2 : 1);
                widest = std::max(widest, width);
            }
            if (lf == std::string_view::npos) break;
            width = 0;
            gap.remove_prefix(lf + 1);
        }
        if (t >= message.Last) return widest;
        const Token& tag = script.Tags[t];
        context = ContextAfter(tag, context);
        if (tag.Is(TagKind::JapCode)) widest = std::max(widest, width += 2);
        pos = tag.End();
    }
}

// An upper bound of every line's width where no character counts two: its
// bytes, tags and all.
bool SurelyNarrower(const ParsedScript& script, const Message& message, std::size_t limit) {
    for (std::size_t t = message.First; t < message.Last; ++t)
        if (script.Tags[t].Is(TagKind::JapOpen) || script.Tags[t].Is(TagKind::JapCode)) return false;
    const std::string_view text = script.Text.substr(message.Start, message.TextEnd - message.Start);
    std::size_t lineStart = 0;
    for (std::size_t lf = text.find('\n'); ; lf = text.find('\n', lineStart)) {
        const std::size_t end = lf == std::string_view::npos ? text.size() : lf;
        if (end - lineStart > limit) return false;
        if (lf == std::string_view::npos) return true;
        lineStart = lf + 1;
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
        if (SurelyNarrower(script, message, limit)) continue;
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
