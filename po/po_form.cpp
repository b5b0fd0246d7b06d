#include "po/po_form.h"

#include "platform/cp1251.h"

namespace scrivolt::po {

std::string ToPoText(std::string_view cp1251) {
    std::string lines;
    lines.reserve(cp1251.size());
    for (std::size_t i = 0; i < cp1251.size(); ++i) {
        if (cp1251[i] == '\r' && i + 1 < cp1251.size() && cp1251[i + 1] == '\n') continue;
        lines += cp1251[i];
    }
    return platform::Cp1251ToUtf8(lines);
}

ScriptText FromPoText(std::string_view utf8) {
    platform::Utf8ToCp1251Result converted = platform::Utf8ToCp1251(utf8);
    ScriptText result;
    result.IllFormed = converted.IllFormed;
    result.Unmapped = converted.Unmapped;
    if (result.IllFormed != std::string_view::npos || result.Unmapped != std::string_view::npos) return result;
    result.Text.reserve(converted.Text.size() + converted.Text.size() / 16);
    for (std::size_t i = 0; i < converted.Text.size(); ++i) {
        const char c = converted.Text[i];
        if (c == '\n' && (i == 0 || converted.Text[i - 1] != '\r')) result.Text += '\r';
        result.Text += c;
    }
    return result;
}

}  // namespace scrivolt::po
