#include "platform/interrupt_cleanup.h"

#include <stdexcept>

#include "platform/interrupt_registry.h"

namespace platform {

namespace interrupt_registry {

std::atomic<const Char*>* Slots() noexcept {
    static std::atomic<const Char*> slots[SlotCount] = {};
    static_assert(std::atomic<const Char*>::is_always_lock_free, "a signal handler may only use lock-free atomics");
    return slots;
}

}  // namespace interrupt_registry

TemporaryRegistration::TemporaryRegistration(const std::filesystem::path& absolutePath) : path_(absolutePath) {
    auto* slots = interrupt_registry::Slots();
    for (std::size_t i = 0; i < interrupt_registry::SlotCount; ++i) {
        const interrupt_registry::Char* expected = nullptr;
        if (slots[i].compare_exchange_strong(expected, path_.c_str())) {
            slot_ = i;
            return;
        }
    }
    // A program holds a few temporaries at a time; more is a fault of its own.
    throw std::length_error("too many temporary files registered at once");
}

TemporaryRegistration::~TemporaryRegistration() { interrupt_registry::Slots()[slot_].store(nullptr); }

}  // namespace platform
