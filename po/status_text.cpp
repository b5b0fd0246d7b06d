/*
 * Adds up translation counts and words them in Russian, with grouped digits and nouns that agree
 * with the number. The counts come in as TranslationFigures; both progress texts draw on Percent
 * for the share, on GroupedNumber for bare counts and on CountText for counts with a noun. Nothing
 * is kept between calls.
 */
#include "po/status_text.h"

#include "lint/report_text.h"

namespace scrivolt::po {

TranslationFigures& TranslationFigures::operator+=(const TranslationFigures& other) {
    Messages += other.Messages;
    Translated += other.Translated;
    UntranslatedCharacters += other.UntranslatedCharacters;
    return *this;
}

std::size_t TranslationFigures::Percent() const {
    if (Messages == 0) return 0;
    // Integer rounding to the nearest, a half going up: 2 of 3 gives (400 + 3) / 6 = 67.
    const std::size_t nearest = (200 * Translated + Messages) / (2 * Messages);
    // 199 of 200 rounds to 40000 / 400 = 100, which would read as finished, so it gives 99; 1 of
    // 300 rounds to 0 and gives 1.
    if (nearest == 100 && Translated < Messages) return 99;
    if (nearest == 0 && Translated > 0) return 1;
    return nearest;
}

std::string GroupedNumber(std::size_t n) {
    const std::string digits = std::to_string(n);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // Counts the digits still to come, so 1234567 gets its spaces at i = 1 and i = 4.
        if (i != 0 && (digits.size() - i) % 3 == 0) grouped += ' ';
        grouped += digits[i];
    }
    return grouped;
}

std::string CountText(std::size_t n, std::string_view one, std::string_view few, std::string_view many) {
    return GroupedNumber(n) + " " + std::string(lint::RussianPlural(n, one, few, many));
}

std::string TranslatedShareText(const TranslationFigures& figures) {
    // After "из" the noun is genitive: singular for 1, 21, 31 ..., plural for the rest.
    return "Переведено: " + std::to_string(figures.Percent()) + " % (" + GroupedNumber(figures.Translated) + " из " +
           CountText(figures.Messages, "сообщения", "сообщений", "сообщений") + ")";
}

std::string FiguresText(const TranslationFigures& figures) {
    return CountText(figures.Messages, "сообщение", "сообщения", "сообщений") + ", переведено " +
           GroupedNumber(figures.Translated) + " (" + std::to_string(figures.Percent()) + " %), не переведено " +
           GroupedNumber(figures.Untranslated()) + ", осталось " +
           CountText(figures.UntranslatedCharacters, "знак", "знака", "знаков");
}

}  // namespace scrivolt::po
