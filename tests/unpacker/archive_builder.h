#pragma once
// Builds Crateling's inputs for tests and benchmarks: resource directory
// images, their gzip form, and message archives.
#include <cstdint>
#include <string>
#include <vector>

namespace crateling_testing {

using Bytes = std::vector<std::uint8_t>;

struct DirectoryFile {
    std::uint16_t Index;
    std::string Name;
};

struct DirectorySection {
    std::string Name;
    std::vector<DirectoryFile> Files;
};

// One record: two zero bytes, u16 length, u16 count or index, two zero bytes,
// the name and its zero byte. `length` 0 means the record's own size.
Bytes DirectoryRecord(std::uint16_t countOrIndex, const std::string& name, std::uint16_t length = 0);

// Directory header (DirectoryId and 12 zero bytes), RootRecord, then `records`.
Bytes DirectoryImage(std::uint16_t sectionCount, const Bytes& records);

// A whole directory with every record sized to its name.
Bytes BuildDirectory(const std::vector<DirectorySection>& sections);

// `data` as a gzip file (zlib's deflate with a gzip wrapper).
Bytes Gzip(const Bytes& data);

// msg.arc: header, entry table, then each entry's data in order.
Bytes BuildMessageArchive(const std::vector<Bytes>& entries);

// Little-endian stores into an existing buffer.
void StoreU16(Bytes& bytes, std::size_t offset, std::uint16_t value);
void StoreU32(Bytes& bytes, std::size_t offset, std::uint32_t value);

}  // namespace crateling_testing
