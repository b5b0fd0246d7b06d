// Canonical messages: every code of the format, arranged so that the decoder's
// script compiles back to the same bytes. Each rule below names the trap it
// keeps out of the output.
#include <algorithm>
#include <array>
#include <bitset>
#include <string>
#include <string_view>

#include "format/message_format.h"
#include "format/punctuation_table.h"
#include "tools/message_generator/message_generator.h"

namespace scrivolt::generator {

namespace {

using namespace format;

constexpr std::array<std::uint8_t, 7> Colours = {
    ControlWhite, ControlBlue, ControlRed, ControlGreen, ControlYellow, ControlGray, ControlBrown};

// Control codes whose tag compiles back to the same code in the mode. The
// decoder shows F0 and FA both as {AL:VERT}, and F4 and (in a .mes file) F9
// both as {OPT}; the compiler writes one code per mode, so the other is left out.
constexpr std::array<std::uint8_t, 10> MesControls = {
    0xE0, 0xE1, 0xE2, 0xE3, ControlOptionEnd, ControlYesNo, ControlNumber,
    ControlDefaultOrOption, ControlAlignVerticalMes, ControlAlignHorizontal};
constexpr std::array<std::uint8_t, 11> BinControls = {
    0xE0, 0xE1, 0xE2, 0xE3, ControlAlignVerticalBin, ControlOptionEnd, ControlOptionBin, ControlYesNo,
    ControlNumber, ControlDefaultOrOption, ControlAlignHorizontal};

constexpr std::array<std::uint8_t, 5> OperandPrefixes = {PrefixIcon, PrefixPosY1, PrefixPosY2, PrefixLnx1, PrefixLnx2};

// First bytes of the two-byte codes that the decoder shows as {DRV:xx/yy}.
constexpr std::array<std::uint8_t, 24> DrvPrefixes = {
    0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC,
    0xED, 0xEE, 0xEF, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xFA, 0xFB};

bool IsKnownControl(std::uint8_t code) {
    return std::find(Colours.begin(), Colours.end(), code) != Colours.end() || (code >= 0xE0 && code <= 0xE3) ||
           code == ControlAlignVerticalBin || code == ControlOptionEnd || code == ControlOptionBin ||
           code == ControlYesNo || code == ControlNumber || code == ControlDefaultOrOption ||
           code == ControlAlignVerticalMes || code == ControlAlignHorizontal || code == ControlLineFeed ||
           code == ControlJapSpace || code == ControlEndMark;
}

// Words of ordinary game text, in English and in Russian for the ANSI shift.
constexpr std::array<std::string_view, 24> EnglishWords = {
    "Hello", "World", "sword", "shield", "potion", "gold", "Yes", "No", "Save", "Load", "Continue", "quest",
    "dragon", "The", "door", "is", "locked.", "key", "[Start]", "HP", "MP", "100%", "x3", "Well,"};
constexpr std::array<std::string_view, 24> RussianWords = {
    "Привет", "мир", "меч", "щит", "зелье", "золото", "Да", "Нет", "Сохранить", "Загрузить", "дверь", "заперта",
    "ключ", "дракон", "Эй,", "странник!", "Купить?", "Продать", "Выход", "уровень", "опыт", "Юг", "Север", "Щука"};

const std::array<std::string, 48>& Vocabulary() {
    static const std::array<std::string, 48> words = [] {
        std::array<std::string, 48> all;
        for (std::size_t i = 0; i < EnglishWords.size(); ++i) all[i] = std::string(EnglishWords[i]);
        for (std::size_t i = 0; i < RussianWords.size(); ++i) all[24 + i] = Windows1251(RussianWords[i]);
        return all;
    }();
    return words;
}

std::uint8_t EndCodeUnknown(Random& random) {
    for (;;) {
        const std::uint8_t code = random.Byte();
        // 00 is left out too: the decoder would count it among the zeros after
        // the end mark and take the byte after it as the end code.
        if (code != 0x00 && code != EndCodeNext && code != EndCodeString && code != EndCodeEnd) return code;
    }
}

enum class ElementKind { Text, SpacingRun, Control, LineBreak, OperandCode, DrvCode, UnknownControl, JapSegment };

// How often each element is chosen, in percent, and how much of the text is words.
struct Profile {
    std::array<std::uint8_t, 8> Weights;  // in the order of ElementKind
    std::uint32_t WordPercent;
    std::uint32_t LongestText;
};
constexpr Profile CoverageProfile = {{26, 7, 16, 7, 6, 3, 3, 32}, 50, 16};
constexpr Profile ProseProfile = {{74, 2, 8, 10, 2, 1, 1, 2}, 95, 60};

// Writes one string body at a time, tracking what the decoder will have seen.
class BodyGenerator {
public:
    BodyGenerator(Random& random, MessageWriter& writer, const GeneratorOptions& options)
        : random_(random),
          writer_(writer),
          unknownCodes_(options.UnknownCodes),
          profile_(options.Mix == Content::Prose ? ProseProfile : CoverageProfile) {}

    void Body(std::size_t budget) {
        stepStart_ = true;  // the byte after 00 80 begins a decoder step
        CloseJapRun();
        needsControl_ = false;
        const std::size_t end = writer_.Size() + budget;
        while (writer_.Size() < end) Element();
    }

private:
    void Element() {
        if (needsControl_) {
            // A SPACING run must be the whole text run: only an FF code may follow it.
            const std::uint32_t roll = random_.Below(100);
            if (roll < 50) Control();
            else if (roll < 85 || !unknownCodes_) LineBreak();
            else UnknownControl();
            return;
        }
        switch (PickElement()) {
            case ElementKind::Text: Text(); break;
            case ElementKind::SpacingRun: stepStart_ && !japOpen_ ? SpacingRun() : Text(); break;
            case ElementKind::Control: Control(); break;
            case ElementKind::LineBreak: LineBreak(); break;
            case ElementKind::OperandCode: OperandCode(); break;
            case ElementKind::DrvCode: unknownCodes_ ? DrvCode() : OperandCode(); break;
            case ElementKind::UnknownControl: unknownCodes_ ? UnknownControl() : Control(); break;
            case ElementKind::JapSegment: JapSegment(); break;
        }
    }

    ElementKind PickElement() {
        std::uint32_t roll = random_.Below(100);
        for (std::size_t kind = 0; kind < profile_.Weights.size(); ++kind) {
            if (roll < profile_.Weights[kind]) return static_cast<ElementKind>(kind);
            roll -= profile_.Weights[kind];
        }
        return ElementKind::Text;
    }

    // A single-byte code that decompiles to a character that compiles back to it.
    std::uint8_t RandomCode() {
        for (;;) {
            const auto code = static_cast<std::uint8_t>(random_.Below(LastSingleByte + 1));
            if (CodeSurvivesRoundTrip(code, writer_.BinMode(), writer_.AnsiShift())) return code;
        }
    }

    std::string TextCodes(std::uint32_t length) {
        std::string codes;
        if (random_.Percent(profile_.WordPercent)) {
            while (codes.size() < length) {
                if (!codes.empty()) codes.push_back(static_cast<char>(CharacterCode(' ', writer_.BinMode(), writer_.AnsiShift())));
                for (const char c : random_.Pick(Vocabulary()))
                    codes.push_back(static_cast<char>(CharacterCode(static_cast<std::uint8_t>(c), writer_.BinMode(), writer_.AnsiShift())));
            }
        } else {
            while (codes.size() < length) codes.push_back(static_cast<char>(RandomCode()));
        }
        // A text run that begins with 00 80 would be read as a new string.
        if (stepStart_ && codes[0] == 0x00) codes[0] = static_cast<char>(CharacterCode('-', writer_.BinMode(), false));
        return codes;
    }

    void Text() {
        for (const char code : TextCodes(random_.Between(1, profile_.LongestText))) writer_.Code(static_cast<std::uint8_t>(code));
        AfterTextRunCode();
    }

    // Single-byte characters with spacing codes: the decoder counts positions in
    // script characters, the compiler in bytes, so no "{" (two characters, one
    // byte) goes in; positions are 8-bit, so none beyond 255; the first pair of
    // a position wins, so one pair per position.
    void SpacingRun() {
        const std::uint32_t length = random_.Percent(4) ? random_.Between(256, 300) : random_.Between(1, 40);
        std::string codes = TextCodes(length);
        codes.resize(length);
        const std::uint8_t brace = CharacterCode('{', writer_.BinMode(), false);
        const std::uint8_t dash = CharacterCode('-', writer_.BinMode(), false);
        for (char& code : codes)
            if (static_cast<std::uint8_t>(code) == brace) code = static_cast<char>(dash);
        const std::uint32_t lastPosition = std::min<std::uint32_t>(length, 255);
        std::bitset<256> marked;
        const std::uint32_t pairs = random_.Between(1, std::min<std::uint32_t>(4, lastPosition));
        for (std::uint32_t i = 0; i < pairs; ++i) marked.set(random_.Between(1, lastPosition));
        for (std::uint32_t i = 0; i < length; ++i) {
            writer_.Code(static_cast<std::uint8_t>(codes[i]));
            if (i + 1 < marked.size() && marked.test(i + 1)) writer_.TwoByte(PrefixSpacing, random_.Byte());
        }
        AfterTextRunCode();
        needsControl_ = true;
    }

    void Control() {
        std::uint8_t code;
        if (random_.Percent(45)) code = random_.Pick(Colours);
        else if (writer_.BinMode()) code = random_.Pick(BinControls);
        else code = random_.Pick(MesControls);
        writer_.Control(code);
        AfterControlCode();
    }

    // FF xx without a tag of its own: written back from {FFxx}.
    void UnknownControl() {
        std::uint8_t code;
        do code = random_.Byte();
        while (IsKnownControl(code));
        writer_.Control(code);
        AfterControlCode();
    }

    void LineBreak() {
        writer_.LineBreak();
        if (japOpen_) japLineBreak_ = true;  // FF FD keeps a JAP run open
        stepStart_ = true;
        needsControl_ = false;
    }

    void OperandCode() {
        writer_.TwoByte(random_.Pick(OperandPrefixes), random_.Byte());
        AfterTextRunCode();
    }

    void DrvCode() {
        writer_.TwoByte(random_.Pick(DrvPrefixes), random_.Byte());
        AfterTextRunCode();
    }

    // Extended characters, FF FE spaces, FF FD line breaks and spacing codes
    // of a JAP run. The decoder counts positions in extended characters and
    // spaces, the compiler in every character including CR and LF, so spacing
    // codes stop at the run's first line break; positions run 1 to 255.
    void JapSegment() {
        const std::uint32_t items = random_.Percent(2) ? 300 : random_.Between(1, 10);
        for (std::uint32_t i = 0; i < items; ++i) {
            const std::uint32_t roll = random_.Below(100);
            if (roll < 62) {
                ExtendedCharacter();
            } else if (roll < 78) {
                writer_.Control(ControlJapSpace);
                OpenJapRun();
                ++japCount_;
                stepStart_ = true;
            } else if (roll < 83 && japOpen_) {
                writer_.LineBreak();
                japLineBreak_ = true;
                stepStart_ = true;
            } else if (japOpen_ && !japLineBreak_ && japCount_ >= 1 && japCount_ <= 255 && !japMarked_.test(japCount_)) {
                writer_.TwoByte(PrefixSpacing, random_.Byte());
                japMarked_.set(japCount_);
                stepStart_ = false;
            } else {
                ExtendedCharacter();
            }
        }
    }

    void ExtendedCharacter() {
        const std::uint32_t roll = random_.Below(100);
        std::uint16_t code;
        if (roll < 30) code = random_.Pick(PunctuationTable).Code;
        else if (roll < 40) code = static_cast<std::uint16_t>(0x0172 + random_.Below(10));
        else if (roll < 70) code = static_cast<std::uint16_t>(0x017C + random_.Below(52));
        else code = random_.Word();  // mostly shown as {JAP:xxxx}
        writer_.Extended(code);
        OpenJapRun();
        ++japCount_;
        stepStart_ = false;
    }

    void OpenJapRun() {
        if (japOpen_) return;
        japOpen_ = true;
        japCount_ = 0;
        japLineBreak_ = false;
        japMarked_.reset();
    }

    void CloseJapRun() { japOpen_ = false; }

    // Any text run code but E0 and FC closes an open JAP run.
    void AfterTextRunCode() {
        CloseJapRun();
        stepStart_ = false;
    }

    void AfterControlCode() {
        CloseJapRun();
        stepStart_ = true;
        needsControl_ = false;
    }

    Random& random_;
    MessageWriter& writer_;
    bool unknownCodes_;
    const Profile& profile_;
    bool stepStart_ = true;
    bool needsControl_ = false;
    bool japOpen_ = false;
    std::uint32_t japCount_ = 0;
    bool japLineBreak_ = false;
    std::bitset<256> japMarked_;
};

std::size_t BodyBudget(Random& random) {
    const std::uint32_t roll = random.Below(100);
    if (roll < 60) return random.Below(41);
    if (roll < 92) return random.Between(40, 200);
    return random.Between(200, 1200);
}

void NormalMessage(Random& random, MessageWriter& writer, const GeneratorOptions& options) {
    const bool unknownCodes = options.UnknownCodes;
    BodyGenerator body(random, writer, options);
    const std::uint32_t parts = random.Percent(15) ? random.Between(2, 3) : 1;
    for (std::uint32_t part = 0; part < parts; ++part) {
        writer.OpenString();
        body.Body(BodyBudget(random));
        const std::uint32_t roll = random.Below(100);
        std::uint8_t endCode;
        if (part + 1 < parts) endCode = roll < 70 ? EndCodeNext : roll < 85 || !unknownCodes ? EndCodeString : EndCodeUnknown(random);
        else if (roll < 70) endCode = EndCodeString;
        else if (roll < 85) endCode = EndCodeEnd;
        else if (roll < 92 || !unknownCodes) endCode = EndCodeNext;
        else endCode = EndCodeUnknown(random);
        writer.CloseString(endCode);
    }
}

// EXT strings: words shown in hexadecimal, chained by end code 10. The message
// must not begin with 00 80 (that would make it a normal one); an end code
// other than 10 ends the message, since the decoder passes over what follows.
void ExtMessage(Random& random, MessageWriter& writer, bool unknownCodes) {
    const std::uint32_t strings = random.Percent(30) ? random.Between(2, 3) : 1;
    for (std::uint32_t s = 0; s < strings; ++s) {
        const std::uint32_t words = random.Below(17);
        for (std::uint32_t w = 0; w < words; ++w) {
            std::uint16_t word;
            do word = random.Word();
            while (word == 0xFFFF || (writer.Size() == 0 && word == 0x8000));
            writer.ExtWord(word);
        }
        std::uint8_t endCode = EndCodeNext;
        if (s + 1 == strings) {
            const std::uint32_t roll = random.Below(100);
            if (roll < 60) endCode = EndCodeString;
            else if (roll < 75) endCode = EndCodeEnd;
            else if (roll < 85 || !unknownCodes) endCode = EndCodeNext;
            else endCode = random.Percent(20) ? 0x00 : EndCodeUnknown(random);  // the EXT end word has no pad to confuse
        }
        writer.CloseString(endCode);
    }
}

// Messages until the block holds about `target` bytes, never near the limit
// of word offsets. In a container the zero gap before the next block belongs
// to the block's last message; when that message is empty or ends in an EXT
// string with code 10, the decoder shows the gap as EXT words and the compiler
// writes them back as the same zeros.
MessageList GenerateBlock(Random& random, bool binMode, const GeneratorOptions& options, std::size_t target) {
    constexpr std::size_t Ceiling = 112 * 1024;
    MessageList messages;
    std::size_t size = MessageAreaOffset(0);
    do {
        Bytes message = GenerateMessage(random, binMode, options);
        if (size + 2 + message.size() > Ceiling) break;
        size += 2 + message.size();
        messages.push_back(std::move(message));
    } while (size < target);
    return messages;
}

constexpr std::size_t BlockTargetLimit = 64 * 1024;

}  // namespace

Bytes GenerateMessage(Random& random, bool binMode, const GeneratorOptions& options) {
    MessageWriter writer(binMode, options.AnsiShift);
    const std::uint32_t roll = random.Below(100);
    if (roll < 10) return {};
    if (roll < 18) ExtMessage(random, writer, options.UnknownCodes);
    else NormalMessage(random, writer, options);
    return writer.Take();
}

Bytes GenerateMesFile(Random& random, const GeneratorOptions& options) {
    if (random.Percent(3)) return LayOutMesBlock({});
    const std::size_t target = std::min(options.TargetSize, BlockTargetLimit);
    return LayOutMesBlock(GenerateBlock(random, false, options, target));
}

Bytes GenerateBinFile(Random& random, const GeneratorOptions& options) {
    std::uint32_t count = random.Percent(2) ? 0 : random.Between(1, std::max<std::uint32_t>(options.MaxBlocks, 1));
    if (count > 0) count = std::max(count, static_cast<std::uint32_t>((options.TargetSize + BlockTargetLimit - 1) / BlockTargetLimit));
    std::vector<MessageList> blocks(count);
    for (std::uint32_t k = 0; k < count; ++k) {
        if (count > 1 && random.Percent(8)) continue;  // an empty block
        blocks[k] = GenerateBlock(random, true, options, options.TargetSize / count);
    }
    return LayOutBinContainer(blocks);
}

}  // namespace scrivolt::generator
