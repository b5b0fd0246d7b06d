// The progress figures as the window and the command line word them.
#include <gtest/gtest.h>

#include <string>

#include "po/status_text.h"

namespace {

using scrivolt::po::TranslationFigures;

TEST(StatusText, NumbersAreGroupedAndCountedWithRussianGrammar) {
    struct Case {
        std::size_t N;
        const char* Grouped;
        const char* Counted;
    };
    // The noun follows the last digits: 1 and 21 take the first form, 2, 4 and 22 the second. 11,
    // 12 and 111 take the third although they end in 1 or 2, so the last two digits decide before
    // the last one does.
    const Case cases[] = {
        {0, "0", "0 сообщений"},          {1, "1", "1 сообщение"},
        {2, "2", "2 сообщения"},          {4, "4", "4 сообщения"},
        {5, "5", "5 сообщений"},          {11, "11", "11 сообщений"},
        {12, "12", "12 сообщений"},       {21, "21", "21 сообщение"},
        {22, "22", "22 сообщения"},       {111, "111", "111 сообщений"},
        {999, "999", "999 сообщений"},    {1000, "1 000", "1 000 сообщений"},
        {1234, "1 234", "1 234 сообщения"}, {1000001, "1 000 001", "1 000 001 сообщение"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(scrivolt::po::GroupedNumber(c.N), c.Grouped) << c.N;
        EXPECT_EQ(scrivolt::po::CountText(c.N, "сообщение", "сообщения", "сообщений"), c.Counted) << c.N;
    }
}

TEST(StatusText, TheWindowsShareRoundsButNeverClaimsAllOrNothingFalsely) {
    struct Case {
        std::size_t Translated;
        std::size_t Messages;
        const char* Text;
    };
    // 1 234 of 2 000 is 61.7 % and rounds to 62, but 1 999 of 2 000 is 99.95 % and is held at 99,
    // and 1 of 1 000 is 0.1 % and is raised to 1. A total of zero gives 0 %. After «из» the noun
    // is in the genitive, so 1 and 21 give «сообщения» here.
    const Case cases[] = {
        {1234, 2000, "Переведено: 62 % (1 234 из 2 000 сообщений)"},
        {0, 0, "Переведено: 0 % (0 из 0 сообщений)"},
        {1, 1, "Переведено: 100 % (1 из 1 сообщения)"},
        {0, 21, "Переведено: 0 % (0 из 21 сообщения)"},
        {1, 3, "Переведено: 33 % (1 из 3 сообщений)"},
        {1, 2, "Переведено: 50 % (1 из 2 сообщений)"},
        {1999, 2000, "Переведено: 99 % (1 999 из 2 000 сообщений)"},
        {1, 1000, "Переведено: 1 % (1 из 1 000 сообщений)"},
    };
    for (const Case& c : cases) {
        TranslationFigures figures;
        figures.Translated = c.Translated;
        figures.Messages = c.Messages;
        EXPECT_EQ(scrivolt::po::TranslatedShareText(figures), c.Text);
    }
}

TEST(StatusText, TheStatusLineNamesWhatIsLeft) {
    TranslationFigures figures;
    figures.Messages = 8;
    figures.Translated = 3;
    figures.UntranslatedCharacters = 1412;
    // 3 of 8 is 37.5 %, rounded up to 38, and the 5 left is 8 less 3. 1 412 ends in 12 and so
    // takes «знаков», while 22 below takes «знака».
    EXPECT_EQ(scrivolt::po::FiguresText(figures),
              "8 сообщений, переведено 3 (38 %), не переведено 5, осталось 1 412 знаков");
    figures.UntranslatedCharacters = 22;
    figures.Messages = 1;
    figures.Translated = 0;
    EXPECT_EQ(scrivolt::po::FiguresText(figures), "1 сообщение, переведено 0 (0 %), не переведено 1, осталось 22 знака");
}

}  // namespace
