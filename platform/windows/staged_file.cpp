// StagingFolder on Windows: the folder by its name, every file in it named
// from there. The folders on the way are held open by whoever must keep them.
#include "platform/staged_file.h"

#include <windows.h>

#include <cerrno>

#include "platform/windows/windows_error.h"

namespace platform {

std::uint64_t CurrentProcessNumber() noexcept { return ::GetCurrentProcessId(); }

StagingFolder::StagingFolder(StagingFolder&& other) noexcept = default;
StagingFolder& StagingFolder::operator=(StagingFolder&& other) noexcept = default;
StagingFolder::~StagingFolder() = default;

int StagingFolder::Open(const std::filesystem::path& folder) noexcept {
    try {
        path_ = folder.empty() ? std::filesystem::path(L".") : folder;
    } catch (...) {
        return ENOMEM;
    }
    return NameAbsolute();
}

int StagingFolder::RenameOver(const std::filesystem::path& from, const std::filesystem::path& to) const noexcept {
    try {
        return platform::RenameOver(path_ / from, path_ / to);
    } catch (...) {
        return ENOMEM;
    }
}

int StagingFolder::Remove(const std::filesystem::path& name) const noexcept {
    try {
        return RemoveFile(path_ / name);
    } catch (...) {
        return ENOMEM;
    }
}

}  // namespace platform
