#include "tools/sample/sample_workspace.h"

#include <string_view>

#include "format/message_format.h"
#include "tools/message_generator/message_generator.h"

namespace scrivolt::sample {

namespace {

using namespace format;
using generator::Bytes;
using generator::MessageList;
using generator::MessageWriter;

// Every sample file is written for the ANSI shift: its Cyrillic text lies at
// the codes that the shift shows as Windows-1251 letters, and no code is used
// whose character the shift would move, so it round-trips with the shift on
// and off alike.
constexpr bool Shifted = true;

class Message {
public:
    explicit Message(bool binMode) : writer_(binMode, Shifted) {}

    Message& Open() { return writer_.OpenString(), *this; }
    Message& Say(std::string_view utf8) { return writer_.Text(generator::Windows1251(utf8)), *this; }
    Message& Control(std::uint8_t code) { return writer_.Control(code), *this; }
    Message& Break() { return writer_.LineBreak(), *this; }
    Message& TwoByte(std::uint8_t first, std::uint8_t second) { return writer_.TwoByte(first, second), *this; }
    Message& Jap(std::string_view ascii) { return writer_.JapText(ascii), *this; }
    Message& JapCode(std::uint16_t code) { return writer_.Extended(code), *this; }
    Message& Close(std::uint8_t endCode = EndCodeString) { return writer_.CloseString(endCode), *this; }
    Message& Word(std::uint16_t word) { return writer_.ExtWord(word), *this; }
    Bytes Take() { return writer_.Take(); }

private:
    MessageWriter writer_;
};

constexpr std::uint8_t Var0 = 0xE0;
constexpr std::uint8_t Var1 = 0xE1;
constexpr std::uint8_t AlignVertical = ControlAlignVerticalMes;
constexpr std::uint8_t OptionMes = ControlDefaultOrOption;  // {OPT} of a .mes file

// Dialogue: colours, variables, options, layout codes, several strings in one
// message, an empty message, and three codes the decoder reports in the log
// (an unknown FF code, an unknown two-byte code, an unknown end code).
Bytes Dialog() {
    MessageList messages;
    messages.push_back(Message(false).Open().Control(ControlWhite).Say("Привет, странник!").Break()
                           .Say("Добро пожаловать в Каменный Брод.").Close().Take());
    messages.push_back(Message(false).Open().Control(ControlYellow).Say("Купить меч за ").Control(Var0)
                           .Say(" золотых?").Break().Control(OptionMes).Say("Да").Break().Control(OptionMes)
                           .Say("Нет").Control(ControlOptionEnd).Close().Take());
    messages.push_back(Message(false).Open().Control(ControlRed).Say("Дверь заперта.").Close(EndCodeEnd).Take());
    messages.push_back(Bytes{});
    messages.push_back(Message(false).Open().Control(ControlGreen).Say("Староста:").Close(EndCodeNext)
                           .Open().Say("Найди ключ у кузнеца.").Break().Say("Он живет у реки.").Close().Take());
    messages.push_back(Message(false).Open().Control(AlignVertical).Control(ControlAlignHorizontal)
                           .TwoByte(PrefixPosY1, 0x10).TwoByte(PrefixLnx1, 0x02).TwoByte(PrefixIcon, 0x05)
                           .Say(" Сохранить игру?").Break().Control(ControlYesNo).Close().Take());
    messages.push_back(Message(false).Open().Control(ControlBlue).Say("Осталось: ").Control(ControlNumber)
                           .Say(" шт.").Control(ControlGray).Break().Control(ControlBrown).Say("Уровень ")
                           .Control(Var1).Close().Take());
    messages.push_back(Message(false).Open().TwoByte(PrefixPosY2, 0x20).TwoByte(PrefixLnx2, 0x01).Say("Север")
                           .Close().Take());
    messages.push_back(Message(false).Open().Control(ControlWhite).Say("Старая надпись").Control(0x05)
                           .Say("и знак").TwoByte(0xE5, 0x07).Say("не прочесть.").Close(0x55).Take());
    return generator::LayOutMesBlock(messages);
}

// Names in extended characters (JAP runs with spaces, punctuation, a line
// break, codes without a character and spacing codes), a SPACING run, and EXT
// strings, one of them with an end code the decoder reports.
Bytes Names() {
    MessageList messages;
    messages.push_back(Message(false).Open().Jap("Hero").Say(": Эй, ты!").Close().Take());
    messages.push_back(Message(false).Open().Control(ControlWhite).Jap("Si").TwoByte(PrefixSpacing, 0x03)
                           .Jap("r Ardent").Close().Take());
    messages.push_back(Message(false).Open().Jap("(x{y}) 42").JapCode(0x1234).JapCode(0x0A0B).Break()
                           .Jap("Line2").Say(" - подпись").Close().Take());
    messages.push_back(Message(false).Open().Say("М").TwoByte(PrefixSpacing, 0x04).Say("еч")
                           .TwoByte(PrefixSpacing, 0x02).Break().Say("Щит").Close().Take());
    messages.push_back(Message(false).Word(0x3412).Word(0xCDAB).Close(EndCodeNext).Word(0x0001).Close().Take());
    messages.push_back(Message(false).Word(0xBEEF).Close(0x33).Take());
    return generator::LayOutMesBlock(messages);
}

// A menu container: options of BIN mode ({DEF} and {OPT} are different codes
// there), an empty block, and a block of items with a JAP and a SPACING run.
Bytes Menu() {
    std::vector<MessageList> blocks(3);
    blocks[0].push_back(Message(true).Open().Control(ControlAlignVerticalBin).Say("Главное меню").Break()
                            .Control(ControlDefaultOrOption).Say("Новая игра").Break().Control(ControlOptionBin)
                            .Say("Загрузить").Break().Control(ControlOptionBin).Say("Настройки")
                            .Control(ControlOptionEnd).Close().Take());
    blocks[0].push_back(Message(true).Open().Control(ControlYellow).Say("Выход из игры.").Close(EndCodeEnd).Take());
    blocks[2].push_back(Message(true).Open().TwoByte(PrefixIcon, 0x01).Say("Зелье лечения").Close().Take());
    blocks[2].push_back(Message(true).Open().Say("Цена").TwoByte(PrefixSpacing, 0x01).Say(": ").Control(Var0)
                            .Close().Take());
    blocks[2].push_back(Message(true).Open().Jap("Elixir").TwoByte(PrefixSpacing, 0x06).Jap(" +50").Close().Take());
    return generator::LayOutBinContainer(blocks);
}

// Generated files: every code the generator knows in a few kilobytes, without
// codes that the decoder reports (the hand-made files show those).
Bytes Generated(std::uint64_t seed, bool container, std::size_t size) {
    generator::Random random(seed);
    generator::GeneratorOptions options;
    options.AnsiShift = Shifted;
    options.TargetSize = size;
    options.MaxBlocks = 3;
    options.UnknownCodes = false;
    return container ? generator::GenerateBinFile(random, options) : generator::GenerateMesFile(random, options);
}

}  // namespace

std::vector<SampleFile> SampleFiles() {
    return {
        {"dialog.mes", Dialog()},
        {"empty.mes", generator::LayOutMesBlock({})},
        {"mixed.mes", Generated(11, false, 6000)},
        {"names.mes", Names()},
        {"message_00.bin", Menu()},
        {"message_01.bin", Generated(12, true, 9000)},
    };
}

}  // namespace scrivolt::sample
