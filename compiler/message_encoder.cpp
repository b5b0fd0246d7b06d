#include "compiler/message_encoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/line_start.h"
#include "compiler/script_scanner.h"
#include "compiler/tag_reader.h"
#include "compiler/tag_table.h"
#include "compiler/writing_bytes.h"
#include "format/byte_lanes.h"
#include "format/character_mapping.h"
#include "format/message_format.h"
#include "platform/cp1251.h"
#include "platform/hex_field.h"
#include "platform/latin_case.h"

namespace scrivolt {

namespace {

using namespace format;

// Spacing marks of a run: the positions 1 to 255 that the close tag names,
// each with the value of the first pair that names it, in position order. FC
// and the value follow the run's k-th byte or character when k is such a
// position. Kept as a short list rather than a table of every position, so
// that a close tag costs its own pairs and nothing more.
class SpacingMarks {
public:
    struct Mark {
        std::uint8_t Position;
        std::uint8_t Value;
    };

    // The pairs "ppvv|" of a close tag's text from character `from` on; a
    // last group without its fifth character is dropped.
    static SpacingMarks Parse(std::string_view tagText, std::size_t from) {
        SpacingMarks marks;
        if (tagText.size() < from) return marks;
        const std::string_view groups = tagText.substr(from - 1);
        for (std::size_t group = 0; group + 5 <= groups.size(); group += 5) {
            const std::string_view text = groups.substr(group, 5);
            const auto position = static_cast<std::uint8_t>(NumberField(text, 1, 2));
            const auto value = static_cast<std::uint8_t>(NumberField(text, 3, 4));
            if (position == 0) continue;  // no character stands before position 0
            if (marks.count_ == marks.marks_.size()) {
                marks.Order();
                // Every position is named: later pairs change nothing.
                if (marks.count_ == marks.marks_.size()) break;
            }
            marks.ordered_ = marks.ordered_ && (marks.count_ == 0 || marks.marks_[marks.count_ - 1].Position < position);
            marks.marks_[marks.count_++] = {position, value};
        }
        marks.Order();
        return marks;
    }

    // No marks. User-provided, so that an empty list is made without
    // zero-filling the room for 255 marks.
    SpacingMarks() noexcept {}

    std::span<const Mark> InOrder() const { return {marks_.data(), count_}; }

private:
    // Pairs come in position order as the decompiler writes them; others are
    // put in order, the first of each position kept.
    void Order() {
        if (ordered_) return;
        const auto begin = marks_.begin();
        const auto end = begin + static_cast<std::ptrdiff_t>(count_);
        std::stable_sort(begin, end, [](const Mark& a, const Mark& b) { return a.Position < b.Position; });
        count_ = static_cast<std::size_t>(
            std::unique(begin, end, [](const Mark& a, const Mark& b) { return a.Position == b.Position; }) - begin);
        ordered_ = true;
    }

    std::array<Mark, 255> marks_;  // one for each position 1 to 255 at most, once ordered
    std::size_t count_ = 0;
    bool ordered_ = true;
};

// Calls `item(k)` for each k from 1 to `count` and `mark(value)` after each
// k that `marks` names, with no test of the marks between them. For a part
// of a run, the `count` positions after its first `before`: k counts in the part.
template <typename Item, typename MarkAfter>
void WithMarks(std::size_t count, const SpacingMarks& marks, Item&& item, MarkAfter&& mark, std::size_t before = 0) {
    std::size_t k = 1;
    for (const SpacingMarks::Mark& next : marks.InOrder()) {
        if (next.Position <= before) continue;
        if (next.Position - before > count) break;
        for (; k <= next.Position - before; ++k) item(k);
        mark(next.Value);
    }
    for (; k <= count; ++k) item(k);
}

constexpr std::uint8_t EndCodeOf(TagKind kind) {
    switch (kind) {
        case TagKind::EndStringEnd: return EndCodeEnd;
        case TagKind::EndStringNext: return EndCodeNext;
        default: return EndCodeString;
    }
}

// WritingByte of every character, for the characters encoded one at a time.
using ByteTable = std::array<std::uint8_t, 256>;

const ByteTable& WritingBytes(bool binMode, bool ansiShift) {
    static const std::array<ByteTable, 4> tables = [] {
        std::array<ByteTable, 4> built{};
        for (int variant = 0; variant < 4; ++variant) {
            for (int c = 0; c < 256; ++c)
                built[variant][c] = WritingByte(static_cast<std::uint8_t>(c), (variant & 1) != 0, (variant & 2) != 0);
        }
        return built;
    }();
    return tables[(binMode ? 1 : 0) | (ansiShift ? 2 : 0)];
}

// The bytes of every character of a JAP run other than a placeholder, built
// once from the format's mapping.
const std::array<EncodedChar, 256>& JapBytes() {
    static const std::array<EncodedChar, 256> table = [] {
        std::array<EncodedChar, 256> built{};
        for (int c = 0; c < 256; ++c) built[c] = EncodeExtendedChar(static_cast<std::uint8_t>(c));
        return built;
    }();
    return table;
}

class MessageEncoder {
public:
    MessageEncoder(CompileState& state, const EncoderServices& services)
        : state_(state),
          services_(services),
          writingBytes_(WritingBytes(state.BinMode, services.AnsiShift)),
          messageStart_(state.OutFile.Position()),
          out_(state.MessageBytes),
          japText_(state.JapText),
          japInPlace_(state.JapTextInPlace),
          japCodes_(state.JapCodes),
          spacingBytes_(state.SpacingBytes) {
        out_.Clear();
        japText_.Clear();
        japInPlace_.clear();
        japCodes_.clear();
        spacingBytes_.Clear();
    }

    // The message's bytes are gathered in memory and stored at the output
    // position in one write, also when an error ends the message.
    EncodedMessage Run() {
        try {
            EncodeUntilMessageEnd();
        } catch (...) {
            Store();
            throw;
        }
        Store();
        return result_;
    }

private:
    // Nothing written leaves the output as it is, even past its end.
    void Store() {
        if (!out_.Empty()) state_.OutFile.Write(out_.Bytes());
    }

    // A message grown past StoreAbove goes to the output in parts, so that
    // its bytes are not held twice. The last two stay, for an end tag to
    // step back over.
    static constexpr std::size_t StoreAbove = std::size_t{1} << 20;
    void StorePartIfLarge() {
        if (out_.Size() <= StoreAbove) return;
        const std::size_t part = out_.Size() - 2;
        state_.OutFile.Write(out_.Bytes().first(part));
        std::copy_n(out_.Data() + part, 2, out_.Data());
        out_.Truncate(2);
        stored_ += part;
    }

    // Room in the output for `bytes` more of the message besides those in
    // hand, and for the rest of the message and its block's end after them,
    // so that a large message does not grow the image by copies.
    void ExpectLarge(std::size_t bytes) {
        if (bytes > StoreAbove) state_.OutFile.ExpectWrite(out_.Size() + bytes + StoreAbove);
    }

    void EncodeUntilMessageEnd() {
        while (!AtScriptEnd(state_) && !stopped_) {
            if (AtTagStart(state_)) {
                if (const std::optional<std::uint16_t> code = ReadJapCodeTag(state_)) AddJapCode(*code);
                else if (const std::optional<MatchedTag> frequent = ReadFrequentTag(state_)) ApplyTag(*frequent);
                else ApplyTag(ReadMatchedTag(state_));
            } else if (extMode_) {
                while (!AtScriptEnd(state_) && !AtTagStart(state_)) EncodeExtUnit();
            } else {
                while (!AtScriptEnd(state_) && !AtTagStart(state_)) {
                    if (japRunOpen_) CollectJapText();
                    else if (linePlace_ == LinePlace::Writing) WritePlainText(spacingRunOpen_ ? spacingBytes_ : out_);
                    else EncodeTextChar();
                }
            }
        }
    }

    // A "{JAP:xxxx}" code joins the JAP run as a placeholder.
    void AddJapCode(std::uint16_t code) {
        japText_.Append(0);
        japCodes_.push_back({{PrefixExtended, static_cast<std::uint8_t>(code & 0xFF), static_cast<std::uint8_t>(code >> 8)}, 3});
    }

    void Emit(std::uint8_t value) { out_.Append(value); }
    void EmitWord(std::uint16_t value) {
        Emit(static_cast<std::uint8_t>(value & 0xFF));
        Emit(static_cast<std::uint8_t>(value >> 8));
    }

    // Where the run of text from ScriptPos stops: at the next brace (a tag or
    // a "{{") or at the script's end.
    std::size_t TextRunEnd() const {
        const char* const text = state_.ScriptData;
        const auto* brace = static_cast<const char*>(
            std::memchr(text + state_.ScriptPos, '{', state_.ScriptSize - state_.ScriptPos));
        return brace != nullptr ? static_cast<std::size_t>(brace - text) : state_.ScriptSize;
    }

    // Most runs of text between two tags are short: when the next "{" stands
    // within the sixteen bytes ahead, the run is found and stored in one
    // block, with no loop over its characters and no copy call.
    struct ShortRun {
        format::Bytes16 Characters;  // the sixteen bytes from the read position
        std::size_t Length;          // the run's, up to the "{"
    };

    std::optional<ShortRun> ShortRunAhead() const {
        if (state_.ScriptSize - state_.ScriptPos < 16) return std::nullopt;
        const format::Bytes16 characters = format::LoadBytes16(state_.ScriptData + state_.ScriptPos);
        const std::size_t length = format::FirstLane(characters == '{');
        if (length == 16) return std::nullopt;
        return ShortRun{characters, length};
    }

    // Stores all sixteen bytes, of which the run's count, and reads on past it.
    void StoreShortRun(ByteBuffer& target, format::Bytes16 bytes, std::size_t length) {
        format::StoreBytes16(target.Extend(16), bytes);
        target.Truncate(target.Size() - 16 + length);
        state_.ScriptPos += length;
        if (!AtTagStart(state_)) EncodeTextChar();  // "{{"
    }

    // Inside a JAP run every character is collected unchanged.
    void CollectJapText() {
        if (const std::optional<ShortRun> run = ShortRunAhead()) {
            StoreShortRun(japText_, run->Characters, run->Length);
            return;
        }
        const std::size_t stop = TextRunEnd();
        const std::string_view text = state_.Script().substr(state_.ScriptPos, stop - state_.ScriptPos);
        if (text.size() >= InPlaceFrom) japInPlace_.push_back({japText_.Size(), text});
        else japText_.Append(text);
        state_.ScriptPos = stop;
        if (stop < state_.ScriptSize && !AtTagStart(state_)) EncodeTextChar();  // "{{"
    }

    // The common case, the body of a string or of a spacing run: every
    // character up to the next brace is written into `target` as a run,
    // just as EncodeTextChar would store them one by one once past the line start.
    void WritePlainText(ByteBuffer& target) {
        if (const std::optional<ShortRun> run = ShortRunAhead()) {
            StoreShortRun(target, WritingBytes16(run->Characters, state_.BinMode, services_.AnsiShift), run->Length);
            return;
        }
        const std::size_t stop = TextRunEnd();
        const std::size_t count = stop - state_.ScriptPos;
        const char* const from = state_.ScriptData + state_.ScriptPos;
        if (&target == &out_) ExpectLarge(count);
        WritePlainRun(from, count, target.Extend(count), state_.BinMode, services_.AnsiShift);
        if (&target == &out_) StorePartIfLarge();
        state_.ScriptPos = stop;
        if (stop < state_.ScriptSize && !AtTagStart(state_)) EncodeTextChar();  // "{{"
    }

    // One text character under the line-start rule, or into an open run.
    void EncodeTextChar() {
        std::uint8_t c = NextChar(state_);
        if (c == '{') c = NextChar(state_);  // the second brace of "{{"
        if (japRunOpen_) {
            japText_.Append(c);
            return;
        }
        const LineStep step = StepLineStart(linePlace_, c);
        linePlace_ = step.Next;
        if (!step.Written) return;
        const std::uint8_t b = writingBytes_[c];
        if (spacingRunOpen_) spacingBytes_.Append(b);
        else Emit(b);
    }

    // One EXT unit: a line break (written as nothing) or four hexadecimal
    // digits written as a word; bad digits are reported as written. A unit
    // cut off by the script's end is dropped.
    void EncodeExtUnit() {
        const std::size_t left = state_.ScriptSize - state_.ScriptPos;
        const std::string_view text = state_.Script();
        if (left >= 2 && text.substr(state_.ScriptPos, 2) == "\r\n") {
            state_.ScriptPos += 2;
            return;
        }
        if (left < 4) {
            state_.ScriptPos = state_.ScriptSize;
            return;
        }
        const std::string_view digits = text.substr(state_.ScriptPos, 4);
        state_.ScriptPos += 4;
        EmitWord(static_cast<std::uint16_t>(platform::ConvertHexField(digits)));
    }

    void StopAt(MessageStop stop) {
        result_.Stop = stop;
        stopped_ = true;
    }

    // The log shows a tag as it was matched: upper-cased.
    static std::string ShownTag(std::string_view text) { return platform::Cp1251ToUtf8(platform::UpperLatin(text)); }

    // The text is as written: matching and number fields do not depend on case.
    void ApplyTag(const MatchedTag& tag) {
        const std::string_view text = tag.Text;
        const TagEntry* const entry = tag.Entry;
        if (entry == nullptr) {
            if (services_.Log.TakesLines())
                services_.Log.AppendLine("Такого не знаю: {" + ShownTag(text) + "}, проверяй исходник!");
            return;
        }
        if (entry->Counted) ++result_.CountedTags;
        if (const TagBytes& bytes = entry->Bytes; bytes.First != 0) {
            const auto second = bytes.FieldFirst != 0
                                    ? static_cast<std::uint8_t>(NumberField(text, bytes.FieldFirst, bytes.FieldLast))
                                    : (state_.BinMode ? bytes.SecondBin : bytes.SecondMes);
            Emit(bytes.First);
            Emit(second);
            return;
        }
        switch (entry->Kind) {
            case TagKind::EndStringEnd:
            case TagKind::EndStringNext:
            case TagKind::EndString: WriteEndTag(EndCodeOf(entry->Kind)); break;
            case TagKind::EndStringCode: WriteEndTag(static_cast<std::uint8_t>(NumberField(text, 6, 7))); break;
            case TagKind::ExtString:
                // The two characters after the tag are its line break.
                state_.ScriptPos = std::min(state_.ScriptPos + 2, state_.ScriptSize);
                extMode_ = true;
                break;
            case TagKind::String:
                Emit(StringStartLow);
                Emit(StringStartHigh);
                break;
            case TagKind::JapCloseMarked: CloseJapRun(SpacingMarks::Parse(text, 7)); break;
            case TagKind::JapClose: CloseJapRun(SpacingMarks()); break;
            case TagKind::JapCode: AddJapCode(static_cast<std::uint16_t>(NumberField(text, 5, 8))); break;
            case TagKind::JapOpen:
                japText_.Clear();
                japInPlace_.clear();
                japCodes_.clear();
                japCodeNext_ = 0;
                japRunOpen_ = true;
                break;
            case TagKind::MessageEnd:
                // An EXT string cut off by its message's end (no end mark) ends
                // with the message, as the decompiler reads it.
                extMode_ = false;
                StopAt(MessageStop::MessageEnd);
                break;
            case TagKind::Driver: {
                const auto first = static_cast<std::uint8_t>(NumberField(text, 5, 6));
                const auto second = static_cast<std::uint8_t>(NumberField(text, 8, 9));
                Emit(first);
                Emit(second);
                break;
            }
            case TagKind::BlockEnd:
                result_.ExpectedTagCount = static_cast<std::int32_t>(NumberField(text, 6, 9));
                StopAt(MessageStop::BlockEnd);
                break;
            case TagKind::BlockHeader:
            case TagKind::ContainerHeader:
                if (services_.Log.TakesLines())
                    services_.Log.AppendLine("Хм... Неожиданно {" + ShownTag(text) + "}!");
                break;
            case TagKind::ContainerEnd: StopAt(MessageStop::ContainerEnd); break;
            case TagKind::SpacingClose: CloseSpacingRun(SpacingMarks::Parse(text, 11)); break;
            case TagKind::SpacingOpen:
                spacingBytes_.Clear();
                spacingRunOpen_ = true;
                break;
            default: break;
        }
    }

    // FF FF, a pad 00 when that ends at an odd position, then the word 00 cc.
    // Outside EXT strings the end tag first steps back over the line break
    // before it, but never before the start of the current message. It writes
    // at least as much as it steps back over, so stepping back is cutting off.
    void WriteEndTag(std::uint8_t endCode) {
        if (!extMode_) out_.Truncate(out_.Size() - std::min<std::size_t>(2, out_.Size()));
        Emit(EndMarkByte);
        Emit(EndMarkByte);
        if ((messageStart_ + stored_ + out_.Size()) % 2 != 0) Emit(PadByte);
        Emit(PadByte);
        Emit(endCode);
        extMode_ = false;
        linePlace_ = LinePlace::Start;
    }

    // Writes the collected characters; a close tag without a new "{JAP}"
    // writes them again.
    void CloseJapRun(const SpacingMarks& marks) {
        // A placeholder with no code left (a NUL typed into the run, or a
        // second close tag) writes nothing: the entry after the last code.
        codeCount_ = japCodes_.size();
        japCodes_.push_back({{0, 0, 0}, 0});
        std::size_t characters = japText_.Size();
        for (const CompileState::TextInPlace& stretch : japInPlace_) characters += stretch.Text.size();
        ExpectLarge(MostCodeBytes * characters + 2 * marks.InOrder().size());
        // The copied text with the stretches read in place between its bytes, in order.
        const std::span<const std::uint8_t> copied = japText_.Bytes();
        std::size_t done = 0;  // characters of the run written
        std::size_t from = 0;  // in the copied text
        const auto write = [&](std::span<const std::uint8_t> text) {
            for (std::size_t at = 0; at < text.size(); at += PartCharacters) {
                const std::span<const std::uint8_t> part = text.subspan(at, std::min(PartCharacters, text.size() - at));
                WriteJapPart(part, marks, done);
                done += part.size();
                StorePartIfLarge();
            }
        };
        for (const CompileState::TextInPlace& stretch : japInPlace_) {
            write(copied.subspan(from, stretch.At - from));
            from = stretch.At;
            write({reinterpret_cast<const std::uint8_t*>(stretch.Text.data()), stretch.Text.size()});
        }
        write(copied.subspan(from));
        japCodes_.pop_back();
        japRunOpen_ = false;
    }

    // Three bytes and a mark per character at most, and no more than one mark a position.
    static constexpr std::size_t MostCodeBytes = 3;
    static constexpr std::size_t MostBytesPerCharacter = MostCodeBytes + 2;
    // Characters written at a time, so that the room they take stays small.
    static constexpr std::size_t PartCharacters = std::size_t{64} * 1024;
    // A stretch of a JAP run's text as long as this is read where it lies.
    static constexpr std::size_t InPlaceFrom = std::size_t{4} * 1024;

    // Characters of the run after its first `before`, with the marks that fall among them.
    void WriteJapPart(std::span<const std::uint8_t> text, const SpacingMarks& marks, std::size_t before) {
        const auto& japBytes = JapBytes();
        // Room for the longest case, so that the loop stores through a plain pointer.
        std::uint8_t* to = out_.Extend(text.size() * MostBytesPerCharacter);
        // Stores through a byte pointer may alias any member, so the loop
        // reads the run through locals that the stores cannot touch.
        const std::span<const EncodedChar> codes = japCodes_;
        const std::size_t codeCount = codeCount_;
        std::size_t codeNext = japCodeNext_;
        // Characters and placeholders mix at random, so the two are told
        // apart by a select rather than a branch that would often guess wrong.
        const auto character = [&](std::size_t k) {
            const std::uint8_t c = text[k - 1];
            const bool placeholder = c == 0;
            const auto code = std::bit_cast<std::uint32_t>(codes[std::min(codeNext, codeCount)]);
            const auto plain = std::bit_cast<std::uint32_t>(japBytes[c]);
            const std::uint32_t pick = 0U - static_cast<std::uint32_t>(placeholder);
            const auto encoded = std::bit_cast<EncodedChar>((code & pick) | (plain & ~pick));
            // All three bytes are stored whatever the size: a fixed-size
            // copy compiles to two moves instead of a library call.
            std::memcpy(to, encoded.Bytes, sizeof encoded.Bytes);
            to += encoded.Size;
            codeNext += placeholder ? 1 : 0;
        };
        WithMarks(
            text.size(), marks, character,
            [&](std::uint8_t value) {
                *to++ = PrefixSpacing;
                *to++ = value;
            },
            before);
        japCodeNext_ = codeNext;
        out_.Truncate(static_cast<std::size_t>(to - out_.Data()));
    }

    void CloseSpacingRun(const SpacingMarks& marks) {
        WithMarks(
            spacingBytes_.Size(), marks, [&](std::size_t k) { Emit(spacingBytes_[k - 1]); },
            [&](std::uint8_t value) {
                Emit(PrefixSpacing);
                Emit(value);
            });
        spacingRunOpen_ = false;
    }

    CompileState& state_;
    const EncoderServices& services_;
    const ByteTable& writingBytes_;
    const std::uint64_t messageStart_;
    ByteBuffer& out_;  // the message's bytes so far, but for the first stored_ of them
    std::size_t stored_ = 0;  // the message's bytes already in the output
    LinePlace linePlace_ = LinePlace::Start;  // of the message part being read
    bool extMode_ = false;  // inside an EXT string: text is hexadecimal words
    bool stopped_ = false;  // a tag has ended the message
    EncodedMessage result_;

    // Run state: lives for one message, so a run still open at its end is
    // dropped. The buffers are the state's, emptied for each message.
    bool japRunOpen_ = false;
    ByteBuffer& japText_;  // raw characters; 00 is a placeholder for a code
    std::vector<CompileState::TextInPlace>& japInPlace_;  // long stretches among them, in order
    std::vector<EncodedChar>& japCodes_;  // the bytes of each code, in order
    std::size_t japCodeNext_ = 0;
    std::size_t codeCount_ = 0;  // the codes of the run being written; past them one that writes nothing
    bool spacingRunOpen_ = false;
    ByteBuffer& spacingBytes_;
};

}  // namespace

void WriteWords(CompileState& state, std::span<const std::uint16_t> words) {
    std::vector<std::uint8_t> bytes(2 * words.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
        bytes[2 * i] = static_cast<std::uint8_t>(words[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<std::uint8_t>(words[i] >> 8);
    }
    state.OutFile.Write(bytes);
}

EncodedMessage EncodeMessage(CompileState& state, const EncoderServices& services) {
    return MessageEncoder(state, services).Run();
}

}  // namespace scrivolt
