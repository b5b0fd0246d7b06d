#pragma once
// One finding of the lint: where in the script, how bad, which check, and a
// short Russian text (UTF-8) that says what is wrong and what to do.
#include <cstddef>
#include <string>
#include <string_view>

namespace scrivolt::lint {

enum class Severity { Error, Warning };

// The fixed names of the checks, as they close every finding line.
namespace check {
inline constexpr std::string_view Encoding = "encoding";
inline constexpr std::string_view LineEnds = "line-ends";
inline constexpr std::string_view Charset = "charset";
inline constexpr std::string_view Mode = "mode";
inline constexpr std::string_view Marker = "marker";
inline constexpr std::string_view Brace = "brace";
inline constexpr std::string_view UnknownTag = "unknown-tag";
inline constexpr std::string_view Number = "number";
inline constexpr std::string_view LostText = "lost-text";
inline constexpr std::string_view Counts = "counts";
inline constexpr std::string_view TagParity = "tag-parity";
inline constexpr std::string_view Width = "width";
}  // namespace check

struct Finding {
    std::size_t Offset = 0;  // first byte of the place in the script
    std::size_t Length = 1;  // bytes of the place; other findings inside it may explain it
    Severity Level = Severity::Error;
    std::string_view Check;
    std::string Text;
    std::size_t Line = 0;    // from 1, filled when the script's findings are complete
    std::size_t Column = 0;  // from 1, in characters (a byte of a Windows-1251 script)
    std::size_t Sequence = 0;  // order in which the checks added it, for findings at one place
};

}  // namespace scrivolt::lint
