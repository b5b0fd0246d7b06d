#pragma once
// A message's script text (Windows-1251, CR LF) as a PO string holds it
// (UTF-8, "\n"), and back.
#include <cstddef>
#include <string>
#include <string_view>

namespace scrivolt::po {

std::string ToPoText(std::string_view cp1251);

// The same as AppendPoString(out, keyword, ToPoText(cp1251)), in one pass
// over the script's bytes.
void AppendScriptPoString(std::string& out, std::string_view keyword, std::string_view cp1251);

struct PoConversion {
    std::size_t IllFormed = std::string_view::npos;  // first byte of the PO text that is not UTF-8
    std::size_t Unmapped = std::string_view::npos;   // first character that Windows-1251 lacks
    bool Converted() const { return IllFormed == std::string_view::npos && Unmapped == std::string_view::npos; }
};
// Appends the script's bytes of a PO text: Windows-1251, each "\n" a CR LF
// (a CR LF stays one). On failure nothing is appended.
PoConversion AppendScriptText(std::string& out, std::string_view utf8);

// ToPoText(cp1251) == utf8, without making the text.
bool SameAsPoText(std::string_view cp1251, std::string_view utf8);

}  // namespace scrivolt::po
