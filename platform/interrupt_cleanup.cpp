#include "platform/interrupt_cleanup.h"

#include <chrono>
#include <thread>

#include "platform/interrupt_registry.h"

namespace platform {

namespace interrupt_registry {

SlotBlock& FirstBlock() noexcept {
    static SlotBlock first;
    static_assert(std::atomic<const Char*>::is_always_lock_free, "a signal handler may only use lock-free atomics");
    static_assert(std::atomic<SlotBlock*>::is_always_lock_free, "a signal handler may only use lock-free atomics");
    return first;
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
constexpr auto CreationWait = std::chrono::seconds(2);
}  // namespace

bool CreatingOnThisThread() noexcept { return creatingOnThisThread; }

void StopCreations() noexcept {
    Interrupted().store(true);
    const int own = CreatingOnThisThread() ? 1 : 0;
    // A creation takes one system call and the spin is short; one that the
    // system holds up (a slow network folder) must not keep the program from
    // ending, so the wait has a bound. The steady clock reads clock_gettime,
    // which a signal handler may call.
    const auto giveUp = std::chrono::steady_clock::now() + CreationWait;
    while (Creating().load() > own && std::chrono::steady_clock::now() < giveUp) {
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
    using interrupt_registry::SlotBlock;
    for (SlotBlock* block = &interrupt_registry::FirstBlock();;) {
        for (auto& slot : block->Slots) {
            const interrupt_registry::Char* expected = nullptr;
            if (slot.compare_exchange_strong(expected, path_.c_str())) {
                slot_ = &slot;
                return;
            }
        }
        SlotBlock* next = block->Next.load();
        if (next == nullptr) {
            // Every slot taken: a new block, whole before a handler can reach it.
            // Blocks stay for the program's life, as the handler may walk them at any time.
            auto* grown = new SlotBlock;
            if (block->Next.compare_exchange_strong(next, grown)) next = grown;
            else delete grown;  // another thread linked one first: `next` is it
        }
        block = next;
    }
}

TemporaryRegistration::~TemporaryRegistration() { slot_->store(nullptr); }

}  // namespace platform
