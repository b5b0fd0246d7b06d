// lost-text: text that the compile would drop. The script is compiled in
// memory and the result decompiled again; each message is then compared with
// the script's, piece by piece, where a piece is a character as the game will
// show it or a tag by the bytes it writes. Layout that the compiler ignores by
// design (the line break that opens a string's body, the one before an end
// tag) is left out on both sides, so an equivalent layout is no finding.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "compiler/line_start.h"
#include "compiler/round_trip_check.h"
#include "format/character_mapping.h"
#include "format/hex_notation.h"
#include "lint/checks/checks.h"
#include "lint/sequence_match.h"
#include "lint/tag_key.h"
#include "platform/file_error.h"
#include "platform/latin_case.h"
#include "platform/text_sink.h"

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

// A piece's key as a number: a character's own byte, or from 256 on a tag's
// key interned for the message, so that a piece costs no string of its own
// (a message may hold millions). A tag key of one character is that
// character's, as it comes back as one.
class KeyTable {
public:
    std::uint32_t Of(std::string key) {
        if (key.size() == 1) return static_cast<std::uint8_t>(key[0]);
        const auto [place, added] = ids_.try_emplace(std::move(key), static_cast<std::uint32_t>(256 + ids_.size()));
        return place->second;
    }

private:
    std::unordered_map<std::string, std::uint32_t> ids_;
};

// A run of equal pieces side by side, each a character as the game will show
// it or a tag by the bytes it writes: a message of millions of one letter or
// one unknown tag is a few runs, not millions of records.
struct Piece {
    std::uint32_t Key = 0;
    std::uint32_t Offset = 0;  // of its first character or tag in the script
    std::uint32_t End = 0;     // past its last
    std::uint32_t First = 0;   // the ordinal of its first piece among the message's
    std::uint32_t Count = 1;
    std::uint32_t TagTextLength = 0;  // a tag's text between its braces, from Offset + 1
    bool Tag = false;
    bool EndTagOnTextLine = false;  // an end tag with no line break before it: it writes over two bytes of text

    std::size_t Width() const { return (End - Offset) / Count; }
    std::size_t Beyond() const { return std::size_t{First} + Count; }
};

struct Dropped {
    std::size_t Offset;
    std::size_t End;
    bool OnStringLine;  // after "{STR}" rather than after an end tag
};

struct MessagePieces {
    std::vector<Piece> Pieces;  // runs, in order
    std::size_t Total = 0;      // pieces in all
    // Characters before the first line break of a string part, which the compiler drops.
    std::vector<Dropped> Drops;

    void Add(const Piece& piece) {
        if (!Pieces.empty()) {
            Piece& last = Pieces.back();
            if (last.Key == piece.Key && last.Tag == piece.Tag && !last.EndTagOnTextLine && !piece.EndTagOnTextLine &&
                last.End == piece.Offset && last.Width() == std::size_t{piece.End} - piece.Offset) {
                last.End = piece.End;
                ++last.Count;
                ++Total;
                return;
            }
        }
        Pieces.push_back(piece);
        Pieces.back().First = static_cast<std::uint32_t>(Total);
        ++Total;
    }
    // The last two pieces have these keys.
    bool LastTwoAre(std::uint32_t before, std::uint32_t last) const {
        if (Total < 2 || Pieces.back().Key != last) return false;
        return Pieces.back().Count >= 2 ? before == last : Pieces[Pieces.size() - 2].Key == before;
    }
    void DropLast(std::size_t pieces) {
        for (; pieces > 0; --pieces, --Total) {
            Piece& last = Pieces.back();
            if (last.Count == 1) {
                Pieces.pop_back();
                continue;
            }
            last.End = static_cast<std::uint32_t>(last.End - last.Width());
            --last.Count;
        }
    }
};

MessagePieces Cut(const ParsedScript& script, const Message& message, bool binMode, bool ansiShift, KeyTable& keys) {
    MessagePieces cut;
    LinePlace linePlace = LinePlace::Start;
    bool jap = false;
    bool ext = false;
    bool afterString = false;  // the part began with "{STR}": dropped text stands on its line
    const auto character = [&](const Token& token, char shown) {
        Piece piece;
        piece.Key = static_cast<std::uint8_t>(shown);
        piece.Offset = token.Offset;
        piece.End = static_cast<std::uint32_t>(token.End());
        cut.Add(piece);
    };
    const auto onTag = [&](const Token& token) {
        bool onTextLine = false;
        if (token.IsEndTag()) {
            const bool lineBreakBefore = cut.LastTwoAre('\r', '\n') && linePlace == LinePlace::Writing;
            if (!ext && lineBreakBefore) cut.DropLast(2);
            else if (!ext) onTextLine = true;
            ext = false;
            linePlace = LinePlace::Start;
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
        const std::string_view tagText = token.TextIn(script.Text);
        Piece piece;
        piece.Key = keys.Of(TagKey(token, tagText, binMode));
        piece.Offset = token.Offset;
        piece.End = static_cast<std::uint32_t>(token.End());
        piece.TagTextLength = static_cast<std::uint32_t>(tagText.size());
        piece.Tag = true;
        piece.EndTagOnTextLine = onTextLine;
        cut.Add(piece);
    };
    const auto onChar = [&](const Token& token) {
        if (token.SkippedByExt()) return;
        const auto c = static_cast<std::uint8_t>(token.Character);
        if (ext) {
            if (c != '\r' && c != '\n') character(token, platform::UpperLatin(token.Character));
            return;
        }
        if (jap) {
            character(token, token.Character);
            return;
        }
        const LineStep step = StepLineStart(linePlace, c);
        linePlace = step.Next;
        if (step.Written) character(token, static_cast<char>(ShownAs(c, ansiShift)));
        else if (c != '\r' && c != '\n') cut.Drops.push_back({token.Offset, token.End(), afterString});
    };
    ForEachPiece(script, message, onChar, onTag);
    return cut;
}

// The run that holds piece `ordinal`.
std::size_t RunOf(const std::vector<Piece>& runs, std::size_t ordinal) {
    const auto after = std::upper_bound(runs.begin(), runs.end(), ordinal,
                                        [](std::size_t k, const Piece& run) { return k < run.First; });
    return static_cast<std::size_t>(after - runs.begin()) - 1;
}

// The keys of pieces [from, to), one by one.
std::vector<std::uint32_t> KeysOf(const std::vector<Piece>& runs, std::size_t from, std::size_t to) {
    std::vector<std::uint32_t> keys;
    keys.reserve(to - from);
    for (std::size_t r = from < to ? RunOf(runs, from) : runs.size(); keys.size() < to - from; ++r)
        keys.insert(keys.end(), std::min(runs[r].Beyond(), to) - std::max<std::size_t>(runs[r].First, from),
                    runs[r].Key);
    return keys;
}

// The pieces of the script that have no partner in what comes back, as the
// piece-by-piece match finds them: the common start and end a run at a time,
// and only a middle small enough to compare in full one piece at a time.
std::vector<bool> Unmatched(const MessagePieces& script, const MessagePieces& back) {
    std::vector<bool> lost(script.Total, true);
    const auto& a = script.Pieces;
    const auto& b = back.Pieces;
    std::size_t head = 0;
    for (std::size_t ra = 0, rb = 0; ra < a.size() && rb < b.size() && a[ra].Key == b[rb].Key;) {
        const std::size_t common = std::min(a[ra].Beyond(), b[rb].Beyond()) - head;
        std::fill_n(lost.begin() + static_cast<std::ptrdiff_t>(head), common, false);
        head += common;
        if (head == a[ra].Beyond()) ++ra;
        if (head == b[rb].Beyond()) ++rb;
    }
    std::size_t tail = 0;
    for (std::size_t ra = a.size(), rb = b.size(); ra > 0 && rb > 0 && a[ra - 1].Key == b[rb - 1].Key;) {
        // What is left of each run once the end matched so far is taken off.
        const std::size_t inA = script.Total - tail - a[ra - 1].First;
        const std::size_t inB = back.Total - tail - b[rb - 1].First;
        const std::size_t room = std::min(script.Total, back.Total) - head - tail;
        const std::size_t common = std::min({inA, inB, room});
        if (common == 0) break;
        tail += common;
        std::fill_n(lost.begin() + static_cast<std::ptrdiff_t>(script.Total - tail), common, false);
        if (common == inA) --ra;
        if (common == inB) --rb;
    }
    const std::size_t n = script.Total - head - tail;
    const std::size_t m = back.Total - head - tail;
    constexpr std::size_t MostCells = 4'000'000;  // as MatchSequencesBy compares in full
    if (n == 0 || m == 0 || n * m > MostCells) return lost;
    const std::vector<std::uint32_t> ka = KeysOf(a, head, head + n);
    const std::vector<std::uint32_t> kb = KeysOf(b, head, head + m);
    MatchSequencesBy(
        n, m, [&](std::size_t i, std::size_t j) { return ka[i] == kb[j]; },
        [&](std::size_t i, std::size_t) { lost[head + i] = false; });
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

void ReportUnmatched(LintSubject& subject, const MessagePieces& cut, const std::vector<bool>& lost) {
    const ParsedScript& script = subject.Script();
    const auto& runs = cut.Pieces;
    std::size_t r = 0;  // the run of the piece last asked for; pieces are asked for in order
    const auto runOf = [&](std::size_t k) -> const Piece& {
        while (runs[r].Beyond() <= k) ++r;
        return runs[r];
    };
    const auto startOf = [&](std::size_t k) {
        const Piece& run = runOf(k);
        return run.Offset + (k - run.First) * run.Width();
    };
    for (std::size_t k = 0; k < cut.Total;) {
        if (!lost[k]) {
            ++k;
            continue;
        }
        std::size_t last = k;
        while (last + 1 < cut.Total && lost[last + 1]) ++last;
        const std::size_t start = startOf(k);
        const std::size_t end = startOf(last) + runOf(last).Width();
        const std::string_view text = script.Text.substr(start, end - start);
        std::string message = subject.MessagePrefix(start) + "«" + subject.Shown(text) + "» ";
        if (last + 1 < cut.Total && runOf(last + 1).EndTagOnTextLine) {
            const Piece& endTag = runOf(last + 1);
            message += "пропадёт: конечный тег {" +
                       subject.Shown(script.Text.substr(endTag.Offset + std::size_t{1}, endTag.TagTextLength)) +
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
    std::string Script;  // handed to the compile, which takes it; none for a message alone
    // "{BIN:0001}{MES:nnnn}" or "{MES:nnnn}": then each message with its
    // marker as the decompiler numbers it is what comes back when nothing is lost.
    std::string Header;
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
    chunk.Header = script.Container ? "{BIN:0001}{MES:" : "{MES:";
    format::AppendHex4(chunk.Header, static_cast<std::uint32_t>(chunk.Messages.size()));
    chunk.Header += '}';
    // A message alone, of any size, is compiled where it lies with its own marker.
    if (chunk.Messages.size() == 1) return 1;
    constexpr std::size_t Frame = sizeof "{BIN:0001}{MES:0000}{/MES:0000}{/BIN}";
    chunk.Script.reserve(bytes + Frame + chunk.Messages.size() * (sizeof "{@:0000}" - 1));
    chunk.Script = chunk.Header;
    // Each message's text, and a marker numbered as the decompiler will
    // number it; the compiler reads no number from a marker.
    for (std::size_t k = 0; k < chunk.Messages.size(); ++k) {
        chunk.Script += TextOf(script, *chunk.Messages[k]);
        chunk.Script += "{@:";
        format::AppendHex4(chunk.Script, static_cast<std::uint32_t>(k));
        chunk.Script += '}';
    }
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
bool ComesBackWhole(std::string_view back, const ParsedScript& script, const Chunk& chunk, bool ansiShift) {
    std::size_t at = 0;
    const auto next = [&](std::string_view expected) {
        if (back.size() - at < expected.size() ||
            !ComesBackAsShown(expected, back.substr(at, expected.size()), ansiShift))
            return false;
        at += expected.size();
        return true;
    };
    if (!next(chunk.Header)) return false;
    std::string marker;
    for (std::size_t k = 0; k < chunk.Messages.size(); ++k) {
        marker = "{@:";
        format::AppendHex4(marker, static_cast<std::uint32_t>(k));
        marker += '}';
        if (!next(TextOf(script, *chunk.Messages[k])) || !next(marker)) return false;
    }
    return back.substr(at).starts_with("{/MES:");
}

// Appends to the lint's string, which keeps its room from chunk to chunk.
// What comes back of a message is no more than its block's 16-bit table
// reaches, however large the compiled message, so the room made first is at
// most a chunk's: room for twice a compiled message of megabytes would only
// be address space taken.
class ReturnedTextSink final : public platform::TextSink {
public:
    ReturnedTextSink(std::string& text, std::size_t compiledBytes) : text_(text) {
        text_.clear();
        text_.reserve(2 * std::min(compiledBytes, 2 * ChunkBytes));
    }
    void Write(std::string_view text) override { text_.append(text); }

private:
    std::string& text_;
};

// The chunk compiled in memory and decompiled again into `back`; false when
// it does not compile. The compiled file goes before what comes back is read.
bool ReadBack(const ParsedScript& script, Chunk& chunk, bool ansi, std::string& back) {
    std::vector<std::uint8_t> compiled;
    try {
        if (chunk.Messages.size() == 1) {
            const Message& message = *chunk.Messages.front();
            compiled = CompileMessagesInMemory(script.Text.substr(message.Start, message.End - message.Start), 1,
                                               script.Container, ansi);
        } else {
            compiled = CompileInMemory(std::move(chunk.Script), ansi);
        }
    } catch (const platform::ConversionError&) {
        return false;
    }
    ReturnedTextSink sink(back, compiled.size());
    DecompileInMemory(compiled, script.Container ? MessageFileKind::BinContainer : MessageFileKind::MesBlock, ansi,
                      sink);
    return true;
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
    std::string& backText = subject.Memory().ReturnedText;
    ParsedScript& returned = subject.Memory().Returned;
    // One chunk at a time, so that only one is ever copied; a message alone is not.
    Chunk chunk;
    for (std::size_t first = 0; first < edited.size();) {
        first += NextChunk(script, edited, first, chunk);
        if (!ReadBack(script, chunk, ansi, backText)) continue;  // the compile would stop; the number check says where
        if (ComesBackWhole(backText, script, chunk, ansi)) continue;
        ParseScriptInto(backText, returned);
        if (returned.Messages.size() != chunk.Messages.size()) continue;
        for (std::size_t k = 0; k < chunk.Messages.size(); ++k) {
            const Message& message = *chunk.Messages[k];
            const Message& back = returned.Messages[k];
            // It comes back as it stands (the markers are numbered afresh in
            // the batch), or with only characters the game shows as others,
            // which the charset check reports.
            if (ComesBackAsShown(TextOf(script, message), TextOf(returned, back), ansi)) continue;
            KeyTable keys;
            const MessagePieces cut = Cut(script, message, script.Container, ansi, keys);
            ReportDropped(subject, cut);
            const MessagePieces cutBack = Cut(returned, back, script.Container, ansi, keys);
            ReportUnmatched(subject, cut, Unmatched(cut, cutBack));
        }
    }
}

}  // namespace scrivolt::lint
