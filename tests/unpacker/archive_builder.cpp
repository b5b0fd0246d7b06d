/*
 * Builds binary test inputs in memory: resource directories, gzip data and message archives.
 * BuildDirectory turns each section into a head record followed by its file records, then passes
 * the joined bytes to DirectoryImage, which puts the header and root record in front.
 * BuildMessageArchive reserves its zeroed entry table first and fills in each row as it appends
 * that entry's data. The store functions write into space that must already exist.
 */
#include "tests/unpacker/archive_builder.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace crateling_testing {

namespace {

constexpr std::size_t RecordNameOffset = 8;
constexpr std::size_t DirectoryHeaderSize = 16;
constexpr std::uint16_t RootRecordSize = 8;
constexpr int GzipWindowBits = 15 + 16;  // 16 asks deflate for the gzip wrapper

}  // namespace

void StoreU16(Bytes& bytes, std::size_t offset, std::uint16_t value) {
    // at() throws std::out_of_range when the field does not fit, so the buffer is never grown
    // here. The low byte goes first: 0x1234 is stored as 34 12.
    bytes.at(offset) = static_cast<std::uint8_t>(value);
    bytes.at(offset + 1) = static_cast<std::uint8_t>(value >> 8);
}

void StoreU32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
    StoreU16(bytes, offset, static_cast<std::uint16_t>(value));
    StoreU16(bytes, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

Bytes DirectoryRecord(std::uint16_t countOrIndex, const std::string& name, std::uint16_t length) {
    // The extra byte stays zero and ends the name. "a.mes" makes a record of 8 + 5 + 1 = 14 bytes.
    Bytes record(RecordNameOffset + name.size() + 1, 0);
    std::copy(name.begin(), name.end(), record.begin() + RecordNameOffset);
    // A nonzero length is stored as given, even when it disagrees with the record's real size.
    StoreU16(record, 2, length != 0 ? length : static_cast<std::uint16_t>(record.size()));
    StoreU16(record, 4, countOrIndex);
    return record;
}

Bytes DirectoryImage(std::uint16_t sectionCount, const Bytes& records) {
    // Records start at offset 16 + 8 = 24.
    Bytes image(DirectoryHeaderSize + RootRecordSize + records.size(), 0);
    StoreU32(image, 0, 0x20030417);
    StoreU16(image, DirectoryHeaderSize + 2, RootRecordSize);
    StoreU16(image, DirectoryHeaderSize + 4, sectionCount);
    std::copy(records.begin(), records.end(), image.begin() + DirectoryHeaderSize + RootRecordSize);
    return image;
}

Bytes BuildDirectory(const std::vector<DirectorySection>& sections) {
    Bytes records;
    for (const auto& section : sections) {
        const Bytes head = DirectoryRecord(static_cast<std::uint16_t>(section.Files.size()), section.Name);
        records.insert(records.end(), head.begin(), head.end());
        for (const auto& file : section.Files) {
            const Bytes record = DirectoryRecord(file.Index, file.Name);
            records.insert(records.end(), record.begin(), record.end());
        }
    }
    return DirectoryImage(static_cast<std::uint16_t>(sections.size()), records);
}

Bytes Gzip(const Bytes& data) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, GzipWindowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    // The output must fit in one go: with Z_FINISH, a buffer that is too small makes deflate
    // return something other than Z_STREAM_END, and the call below throws.
    Bytes out(deflateBound(&stream, static_cast<uLong>(data.size())) + 32);
    stream.next_in = const_cast<Bytef*>(data.data());
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    // Ending the stream before the result is tested frees zlib's state on the failing path too.
    deflateEnd(&stream);
    if (result != Z_STREAM_END) throw std::runtime_error("deflate failed");
    return out;
}

Bytes BuildMessageArchive(const std::vector<Bytes>& entries) {
    constexpr std::size_t HeaderSize = 16;
    constexpr std::size_t EntrySize = 16;
    Bytes archive(HeaderSize + entries.size() * EntrySize, 0);
    StoreU32(archive, 4, static_cast<std::uint32_t>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The current size is this entry's offset, so it has to be stored before the data is
        // appended. Two entries of 3 and 5 bytes start at 16 + 32 = 48 and at 51, with no padding.
        StoreU32(archive, HeaderSize + i * EntrySize, static_cast<std::uint32_t>(archive.size()));
        StoreU32(archive, HeaderSize + i * EntrySize + 8, static_cast<std::uint32_t>(entries[i].size()));
        archive.insert(archive.end(), entries[i].begin(), entries[i].end());
    }
    return archive;
}

}  // namespace crateling_testing
