#include "decompiler/message_decoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>

#include "format/character_mapping.h"
#include "format/hex_notation.h"
#include "format/message_format.h"

namespace scrivolt {

namespace {

using namespace format;
using namespace std::string_view_literals;

constexpr std::string_view LineBreak = "\r\n";

// What a control code FF xx writes, for every xx of one mode, so that a code
// is decoded by one lookup and arithmetic rather than branches on its kind,
// which tag-dense text makes a coin toss. FF FF, which may end the string, is
// decoded apart.
struct ControlCode {
    ShortText Text;
    bool StartsBody;       // the CR LF that starts the body goes first
    std::uint8_t Counted;  // added to the block's tag count
    std::uint8_t JapSpace;  // added to the open JAP run's count
    bool Unknown;          // a code without a tag: logged
};
using ControlCodeTable = std::array<ControlCode, 256>;

consteval ControlCodeTable MakeControlCodes(bool binMode) {
    static_assert(ControlVarLast == ControlVarFirst + 3, "one row for each variable code");
    ControlCodeTable codes{};
    for (std::size_t x = 0; x < codes.size(); ++x) {
        // Unknown codes show as {FFxx}, which compiles back to the same code.
        ShortText text("{FF00}");
        text.Characters[3] = HexDigits[x >> 4];
        text.Characters[4] = HexDigits[x & 0x0F];
        codes[x] = {text, false, 0, 0, true};
    }
    const auto tag = [&](std::uint8_t x, ShortText text, bool startsBody, bool counted = true) {
        codes[x] = {text, startsBody, static_cast<std::uint8_t>(counted), 0, false};
    };
    tag(ControlWhite, "{WHITE}", false);
    tag(ControlBlue, "{BLUE}", false);
    tag(ControlRed, "{RED}", false);
    tag(ControlGreen, "{GREEN}", false);
    tag(ControlYellow, "{YELLOW}", false);
    tag(ControlGray, "{GRAY}", false);
    tag(ControlBrown, "{BROWN}", false);
    tag(ControlVarFirst, "{VAR:E0}", true);
    tag(ControlVarFirst + 1, "{VAR:E1}", true);
    tag(ControlVarFirst + 2, "{VAR:E2}", true);
    tag(ControlVarLast, "{VAR:E3}", true);
    tag(ControlAlignVerticalBin, "{AL:VERT}", false);
    tag(ControlOptionEnd, "{/OPT}", false);
    tag(ControlOptionBin, "{OPT}", true);
    tag(ControlYesNo, "{YES/NO}", false);
    tag(ControlNumber, "{#}", true, false);
    tag(ControlDefaultOrOption, binMode ? ShortText("{DEF}") : ShortText("{OPT}"), true);
    tag(ControlAlignVerticalMes, "{AL:VERT}", false);
    tag(ControlAlignHorizontal, "{AL:HORZ}", false);
    tag(ControlLineFeed, "\r\n", true, false);
    tag(ControlJapSpace, " ", true, false);
    codes[ControlJapSpace].JapSpace = 1;
    return codes;
}
constexpr ControlCodeTable MesControlCodes = MakeControlCodes(false);
constexpr ControlCodeTable BinControlCodes = MakeControlCodes(true);

// Body codes with one operand byte that become a counted tag.
struct OperandTag {
    std::uint8_t Prefix;
    ShortText Opening;
    bool StartsBody;
};
constexpr std::array<OperandTag, 5> OperandTags = {{
    {PrefixIcon, "{ICO:", true},
    {PrefixPosY1, "{POSY1:", false},
    {PrefixPosY2, "{POSY2:", false},
    {PrefixLnx1, "{LNX1:", false},
    {PrefixLnx2, "{LNX2:", false},
}};

// The entry of each code, or null: one lookup per tag instead of a search.
template <typename Entry, std::size_t Size, typename Key>
constexpr std::array<const Entry*, 256> IndexByCode(const std::array<Entry, Size>& entries, Key Entry::*key) {
    std::array<const Entry*, 256> index{};
    for (const Entry& entry : entries) index[entry.*key] = &entry;
    return index;
}
constexpr auto OperandTagOf = IndexByCode(OperandTags, &OperandTag::Prefix);

// Writes the text of extended character `code` at `out`, which has room for
// ten characters, and returns its end: the character, doubled if it is "{",
// or "{JAP:xxxx}". Codes with and without a character come mixed, so the form
// is chosen by arithmetic rather than a branch that would be a coin toss: the
// tag is written, a character is put over its first two places (a code without
// one has character 0 there), and the length keeps the form that holds.
char* PutExtendedCharText(char* out, std::uint16_t code) {
    const char character = ExtendedCharacter(code);
    const int tag = character == 0;
    std::memcpy(out + 2, "AP:", 3);
    PutHex2(out + 5, static_cast<std::uint8_t>(code >> 8));
    PutHex2(out + 7, static_cast<std::uint8_t>(code & 0xFF));
    out[9] = '}';
    out[0] = static_cast<char>(character + tag * '{');
    out[1] = static_cast<char>('{' + tag * ('J' - '{'));
    return out + 1 + (character == '{') + 9 * tag;
}

// Room made before each step, so that its writes need no check. No code gives
// more than 21 characters for each byte of the message it reads: a single-byte
// character with the closing tag of a JAP run before it at most 12, an
// extended character or spacing code cut off by the message's end at most 17
// (its run's opening, a CR LF and its text), any other code at most 19 when
// cut off, and an end of string 23 for its two bytes (a closing tag, two CR LF
// and "{/STR:NEXT}"). The pairs a closing tag writes were read in earlier
// steps, so they are added apart. The rest is text a step writes once at most
// (the EXT header and a string end, 35, or a closing "{/SPACING:|" "}", 12),
// and the places past the kept text that fixed-size writes fill (at most 16).
constexpr std::size_t MaxTextPerByte = 21;
constexpr std::size_t PairText = 5;
constexpr std::size_t StepSlack = 64;

// The work of one DecodeStep: the state, the piece being built and the services.
// The piece is built at the end of the caller's text, so pieces need no copy
// of their own.
class Step {
public:
    Step(DecoderState& state, ScriptText& script, int messageIndex, const DecompileServices& services)
        : s_(state), data_(state.MessageBytes.data() + state.MessageStart), piece_(script), pieceStart_(script.Size()),
          messageIndex_(messageIndex), services_(services) {
        const auto unread = static_cast<std::size_t>(std::max(s_.MessageSize - s_.ReadPos, 0));
        piece_.MakeRoom(MaxTextPerByte * unread + PairText * s_.Pairs.size() + StepSlack);
    }

    void Run() {
        if (s_.ReadPos == 0) {
            s_.ExtMode = !(Byte(0) == StringStartLow && Byte(1) == StringStartHigh);
            if (s_.ExtMode) {
                piece_.Put("{STR:EXT}\r\n"sv);
                s_.StringOpen = true;
            }
        }
        if (s_.ExtMode) return ExtStep();
        if (Byte(s_.ReadPos) == StringStartLow && Byte(s_.ReadPos + 1) == StringStartHigh) {
            s_.ReadPos += 2;
            piece_.Put("{STR}"sv);
            s_.StringOpen = true;
            return;
        }
        if (!s_.StringOpen) {
            // Bytes between strings carry no text: all of them go in this step.
            s_.ReadPos = NextStringStart(s_.ReadPos + 1);
            return;
        }
        if (Byte(s_.ReadPos) == PrefixControl) ControlStep();
        else TextRunStep();
    }

private:
    // Reading past the message yields zero: the decoder never leaves its buffer.
    std::uint8_t Byte(std::int32_t position) const {
        return position >= 0 && position < s_.MessageSize ? data_[position] : 0;
    }

    // Logs the parts as one line, built in a buffer that the whole file reuses.
    void Log(std::initializer_list<std::string_view> parts) {
        s_.LogLine.clear();
        for (const std::string_view part : parts) s_.LogLine += part;
        services_.Log.AppendLine(s_.LogLine);
    }
    // The same, after the message's index in decimal and ": ".
    void LogWithIndex(std::initializer_list<std::string_view> parts) {
        char index[16];
        const auto end = std::to_chars(index, index + sizeof index, messageIndex_).ptr;
        s_.LogLine.assign(index, end);
        s_.LogLine += ": ";
        for (const std::string_view part : parts) s_.LogLine += part;
        services_.Log.AppendLine(s_.LogLine);
    }

    void StartBody() {
        if (s_.BodyStarted) return;
        piece_.Put(LineBreak);
        s_.BodyStarted = true;
    }

    void AppendPairs(std::string_view opening) {
        piece_.Put(opening);
        for (const auto& pair : s_.Pairs) {
            piece_.PutHex2(pair.Position);
            piece_.PutHex2(pair.Operand);
            piece_.Put('|');
        }
        piece_.Put('}');
        s_.Pairs.clear();
    }

    void OpenJapRun() {
        if (s_.JapRunOpen) return;
        StartBody();
        piece_.Put("{JAP}"sv);
        s_.JapRunOpen = true;
        s_.JapCount = 0;
    }

    void CloseJapRun() {
        if (!s_.JapRunOpen) return;
        if (!s_.Pairs.empty()) AppendPairs("{/JAP:|");
        else piece_.Put("{/JAP}"sv);
        s_.JapRunOpen = false;
    }

    void OpenSpacingRun() {
        if (s_.SpacingRunOpen) return;
        StartBody();
        // The opening tag goes in front of everything this step has written.
        piece_.Insert(pieceStart_, "{SPACING}"sv);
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
            case EndCodeNext: piece_.Put("{/STR:NEXT}"sv); break;
            case EndCodeString: piece_.Put("{/STR}"sv); break;
            case EndCodeEnd: piece_.Put("{/STR:END}"sv); break;
            default:
                Log({"Неизвестный конечный код: $", Hex2(code), unknownSuffix});
                piece_.Put("{/STR:"sv);
                piece_.PutHex2(code);
                piece_.Put('}');
                break;
        }
    }

    // An EXT string's words up to its end mark, or, after a string that did
    // not end with NEXT, the words up to the next end mark, which write no
    // text, are taken in one step: a damaged table may give a message tens of
    // kilobytes of them, and many messages the same ones.
    void ExtStep() {
        if (!s_.StringOpen && s_.NextContinues) {
            piece_.Put("{STR:EXT}\r\n"sv);
            s_.StringOpen = true;
        }
        if (!s_.StringOpen) {
            s_.ReadPos = NextEndMark(s_.ReadPos);
            if (AtMessageEnd(s_)) return;
        }
        for (;;) {
            std::uint8_t lo = Byte(s_.ReadPos);
            std::uint8_t hi = Byte(s_.ReadPos + 1);
            s_.ReadPos += 2;
            if (lo == EndMarkByte && hi == EndMarkByte) {
                s_.NextContinues = false;
                lo = Byte(s_.ReadPos);
                hi = Byte(s_.ReadPos + 1);
                s_.ReadPos += 2;
                piece_.Put(LineBreak);
                AppendEndTag(hi, " - скорее ошибка.");
                if (hi == EndCodeNext) s_.NextContinues = true;
                s_.StringOpen = false;
                return;
            }
            piece_.PutHex2(hi);
            piece_.PutHex2(lo);
            if (AtMessageEnd(s_)) return;
        }
    }

    // The first place from `from` on where a 00 80 starts, or the message's end.
    std::int32_t NextStringStart(std::int32_t from) const {
        if (!s_.NextStringStarts.empty()) {
            const std::int32_t next = s_.NextStringStarts[static_cast<std::size_t>(s_.MessageStart + from)];
            return next + 1 < s_.MessageStart + s_.MessageSize ? next - s_.MessageStart : s_.MessageSize;
        }
        const std::uint8_t* const data = data_;
        const std::uint8_t* const stop = data + s_.MessageSize;
        for (const std::uint8_t* p = data + from + 1; p < stop; ++p) {
            p = static_cast<const std::uint8_t*>(std::memchr(p, StringStartHigh, static_cast<std::size_t>(stop - p)));
            if (p == nullptr) break;
            if (p[-1] == StringStartLow) return static_cast<std::int32_t>(p - 1 - data);
        }
        return s_.MessageSize;
    }

    // Where the word-by-word reading from `from` meets an FF FF word, or
    // where it passes the message's end (a last odd byte is read as a word).
    std::int32_t NextEndMark(std::int32_t from) const {
        if (!s_.NextEndMarks.empty()) {
            const std::int32_t next = s_.NextEndMarks[static_cast<std::size_t>(s_.MessageStart + from)];
            if (next + 1 < s_.MessageStart + s_.MessageSize) return next - s_.MessageStart;
            return from + (s_.MessageSize - from + 1) / 2 * 2;
        }
        const std::uint8_t* const data = data_;
        std::int32_t at = from;
        if constexpr (std::endian::native == std::endian::little) {
            // Four words at a time while none of them is FF FF: the low byte
            // of each 16-bit lane of words & (words >> 8) is its word's two
            // bytes ANDed.
            constexpr std::uint64_t LowBytes = 0x00FF00FF00FF00FF;
            constexpr std::uint64_t LaneOnes = 0x0001000100010001;
            constexpr std::uint64_t LaneHighs = 0x8000800080008000;
            for (; at + 8 <= s_.MessageSize; at += 8) {
                std::uint64_t words;
                std::memcpy(&words, data + at, sizeof words);
                const std::uint64_t notMarks = ((words & (words >> 8)) & LowBytes) ^ LowBytes;  // a zero lane at FF FF
                if (((notMarks - LaneOnes) & ~notMarks & LaneHighs) != 0) break;
            }
        }
        for (; at + 1 < s_.MessageSize; at += 2) {
            if ((data[at] & data[at + 1]) == EndMarkByte) return at;
        }
        return at < s_.MessageSize ? at + 2 : at;
    }

    void ControlStep() {
        s_.ReadPos += 1;
        const std::uint8_t x = Byte(s_.ReadPos);
        // FF FE and FF FD belong to a JAP run; every other control code closes it.
        if (x == ControlJapSpace) OpenJapRun();
        else if (x != ControlLineFeed) CloseJapRun();

        if (x == ControlEndMark) return EndOfString();
        s_.ReadPos += 1;
        const ControlCode& code = (s_.BinMode ? BinControlCodes : MesControlCodes)[x];
        // The CR LF is always stored and kept only when it starts the body; the
        // tag goes after what is kept.
        const bool startsBody = code.StartsBody && !s_.BodyStarted;
        char* const start = piece_.End();
        std::memcpy(start, LineBreak.data(), LineBreak.size());
        char* const text = start + (startsBody ? LineBreak.size() : 0);
        std::memcpy(text, code.Text.Characters.data(), ShortText::Capacity);
        piece_.Advance(static_cast<std::size_t>(text - start) + code.Text.Size);
        s_.BodyStarted = s_.BodyStarted || code.StartsBody;
        s_.TagCount += code.Counted;
        s_.JapCount += code.JapSpace;
        if (code.Unknown)
            LogWithIndex({"Получен неизвестный тег ", std::string_view(text, code.Text.Size), ", бывает..."});
    }

    void EndOfString() {
        // FF FF not followed by 00 is a space; the second FF starts the next code.
        if (Byte(s_.ReadPos + 1) != 0) {
            piece_.Put(' ');
            return;
        }
        s_.ReadPos += 1;
        StartBody();
        int zeros = 0;
        while (Byte(s_.ReadPos) == 0 && zeros < 3) {
            s_.ReadPos += 1;
            ++zeros;
        }
        if (zeros == 3) LogWithIndex({"Ошибка в конце строки!"});
        piece_.Put(LineBreak);
        AppendEndTag(Byte(s_.ReadPos), " - может ошибка?");
        s_.ReadPos += 1;
        s_.StringOpen = false;
        s_.BodyStarted = false;
    }

    void TextRunStep() {
        s_.RunCharCount = 0;
        TextRun();
        CloseSpacingRun();  // an open JAP run goes on into the next step
    }

    // A control code other than FF FF that ends a text run with no SPACING run
    // open would be a step of its own, which leaves the string open, and the
    // text after it a new text run step (or another control code's step). So
    // it is taken here, and the run goes on as that new step would: its piece
    // starts after the code's text and it counts characters from zero. Taking
    // a tag-dense string in one step saves the setup of a step per code. A
    // 00 80 after the code would start a string instead, and an FF FF may end
    // the string: both are left to the steps that follow.
    bool TakeControlCode() {
        if (AtMessageEnd(s_) || s_.SpacingRunOpen) return false;
        if (Byte(s_.ReadPos + 1) == ControlEndMark) return false;
        if (Byte(s_.ReadPos + 2) == StringStartLow && Byte(s_.ReadPos + 3) == StringStartHigh) return false;
        ControlStep();
        pieceStart_ = piece_.Size();
        s_.RunCharCount = 0;
        return true;
    }

    // Decodes codes up to the end of the message or a control code that the
    // steps after this one must see; the control codes taken between the
    // text's parts are decoded in the same loop, as they come mixed with it.
    void TextRun() {
        while (!AtMessageEnd(s_)) {
            const std::uint8_t b = Byte(s_.ReadPos);
            if (b == PrefixControl) {
                if (!TakeControlCode()) return;
                continue;
            }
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
            } else if (const OperandTag* tag = OperandTagOf[b]) {
                const std::uint8_t operand = Operand();
                if (tag->StartsBody) StartBody();
                piece_.PutShort(tag->Opening);
                piece_.PutHex2(operand);
                piece_.Put('}');
                ++s_.TagCount;
            } else {
                LogWithIndex({"Неизвестный управляющий код $", Hex2(b), ", бывает..."});
                const std::uint8_t y = Operand();
                piece_.Put("{DRV:"sv);
                piece_.PutHex2(b);
                piece_.Put('/');
                piece_.PutHex2(y);
                piece_.Put('}');
            }
        }
    }

    std::uint8_t Operand() {
        const std::uint8_t value = Byte(s_.ReadPos);
        s_.ReadPos += 1;
        return value;
    }

    // Decodes the whole stretch of single-byte characters at ReadPos: the bulk
    // of every script, so it runs as one tight loop over a lookup table. The
    // control codes between them that the text run would take (see
    // TakeControlCode) are taken here too, as colours and line feeds break up
    // most text: with the body started and no JAP run open, one writes its
    // tag alone. An FF FE opens a JAP run, so it is left to the text run.
    void SingleByteCharacters() {
        StartBody();
        const SingleByteTable& table = SingleByteDecodeTable(s_.BinMode, services_.AnsiShift);
        const ControlCodeTable& codes = s_.BinMode ? BinControlCodes : MesControlCodes;
        const std::uint8_t* const first = data_ + s_.ReadPos;
        const std::uint8_t* const stop = data_ + s_.MessageSize;
        const std::uint8_t* p = first;
        char* const start = piece_.End();
        char* out = start;
        char* counted = start;  // characters from here on count towards the run
        std::int32_t runChars = s_.RunCharCount;
        for (;;) {
            // A "{" in text is written twice and counts twice. The second place is
            // always written, and kept only after a "{": each byte has room for two.
            const auto put = [&](std::uint8_t code) {
                const char character = static_cast<char>(table[code]);
                out[0] = character;
                out[1] = '{';
                out += character == '{' ? 2 : 1;
            };
            // Short text, as between tags, is done byte by byte; only text that
            // goes on past its first bytes is worth trying eight at a time.
            const std::uint8_t* const shortEnd = p + std::min<std::ptrdiff_t>(stop - p, ShortTextLength);
            for (; p < shortEnd && *p <= LastSingleByte; ++p) put(*p);
            if (p == shortEnd) {
                p = SixteenCharacters(p, stop, s_.BinMode, services_.AnsiShift, out);
                p = EightCharacters(p, stop, table, out);
                for (; p < stop && *p <= LastSingleByte; ++p) put(*p);
            }
            if (!TakesTextControl(p, stop)) break;
            const ControlCode& code = codes[p[1]];
            std::memcpy(out, code.Text.Characters.data(), ShortText::Capacity);
            if (code.Unknown)
                LogWithIndex({"Получен неизвестный тег ", std::string_view(out, code.Text.Size), ", бывает..."});
            out += code.Text.Size;
            s_.TagCount += code.Counted;
            p += 2;
            counted = out;
            runChars = 0;
        }
        piece_.Advance(static_cast<std::size_t>(out - start));
        s_.RunCharCount = runChars + static_cast<std::int32_t>(out - counted);
        s_.ReadPos += static_cast<std::int32_t>(p - first);
        if (counted != start) pieceStart_ = piece_.Size() - static_cast<std::size_t>(out - counted);
    }

    static constexpr std::ptrdiff_t ShortTextLength = 8;

    // Decodes single-byte characters sixteen at a time, with lane operations,
    // while sixteen are left that are all characters and none gives a "{";
    // returns where it stopped, for the narrower loops to go on from.
    static const std::uint8_t* SixteenCharacters(const std::uint8_t* p, const std::uint8_t* stop, bool binMode,
                                                 bool ansiShift, char*& out) {
        using namespace format;
        while (stop - p >= 16) {
            const Bytes16 codes = LoadBytes16(p);
            const Bytes16 characters = DecodeSingleBytes16(codes, binMode, ansiShift);
            if (AnyLane(static_cast<Bytes16>(codes > LastSingleByte) | static_cast<Bytes16>(characters == '{'))) break;
            StoreBytes16(out, characters);
            out += 16;
            p += 16;
        }
        return p;
    }

    // Decodes single-byte characters eight at a time while eight are left
    // that are all characters and none gives a "{", which is the rule in long
    // text; returns where it stopped, for the byte-wise loop to go on from.
    static const std::uint8_t* EightCharacters(const std::uint8_t* p, const std::uint8_t* stop,
                                               const SingleByteTable& table, char*& out) {
        if constexpr (std::endian::native != std::endian::little) return p;
        constexpr std::uint64_t Ones = 0x0101010101010101;
        constexpr std::uint64_t Highs = 0x8080808080808080;
        constexpr std::uint64_t Braces = Ones * '{';
        static_assert(LastSingleByte == 0xDF, "a code is a character unless its top three bits are set");
        while (stop - p >= 8) {
            std::uint64_t codes;
            std::memcpy(&codes, p, sizeof codes);
            if ((codes & (codes << 1) & (codes << 2) & Highs) != 0) break;
            std::uint64_t characters = 0;
            for (int i = 0; i < 8; ++i) characters |= std::uint64_t{table[(codes >> (8 * i)) & 0xFF]} << (8 * i);
            const std::uint64_t braces = characters ^ Braces;  // a zero byte where a "{" is
            if (((braces - Ones) & ~braces & Highs) != 0) break;
            std::memcpy(out, &characters, sizeof characters);
            out += sizeof characters;
            p += sizeof codes;
        }
        return p;
    }

    // Whether the code at `p` is a whole control code that TakeControlCode
    // takes, for the loops that take such codes themselves.
    bool TakesControl(const std::uint8_t* p, const std::uint8_t* stop) const {
        if (stop - p < 2 || p[0] != PrefixControl || p[1] == ControlEndMark || s_.SpacingRunOpen) return false;
        return !(stop - p >= 4 && p[2] == StringStartLow && p[3] == StringStartHigh);
    }

    // The same, for a code that leaves a JAP run closed.
    bool TakesTextControl(const std::uint8_t* p, const std::uint8_t* stop) const {
        return TakesControl(p, stop) && p[1] != ControlJapSpace;
    }

    // Decodes the whole stretch of complete E0 lo hi codes at ReadPos, in a JAP
    // run, with the JAP spaces and line feeds between them that the text run
    // would take (see TakeControlCode): a JAP run mixes the three, and each
    // code of another kind otherwise leaves this loop and the text run's. The
    // run is open, so the body has started and the codes close nothing.
    void ExtendedCharacters() {
        const std::uint8_t* const data = data_;
        const std::uint8_t* p = data + s_.ReadPos;
        const std::uint8_t* const stop = data + s_.MessageSize;
        char* const start = piece_.End();
        char* out = start;
        char* stepStart = nullptr;  // where the text after the last code taken begins
        std::int32_t count = 0;
        for (;;) {
            if (stop - p >= 3 && p[0] == PrefixExtended) {
                out = PutExtendedCharText(out, static_cast<std::uint16_t>(p[2] << 8 | p[1]));
                ++count;
                p += 3;
            } else if (TakesJapControl(p, stop)) {
                const bool space = p[1] == ControlJapSpace;
                std::memcpy(out, space ? " " : LineBreak.data(), LineBreak.size());  // " " holds two bytes too
                out += space ? 1 : LineBreak.size();
                count += space;
                p += 2;
                stepStart = out;
            } else {
                break;
            }
        }
        piece_.Advance(static_cast<std::size_t>(out - start));
        s_.JapCount += count;
        s_.ReadPos = static_cast<std::int32_t>(p - data);
        if (stepStart != nullptr) {
            pieceStart_ = piece_.Size() - static_cast<std::size_t>(out - stepStart);
            s_.RunCharCount = 0;
        }
    }

    // The same, for an FF FE or FF FD.
    bool TakesJapControl(const std::uint8_t* p, const std::uint8_t* stop) const {
        return TakesControl(p, stop) && (p[1] == ControlJapSpace || p[1] == ControlLineFeed);
    }

    void ExtendedCharacter() {
        const std::uint8_t lo = Byte(s_.ReadPos);
        const std::uint8_t hi = Byte(s_.ReadPos + 1);
        s_.ReadPos += 2;
        char* const start = piece_.End();
        piece_.Advance(static_cast<std::size_t>(PutExtendedCharText(start, static_cast<std::uint16_t>(hi << 8 | lo)) - start));
        s_.JapCount += 1;
    }

    DecoderState& s_;
    const std::uint8_t* data_;  // the message's first byte
    ScriptText& piece_;  // the script so far; this step's piece is what follows pieceStart_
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

void BuildSkipTables(DecoderState& state) {
    const std::vector<std::uint8_t>& bytes = state.MessageBytes;
    const std::size_t size = bytes.size();
    // Past the bytes (two places, for a word that starts at the last byte)
    // nothing is found: the place found is then past every message's end.
    constexpr std::int32_t NotFound = std::numeric_limits<std::int32_t>::max() - 1;
    state.NextStringStarts.assign(size + 2, NotFound);
    state.NextEndMarks.assign(size + 2, NotFound);
    for (std::size_t at = size; at-- > 0;) {
        const bool word = at + 1 < size;
        const auto here = static_cast<std::int32_t>(at);
        state.NextStringStarts[at] = word && bytes[at] == StringStartLow && bytes[at + 1] == StringStartHigh
                                         ? here
                                         : state.NextStringStarts[at + 1];
        state.NextEndMarks[at] =
            word && (bytes[at] & bytes[at + 1]) == EndMarkByte ? here : state.NextEndMarks[at + 2];
    }
}

void DropSkipTables(DecoderState& state) {
    state.NextStringStarts.clear();
    state.NextEndMarks.clear();
}

void DecodeStep(DecoderState& state, int messageIndex, const DecompileServices& services, ScriptText& script) {
    Step(state, script, messageIndex, services).Run();
}

std::string DecodeStep(DecoderState& state, int messageIndex, const DecompileServices& services) {
    ScriptText piece;
    DecodeStep(state, messageIndex, services, piece);
    return std::string(piece.View());
}

}  // namespace scrivolt
