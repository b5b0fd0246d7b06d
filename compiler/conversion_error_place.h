#pragma once
// Where in its script a conversion error happened, for a message a translator
// can act on: "LINE:COLUMN: '$EO' is not a valid integer value".
#include <string>
#include <string_view>

#include "compiler/compile_state.h"

namespace scrivolt {

// `message` is the error's text (Windows-1251); `state` is the compile as the
// error left it. Returns "LINE:COLUMN: " and the text in UTF-8, LINE and
// COLUMN counted from 1 in the script's bytes, at the start of the field.
std::string LocateConversionError(const CompileState& state, std::string_view message);

}  // namespace scrivolt
