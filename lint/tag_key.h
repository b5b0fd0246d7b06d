#pragma once
// What a tag means to the game, as a key that two tags share when the
// compiler writes the same for both: "{DEF}" and "{OPT}" in a .mes file, or
// "{VAR:07}" and "{FF07}", are one code.
#include <string>
#include <string_view>

#include "lint/script_model.h"

namespace scrivolt::lint {

// `tagText` is the tag's text between its braces.
std::string TagKey(const Token& token, std::string_view tagText, bool binMode);

// A tag that stands for a code of the message (a colour, a variable, an
// option, a layout code, an unknown code, a string end), not for the
// script's structure.
bool IsCode(const Token& token);

}  // namespace scrivolt::lint
