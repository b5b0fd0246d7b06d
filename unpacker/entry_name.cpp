/*
 * Checks, splits and escapes entry names. The check and the split share one component walk, so
 * both see the same boundaries. The split keeps ".." as a folder, so a name must pass
 * IsSafeEntryName before its path is used.
 */
#include "unpacker/entry_name.h"

#include <algorithm>

namespace crateling {

namespace {

constexpr bool IsSeparator(char c) noexcept { return c == '/' || c == '\\'; }
constexpr bool IsAsciiLetter(char c) noexcept { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool IsControl(unsigned char c) noexcept { return c < 0x20 || c == 0x7F; }
constexpr char HexDigits[] = "0123456789ABCDEF";

// Calls `visit` for each component of `name` between separators, empty ones included.
template <typename Visit>
void ForEachComponent(std::string_view name, Visit&& visit) {
    std::size_t start = 0;
    // With `<=`, a trailing separator yields a last empty component, and an empty name yields one:
    // "a/" visits "a" at 0 and "" at 2, then stops at 3.
    while (start <= name.size()) {
        const auto end = std::find_if(name.begin() + static_cast<std::ptrdiff_t>(start), name.end(), IsSeparator);
        const auto component = name.substr(start, static_cast<std::size_t>(end - name.begin()) - start);
        visit(component);
        start += component.size() + 1;
    }
}

}  // namespace

bool IsSafeEntryName(std::string_view name) noexcept {
    if (!name.empty() && IsSeparator(name.front())) return false;
    // No separator need follow the colon: "c:x" is refused as well as "c:/x".
    if (name.size() >= 2 && IsAsciiLetter(name[0]) && name[1] == ':') return false;
    bool safe = true;
    ForEachComponent(name, [&](std::string_view component) { safe = safe && component != ".."; });
    return safe;
}

EntryPath SplitEntryName(std::string_view name) {
    EntryPath path;
    std::vector<std::string_view> components;
    ForEachComponent(name, [&](std::string_view component) { components.push_back(component); });
    // The walk visits at least one component even for an empty name, so back() has an element.
    path.File = components.back();
    components.pop_back();
    for (const auto component : components) {
        if (!component.empty() && component != ".") path.Folders.emplace_back(component);
    }
    return path;
}

bool NamesAFolder(const EntryPath& path) noexcept { return path.File.empty() || path.File == "."; }

std::string PrintableName(std::string_view name) {
    std::string shown;
    shown.reserve(name.size());
    for (const char c : name) {
        // As an unsigned value the byte shifts to an index from 0 to 15, also where char is
        // signed; a tab (9) becomes "\x09".
        const auto byte = static_cast<unsigned char>(c);
        if (!IsControl(byte)) {
            shown += c;
            continue;
        }
        shown += "\\x";
        shown += HexDigits[byte >> 4];
        shown += HexDigits[byte & 0xF];
    }
    return shown;
}

}  // namespace crateling
