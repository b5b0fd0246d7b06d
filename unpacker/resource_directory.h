#pragma once
// The game's resource directory arc.arc: a gzip file whose decompressed image
// lists, section by section, file indices with their names. Crateling loads it
// once and asks it for the name of each entry of msg.arc.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace crateling {

// The first FileRecord with `index` in the first section named exactly
// `section` (sections of the same name are searched in order), or an empty
// string. A record, count or name that would reach past the end of
// `directory` ends the search with an empty string.
std::string FindFileName(std::span<const std::uint8_t> directory, std::string_view section, std::uint32_t index);

// The answers of FindFileName for one section and every index, found in one
// walk of the directory instead of one walk per index. Refers to `directory`,
// which must outlive it.
class SectionNames {
public:
    SectionNames(std::span<const std::uint8_t> directory, std::string_view section);

    // Same as FindFileName(directory, section, index).
    std::string_view Find(std::uint32_t index) const noexcept;

private:
    std::vector<std::string_view> names_;  // by index; empty for an index without a name
};

// The decompressed directory image, exactly as long as the gzip trailer says.
class ResourceDirectory {
public:
    ResourceDirectory(std::unique_ptr<std::uint8_t[]> bytes, std::size_t size) noexcept
        : bytes_(std::move(bytes)), size_(size) {}

    std::span<const std::uint8_t> Bytes() const noexcept { return {bytes_.get(), size_}; }

private:
    std::unique_ptr<std::uint8_t[]> bytes_;
    std::size_t size_;
};

inline constexpr const char* DirectoryFileName = "arc.arc";

// Checks and decompresses arc.arc in `folder` (empty: the working
// directory). Raises NamedFailure "arc.arc - Error!" (1) or "ARC - Error!"
// (2), or RuntimeFailure.
ResourceDirectory LoadDirectory(const std::filesystem::path& folder = {});

}  // namespace crateling
