// PackOutput on every platform: a StagedFile in OUT_DIR, read back through the
// handle that wrote it, after Crateling's own look at the target.
#include "unpacker/pack_output.h"

#include <utility>

#include "platform/staged_file.h"
#include "platform/utf8_path.h"
#include "unpacker/failure.h"
#include "unpacker/staged_output.h"

namespace crateling {

// Sits behind PackOutput's pointer, so moving a PackOutput hands over the pointer and leaves the
// staged file object where it is.
class PackOutput::File {
public:
    // The target is checked before anything is staged, so a refused one throws with no temporary
    // file made. The folder's own error number goes into the failure.
    File(const std::filesystem::path& folder, const std::string& name) {
        CheckPackTarget(folder, name);
        platform::StagingFolder staging;
        if (const int error = staging.Open(folder); error != 0) throw RuntimeFailure(error, FailurePoint::OutputCreate);
        CreateStaged(staged_, std::move(staging), platform::PathFromUtf8(name), platform::StagedAccess::ReadWrite);
    }

    void WriteAt(std::uint64_t offset, const void* data, std::size_t size) {
        WriteStagedAt(staged_.File(), offset, data, size);
    }
    void ReadAt(std::uint64_t offset, void* data, std::size_t size) const {
        ReadStagedAt(staged_.File(), offset, data, size);
    }
    void Commit() { CommitStaged(staged_); }

private:
    platform::StagedFile staged_;  // removed unless renamed
};

PackOutput::PackOutput(const std::filesystem::path& folder, std::string name)
    : file_(std::make_unique<File>(folder, name)) {}
// Defaulted here, not in the header, because deleting a File needs its complete type.
PackOutput::PackOutput(PackOutput&&) noexcept = default;
PackOutput& PackOutput::operator=(PackOutput&&) noexcept = default;
PackOutput::~PackOutput() = default;

// A PackOutput that was moved from holds no File, so neither this nor ReadAt or Commit may be
// called on it.
void PackOutput::WriteAt(std::uint64_t offset, const void* data, std::size_t size) {
    file_->WriteAt(offset, data, size);
}
void PackOutput::ReadAt(std::uint64_t offset, void* data, std::size_t size) const { file_->ReadAt(offset, data, size); }
void PackOutput::Commit() { file_->Commit(); }

}  // namespace crateling
