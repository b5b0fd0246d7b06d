// Name lookups in the decompressed directory: FindFileName walks it for one
// index, SectionNames once for all. Every record has the same shape: two
// bytes, u16 record length, u16 count (section) or index (file), two bytes,
// then a zero-terminated name.
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "unpacker/little_endian.h"
#include "unpacker/resource_directory.h"

namespace crateling {

namespace {

constexpr std::size_t RootRecordOffset = 16;
constexpr std::size_t LengthOffset = 2;
constexpr std::size_t CountOffset = 4;
constexpr std::size_t FieldsEnd = 6;
constexpr std::size_t NameOffset = 8;

// Bounds-checked access to the records of one directory image.
class DirectoryView {
public:
    explicit DirectoryView(std::span<const std::uint8_t> bytes) : bytes_(bytes) {
        // A name is terminated inside the image exactly when it starts at or
        // before the last zero byte; finding that byte once makes the check O(1).
        const auto zero = std::find(bytes.rbegin(), bytes.rend(), std::uint8_t{0});
        if (zero != bytes.rend()) lastZero_ = static_cast<std::size_t>(bytes.rend() - zero) - 1;
    }

    bool HasFields(std::size_t record) const noexcept {
        return record <= bytes_.size() && bytes_.size() - record >= FieldsEnd;
    }
    bool HasName(std::size_t record) const noexcept {
        return lastZero_ != NoZero && record + NameOffset <= lastZero_;
    }
    std::uint16_t Length(std::size_t record) const noexcept { return LoadU16(&bytes_[record + LengthOffset]); }
    std::uint16_t Count(std::size_t record) const noexcept { return LoadU16(&bytes_[record + CountOffset]); }

    // Needs HasName(record).
    std::string_view Name(std::size_t record) const noexcept {
        const auto* name = reinterpret_cast<const char*>(&bytes_[record + NameOffset]);
        return {name, std::strlen(name)};
    }
    bool NameIs(std::size_t record, std::string_view wanted) const noexcept {
        // Compares no further than one byte past `wanted`, however long the name.
        const auto* name = reinterpret_cast<const char*>(&bytes_[record + NameOffset]);
        const std::size_t room = lastZero_ - (record + NameOffset) + 1;
        return ::strnlen(name, std::min(room, wanted.size() + 1)) == wanted.size() &&
               std::memcmp(name, wanted.data(), wanted.size()) == 0;
    }

private:
    static constexpr std::size_t NoZero = static_cast<std::size_t>(-1);
    std::span<const std::uint8_t> bytes_;
    std::size_t lastZero_ = NoZero;
};

// Walks the directory as a lookup does and calls `visit(index, record)` for
// each FileRecord of a section named `section`, in walk order, until `visit`
// returns true. The walk ends early where a record, count or name would reach
// past the end of the image.
template <typename Visit>
void WalkSection(const DirectoryView& view, std::string_view section, Visit&& visit) {
    if (!view.HasFields(RootRecordOffset)) return;
    std::uint32_t sections = view.Count(RootRecordOffset);
    std::size_t position = RootRecordOffset + view.Length(RootRecordOffset);

    for (; sections > 0; --sections) {
        if (!view.HasFields(position) || !view.HasName(position)) return;
        const std::size_t sectionStart = position;
        const std::uint16_t files = view.Count(position);
        const bool wanted = view.NameIs(position, section);
        position += view.Length(position);

        for (std::uint16_t file = 0; file < files; ++file) {
            if (!view.HasFields(position)) return;
            if (wanted && visit(view.Count(position), position)) return;
            const std::uint16_t length = view.Length(position);
            // A record of length 0 is visited again and again to no effect.
            if (length == 0) break;
            position += length;
        }
        // Standing still, every remaining section would repeat this one.
        if (position == sectionStart) return;
    }
}

}  // namespace

std::string FindFileName(std::span<const std::uint8_t> directory, std::string_view section, std::uint32_t index) {
    const DirectoryView view(directory);
    std::string name;
    WalkSection(view, section, [&](std::uint16_t fileIndex, std::size_t record) {
        if (fileIndex != index) return false;
        if (view.HasName(record)) name = view.Name(record);
        return true;
    });
    return name;
}

SectionNames::SectionNames(std::span<const std::uint8_t> directory, std::string_view section) {
    // Every lookup follows the same path until it stops at its first match,
    // so the first record of each index along one whole walk answers them
    // all: a first walk finds the largest index, a second fills a place per
    // index, each once.
    const DirectoryView view(directory);
    std::size_t count = 0;
    WalkSection(view, section, [&](std::uint16_t fileIndex, std::size_t) {
        count = std::max<std::size_t>(count, std::size_t{fileIndex} + 1);
        return false;
    });
    names_.resize(count);
    std::vector<bool> met(count, false);
    WalkSection(view, section, [&](std::uint16_t fileIndex, std::size_t record) {
        if (!met[fileIndex]) {
            met[fileIndex] = true;
            if (view.HasName(record)) names_[fileIndex] = view.Name(record);
        }
        return false;
    });
}

std::string_view SectionNames::Find(std::uint32_t index) const noexcept {
    return index < names_.size() ? names_[index] : std::string_view();
}

}  // namespace crateling
