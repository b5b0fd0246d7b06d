// width: a text line wider than the limit, by the characters the game draws:
// one for a character, two for a wide character of a JAP run, none for a tag.
#include <algorithm>
#include <cstdint>
#include <cstring>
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

// Stretches between tags shorter than this are measured byte by byte.
constexpr std::ptrdiff_t ShortStretch = 16;

// Half characters from `from` to `to`, a stretch with no line end: two for
// a byte, less one for each "{" (one of a "{{") and two for each CR. Written
// as counts so that the loop runs many bytes a step.
std::size_t HalvesOf(const char* from, const char* to) {
    std::uint32_t braces = 0;
    std::uint32_t returns = 0;
    for (const char* c = from; c < to; ++c) {
        braces += *c == '{';
        returns += *c == '\r';
    }
    return 2 * static_cast<std::size_t>(to - from) - braces - 2 * std::size_t{returns};
}

// The widest line, counted in half characters (twice as many in a JAP run),
// or, as soon as a line reaches `enough` characters, that line's width so
// far. Within a line the width only grows, so it is measured at each line
// end and at the end of each stretch of text between tags.
std::size_t Widest(const ParsedScript& script, const Message& message, std::size_t enough = NoToken) {
    const std::size_t enoughHalves = enough == NoToken ? NoToken : 2 * enough;
    std::size_t halves = 0;
    std::size_t widest = 0;
    TextContext context;
    std::size_t pos = message.Start;
    for (std::size_t t = message.First;; ++t) {
        const std::size_t gapEnd = t < message.Last ? script.Tags[t].Offset : message.TextEnd;
        const char* at = script.Text.data() + pos;
        const char* const end = script.Text.data() + gapEnd;
        const std::size_t weight = context.InExt ? 0 : context.InJap ? 2 : 1;  // an EXT string has no width
        // Tags often stand side by side, or a few characters apart: such a
        // stretch is taken byte by byte, without a call.
        const bool shortStretch = end - at < ShortStretch;
        for (const char* c = at; shortStretch && c < end; ++c) {
            if (*c == '\n') {
                widest = std::max(widest, halves);
                halves = 0;
            } else {
                halves += weight * (*c == '{' ? 1 : *c == '\r' ? 0 : 2);
            }
        }
        for (; !shortStretch;) {
            const auto* lineEnd = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
            halves += weight * HalvesOf(at, lineEnd != nullptr ? lineEnd : end);
            widest = std::max(widest, halves);
            if (widest >= enoughHalves) return widest / 2;
            if (lineEnd == nullptr) break;
            halves = 0;  // its line ends still end lines
            at = lineEnd + 1;
        }
        widest = std::max(widest, halves);
        if (widest >= enoughHalves || t >= message.Last) return widest / 2;
        const Token& tag = script.Tags[t];
        context = ContextAfter(tag, context);
        if (tag.Is(TagKind::JapCode)) widest = std::max(widest, halves += 4);
        pos = tag.End();
    }
}

// The message differs from its original only where both hold a byte from 80
// up, a letter either way: its tags, its line ends and the braces of its text
// stand where they stood, and so every line is as wide as it was. Taken a
// whole message at a time, which the compiler makes a vector loop.
bool WidthsAsOriginal(std::string_view written, std::string_view original) {
    if (written.size() != original.size()) return false;
    const auto* a = reinterpret_cast<const unsigned char*>(written.data());
    const auto* b = reinterpret_cast<const unsigned char*>(original.data());
    unsigned differ = 0;
    for (std::size_t i = 0; i < written.size(); ++i)
        differ |= static_cast<unsigned>(a[i] != b[i]) & ~static_cast<unsigned>((a[i] & b[i]) >> 7);
    return differ == 0;
}

}  // namespace

std::size_t WidestLineOf(const ParsedScript& script, const Message& message) { return Widest(script, message); }

void CheckWidth(LintSubject& subject) {
    const ParsedScript& script = subject.Script();
    const ParsedScript* original = subject.Original();
    const auto& maxWidth = subject.Options().MaxWidth;
    // The text box is the block's: its widest original line, over all its
    // messages, measured once a script and only for a block with an edit.
    std::vector<std::size_t> baselines(original != nullptr ? original->Blocks.size() : 0, NoToken);
    const auto baseline = [&](std::size_t blockIndex) {
        std::size_t& widest = baselines[blockIndex];
        if (widest != NoToken) return widest;
        const Block& block = original->Blocks[blockIndex];
        widest = 0;
        for (std::size_t k = 0; k < block.MessageCount; ++k)
            widest = std::max(widest, Widest(*original, original->Messages[block.FirstMessage + k]));
        return widest;
    };
    for (const Message& message : script.Messages) {
        if (subject.Unchanged(message)) continue;
        if (!maxWidth && message.Block >= baselines.size()) continue;
        // A line as wide as the original's is no wider than the block's widest.
        if (const Message* counterpart = subject.OriginalOf(message);
            !maxWidth && counterpart != nullptr &&
            WidthsAsOriginal(script.BytesOf(message), original->BytesOf(*counterpart)))
            continue;
        // The translation's widest line first: most are within the limit.
        const std::size_t widest = Widest(script, message);
        const std::size_t limit = maxWidth ? *maxWidth : baseline(message.Block);
        if (widest <= limit) continue;
        for (const Line& line : LinesOf(script, message, limit)) {
            if (line.Over == NoToken) continue;
            std::string text = script.MessageName(message) + ": строка шириной " + std::to_string(line.Width) + ", ";
            text += maxWidth ? "а предел max-width — " + std::to_string(limit)
                             : "а самая широкая строка этого блока в оригинале — " + std::to_string(limit);
            text += "; перенесите часть текста на новую строку";
            subject.Add(line.Over, line.OverLength, Severity::Warning, check::Width, std::move(text));
        }
    }
}

}  // namespace scrivolt::lint
