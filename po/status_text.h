#pragma once
// The translation's progress in Russian, for the command line and the window.
#include <cstddef>
#include <string>
#include <string_view>

namespace scrivolt::po {

struct TranslationFigures {
    std::size_t Messages = 0;    // that hold text
    std::size_t Translated = 0;  // differ from the original
    std::size_t UntranslatedCharacters = 0;  // of the originals still to translate
    std::size_t Untranslated() const { return Messages - Translated; }
    // To the nearest, but 100 only for every message and 0 only for none.
    std::size_t Percent() const;
    TranslationFigures& operator+=(const TranslationFigures& other);
};

// "1 234 567": thousands apart by a space.
std::string GroupedNumber(std::size_t n);
// "1 сообщение", "2 сообщения", "5 сообщений", "1 234 сообщения".
std::string CountText(std::size_t n, std::string_view one, std::string_view few, std::string_view many);
// "Переведено: 62 % (1 234 из 2 000 сообщений)", as the window shows the total.
std::string TranslatedShareText(const TranslationFigures& figures);
// "8 сообщений, переведено 3 (37 %), не переведено 5, осталось 412 знаков"
std::string FiguresText(const TranslationFigures& figures);

}  // namespace scrivolt::po
