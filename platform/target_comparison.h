#pragma once
// Whether a file being written differs from the file it will replace, found
// as it is written: each block is compared with the target's bytes at the same
// place, so that the new file need not be read back. Once a difference is
// found the target is no longer read.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "platform/native_file.h"

namespace platform {

class TargetComparison {
public:
    // Opens the target, if there is one; an error other than its absence is
    // an input/output error naming it.
    explicit TargetComparison(const std::filesystem::path& target);

    // The next `count` bytes of the new file.
    void Compare(const void* data, std::size_t count);
    // True when the target exists and its bytes differ from all those compared.
    bool Differs();

private:
    std::filesystem::path target_;
    NativeFile previous_;
    bool exists_ = false;
    bool same_ = true;
    std::uint64_t compared_ = 0;
    std::unique_ptr<char[]> scratch_;
};

}  // namespace platform
