#pragma once
// Temporary files that an interrupt must not leave behind. A program installs
// the handler once at its start; while a file is registered, an interrupt
// (SIGINT, SIGTERM, SIGPIPE, SIGHUP on POSIX; on Windows every console
// control event: Ctrl+C, Ctrl+Break, the console closed, a logoff, a shutdown)
// removes it, and the program then ends as the interrupt would have ended it.
#include <atomic>
#include <filesystem>

namespace platform {

// Installs the handlers; a signal the program was started ignoring stays ignored.
void RemoveTemporariesOnInterrupt();

// Registers a file for removal on interrupt for the object's lifetime. The
// path is built here, so that the handler only has to remove it.
class TemporaryRegistration {
public:
    explicit TemporaryRegistration(const std::filesystem::path& absolutePath);
    ~TemporaryRegistration();
    TemporaryRegistration(const TemporaryRegistration&) = delete;
    TemporaryRegistration& operator=(const TemporaryRegistration&) = delete;

private:
    std::filesystem::path path_;
    std::atomic<const std::filesystem::path::value_type*>* slot_ = nullptr;
};

// Brackets the creation of a registered temporary. Other threads may create
// theirs while an interrupt is being handled: the handler waits for creations
// under way to end, and one that would begin after it never does (the thread
// waits for the program to end).
class TemporaryCreation {
public:
    TemporaryCreation() noexcept;
    ~TemporaryCreation();
    TemporaryCreation(const TemporaryCreation&) = delete;
    TemporaryCreation& operator=(const TemporaryCreation&) = delete;
};

}  // namespace platform
