#pragma once
// A message's script text (Windows-1251, CR LF) as a PO string holds it
// (UTF-8, "\n"), and back.
#include <cstddef>
#include <string>
#include <string_view>

namespace scrivolt::po {

std::string ToPoText(std::string_view cp1251);

struct ScriptText {
    std::string Text;  // Windows-1251, line ends CR LF, when both places below are npos
    std::size_t IllFormed = std::string_view::npos;  // first byte of the PO text that is not UTF-8
    std::size_t Unmapped = std::string_view::npos;   // first character that Windows-1251 lacks
};
// A CR LF in the PO text stays one line end.
ScriptText FromPoText(std::string_view utf8);

}  // namespace scrivolt::po
