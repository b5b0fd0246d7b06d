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

}  // namespace platform::interrupt_registry
