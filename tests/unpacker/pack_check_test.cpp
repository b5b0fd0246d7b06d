// The check after writing, through its seam: pack runs in this process with
// a hook that changes the output after it is written and before it is read
// back, as a failing disk or a concurrent writer would. The check must find
// it, and the output must go, leaving whatever OUT_DIR/msg.arc held.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/standard_stream.h"
#include "tests/support/workspace.h"
#include "tests/unpacker/pack_fixtures.h"
#include "unpacker/archive_packer.h"
#include "unpacker/console.h"
#include "unpacker/failure.h"

namespace {

using namespace crateling_testing;
using testing_support::Workspace;
namespace fs = std::filesystem;

std::set<std::string> Listing(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& item : fs::directory_iterator(folder)) {
        names.insert(testing_support::GenericUtf8(item.path().filename()));
    }
    return names;
}

std::uint32_t LoadU32(const Bytes& bytes, std::size_t at) {
    return static_cast<std::uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24);
}

// Runs pack in `space`, `change` applied to each window of the output once written.
int PackWithChange(const Workspace& space, const crateling::AfterWindow& change) {
    const fs::path before = fs::current_path();
    fs::current_path(space.Root());
    int code = -1;
    {
        platform::StandardStream output(platform::StreamId::Output, platform::StreamContent::RawBytes);
        const crateling::Console console(output);
        code = crateling::RunPack(console, {"files", "out", ""}, {change});
    }
    fs::current_path(before);
    return code;
}

// A change of the byte at `offset` of the output, made in the window that holds it.
crateling::AfterWindow ChangeByteAt(std::uint64_t offset) {
    return [offset](crateling::PackOutput& output, std::uint64_t start, std::size_t length) {
        if (offset < start || offset >= start + length) return;
        std::uint8_t byte = 0;
        output.ReadAt(offset, &byte, 1);
        byte ^= 0x5A;
        output.WriteAt(offset, &byte, 1);
    };
}

class PackCheck : public ::testing::Test {
protected:
    void SetUp() override {
        const std::vector<PlacedEntry> entries = {{"a.mes", 48, Filled(16, 0xA1)}, {"b.mes", 64, Filled(16, 0xB1)}};
        space_.WriteFile("arc.arc", BuildPlacedDirectory(entries));
        archive_ = BuildPlacedArchive(entries);
        space_.WriteFile("msg.arc", archive_);
        fs::create_directory(space_.Path("files"));
        fs::create_directory(space_.Path("out"));
        space_.WriteFile("files/a.mes", Filled(40, 0xA2));  // moved to 80
        space_.WriteText("out/msg.arc", "the previous archive");
    }

    // Changes one byte of the output at `offset`, then expects the check to fail.
    void ExpectCaught(std::uint64_t offset) const {
        SCOPED_TRACE(offset);
        const int code = PackWithChange(space_, ChangeByteAt(offset));
        EXPECT_EQ(code, crateling::ErrorOutputMismatch);
        EXPECT_EQ(space_.ReadText("out/msg.arc"), "the previous archive");
        EXPECT_EQ(Listing(space_.Path("out")), std::set<std::string>{"msg.arc"});
        EXPECT_EQ(space_.ReadFile("msg.arc"), archive_);
    }

    Workspace space_{false};
    Bytes archive_;
};

TEST_F(PackCheck, AnUnchangedOutputPasses) {
    EXPECT_EQ(PackWithChange(space_, [](crateling::PackOutput&, std::uint64_t, std::size_t) {}), 0);
    const Bytes packed = space_.ReadFile("out/msg.arc");
    ASSERT_EQ(packed.size(), 120u);
    EXPECT_EQ(Bytes(packed.begin() + 80, packed.end()), Filled(40, 0xA2));
}

TEST_F(PackCheck, AChangedHeaderIsCaught) { ExpectCaught(0); }
TEST_F(PackCheck, AChangedUninterpretedFieldIsCaught) { ExpectCaught(16 + 4); }
TEST_F(PackCheck, AChangedKeptEntryIsCaught) { ExpectCaught(64 + 15); }
TEST_F(PackCheck, AChangedReplacementIsCaught) { ExpectCaught(80 + 39); }

// Bytes that belong to no entry (the freed slot) are not the check's concern.
TEST_F(PackCheck, FreedBytesAreNotChecked) {
    EXPECT_EQ(PackWithChange(space_,
                             [](crateling::PackOutput& output, std::uint64_t, std::size_t) {
                                 const std::uint8_t byte = 0x77;
                                 output.WriteAt(48, &byte, 1);
                             }),
              0);
}

}  // namespace

// An archive large enough to be written in several ranges side by side: a
// kept entry that runs across the ranges' bounds and a replacement that grows
// and moves to the end. Every range must be written at its place and checked.
class PackCheckLarge : public ::testing::Test {
protected:
    static constexpr std::uint32_t KeptOffset = 64;  // past the table
    static constexpr std::uint32_t KeptSize = 20u << 20;
    static constexpr std::uint32_t OldOffset = KeptOffset + KeptSize;
    static constexpr std::uint32_t OldSize = 4u << 20;
    static constexpr std::uint32_t NewSize = 6u << 20;
    static constexpr std::uint32_t LastOffset = OldOffset + OldSize;  // so that b.mes cannot grow in place
    static constexpr std::uint64_t NewOffset = LastOffset + 64;     // aligned to 64, as every offset is

    static Bytes Pattern(std::size_t size, std::uint8_t salt) {
        Bytes bytes(size);
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i * 7 + i / 251 + salt) % 253);
        return bytes;
    }

    void SetUp() override {
        const std::vector<PlacedEntry> entries = {{"a.mes", KeptOffset, Pattern(KeptSize, 1)},
                                                  {"b.mes", OldOffset, Pattern(OldSize, 2)},
                                                  {"c.mes", LastOffset, Pattern(16, 4)}};
        space_.WriteFile("arc.arc", BuildPlacedDirectory(entries));
        space_.WriteFile("msg.arc", BuildPlacedArchive(entries));
        fs::create_directory(space_.Path("files"));
        fs::create_directory(space_.Path("out"));
        space_.WriteFile("files/b.mes", Pattern(NewSize, 3));
    }

    Workspace space_{false};
};

TEST_F(PackCheckLarge, EveryRangeIsWrittenAtItsPlace) {
    ASSERT_EQ(PackWithChange(space_, [](crateling::PackOutput&, std::uint64_t, std::size_t) {}), 0);
    const Bytes packed = space_.ReadFile("out/msg.arc");
    ASSERT_EQ(packed.size(), NewOffset + NewSize);
    const auto part = [&packed](std::uint64_t start, std::uint64_t size) {
        return Bytes(packed.begin() + static_cast<std::ptrdiff_t>(start),
                     packed.begin() + static_cast<std::ptrdiff_t>(start + size));
    };
    EXPECT_EQ(LoadU32(packed, 16 + 16), NewOffset);
    EXPECT_EQ(LoadU32(packed, 16 + 16 + 8), NewSize);
    EXPECT_TRUE(part(KeptOffset, KeptSize) == Pattern(KeptSize, 1));
    EXPECT_TRUE(part(OldOffset, OldSize) == Filled(OldSize, 0));
    EXPECT_TRUE(part(LastOffset, 16) == Pattern(16, 4));
    EXPECT_TRUE(part(NewOffset, NewSize) == Pattern(NewSize, 3));
}

TEST_F(PackCheckLarge, AChangeInAnyRangeIsCaught) {
    for (const std::uint64_t offset : {std::uint64_t{KeptOffset} + KeptSize / 2, std::uint64_t{OldOffset} - 1,
                                       NewOffset + NewSize - 1}) {
        SCOPED_TRACE(offset);
        const int code = PackWithChange(space_, ChangeByteAt(offset));
        EXPECT_EQ(code, crateling::ErrorOutputMismatch);
        EXPECT_EQ(Listing(space_.Path("out")), std::set<std::string>{});
    }
}
