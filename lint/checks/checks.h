#pragma once
// The checks of the lint, each in a file of its own. Each adds its findings
// to the subject; the order in which they run does not matter.
#include <cstddef>
#include <string_view>
#include <vector>

#include "lint/lint_subject.h"

namespace scrivolt::lint {

void CheckEncoding(LintSubject& subject);
void CheckLineEnds(LintSubject& subject);
void CheckCharset(LintSubject& subject);
void CheckMode(LintSubject& subject);
void CheckMarker(LintSubject& subject);
void CheckBrace(LintSubject& subject);
void CheckUnknownTag(LintSubject& subject);
void CheckNumber(LintSubject& subject);
void CheckLostText(LintSubject& subject);
void CheckCounts(LintSubject& subject);
void CheckTagParity(LintSubject& subject);
void CheckWidth(LintSubject& subject);

// The widest text line of a message as the width check counts it, so that
// others can state the same limit.
std::size_t WidestLineOf(const ParsedScript& script, const Message& message);

// A tag that the brace check already reports: the compiler takes it, but not
// as the translator meant it.
bool IsBrokenTag(const Token& token);

// A CR or an LF that is not part of a CR LF: the line-ends check reports
// it, and what it does to the text follows from it.
bool HasLoneLineEnd(std::string_view text);

// The character has a code of the game's that reads back as itself.
bool HasGameCode(unsigned char c, bool ansiShift);

// A character that the charset check reports, and what it tells the
// translator to type instead.
struct CharsetPlace {
    std::size_t Offset = 0;       // in the script
    unsigned char Character = 0;  // Windows-1251
    std::string_view StandIn;     // UTF-8, as the finding words it; empty where there is none
};
// Every place the charset check reports, in order, however many there are.
std::vector<CharsetPlace> CharsetPlaces(const LintSubject& subject);

}  // namespace scrivolt::lint
