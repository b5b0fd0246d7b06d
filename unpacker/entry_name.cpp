/*
 * Checks, splits and prints stored entry names. IsSafeEntryName and SplitEntryName cut a name
 * through the same ForEachComponent, so the components checked are those that become a path. The
 * split itself lets ".." through, so the check has to come first. PrintableName works on the
 * stored bytes and is for display only.
 */
#include "unpacker/entry_name.h"

#include <algorithm>
#include <optional>

#include "platform/cp1251.h"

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
    // With `<=`, a start equal to the size still yields a last empty component: "a/" gives "a" and
    // "", and an empty name gives one "".
    while (start <= name.size()) {
        const auto end = std::find_if(name.begin() + static_cast<std::ptrdiff_t>(start), name.end(), IsSeparator);
        const auto component = name.substr(start, static_cast<std::size_t>(end - name.begin()) - start);
        visit(component);
        start += component.size() + 1;
    }
}

constexpr char32_t EscapeBase = 0xF700;
constexpr char32_t FirstEscape = EscapeBase + 0x80;
constexpr char32_t LastEscape = EscapeBase + 0xFF;

// The length of the valid UTF-8 sequence at the start of `text` (shortest
// form, no surrogates, at most U+10FFFF) and its code point; 0 for none.
std::size_t ValidSequence(std::string_view text, char32_t& point) noexcept {
    std::size_t end = 0;
    const std::optional<char32_t> decoded = platform::NextUtf8(text, end);
    if (!decoded) return 0;
    point = *decoded;
    return end;
}

// Byte E9 becomes U+F7E9, written as EF 9F A9.
void AppendEscape(std::string& out, unsigned char byte) {
    const char32_t point = EscapeBase + byte;  // three bytes of UTF-8
    out += static_cast<char>(0xE0 | (point >> 12));
    out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (point & 0x3F));
}

}  // namespace

std::string FileNameComponent(std::string_view stored) {
    std::string name;
    name.reserve(stored.size());
    while (!stored.empty()) {
        char32_t point = 0;
        const std::size_t length = ValidSequence(stored, point);
        // Stored escape characters are escaped too; otherwise a stored EF 9F A9 and a lone E9
        // would share one file name.
        if (length > 0 && !(point >= FirstEscape && point <= LastEscape)) {
            name.append(stored.substr(0, length));
        } else {
            for (std::size_t i = 0; i < std::max<std::size_t>(length, 1); ++i) {
                AppendEscape(name, static_cast<unsigned char>(stored[i]));
            }
        }
        // An invalid byte counts as length 1, so the loop always advances and decoding resumes at
        // the very next byte.
        stored.remove_prefix(std::max<std::size_t>(length, 1));
    }
    return name;
}

bool IsSafeEntryName(std::string_view name) noexcept {
    if (!name.empty() && IsSeparator(name.front())) return false;
    if (name.size() >= 2 && IsAsciiLetter(name[0]) && name[1] == ':') return false;
    bool safe = true;
    // Only a component of exactly two dots fails; "a..b" passes.
    ForEachComponent(name, [&](std::string_view component) { safe = safe && component != ".."; });
    return safe;
}

EntryPath SplitEntryName(std::string_view name) {
    EntryPath path;
    std::vector<std::string_view> components;
    ForEachComponent(name, [&](std::string_view component) { components.push_back(component); });
    // At least one component is always visited, so back() is valid even for an empty name.
    path.File = FileNameComponent(components.back());
    components.pop_back();
    for (const auto component : components) {
        if (component.empty() || component == ".") continue;
        path.Folders.push_back(FileNameComponent(component));
        // Pushed together with Folders, so both share indexes. The views point into `name`, which
        // makes the subtraction an offset: "a//b\c" gives ends 1 and 4.
        path.FolderEnds.push_back(static_cast<std::size_t>(component.data() - name.data()) + component.size());
    }
    return path;
}

bool NamesAFolder(const EntryPath& path) noexcept { return path.File.empty() || path.File == "."; }

std::string PrintableName(std::string_view name) {
    std::string shown;
    shown.reserve(name.size());
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 80 up pass unchanged; a tab becomes \x09.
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
