// PackOutput on Windows: the temporary file created new in OUT_DIR
// (CREATE_NEW), written and read back through one handle at explicit
// positions, and moved over the target with MoveFileExW.
#include "unpacker/pack_output.h"

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/interrupt_cleanup.h"
#include "platform/utf8_path.h"
#include "platform/windows/windows_error.h"
#include "unpacker/failure.h"
#include "unpacker/output_target.h"
#include "unpacker/windows/owned_handle.h"

namespace crateling {

namespace {

// ReadFile and WriteFile take a 32-bit count.
constexpr std::size_t MaxTransfer = std::size_t{1} << 30;

// Splits a 64-bit position into the two 32-bit halves that Windows expects: 0x180000000 becomes
// Offset 0x80000000 and OffsetHigh 1. The handle was opened without FILE_FLAG_OVERLAPPED, so calls
// still block, and the position given here is used instead of the file pointer.
OVERLAPPED At(std::uint64_t offset) noexcept {
    OVERLAPPED place{};
    place.Offset = static_cast<DWORD>(offset);
    place.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return place;
}


// Throws when the target cannot be replaced: a folder, or a read-only file.
// A reparse point there is replaced itself, never followed.
void CheckTarget(const std::filesystem::path& target) {
    // Backup semantics are needed to open a folder at all, and the reparse flag opens a link
    // itself rather than what it points to.
    const Handle existing(::CreateFileW(target.c_str(), FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!existing.IsOpen()) {
        const int error = platform::LastErrorNumber();
        // ENOENT means that there is nothing to replace, which is fine; any other failure to open
        // stops the run before a temporary file exists.
        if (error != ENOENT) throw RuntimeFailure(error, FailurePoint::OutputCreate);
        return;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(existing.Get(), &info)) {
        throw RuntimeFailure(platform::LastErrorNumber(), FailurePoint::OutputCreate);
    }
    // Tested before the folder bit, because a link to a folder carries both attributes and would
    // otherwise be refused with EISDIR.
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return;
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) throw RuntimeFailure(EISDIR, FailurePoint::OutputCreate);
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) throw RuntimeFailure(EACCES, FailurePoint::OutputCreate);
}

}  // namespace

class PackOutput::File {
public:
    File(const std::filesystem::path& folder, const std::string& name) : target_(folder / platform::PathFromUtf8(name)) {
        CheckTarget(target_);
        std::error_code error;
        // The registered path is absolute, so it still names the same file if the current
        // directory changes.
        const std::filesystem::path absolute = std::filesystem::absolute(folder, error);
        if (error) throw RuntimeFailure(EINVAL, FailurePoint::OutputCreate);
        // Only a name that is already taken leads to another round, with the next attempt number;
        // every other error throws.
        for (std::uint64_t attempt = 0;; ++attempt) {
            const std::filesystem::path temporaryName =
                platform::PathFromUtf8(TemporaryName(::GetCurrentProcessId(), attempt));
            temporary_ = folder / temporaryName;
            // Registered before it exists, so that no interrupt finds it unregistered.
            registration_.emplace(absolute / temporaryName);
            // Delete sharing lets the interrupt handler remove it while it is open.
            file_ = Handle(::CreateFileW(temporary_.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                         CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
            if (file_.IsOpen()) {
                created_ = true;
                return;
            }
            const int failure = platform::LastErrorNumber();
            // Nothing was created under this name, so the registration must not outlive the
            // attempt: the name may belong to someone else's file.
            registration_.reset();
            if (failure != EEXIST) throw RuntimeFailure(failure, FailurePoint::OutputCreate);
        }
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    // Removes the temporary file unless Commit moved it, so a failed or abandoned output leaves
    // the target alone. The handle is closed first, as a deleted file stays until its last handle
    // closes. registration_ is destroyed after this body, so it covers the file until the deletion
    // has been tried.
    ~File() {
        if (file_.IsOpen()) (void)file_.Close();
        if (created_ && !moved_) ::DeleteFileW(temporary_.c_str());
    }

    void WriteAt(std::uint64_t offset, const void* data, std::size_t size) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        // Each round moves at most MaxTransfer bytes: 2.5 GiB takes at least three writes, of 1, 1
        // and 0.5 GiB. A partial write just continues from where it stopped.
        while (size > 0) {
            OVERLAPPED place = At(offset);
            DWORD written = 0;
            if (!::WriteFile(file_.Get(), bytes, static_cast<DWORD>(std::min(size, MaxTransfer)), &written, &place)) {
                throw RuntimeFailure(platform::LastErrorNumber(), FailurePoint::OutputWrite);
            }
            // Without this, a write that succeeds but makes no progress would loop forever.
            if (written == 0) throw RuntimeFailure(ErrorShortWrite, FailurePoint::OutputWrite);
            bytes += written;
            offset += written;
            size -= written;
        }
    }
    void ReadAt(std::uint64_t offset, void* data, std::size_t size) const {
        auto* bytes = static_cast<std::uint8_t*>(data);
        while (size > 0) {
            OVERLAPPED place = At(offset);
            DWORD read = 0;
            if (!::ReadFile(file_.Get(), bytes, static_cast<DWORD>(std::min(size, MaxTransfer)), &read, &place)) {
                // With an explicit position, reading at or past the end fails with
                // ERROR_HANDLE_EOF; it is turned into a count of zero and so reported as a short
                // read.
                if (::GetLastError() != ERROR_HANDLE_EOF) {
                    throw RuntimeFailure(platform::LastErrorNumber(), FailurePoint::OutputReadBack);
                }
                read = 0;
            }
            if (read == 0) throw RuntimeFailure(ErrorShortRead, FailurePoint::OutputReadBack);
            bytes += read;
            offset += read;
            size -= read;
        }
    }
    // Closes before moving, so that a late write error surfaces while the old target is still
    // intact. The handle is gone even if the move fails, so this is the last call on the object;
    // WriteAt and ReadAt cannot follow it.
    void Commit() {
        if (const int error = file_.Close(); error != 0) throw RuntimeFailure(error, FailurePoint::OutputClose);
        if (!::MoveFileExW(temporary_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
            throw RuntimeFailure(platform::LastErrorNumber(), FailurePoint::OutputRename);
        }
        // Set only after the move succeeds; until then the destructor still deletes the temporary
        // file.
        moved_ = true;
    }

private:
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    std::optional<platform::TemporaryRegistration> registration_;
    Handle file_;
    bool created_ = false;
    bool moved_ = false;
};

PackOutput::PackOutput(const std::filesystem::path& folder, std::string name)
    : file_(std::make_unique<File>(folder, name)) {}
// Defaulted here, where File is a complete type. The source is left without a File and may only be
// destroyed or assigned to.
PackOutput::PackOutput(PackOutput&&) noexcept = default;
PackOutput& PackOutput::operator=(PackOutput&&) noexcept = default;
PackOutput::~PackOutput() = default;

void PackOutput::WriteAt(std::uint64_t offset, const void* data, std::size_t size) {
    file_->WriteAt(offset, data, size);
}
void PackOutput::ReadAt(std::uint64_t offset, void* data, std::size_t size) const { file_->ReadAt(offset, data, size); }
void PackOutput::Commit() { file_->Commit(); }

}  // namespace crateling
