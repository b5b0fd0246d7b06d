#include "decompiler/message_decoder.h"

#include <array>
#include <string_view>

#include "format/character_mapping.h"
#include "format/hex_notation.h"
#include "format/message_format.h"

namespace scrivolt {

namespace {

using namespace format;
using namespace std::string_literals;
using namespace std::string_view_literals;

constexpr std::string_view LineBreak = "\r\n";

// Control codes FF xx whose tag is fixed text.
struct ControlTag {
    std::uint8_t Code;
    std::string_view Text;
    bool StartsBody;
    bool Counted;
};
constexpr std::array<ControlTag, 14> ControlTags = {{
    {ControlWhite, "{WHITE}", false, true},
    {ControlBlue, "{BLUE}", false, true},
    {ControlRed, "{RED}", false, true},
    {ControlGreen, "{GREEN}", false, true},
    {ControlYellow, "{YELLOW}", false, true},
    {ControlGray, "{GRAY}", false, true},
    {ControlBrown, "{BROWN}", false, true},
    {ControlAlignVerticalBin, "{AL:VERT}", false, true},
    {ControlOptionEnd, "{/OPT}", false, true},
    {ControlOptionBin, "{OPT}", true, true},
    {ControlYesNo, "{YES/NO}", false, true},
    {ControlNumber, "{#}", true, false},
    {ControlAlignVerticalMes, "{AL:VERT}", false, true},
    {ControlAlignHorizontal, "{AL:HORZ}", false, true},
}};

constexpr const ControlTag* FindControlTag(std::uint8_t code) {
    for (const auto& tag : ControlTags)
        if (tag.Code == code) return &tag;
    return nullptr;
}

// Body codes with one operand byte that become a counted tag.
struct OperandTag {
    std::uint8_t Prefix;
    std::string_view Opening;
    bool StartsBody;
};
constexpr std::array<OperandTag, 5> OperandTags = {{
    {PrefixIcon, "{ICO:", true},
    {PrefixPosY1, "{POSY1:", false},
    {PrefixPosY2, "{POSY2:", false},
    {PrefixLnx1, "{LNX1:", false},
    {PrefixLnx2, "{LNX2:", false},
}};

constexpr const OperandTag* FindOperandTag(std::uint8_t prefix) {
    for (const auto& tag : OperandTags)
        if (tag.Prefix == prefix) return &tag;
    return nullptr;
}

// The work of one DecodeStep: the state, the piece being built and the services.
// The piece is built at the end of the caller's text, so pieces need no copy
// of their own.
class Step {
public:
    Step(DecoderState& state, std::string& script, int messageIndex, const DecompileServices& services)
        : s_(state), piece_(script), pieceStart_(script.size()), messageIndex_(messageIndex), services_(services) {}

    void Run() {
        if (s_.ReadPos == 0) {
            s_.ExtMode = !(Byte(0) == StringStartLow && Byte(1) == StringStartHigh);
            if (s_.ExtMode) {
                piece_ += "{STR:EXT}\r\n"sv;
                s_.StringOpen = true;
            }
        }
        if (s_.ExtMode) return ExtStep();
        if (Byte(s_.ReadPos) == StringStartLow && Byte(s_.ReadPos + 1) == StringStartHigh) {
            s_.ReadPos += 2;
            piece_ += "{STR}"sv;
            s_.StringOpen = true;
            return;
        }
        if (!s_.StringOpen) {
            s_.ReadPos += 1;  // bytes between strings carry no text
            return;
        }
        if (Byte(s_.ReadPos) == PrefixControl) ControlStep();
        else TextRunStep();
    }

private:
    // Reading past the message yields zero: the decoder never leaves its buffer.
    std::uint8_t Byte(std::int32_t position) const {
        return position >= 0 && position < s_.MessageSize ? s_.MessageBytes[static_cast<std::size_t>(position)] : 0;
    }

    void Log(std::string line) { services_.Log.AppendLine(line); }
    std::string IndexPrefix() const { return std::to_string(messageIndex_) + ": "; }

    void StartBody() {
        if (s_.BodyStarted) return;
        piece_ += LineBreak;
        s_.BodyStarted = true;
    }

    void AppendPairs(std::string_view opening) {
        piece_ += opening;
        for (const auto& pair : s_.Pairs) {
            AppendHex2(piece_, pair.Position);
            AppendHex2(piece_, pair.Operand);
            piece_ += '|';
        }
        piece_ += '}';
        s_.Pairs.clear();
    }

    void OpenJapRun() {
        if (s_.JapRunOpen) return;
        StartBody();
        piece_ += "{JAP}"sv;
        s_.JapRunOpen = true;
        s_.JapCount = 0;
    }

    void CloseJapRun() {
        if (!s_.JapRunOpen) return;
        if (!s_.Pairs.empty()) AppendPairs("{/JAP:|");
        else piece_ += "{/JAP}"sv;
        s_.JapRunOpen = false;
    }

    void OpenSpacingRun() {
        if (s_.SpacingRunOpen) return;
        StartBody();
        // The opening tag goes in front of everything this step has written.
        piece_.insert(pieceStart_, "{SPACING}"sv);
        s_.SpacingRunOpen = true;
    }

    void CloseSpacingRun() {
        if (!s_.SpacingRunOpen) return;
        if (!s_.Pairs.empty()) AppendPairs("{/SPACING:|");
        s_.SpacingRunOpen = false;
    }

    // Appends the end tag of end code `code`; the log line's wording differs
    // between normal and EXT strings.
    void AppendEndTag(std::uint8_t code, std::string_view unknownSuffix) {
        switch (code) {
            case EndCodeNext: piece_ += "{/STR:NEXT}"sv; break;
            case EndCodeString: piece_ += "{/STR}"sv; break;
            case EndCodeEnd: piece_ += "{/STR:END}"sv; break;
            default:
                Log("Неизвестный конечный код: $"s + Hex2(code) + std::string(unknownSuffix));
                piece_ += "{/STR:"sv;
                AppendHex2(piece_, code);
                piece_ += '}';
                break;
        }
    }

    void ExtStep() {
        if (!s_.StringOpen && s_.NextContinues) {
            piece_ += "{STR:EXT}\r\n"sv;
            s_.StringOpen = true;
        }
        std::uint8_t lo = Byte(s_.ReadPos);
        std::uint8_t hi = Byte(s_.ReadPos + 1);
        s_.ReadPos += 2;
        if (lo == EndMarkByte && hi == EndMarkByte) {
            s_.NextContinues = false;
            lo = Byte(s_.ReadPos);
            hi = Byte(s_.ReadPos + 1);
            s_.ReadPos += 2;
            piece_ += LineBreak;
            AppendEndTag(hi, " - скорее ошибка.");
            if (hi == EndCodeNext) s_.NextContinues = true;
            s_.StringOpen = false;
        }
        if (s_.StringOpen) {
            AppendHex2(piece_, hi);
            AppendHex2(piece_, lo);
        }
    }

    void ControlStep() {
        s_.ReadPos += 1;
        const std::uint8_t x = Byte(s_.ReadPos);
        // FF FE and FF FD belong to a JAP run; every other control code closes it.
        if (x == ControlJapSpace) OpenJapRun();
        else if (x != ControlLineFeed) CloseJapRun();

        if (x == ControlEndMark) return EndOfString();
        s_.ReadPos += 1;
        if (const ControlTag* tag = FindControlTag(x)) {
            if (tag->StartsBody) StartBody();
            piece_ += tag->Text;
            if (tag->Counted) ++s_.TagCount;
        } else if (x >= ControlVarFirst && x <= ControlVarLast) {
            StartBody();
            piece_ += "{VAR:"sv;
            AppendHex2(piece_, x);
            piece_ += '}';
            ++s_.TagCount;
        } else if (x == ControlDefaultOrOption) {
            StartBody();
            piece_ += s_.BinMode ? "{DEF}" : "{OPT}";
            ++s_.TagCount;
        } else if (x == ControlLineFeed) {
            StartBody();
            piece_ += LineBreak;
        } else if (x == ControlJapSpace) {
            StartBody();
            piece_ += ' ';
            ++s_.JapCount;
        } else {
            std::string tag = "{FF";
            AppendHex2(tag, x);
            tag += '}';
            piece_ += tag;
            Log(IndexPrefix() + "Получен неизвестный тег " + tag + ", бывает...");
        }
    }

    void EndOfString() {
        // FF FF not followed by 00 is a space; the second FF starts the next code.
        if (Byte(s_.ReadPos + 1) != 0) {
            piece_ += ' ';
            return;
        }
        s_.ReadPos += 1;
        StartBody();
        int zeros = 0;
        while (Byte(s_.ReadPos) == 0 && zeros < 3) {
            s_.ReadPos += 1;
            ++zeros;
        }
        if (zeros == 3) Log(IndexPrefix() + "Ошибка в конце строки!");
        piece_ += LineBreak;
        AppendEndTag(Byte(s_.ReadPos), " - может ошибка?");
        s_.ReadPos += 1;
        s_.StringOpen = false;
        s_.BodyStarted = false;
    }

    void TextRunStep() {
        s_.RunCharCount = 0;
        while (Byte(s_.ReadPos) != PrefixControl && !AtMessageEnd(s_)) {
            const std::uint8_t b = Byte(s_.ReadPos);
            if (b <= LastSingleByte) {
                CloseJapRun();
                SingleByteCharacters();
                continue;
            }
            if (b == PrefixExtended && s_.MessageSize - s_.ReadPos >= 3) {
                OpenJapRun();
                ExtendedCharacters();
                continue;
            }
            s_.ReadPos += 1;
            if (b == PrefixExtended) OpenJapRun();
            else if (b != PrefixSpacing) CloseJapRun();
            else if (!s_.JapRunOpen) OpenSpacingRun();

            if (b == PrefixExtended) {
                ExtendedCharacter();
            } else if (b == PrefixSpacing) {
                const std::uint8_t operand = Operand();
                const std::int32_t position = s_.SpacingRunOpen ? s_.RunCharCount : s_.JapCount;
                s_.Pairs.push_back({static_cast<std::uint8_t>(position), operand});
            } else if (const OperandTag* tag = FindOperandTag(b)) {
                const std::uint8_t operand = Operand();
                if (tag->StartsBody) StartBody();
                piece_ += tag->Opening;
                AppendHex2(piece_, operand);
                piece_ += '}';
                ++s_.TagCount;
            } else {
                Log(IndexPrefix() + "Неизвестный управляющий код $" + Hex2(b) + ", бывает...");
                const std::uint8_t y = Operand();
                piece_ += "{DRV:"sv;
                AppendHex2(piece_, b);
                piece_ += '/';
                AppendHex2(piece_, y);
                piece_ += '}';
            }
        }
        CloseSpacingRun();  // an open JAP run goes on into the next step
    }

    std::uint8_t Operand() {
        const std::uint8_t value = Byte(s_.ReadPos);
        s_.ReadPos += 1;
        return value;
    }

    // Decodes the whole stretch of single-byte characters at ReadPos: the bulk
    // of every script, so it runs as one tight loop over a lookup table.
    void SingleByteCharacters() {
        StartBody();
        const SingleByteTable& table = SingleByteDecodeTable(s_.BinMode, services_.AnsiShift);
        const std::uint8_t* const first = s_.MessageBytes.data() + s_.ReadPos;
        const std::uint8_t* const stop = s_.MessageBytes.data() + s_.MessageSize;
        const std::uint8_t* last = first;
        while (last < stop && *last <= LastSingleByte) ++last;
        const auto count = static_cast<std::size_t>(last - first);

        const std::size_t start = piece_.size();
        piece_.resize(start + count);
        char* out = piece_.data() + start;
        bool braces = false;
        for (const std::uint8_t* p = first; p < last; ++p) {
            const char character = static_cast<char>(table[*p]);
            *out++ = character;
            braces |= character == '{';
        }
        if (braces) {
            // A "{" in text is written twice and counts twice.
            piece_.resize(start);
            for (const std::uint8_t* p = first; p < last; ++p) {
                const char character = static_cast<char>(table[*p]);
                piece_ += character;
                if (character == '{') piece_ += '{';
            }
        }
        s_.RunCharCount += static_cast<std::int32_t>(piece_.size() - start);
        s_.ReadPos += static_cast<std::int32_t>(count);
    }

    // Decodes the whole stretch of complete E0 lo hi codes at ReadPos, in a JAP run.
    void ExtendedCharacters() {
        const std::uint8_t* const data = s_.MessageBytes.data();
        const std::uint8_t* p = data + s_.ReadPos;
        const std::uint8_t* const stop = data + s_.MessageSize;
        while (stop - p >= 3 && p[0] == PrefixExtended) {
            AppendExtendedCharText(piece_, static_cast<std::uint16_t>(p[2] << 8 | p[1]));
            if (piece_.back() == '{') piece_ += '{';
            s_.JapCount += 1;
            p += 3;
        }
        s_.ReadPos = static_cast<std::int32_t>(p - data);
    }

    void ExtendedCharacter() {
        const std::uint8_t lo = Byte(s_.ReadPos);
        const std::uint8_t hi = Byte(s_.ReadPos + 1);
        s_.ReadPos += 2;
        AppendExtendedCharText(piece_, static_cast<std::uint16_t>(hi << 8 | lo));
        if (piece_.back() == '{') piece_ += '{';
        s_.JapCount += 1;
    }

    DecoderState& s_;
    std::string& piece_;  // the script so far; this step's piece is what follows pieceStart_
    std::size_t pieceStart_;
    int messageIndex_;
    const DecompileServices& services_;
};

}  // namespace

void ResetForMessage(DecoderState& state) {
    state.ReadPos = 0;
    state.JapRunOpen = false;
    state.StringOpen = false;
    state.NextContinues = false;
    state.SpacingRunOpen = false;
    state.BodyStarted = false;
    state.Pairs.clear();
}

bool AtMessageEnd(const DecoderState& state) { return state.ReadPos >= state.MessageSize; }

void DecodeStep(DecoderState& state, int messageIndex, const DecompileServices& services, std::string& script) {
    Step(state, script, messageIndex, services).Run();
}

std::string DecodeStep(DecoderState& state, int messageIndex, const DecompileServices& services) {
    std::string piece;
    DecodeStep(state, messageIndex, services, piece);
    return piece;
}

}  // namespace scrivolt
