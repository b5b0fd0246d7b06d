#pragma once
// Mends in one script what has exactly one right answer, and nothing else:
// a script saved as UTF-8 goes back to Windows-1251, lone CR or LF line ends
// become CR LF, and the characters the charset check names get the stand-ins
// it suggests.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lint/lint_options.h"
#include "lint/lint_subject.h"

namespace scrivolt::lint {

struct FixChange {
    enum class Kind { Encoding, LineEnds, StandIn };
    Kind What = Kind::Encoding;
    std::size_t Count = 0;       // LineEnds, StandIn: how many places
    bool Bom = false;            // Encoding: the script began with a UTF-8 BOM
    unsigned char Character = 0;  // StandIn: the Windows-1251 character replaced
    std::string Written;          // StandIn: what took its place, Windows-1251
};

// A character of a script saved as UTF-8 that Windows-1251 has no byte for.
struct Unconvertible {
    std::string Character;  // UTF-8
    char32_t CodePoint = 0;
    std::size_t Line = 0;    // from 1; CR LF, a lone CR and a lone LF each end a line
    std::size_t Column = 0;  // from 1, in characters, a BOM not counted
};

struct ScriptFix {
    std::string Text;  // the script mended; as given when nothing was
    // In the order applied: the encoding, the line ends, then each stand-in
    // by its first place in the script. Empty: nothing to mend.
    std::vector<FixChange> Changes;
    // A script saved as UTF-8 that cannot go back to Windows-1251 is left as
    // it is: this names its first such character.
    std::optional<Unconvertible> Unconverted;
};

// `original` may be null, as for LintScript; `memory`, when given, lends its
// storage as it does to LintScript (and may hold the script itself).
ScriptFix FixScript(std::string_view script, const OriginalFile* original, const LintOptions& options,
                    LintMemory* memory = nullptr);

}  // namespace scrivolt::lint
