#include "unpacker/entry_name.h"

#include <algorithm>

namespace crateling {

namespace {

constexpr bool IsSeparator(char c) noexcept { return c == '/' || c == '\\'; }
constexpr bool IsAsciiLetter(char c) noexcept { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

bool IsSafeEntryName(std::string_view name) noexcept {
    if (!name.empty() && IsSeparator(name.front())) return false;
    if (name.size() >= 2 && IsAsciiLetter(name[0]) && name[1] == ':') return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        const auto end = std::find_if(name.begin() + static_cast<std::ptrdiff_t>(start), name.end(), IsSeparator);
        const auto component = name.substr(start, static_cast<std::size_t>(end - name.begin()) - start);
        if (component == "..") return false;
        start += component.size() + 1;
    }
    return true;
}

std::string CreationPath(std::string_view name) {
    std::string path(name);
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

}  // namespace crateling
