#pragma once
// The registry behind TemporaryRegistration: a fixed table of native path
// pointers that a signal handler may read without locks or allocation. It is
// the one piece of global mutable state the interrupt cleanup needs.
#include <atomic>
#include <cstddef>
#include <filesystem>

namespace platform::interrupt_registry {

using Char = std::filesystem::path::value_type;

inline constexpr std::size_t SlotCount = 64;

// The registered paths; null marks a free slot.
std::atomic<const Char*>* Slots() noexcept;

// Temporaries being created right now, by any thread, and whether an
// interrupt has begun its cleanup: a file created after the cleanup has
// looked would outlive the program.
std::atomic<int>& Creating() noexcept;
std::atomic<bool>& Interrupted() noexcept;
// Whether this thread is creating one: a handler that interrupted it waits
// only for the others.
bool CreatingOnThisThread() noexcept;

// What every handler does first: no creation begins any more, and those under
// way end, so that every temporary the program will ever have is registered
// and exists or never will.
void StopCreations() noexcept;

}  // namespace platform::interrupt_registry
