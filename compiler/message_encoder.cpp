#include "compiler/message_encoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/script_scanner.h"
#include "compiler/tag_table.h"
#include "format/character_mapping.h"
#include "format/message_format.h"
#include "platform/cp1251.h"

namespace scrivolt {

namespace {

using namespace format;

// Spacing marks of a run: for each position 1 to 255, the value of the first
// pair of the close tag that names it, or -1.
using SpacingMarks = std::array<std::int16_t, 256>;

constexpr SpacingMarks NoMarks() {
    SpacingMarks marks{};
    marks.fill(-1);
    return marks;
}

// Pairs "ppvv|" from character `from` of a close tag's text; a last group
// without its fifth character is dropped.
SpacingMarks ParseMarks(std::string_view tagText, std::size_t from) {
    SpacingMarks marks = NoMarks();
    if (tagText.size() < from) return marks;
    const std::string_view groups = tagText.substr(from - 1);
    for (std::size_t group = 0; group + 5 <= groups.size(); group += 5) {
        const std::string_view text = groups.substr(group, 5);
        const auto position = static_cast<std::uint8_t>(NumberField(text, 1, 2));
        const auto value = static_cast<std::uint8_t>(NumberField(text, 3, 4));
        if (marks[position] < 0) marks[position] = value;
    }
    return marks;
}

constexpr std::int16_t MarkAfter(const SpacingMarks& marks, std::size_t k) { return k < marks.size() ? marks[k] : -1; }

constexpr std::uint8_t EndCodeOf(TagKind kind) {
    switch (kind) {
        case TagKind::EndStringEnd: return EndCodeEnd;
        case TagKind::EndStringNext: return EndCodeNext;
        default: return EndCodeString;
    }
}

// Two bytes written for a plain control tag, in MES mode and BIN mode.
struct FixedBytes {
    TagKind Kind;
    std::uint8_t First;
    std::uint8_t SecondMes;
    std::uint8_t SecondBin;
};
constexpr std::array<FixedBytes, 14> FixedTags = {{
    {TagKind::White, PrefixControl, ControlWhite, ControlWhite},
    {TagKind::Blue, PrefixControl, ControlBlue, ControlBlue},
    {TagKind::Red, PrefixControl, ControlRed, ControlRed},
    {TagKind::Green, PrefixControl, ControlGreen, ControlGreen},
    {TagKind::Yellow, PrefixControl, ControlYellow, ControlYellow},
    {TagKind::YesNo, PrefixControl, ControlYesNo, ControlYesNo},
    {TagKind::AlignVertical, PrefixControl, ControlAlignVerticalMes, ControlAlignVerticalBin},
    {TagKind::AlignHorizontal, PrefixControl, ControlAlignHorizontal, ControlAlignHorizontal},
    {TagKind::Number, PrefixControl, ControlNumber, ControlNumber},
    {TagKind::OptionEnd, PrefixControl, ControlOptionEnd, ControlOptionEnd},
    {TagKind::Option, PrefixControl, ControlDefaultOrOption, ControlOptionBin},
    {TagKind::Default, PrefixControl, ControlDefaultOrOption, ControlDefaultOrOption},
    {TagKind::Gray, PrefixControl, ControlGray, ControlGray},
    {TagKind::Brown, PrefixControl, ControlBrown, ControlBrown},
}};

// A prefix byte followed by a two-character number field.
struct PrefixedField {
    TagKind Kind;
    std::uint8_t Prefix;
    std::uint8_t First;  // field characters, counted from 1 after "{"
    std::uint8_t Last;
};
constexpr std::array<PrefixedField, 7> PrefixedTags = {{
    {TagKind::Variable, PrefixControl, 5, 6},
    {TagKind::PosY1, PrefixPosY1, 7, 8},
    {TagKind::PosY2, PrefixPosY2, 7, 8},
    {TagKind::Lnx1, PrefixLnx1, 6, 7},
    {TagKind::Lnx2, PrefixLnx2, 6, 7},
    {TagKind::Icon, PrefixIcon, 5, 6},
    {TagKind::ControlCode, PrefixControl, 3, 4},
}};

// The byte of every script character once a message part's text is being
// written (LineState 255): CR is FF, LF is FD, everything else its single-byte
// code. One table per mode and shift, built once from the format's mapping.
using ByteTable = std::array<std::uint8_t, 256>;

const ByteTable& WritingBytes(bool binMode, bool ansiShift) {
    static const std::array<ByteTable, 4> tables = [] {
        std::array<ByteTable, 4> built{};
        for (int variant = 0; variant < 4; ++variant) {
            for (int c = 0; c < 256; ++c)
                built[variant][c] = EncodeSingleByte(static_cast<std::uint8_t>(c), (variant & 1) != 0, (variant & 2) != 0);
            built[variant]['\r'] = PrefixControl;
            built[variant]['\n'] = ControlLineFeed;
        }
        return built;
    }();
    return tables[(binMode ? 1 : 0) | (ansiShift ? 2 : 0)];
}

class MessageEncoder {
public:
    MessageEncoder(CompileState& state, const EncoderServices& services)
        : state_(state),
          services_(services),
          writingBytes_(WritingBytes(state.BinMode, services.AnsiShift)),
          messageStart_(state.OutFile.Position()) {}

    void Run() {
        state_.MessageEndSeen = false;
        state_.LineState = LineStart;
        while (!AtScriptEnd(state_) && !state_.MessageEndSeen && !state_.BlockEndSeen && !state_.BinEndSeen) {
            if (AtTagStart(state_)) {
                ApplyTag(ReadTag(state_));
                continue;
            }
            if (state_.ExtMode) {
                while (!AtScriptEnd(state_) && !AtTagStart(state_)) EncodeExtUnit();
            } else {
                while (!AtScriptEnd(state_) && !AtTagStart(state_)) {
                    if (state_.LineState == LineWriting && !japRunOpen_ && !spacingRunOpen_) WritePlainText();
                    else EncodeTextChar();
                }
            }
        }
    }

private:
    // The common case, the body of a string: every character up to the next
    // brace goes out through the table, in chunks rather than byte by byte.
    void WritePlainText() {
        const char* const text = state_.ScriptText.data();
        const char* from = text + state_.ScriptPos;
        const char* const end = text + state_.ScriptSize;
        const auto* brace = static_cast<const char*>(std::memchr(from, '{', static_cast<std::size_t>(end - from)));
        const char* const stop = brace != nullptr ? brace : end;
        std::array<std::uint8_t, 512> chunk;
        while (from < stop) {
            const std::size_t count = std::min<std::size_t>(chunk.size(), static_cast<std::size_t>(stop - from));
            for (std::size_t i = 0; i < count; ++i) chunk[i] = writingBytes_[static_cast<std::uint8_t>(from[i])];
            state_.OutFile.Write(std::span<const std::uint8_t>(chunk.data(), count));
            from += count;
        }
        state_.ScriptPos = static_cast<std::size_t>(stop - text);
        // A "{{" at the stop is text: the single-character step takes it.
        if (brace != nullptr && !AtTagStart(state_)) EncodeTextChar();
    }

    void EncodeTextChar() {
        std::uint8_t c = NextChar(state_);
        if (c == '{') c = NextChar(state_);  // the second brace of "{{"
        if (japRunOpen_) {
            japText_.push_back(static_cast<char>(c));
            return;
        }
        std::uint8_t b;
        if (c == '\r') {
            b = PrefixControl;
            if (state_.LineState == LineStart) state_.LineState = LineAfterCr;
        } else if (c == '\n') {
            b = ControlLineFeed;
            if (state_.LineState == LineAfterCr) state_.LineState = LineAfterLf;
        } else {
            b = writingBytes_[c];
        }
        if (state_.LineState == LineWriting) {
            if (spacingRunOpen_) spacingBytes_.push_back(b);
            else WriteByte(state_, b);
        } else if (state_.LineState == LineAfterLf) {
            state_.LineState = LineWriting;  // the LF that completes the first line break is dropped too
        }
    }

    // One EXT unit: a line break (written as nothing) or four hexadecimal
    // digits written as a word. A unit cut off by the script's end is dropped.
    void EncodeExtUnit() {
        const std::size_t left = state_.ScriptSize - state_.ScriptPos;
        if (left < 2) {
            state_.ScriptPos = state_.ScriptSize;
            return;
        }
        const std::string_view text(state_.ScriptText);
        if (text.substr(state_.ScriptPos, 2) == "\r\n") {
            state_.ScriptPos += 2;
            return;
        }
        if (left < 4) {
            state_.ScriptPos = state_.ScriptSize;
            return;
        }
        const std::string_view digits = text.substr(state_.ScriptPos, 4);
        state_.ScriptPos += 4;
        WriteWord(state_, static_cast<std::uint16_t>(NumberField(digits, 1, 4)));
    }

    void ApplyTag(const std::string& text) {
        const TagEntry* entry = MatchTag(text);
        if (entry == nullptr) {
            services_.Log.AppendLine("Такого не знаю: {" + platform::Cp1251ToUtf8(text) + "}, проверяй исходник!");
            return;
        }
        if (entry->Counted) ++state_.TagCount;
        const TagKind kind = entry->Kind;
        for (const FixedBytes& fixed : FixedTags) {
            if (fixed.Kind == kind) {
                WriteByte(state_, fixed.First);
                WriteByte(state_, state_.BinMode ? fixed.SecondBin : fixed.SecondMes);
                return;
            }
        }
        for (const PrefixedField& prefixed : PrefixedTags) {
            if (prefixed.Kind == kind) {
                const auto value = static_cast<std::uint8_t>(NumberField(text, prefixed.First, prefixed.Last));
                WriteByte(state_, prefixed.Prefix);
                WriteByte(state_, value);
                return;
            }
        }
        switch (kind) {
            case TagKind::EndStringEnd:
            case TagKind::EndStringNext:
            case TagKind::EndString: WriteEndTag(EndCodeOf(kind)); break;
            case TagKind::EndStringCode: WriteEndTag(static_cast<std::uint8_t>(NumberField(text, 6, 7))); break;
            case TagKind::ExtString:
                // The two characters after the tag are its line break.
                state_.ScriptPos = std::min(state_.ScriptPos + 2, state_.ScriptSize);
                state_.ExtMode = true;
                break;
            case TagKind::String:
                WriteByte(state_, StringStartLow);
                WriteByte(state_, StringStartHigh);
                break;
            case TagKind::JapCloseMarked: CloseJapRun(ParseMarks(text, 7)); break;
            case TagKind::JapClose: CloseJapRun(NoMarks()); break;
            case TagKind::JapCode: {
                const auto code = static_cast<std::uint16_t>(NumberField(text, 5, 8));
                japText_.push_back('\0');  // placeholder for the code
                japCodes_.push_back(code);
                break;
            }
            case TagKind::JapOpen:
                japText_.clear();
                japCodes_.clear();
                japCodeNext_ = 0;
                japRunOpen_ = true;
                break;
            case TagKind::MessageEnd: state_.MessageEndSeen = true; break;
            case TagKind::Driver: {
                const auto first = static_cast<std::uint8_t>(NumberField(text, 5, 6));
                const auto second = static_cast<std::uint8_t>(NumberField(text, 8, 9));
                WriteByte(state_, first);
                WriteByte(state_, second);
                break;
            }
            case TagKind::BlockEnd:
                state_.ExpectedTagCount = static_cast<std::int32_t>(NumberField(text, 6, 9));
                state_.BlockEndSeen = true;
                break;
            case TagKind::BlockHeader:
            case TagKind::ContainerHeader:
                services_.Log.AppendLine("Хм... Неожиданно {" + platform::Cp1251ToUtf8(text) + "}!");
                break;
            case TagKind::ContainerEnd: state_.BinEndSeen = true; break;
            case TagKind::SpacingClose: CloseSpacingRun(ParseMarks(text, 11)); break;
            case TagKind::SpacingOpen:
                spacingBytes_.clear();
                spacingRunOpen_ = true;
                break;
            default: break;
        }
    }

    // FF FF, a pad 00 when that ends at an odd position, then the word 00 cc.
    // Outside EXT strings the end tag first steps back over the line break
    // before it, but never before the start of the current message.
    void WriteEndTag(std::uint8_t endCode) {
        if (!state_.ExtMode) {
            const std::uint64_t position = state_.OutFile.Position();
            state_.OutFile.Seek(position - std::min<std::uint64_t>(2, position - messageStart_));
        }
        WriteByte(state_, EndMarkByte);
        WriteByte(state_, EndMarkByte);
        if (state_.OutFile.Position() % 2 != 0) WriteByte(state_, PadByte);
        WriteByte(state_, PadByte);
        WriteByte(state_, endCode);
        state_.ExtMode = false;
        state_.LineState = LineStart;
    }

    void CloseJapRun(const SpacingMarks& marks) {
        for (std::size_t k = 1; k <= japText_.size(); ++k) {
            const auto c = static_cast<std::uint8_t>(japText_[k - 1]);
            if (c == 0) {
                // A placeholder with no code left (a NUL typed into the run, or a
                // second close tag) writes nothing.
                if (japCodeNext_ < japCodes_.size()) {
                    const std::uint16_t code = japCodes_[japCodeNext_];
                    WriteByte(state_, PrefixExtended);
                    WriteByte(state_, static_cast<std::uint8_t>(code & 0xFF));
                    WriteByte(state_, static_cast<std::uint8_t>(code >> 8));
                }
                ++japCodeNext_;
            } else {
                const EncodedChar encoded = EncodeExtendedChar(c);
                for (std::uint8_t i = 0; i < encoded.Size; ++i) WriteByte(state_, encoded.Bytes[i]);
            }
            WriteMark(marks, k);
        }
        japRunOpen_ = false;
    }

    void CloseSpacingRun(const SpacingMarks& marks) {
        for (std::size_t k = 1; k <= spacingBytes_.size(); ++k) {
            WriteByte(state_, spacingBytes_[k - 1]);
            WriteMark(marks, k);
        }
        spacingRunOpen_ = false;
    }

    void WriteMark(const SpacingMarks& marks, std::size_t k) {
        if (const std::int16_t value = MarkAfter(marks, k); value >= 0) {
            WriteByte(state_, PrefixSpacing);
            WriteByte(state_, static_cast<std::uint8_t>(value));
        }
    }

    CompileState& state_;
    const EncoderServices& services_;
    const ByteTable& writingBytes_;
    const std::uint64_t messageStart_;

    // Run state: lives for one message, so a run still open at its end is dropped.
    bool japRunOpen_ = false;
    std::string japText_;  // raw characters; 00 is a placeholder for a code
    std::vector<std::uint16_t> japCodes_;
    std::size_t japCodeNext_ = 0;
    bool spacingRunOpen_ = false;
    std::vector<std::uint8_t> spacingBytes_;
};

}  // namespace

void WriteByte(CompileState& state, std::uint8_t value) { state.OutFile.WriteByte(value); }

void WriteWord(CompileState& state, std::uint16_t value) {
    state.OutFile.WriteByte(static_cast<std::uint8_t>(value & 0xFF));
    state.OutFile.WriteByte(static_cast<std::uint8_t>(value >> 8));
}

void EncodeMessage(CompileState& state, const EncoderServices& services) { MessageEncoder(state, services).Run(); }

}  // namespace scrivolt
