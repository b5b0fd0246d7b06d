// lost-text: text that the compile would drop. The script is compiled in
// memory and the result decompiled again; each message is then compared with
// the script's, piece by piece, where a piece is a character as the game will
// show it or a tag by the bytes it writes. Layout that the compiler ignores by
// design (the line break that opens a string's body, the one before an end
// tag) is left out on both sides, so an equivalent layout is no finding.
#include <algorithm>
#include <string>
#include <vector>

#include "compiler/compile_state.h"
#include "compiler/round_trip_check.h"
#include "format/character_mapping.h"
#include "format/hex_notation.h"
#include "lint/checks/checks.h"
#include "lint/sequence_match.h"
#include "lint/tag_key.h"
#include "platform/file_error.h"
#include "platform/latin_case.h"

namespace scrivolt::lint {

namespace {

// The character the game shows for a character of a string's text, the one
// it reads back as once compiled: itself, but with the shift a letter from
// 80 to BF, which has no code of its own there and which the charset check
// reports, comes back as the letter the shift moves it to. (A control
// character is the charset check's too, and stays as it is.)
constexpr std::uint8_t ShownAs(std::uint8_t character, bool ansiShift) {
    return ansiShift ? format::WithAnsiShift(character) : character;
}

// So the compile and decompile of every character from 20 up, in either mode.
static_assert([] {
    for (const bool binMode : {false, true})
        for (const bool ansiShift : {false, true})
            for (int c = 0x20; c < 256; ++c) {
                const auto character = static_cast<std::uint8_t>(c);
                const auto code = format::EncodeSingleByte(character, binMode, ansiShift);
                if (format::DecodeSingleByte(code, binMode, ansiShift) != ShownAs(character, ansiShift)) return false;
            }
    return true;
}());

struct Piece {
    std::string Key;
    std::size_t Offset = 0;  // of its character or tag in the script
    std::size_t End = 0;
    std::string_view TagText = {};
    bool EndTagOnTextLine = false;  // an end tag with no line break before it: it writes over two bytes of text
};

struct Dropped {
    std::size_t Offset;
    std::size_t End;
    bool OnStringLine;  // after "{STR}" rather than after an end tag
};

struct MessagePieces {
    std::vector<Piece> Pieces;
    // Characters before the first line break of a string part, which the compiler drops.
    std::vector<Dropped> Drops;
};

// `script` is the text that the tokens were found in.
MessagePieces Cut(const std::vector<Token>& tokens, std::string_view script, bool binMode, bool ansiShift) {
    MessagePieces cut;
    std::uint8_t lineState = LineStart;
    bool jap = false;
    bool ext = false;
    bool afterString = false;  // the part began with "{STR}": dropped text stands on its line
    for (const Token& token : tokens) {
        if (token.IsTag()) {
            bool onTextLine = false;
            if (token.IsEndTag()) {
                const auto& pieces = cut.Pieces;
                const bool lineBreakBefore = pieces.size() >= 2 && pieces[pieces.size() - 2].Key == "\r" &&
                                             pieces.back().Key == "\n" && lineState == LineWriting;
                if (!ext && lineBreakBefore) cut.Pieces.resize(pieces.size() - 2);
                else if (!ext) onTextLine = true;
                ext = false;
                lineState = LineStart;
                afterString = false;
            } else if (token.Is(TagKind::JapOpen)) {
                jap = true;
            } else if (token.Is(TagKind::JapClose) || token.Is(TagKind::JapCloseMarked)) {
                jap = false;
            } else if (token.Is(TagKind::ExtString)) {
                ext = true;
                afterString = true;
            } else if (token.Is(TagKind::String)) {
                afterString = true;
            }
            const std::string_view tagText = token.TextIn(script);
            cut.Pieces.push_back({TagKey(token, tagText, binMode), token.Offset, token.End(), tagText, onTextLine});
            continue;
        }
        if (token.SkippedByExt()) continue;
        const auto c = static_cast<std::uint8_t>(token.Character);
        if (ext) {
            if (c != '\r' && c != '\n')
                cut.Pieces.push_back({std::string(1, platform::UpperLatin(token.Character)), token.Offset, token.End()});
            continue;
        }
        if (jap) {
            cut.Pieces.push_back({std::string(1, token.Character), token.Offset, token.End()});
            continue;
        }
        if (c == '\r' && lineState == LineStart) lineState = LineAfterCr;
        else if (c == '\n' && lineState == LineAfterCr) lineState = LineAfterLf;
        if (lineState == LineWriting) {
            cut.Pieces.push_back({std::string(1, static_cast<char>(ShownAs(c, ansiShift))), token.Offset, token.End()});
        } else {
            if (c != '\r' && c != '\n') cut.Drops.push_back({token.Offset, token.End(), afterString});
            if (lineState == LineAfterLf) lineState = LineWriting;
        }
    }
    return cut;
}

std::vector<std::string> Keys(const std::vector<Piece>& pieces) {
    std::vector<std::string> keys;
    keys.reserve(pieces.size());
    for (const Piece& piece : pieces) keys.push_back(piece.Key);
    return keys;
}

// The pieces of the script that have no partner in what comes back.
std::vector<bool> Unmatched(const std::vector<Piece>& script, const std::vector<Piece>& back) {
    const std::vector<std::size_t> partner = MatchSequences(Keys(script), Keys(back));
    std::vector<bool> lost(script.size());
    for (std::size_t i = 0; i < script.size(); ++i) lost[i] = partner[i] == NoMatch;
    return lost;
}

// A broken tag swallows text up to some later "}": what then comes back
// depends on where that lies, and the brace check has said what to fix.
bool HasBrokenTag(const ParsedScript& script, const Message& message) {
    for (std::size_t i = message.First; i < message.Last; ++i)
        if (IsBrokenTag(script.Tags[i])) return true;
    return false;
}

// The message is laid out as the decompiler lays out a string, which the
// compile gives back as it stands: "{STR}", tags on its line, CR LF, a body
// of text and code tags, CR LF and the end tag, and nothing between strings.
// Only such messages are taken on trust; every other edited one is compiled.
// Read a stretch of text between two tags at a time (the message holds no
// lone CR or LF, which the caller has made sure of).
bool CompilesAsWritten(const ParsedScript& script, const Message& message) {
    enum class Place { BetweenStrings, StringLine, Body };
    Place place = Place::BetweenStrings;
    std::size_t pos = message.Start;
    for (std::size_t t = message.First;; ++t) {
        const std::size_t gapEnd = t < message.Last ? script.Tags[t].Offset : message.TextEnd;
        std::string_view body = script.Text.substr(pos, gapEnd - pos);
        if (place == Place::BetweenStrings && !body.empty()) return false;
        if (place == Place::StringLine && !body.empty()) {
            if (!body.starts_with("\r\n")) return false;  // text on the line of "{STR}"
            body.remove_prefix(2);
            place = Place::Body;
        }
        if (t >= message.Last) return place == Place::BetweenStrings;
        const Token& tag = script.Tags[t];
        if (tag.Is(TagKind::String)) {
            if (place != Place::BetweenStrings) return false;
            place = Place::StringLine;
        } else if (tag.IsEndTag()) {
            // It writes over the CR LF just before it, which must not be the one that opened the body.
            if (place != Place::Body || !body.ends_with("\r\n")) return false;
            place = Place::BetweenStrings;
        } else {
            const bool code = tag.Entry() != nullptr && tag.Entry()->Bytes.First != 0 && !IsBrokenTag(tag);
            if (!code || place == Place::BetweenStrings) return false;
        }
        pos = tag.End();
    }
}


void ReportDropped(LintSubject& subject, const MessagePieces& cut) {
    const ParsedScript& script = subject.Script();
    const auto& drops = cut.Drops;
    for (std::size_t k = 0; k < drops.size();) {
        std::size_t last = k;
        while (last + 1 < drops.size() && drops[last + 1].Offset == drops[last].End) ++last;
        const std::size_t start = drops[k].Offset;
        const std::size_t end = drops[last].End;
        const std::string_view text = script.Text.substr(start, end - start);
        std::string message = subject.MessagePrefix(start) + "«" + subject.Shown(text) + "» ";
        message += drops[k].OnStringLine
                       ? "стоит в строке {STR}, а с этой строки компилятор текст не берёт; начните текст со следующей строки"
                       : "стоит вне строки {STR}…{/STR}, и компилятор его не берёт; перенесите текст внутрь строки";
        subject.Add(start, end - start, Severity::Error, check::LostText, std::move(message));
        k = last + 1;
    }
}

void ReportUnmatched(LintSubject& subject, const std::vector<Piece>& pieces, const std::vector<bool>& lost) {
    const ParsedScript& script = subject.Script();
    for (std::size_t k = 0; k < pieces.size();) {
        if (!lost[k]) {
            ++k;
            continue;
        }
        std::size_t last = k;
        while (last + 1 < pieces.size() && lost[last + 1]) ++last;
        const std::size_t start = pieces[k].Offset;
        const std::size_t end = pieces[last].End;
        const std::string_view text = script.Text.substr(start, end - start);
        std::string message = subject.MessagePrefix(start) + "«" + subject.Shown(text) + "» ";
        if (last + 1 < pieces.size() && pieces[last + 1].EndTagOnTextLine) {
            message += "пропадёт: конечный тег {" + subject.Shown(pieces[last + 1].TagText) +
                       "} стоит в строке текста и затирает два последних байта; перенесите его на отдельную строку";
        } else {
            message += "не вернётся из компиляции: в игре этого не будет; сверьте разметку с оригиналом";
        }
        subject.Add(start, end - start, Severity::Error, check::LostText, std::move(message));
        k = last + 1;
    }
}

}  // namespace

namespace {

// Edited messages are compiled apart from the rest of the script, a few
// dozen kilobytes at a time, each batch as one block of a script of the
// script's own kind: the encoder starts every message afresh, so a message
// compiles alike alone and among the others, and the block stays far below
// the size its offset table can reach.
constexpr std::size_t ChunkBytes = 32 * 1024;

struct Chunk {
    std::vector<const Message*> Messages;
    std::string Script;
    // The chunk's header, then its messages with their markers as the
    // decompiler numbers them: what comes back first when nothing is lost.
    std::size_t ExpectedLength = 0;
};

std::string_view TextOf(const ParsedScript& script, const Message& message) {
    return script.Text.substr(message.Start, message.TextEnd - message.Start);
}

// The edited messages from `first` on that fill the next chunk, and how many.
std::size_t NextChunk(const ParsedScript& script, const std::vector<const Message*>& messages, std::size_t first,
                      Chunk& chunk) {
    chunk.Messages.clear();
    std::size_t bytes = 0;
    for (std::size_t k = first; k < messages.size(); ++k) {
        const std::size_t size = messages[k]->End - messages[k]->Start;
        if (!chunk.Messages.empty() && bytes + size > ChunkBytes) break;
        chunk.Messages.push_back(messages[k]);
        bytes += size;
    }
    chunk.Script.clear();
    if (script.Container) chunk.Script = "{BIN:0001}";
    chunk.Script += "{MES:";
    format::AppendHex4(chunk.Script, static_cast<std::uint32_t>(chunk.Messages.size()));
    chunk.Script += '}';
    // Each message's text, and a marker numbered as the decompiler will
    // number it; the compiler reads no number from a marker.
    for (std::size_t k = 0; k < chunk.Messages.size(); ++k) {
        chunk.Script += TextOf(script, *chunk.Messages[k]);
        chunk.Script += "{@:";
        format::AppendHex4(chunk.Script, static_cast<std::uint32_t>(k));
        chunk.Script += '}';
    }
    chunk.ExpectedLength = chunk.Script.size();
    chunk.Script += "{/MES:0000}";
    if (script.Container) chunk.Script += "{/BIN}";
    return chunk.Messages.size();
}

// Byte for byte, but for characters that come back as the game shows them:
// nothing is lost then, and no piece need be cut.
bool ComesBackAsShown(std::string_view text, std::string_view back, bool ansiShift) {
    if (text.size() != back.size()) return false;
    // ShownAs a whole text at a time, which the compiler makes a vector loop:
    // with the shift, the top bits 10 of a letter from 80 to BF become 11.
    // Control characters come back as themselves or are lost.
    const auto* t = reinterpret_cast<const unsigned char*>(text.data());
    const auto* b = reinterpret_cast<const unsigned char*>(back.data());
    const unsigned shifting = ansiShift ? 1 : 0;
    unsigned lost = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned moved = shifting & static_cast<unsigned>((t[i] & 0xC0) == 0x80) &
                               static_cast<unsigned>((t[i] | 0x40) == b[i]);
        lost |= static_cast<unsigned>(t[i] != b[i]) & ~moved;
    }
    return lost == 0;
}

// Every message of the chunk comes back as it stands, or with only characters
// the game shows as others: the common case, told without parsing what came
// back. Such a character comes back as another from 80 up, never as a brace,
// so each message comes back at its place.
bool ComesBackWhole(std::string_view back, const Chunk& chunk, bool ansiShift) {
    const std::string_view expected = std::string_view(chunk.Script).substr(0, chunk.ExpectedLength);
    return back.size() >= expected.size() &&
           ComesBackAsShown(expected, back.substr(0, expected.size()), ansiShift) &&
           back.substr(expected.size()).starts_with("{/MES:");
}

}  // namespace

void CheckLostText(LintSubject& subject) {
    const ParsedScript& script = subject.Script();
    const bool ansi = subject.Options().AnsiShift;
    // Messages as the decompiler wrote them are not the translator's doing.
    std::vector<const Message*> edited;
    for (const Message& message : script.Messages) {
        if (subject.Unchanged(message) || !message.Marked ||
            (script.Bytes.LoneLineEnd && HasLoneLineEnd(script.BytesOf(message))) ||
            HasBrokenTag(script, message) || CompilesAsWritten(script, message))
            continue;
        // A block whose count is wrong compiles to a table that cuts its
        // messages elsewhere; the counts check reports it.
        const Block& block = script.Blocks[message.Block];
        const auto announced = ReadField(script.TextOf(script.Tags[block.Header]), 5, 8);
        if (announced && *announced == block.MessageCount) edited.push_back(&message);
    }
    const auto kind = script.Container ? MessageFileKind::BinContainer : MessageFileKind::MesBlock;
    std::string& backText = subject.Memory().ReturnedText;
    ParsedScript& returned = subject.Memory().Returned;
    // One chunk at a time, so that only one is ever copied.
    Chunk chunk;
    for (std::size_t first = 0; first < edited.size();) {
        first += NextChunk(script, edited, first, chunk);
        std::vector<std::uint8_t> compiled;
        try {
            compiled = CompileInMemory(std::string(chunk.Script), ansi);
        } catch (const platform::ConversionError&) {
            continue;  // the compile would stop; the number check says where
        }
        DecompileInMemory(compiled, kind, ansi, backText);
        if (ComesBackWhole(backText, chunk, ansi)) continue;
        ParseScriptInto(backText, returned);
        if (returned.Messages.size() != chunk.Messages.size()) continue;
        for (std::size_t k = 0; k < chunk.Messages.size(); ++k) {
            const Message& message = *chunk.Messages[k];
            const Message& back = returned.Messages[k];
            // It comes back as it stands (the markers are numbered afresh in
            // the batch), or with only characters the game shows as others,
            // which the charset check reports.
            if (ComesBackAsShown(TextOf(script, message), TextOf(returned, back), ansi)) continue;
            const MessagePieces cut = Cut(MessageTokens(script, message), script.Text, script.Container, ansi);
            ReportDropped(subject, cut);
            const MessagePieces cutBack = Cut(MessageTokens(returned, back), returned.Text, script.Container, ansi);
            ReportUnmatched(subject, cut.Pieces, Unmatched(cut.Pieces, cutBack.Pieces));
        }
    }
}

}  // namespace scrivolt::lint
