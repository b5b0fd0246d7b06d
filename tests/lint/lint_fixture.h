#pragma once
// The message file the lint tests start from, made with the project's
// message writer: a .mes file and a one-block container of the same
// messages, decompiled in memory as the translator receives them; and the
// translator's edits, typed in UTF-8 and saved as Windows-1251.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/round_trip_check.h"
#include "lint/script_lint.h"
#include "tools/message_generator/message_writer.h"

namespace lint_testing {

using scrivolt::generator::Bytes;

// Windows-1251 of UTF-8 text: ASCII, А to я, and the characters a
// translator types that the game has no code for.
std::string Cp1251(std::string_view utf8);

// Six messages: a greeting over two lines in white, a question with a
// variable, a line that ends the dialogue, wide letters in a JAP run, an
// empty message and a word of an EXT string.
Bytes DialogFile(scrivolt::MessageFileKind kind, bool ansiShift);

// One message over two lines, in the letters of the game, holding what a
// translator types for the characters it lacks under the ANSI shift:
//   Шепнул он: "Еще - N1..."
//   "Елка" и 'все' - тоже.
// (with the ANSI shift, "Ш" decompiled without it is the byte 98).
Bytes StandInFile(scrivolt::MessageFileKind kind, bool ansiShift);

// The script the decompiler writes for `file`.
std::string Decompiled(const Bytes& file, scrivolt::MessageFileKind kind, bool ansiShift);

// `script` with the first `from` replaced by `to`, both given in UTF-8.
std::string Edited(std::string script, std::string_view from, std::string_view to);

// The findings as "LINE:COLUMN CHECK" for comparisons that show them all.
std::vector<std::string> Places(const scrivolt::lint::ScriptResult& result);

}  // namespace lint_testing
