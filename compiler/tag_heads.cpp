// The placing of the tag heads: every key and its head, each with its
// match, put in slots by a multiplier searched for at compile time under
// which no two share a slot.
#include "compiler/tag_heads.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "compiler/tag_table.h"

namespace scrivolt::tag_scanning {

namespace {

// For each automaton state, the earliest entry that a tail read from that
// state could still find: the least first entry over the states it reaches.
// Found by relaxing every edge until nothing changes.
constexpr auto TailReach = [] {
    using namespace tag_matching;
    std::array<std::uint8_t, MostStates> reach{};
    reach.fill(NoEntry);
    for (bool changed = true; changed;) {
        changed = false;
        for (std::size_t state = 0; state < MostStates; ++state) {
            for (const char c : TailText) {
                const std::uint8_t next = KeyAutomaton.Next[state][ByteClasses[static_cast<std::uint8_t>(c)]];
                const std::uint8_t best = std::min(KeyAutomaton.FirstEntry[next], reach[next]);
                if (best < reach[state]) {
                    reach[state] = best;
                    changed = true;
                }
            }
        }
    }
    return reach;
}();

constexpr HeadWords WordsOf(std::string_view head) {
    HeadWords words;
    for (std::size_t i = 0; i < head.size(); ++i) {
        const std::uint64_t byte = static_cast<std::uint8_t>(head[i]);
        if (i < 8) words.Low |= byte << (8 * i);
        else words.High |= byte << (8 * (i - 8));
    }
    return words;
}

}  // namespace

constinit const HeadTable Heads = [] {
    using namespace tag_matching;
    static_assert(HeadSlotCount == 256, "SlotOf takes the top 8 bits");
    std::array<HeadSlot, 2 * TagTable.size()> texts{};
    std::size_t textCount = 0;
    const auto add = [&](std::string_view text) {
        if (text.empty() || text.size() > LongestHead) return;
        std::size_t row = 0;
        std::uint8_t first = NoEntry;
        for (const char c : text) {
            const std::uint8_t next = KeyAutomaton.Next[row][ByteClasses[static_cast<std::uint8_t>(c)]];
            first = std::min(first, KeyAutomaton.FirstEntry[next]);
            row = next;
        }
        if (first == NoEntry) return;
        for (std::size_t i = 0; i < textCount; ++i)
            if (texts[i].Words == WordsOf(text) && texts[i].Length == text.size()) return;
        texts[textCount++] = {WordsOf(text), static_cast<std::uint8_t>(text.size()), first, TailReach[row] >= first};
    };
    for (const TagEntry& key : TagTable) {
        std::string_view head = key.Key;
        while (!head.empty() && TailBytes[static_cast<std::uint8_t>(head.back())]) head.remove_suffix(1);
        add(key.Key);
        add(head);
    }
    HeadTable table;
    for (std::uint64_t multiplier = 0x9E3779B97F4A7C15ULL;; multiplier += 0x6A09E667F3BCC908ULL) {
        std::array<HeadSlot, HeadSlotCount> slots{};
        bool clash = false;
        for (std::size_t i = 0; i < textCount && !clash; ++i) {
            HeadSlot& slot = slots[SlotOf(texts[i].Words, multiplier | 1)];
            clash = slot.Length != 0;
            slot = texts[i];
        }
        if (!clash) {
            table.Slots = slots;
            table.Multiplier = multiplier | 1;
            return table;
        }
    }
}();

}  // namespace scrivolt::tag_scanning
