#pragma once
// The registry behind TemporaryRegistration: native path pointers that a
// signal handler may read without locks or allocation. It grows by blocks of
// slots chained one after another: a block is whole before it is linked in,
// and none is ever unlinked or freed, so a handler walking the chain at any
// moment sees only whole blocks. It is the one piece of global mutable state
// the interrupt cleanup needs.
#include <atomic>
#include <cstddef>
#include <filesystem>

namespace platform::interrupt_registry {

using Char = std::filesystem::path::value_type;

struct SlotBlock {
    static constexpr std::size_t SlotCount = 64;
    // The registered paths; null marks a free slot.
    std::atomic<const Char*> Slots[SlotCount] = {};
    std::atomic<SlotBlock*> Next{nullptr};
};

// The first block; the others follow it through Next.
SlotBlock& FirstBlock() noexcept;

// Calls `remove` with every registered path; safe in a signal handler when
// `remove` is.
template <typename Remove>
void ForEachRegistered(Remove remove) noexcept {
    for (SlotBlock* block = &FirstBlock(); block != nullptr; block = block->Next.load()) {
        for (auto& slot : block->Slots) {
            if (const Char* path = slot.load()) remove(path);
        }
    }
}

// Temporaries being created right now, by any thread, and whether an
// interrupt has begun its cleanup: a file created after the cleanup has
// looked would outlive the program.
std::atomic<int>& Creating() noexcept;
std::atomic<bool>& Interrupted() noexcept;
// Whether this thread is creating one: a handler that interrupted it waits
// only for the others.
bool CreatingOnThisThread() noexcept;

// What every handler does first: no creation begins any more, and those under
// way end (or are given up for after two seconds), so that every temporary the
// program will ever have is registered and exists or never will.
void StopCreations() noexcept;

}  // namespace platform::interrupt_registry
