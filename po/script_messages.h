#pragma once
// The messages of a script that a PO file carries: each message that holds
// text, by its place, with the original it was decompiled from, so that
// export, import and the status count the same messages the same way.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lint/script_model.h"

namespace scrivolt::po {

struct PlacedMessage {
    std::string Context;           // "dialog.mes 0001", "message_00.bin 0002/0013"
    const lint::Message* Message;  // in the script
    std::string_view Original;     // its original's text (Windows-1251), or its own without one
    std::string_view Current;      // its text in the script, marker left out
    const lint::ParsedScript* OriginalScript;  // what Original is read from
    const lint::Message* OriginalMessage;
    std::size_t Line = 0;          // in the script, from 1, where it starts
    std::size_t Width = 0;         // the widest line it should keep
    bool Translated() const { return Current != Original; }
};

// The name a script goes by in its PO file: its path under txt less ".txt".
std::string CatalogName(std::string_view scriptName);

// The text-holding messages of `script`, in script order, matched by place
// with `original` (none when src holds no original: each message is then its
// own original). The width is `maxWidth` when given, else the widest original
// line of the message's block; without `widths`, 0. Both scripts must
// outlive the result.
std::vector<PlacedMessage> PlaceMessages(std::string_view catalogName, const lint::ParsedScript& script,
                                         const lint::ParsedScript* original, std::optional<std::size_t> maxWidth,
                                         bool widths = true);

// Characters of a message's text a translator reads: tags and line ends
// left out, a "{{" one character.
std::size_t TextCharacters(const lint::ParsedScript& script, const lint::Message& message);

}  // namespace scrivolt::po
