/*
 * Keeps the table of temporary files that an interrupt handler removes, and stops new ones from
 * appearing once the cleanup has begun. TemporaryRegistration puts a path pointer into a slot;
 * TemporaryCreation counts the creations under way, and StopCreations waits for that count to
 * drain. The state is shared by all threads through lock-free atomics.
 */
#include "platform/interrupt_cleanup.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#include "platform/interrupt_registry.h"

namespace platform {

namespace interrupt_registry {

std::atomic<const Char*>* Slots() noexcept {
    static std::atomic<const Char*> slots[SlotCount] = {};
    static_assert(std::atomic<const Char*>::is_always_lock_free, "a signal handler may only use lock-free atomics");
    return slots;
}

std::atomic<int>& Creating() noexcept {
    static std::atomic<int> creating{0};
    static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only use lock-free atomics");
    return creating;
}

std::atomic<bool>& Interrupted() noexcept {
    static std::atomic<bool> interrupted{false};
    static_assert(std::atomic<bool>::is_always_lock_free, "a signal handler may only use lock-free atomics");
    return interrupted;
}

namespace {
thread_local bool creatingOnThisThread = false;
}  // namespace

bool CreatingOnThisThread() noexcept { return creatingOnThisThread; }

void StopCreations() noexcept {
    // The flag is set before the count is read, while TemporaryCreation raises the count before it
    // reads the flag. So either this wait sees the creation or the creation sees the flag;
    // swapping either pair could let a file slip through.
    Interrupted().store(true);
    // A creation on this very thread cannot go on until the handler returns, so waiting for it
    // would never end.
    const int own = CreatingOnThisThread() ? 1 : 0;
    while (Creating().load() > own) {
        // A creation takes one system call; the spin is short.
    }
}

}  // namespace interrupt_registry

TemporaryCreation::TemporaryCreation() noexcept {
    // Set before the count is raised, and cleared after it is lowered: a handler that interrupts
    // in between then sees at worst one creation too few to wait for, never its own thread's as
    // another's.
    interrupt_registry::creatingOnThisThread = true;
    interrupt_registry::Creating().fetch_add(1);
    if (!interrupt_registry::Interrupted().load()) return;
    // The cleanup has begun: the program is about to end.
    interrupt_registry::Creating().fetch_sub(1);
    interrupt_registry::creatingOnThisThread = false;
    while (true) std::this_thread::sleep_for(std::chrono::seconds(1));
}

TemporaryCreation::~TemporaryCreation() {
    interrupt_registry::Creating().fetch_sub(1);
    interrupt_registry::creatingOnThisThread = false;
}

TemporaryRegistration::TemporaryRegistration(const std::filesystem::path& absolutePath) : path_(absolutePath) {
    auto* slots = interrupt_registry::Slots();
    for (std::size_t i = 0; i < interrupt_registry::SlotCount; ++i) {
        // Reset for each slot, because a failed exchange overwrites it with the pointer found
        // there.
        const interrupt_registry::Char* expected = nullptr;
        if (slots[i].compare_exchange_strong(expected, path_.c_str())) {
            slot_ = i;
            return;
        }
    }
    // A program holds a few temporaries at a time; more is a fault of its own.
    throw std::length_error("too many temporary files registered at once");
}

// The slot is emptied before path_ is destroyed, so the table does not keep a pointer to a freed
// string.
TemporaryRegistration::~TemporaryRegistration() { interrupt_registry::Slots()[slot_].store(nullptr); }

}  // namespace platform
