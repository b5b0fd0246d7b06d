#pragma once
// Bytes read at any position: a file on disk or a buffer in memory.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace platform {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t Size() const = 0;
    virtual void Seek(std::uint64_t position) = 0;
    // Reads up to `count` bytes; fewer only at the end.
    virtual std::size_t ReadSome(void* destination, std::size_t count) = 0;
};

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint64_t Size() const override { return bytes_.size(); }
    void Seek(std::uint64_t position) override { position_ = position; }
    std::size_t ReadSome(void* destination, std::size_t count) override {
        if (count == 0 || position_ >= bytes_.size()) return 0;
        const std::size_t take = std::min<std::uint64_t>(count, bytes_.size() - position_);
        std::memcpy(destination, bytes_.data() + position_, take);
        position_ += take;
        return take;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::uint64_t position_ = 0;
};

}  // namespace platform
