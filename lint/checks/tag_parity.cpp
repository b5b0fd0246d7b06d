// tag-parity: the codes of a translated message against its original's. A
// colour that went missing or a variable that became a colour changes what
// the game shows, even where the block's tag count still agrees.
#include <string>
#include <vector>

#include "lint/checks/checks.h"
#include "lint/sequence_match.h"
#include "lint/tag_key.h"

namespace scrivolt::lint {

namespace {

struct Codes {
    std::vector<std::string> Keys;
    std::vector<std::size_t> Tokens;
};

Codes CodesOf(const ParsedScript& script, const Message& message, bool binMode) {
    Codes codes;
    for (std::size_t i = message.First; i < message.Last; ++i) {
        const Token& token = script.Tags[i];
        if (!IsCode(token)) continue;  // a broken tag too: the compiler writes what it matches
        codes.Keys.push_back(TagKey(token, script.TextOf(token), binMode));
        codes.Tokens.push_back(i);
    }
    return codes;
}

// `script` holds the tag.
std::string Written(const LintSubject& subject, const ParsedScript& script, const Token& token) {
    return "{" + subject.Shown(script.TextOf(token), 32) + "}";
}

// Tag texts are a few bytes long: compared here without a library call each.
bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// The same codes written the same way: the common case, told without keys.
bool SameCodesAsWritten(const ParsedScript& script, const Message& message, const ParsedScript& original,
                        const Message& originalMessage) {
    std::size_t o = originalMessage.First;
    for (std::size_t i = message.First; i < message.Last; ++i) {
        if (!IsCode(script.Tags[i])) continue;
        while (o < originalMessage.Last && !IsCode(original.Tags[o])) ++o;
        if (o == originalMessage.Last || !SameText(original.TextOf(original.Tags[o]), script.TextOf(script.Tags[i])))
            return false;
        ++o;
    }
    while (o < originalMessage.Last && !IsCode(original.Tags[o])) ++o;
    return o == originalMessage.Last;
}

void CompareMessage(LintSubject& subject, const Message& message, const Message& originalMessage) {
    const ParsedScript& script = subject.Script();
    const ParsedScript& original = *subject.Original();
    if (SameCodesAsWritten(script, message, original, originalMessage)) return;
    const Codes ours = CodesOf(script, message, script.Container);
    const Codes theirs = CodesOf(original, originalMessage, script.Container);
    if (ours.Keys == theirs.Keys) return;
    const std::vector<std::size_t> partner = MatchSequences(theirs.Keys, ours.Keys);
    std::vector<bool> oursMatched(ours.Keys.size(), false);
    for (const std::size_t p : partner)
        if (p != NoMatch) oursMatched[p] = true;
    const std::string name = script.MessageName(message) + ": ";

    std::vector<bool> oursUsed = oursMatched;
    for (std::size_t o = 0; o < theirs.Keys.size(); ++o) {
        if (partner[o] != NoMatch) continue;
        const Token& missing = original.Tags[theirs.Tokens[o]];
        // The same code elsewhere in the translation: moved rather than lost.
        std::size_t moved = NoMatch;
        for (std::size_t s = 0; s < ours.Keys.size() && moved == NoMatch; ++s)
            if (!oursUsed[s] && ours.Keys[s] == theirs.Keys[o]) moved = s;
        if (moved != NoMatch) {
            oursUsed[moved] = true;
            const Token& token = script.Tags[ours.Tokens[moved]];
            subject.Add(token.Offset, token.Length, Severity::Warning, check::TagParity,
                        name + Written(subject, script, token) + " стоит не на своём месте: в оригинале коды идут в другом порядке; "
                                                "сверьте с оригиналом");
            continue;
        }
        // Where the original's sequence breaks: before the translation's
        // partner of the next code that has one, else at the message's end.
        std::size_t nextPartner = NoMatch;
        for (std::size_t next = o + 1; next < theirs.Keys.size() && nextPartner == NoMatch; ++next)
            nextPartner = partner[next];
        std::size_t previousPartner = NoMatch;
        for (std::size_t before = o; before-- > 0 && previousPartner == NoMatch;) previousPartner = partner[before];
        // A code of the translation in that same gap stands in its place.
        std::size_t replaced = NoMatch;
        for (std::size_t s = previousPartner == NoMatch ? 0 : previousPartner + 1;
             s < (nextPartner == NoMatch ? ours.Keys.size() : nextPartner) && replaced == NoMatch; ++s)
            if (!oursUsed[s]) replaced = s;
        if (replaced != NoMatch) {
            oursUsed[replaced] = true;
            const Token& token = script.Tags[ours.Tokens[replaced]];
            subject.Add(token.Offset, token.Length, Severity::Warning, check::TagParity,
                        name + Written(subject, script, token) + " стоит на месте " + Written(subject, original, missing) +
                            " из оригинала; верните код оригинала");
            continue;
        }
        const std::size_t offset = nextPartner != NoMatch ? script.Tags[ours.Tokens[nextPartner]].Offset
                                   : message.Marked        ? script.Tags[message.Marker()].Offset
                                                           : message.End;
        subject.Add(offset, 1, Severity::Warning, check::TagParity,
                    name + "нет " + Written(subject, original, missing) + ", который есть здесь в оригинале; верните его");
    }
    for (std::size_t s = 0; s < ours.Keys.size(); ++s) {
        if (oursUsed[s]) continue;
        const Token& token = script.Tags[ours.Tokens[s]];
        subject.Add(token.Offset, token.Length, Severity::Warning, check::TagParity,
                    name + "лишний " + Written(subject, script, token) + ": в оригинале этого кода нет");
    }
}

}  // namespace

void CheckTagParity(LintSubject& subject) {
    if (subject.Original() == nullptr) return;
    for (const Message& message : subject.Script().Messages) {
        if (subject.Unchanged(message)) continue;
        if (const Message* original = subject.OriginalOf(message)) CompareMessage(subject, message, *original);
    }
}

}  // namespace scrivolt::lint
