// Directory lookups over images built in the test, and the entry name rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unpacker/archive_builder.h"
#include "unpacker/entry_name.h"
#include "unpacker/resource_directory.h"

namespace {

using namespace crateling_testing;

// FindFileName's answer, after checking that the one-walk table of the
// section gives the same answer.
std::string LookUp(const Bytes& image, std::string_view section, std::uint32_t index) {
    const std::string walked = crateling::FindFileName(image, section, index);
    EXPECT_EQ(crateling::SectionNames(image, section).Find(index), walked)
        << "section " << section << ", index " << index;
    return walked;
}

Bytes Concat(const std::vector<Bytes>& parts) {
    Bytes all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Sections in an order that exercises every rule of the walk.
const Bytes& SampleDirectory() {
    static const Bytes image = BuildDirectory({
        {"MSG", {{7, "upper.mes"}}},
        {"sys", {{7, "sys7.bin"}, {8, "sys8.bin"}}},
        {"msg", {{1, "first1.mes"}, {2, "first2.mes"}, {1, "first1-again.mes"}}},
        {"msg", {}},
        {"msgs", {{3, "prefix.mes"}}},
        {"msg", {{0, "second0.mes"}, {7, "second7.mes"}, {2, "second2.mes"}}},
    });
    return image;
}

TEST(FindFileName, FollowsSectionOrderAndNameRules) {
    struct Case {
        const char* Section;
        std::uint32_t Index;
        const char* Expected;
    };
    const Case cases[] = {
        {"msg", 1, "first1.mes"},     // first record of the first section wins
        {"msg", 2, "first2.mes"},     // a later section's record never shadows an earlier one
        {"msg", 7, "second7.mes"},    // not in the first "msg": found in a later one
        {"msg", 0, "second0.mes"},    // past an empty section
        {"msg", 3, ""},               // "msgs" is another section
        {"msg", 5, ""},               // held by no section
        {"MSG", 7, "upper.mes"},      // case matters both ways
        {"sys", 8, "sys8.bin"},
        {"ms", 1, ""},
        {"msg", 65536, ""},           // 16-bit indices: 0x10000 is not 0
        {"msg", 65536 + 7, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LookUp(SampleDirectory(), c.Section, c.Index), c.Expected)
            << "section " << c.Section << ", index " << c.Index;
    }
}

TEST(FindFileName, NoSectionsOrNoImageFindsNothing) {
    EXPECT_EQ(LookUp(DirectoryImage(0, DirectoryRecord(0, "msg")), "msg", 0), "");
    EXPECT_EQ(LookUp(Bytes{}, "msg", 0), "");
}

// Cut the image short at every length: the lookup finds its name exactly when
// the name's zero byte is inside, and never reads past the cut (ASan watches).
TEST(FindFileName, TruncatedImageFindsNothingUntilTheNameIsWhole) {
    const Bytes& image = SampleDirectory();
    const std::string name = "second7.mes";
    const std::size_t nameEnd = std::string(image.begin(), image.end()).find(name + '\0') + name.size();
    for (std::size_t cut = 0; cut <= image.size(); ++cut) {
        const Bytes part(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_EQ(LookUp(part, "msg", 7), cut > nameEnd ? name : "") << "cut at " << cut;
    }
}

TEST(FindFileName, HostileRecordsEndTheWalkWithNothing) {
    struct Case {
        const char* Label;
        Bytes Image;
    };
    const Case cases[] = {
        {"section length far past the end",
         DirectoryImage(1, Concat({DirectoryRecord(1, "msg", 0xFFFF), DirectoryRecord(0, "x.mes")}))},
        {"more sections than the image holds", DirectoryImage(0xFFFF, DirectoryRecord(0, "msg"))},
        {"more files than the section holds",
         DirectoryImage(1, Concat({DirectoryRecord(0xFFFF, "msg"), DirectoryRecord(1, "x.mes")}))},
        {"file name without its zero byte",
         [] {
             Bytes image = DirectoryImage(1, Concat({DirectoryRecord(1, "msg"), DirectoryRecord(0, "x.mes")}));
             image.pop_back();
             return image;
         }()},
        {"root record length past the end",
         [] {
             Bytes image = DirectoryImage(1, Concat({DirectoryRecord(1, "msg"), DirectoryRecord(0, "x.mes")}));
             StoreU16(image, 18, 0xFFF0);
             return image;
         }()},
    };
    for (const auto& c : cases) EXPECT_EQ(LookUp(c.Image, "msg", 0), "") << c.Label;
}

Bytes WithLengthZero(Bytes record) {
    StoreU16(record, 2, 0);
    return record;
}

// Records of length 0 would have the walk visit one record 65,535 x 65,535
// times; it has to answer at once, and as the full walk would.
TEST(FindFileName, ZeroLengthRecordsDoNotStallTheWalk) {
    const Bytes stuck = DirectoryImage(0xFFFF, WithLengthZero(DirectoryRecord(0xFFFF, "sys")));
    EXPECT_EQ(LookUp(stuck, "msg", 0), "");

    // The file record of "sys" has length 0, so the second section is read at
    // the same place: a "msg" section of one file record, itself.
    const Bytes image = DirectoryImage(
        2, Concat({DirectoryRecord(1, "sys"), WithLengthZero(DirectoryRecord(1, "msg")), DirectoryRecord(5, "five.mes")}));
    EXPECT_EQ(LookUp(image, "sys", 1), "msg");
    EXPECT_EQ(LookUp(image, "msg", 1), "msg");
    EXPECT_EQ(LookUp(image, "msg", 5), "");  // the walk never moves past it
}

TEST(EntryName, UnsafeNamesAreThoseThatLeaveTheWorkingDirectory) {
    struct Case {
        const char* Name;
        bool Safe;
    };
    const Case cases[] = {
        {"message_a.bin", true}, {"sub\\a.mes", true}, {"sub/a.mes", true}, {"..a.mes", true},
        {"a..b/c", true},        {".../x", true},      {"./a.mes", true},   {"1:a.mes", true},
        {"/etc/a", false},       {"\\a.mes", false},   {"C:a.mes", false},  {"z:\\a.mes", false},
        {"..", false},           {"../a", false},      {"a/..", false},     {"a\\..\\..\\b", false},
        {"a/b/../c", false},
    };
    for (const auto& c : cases) EXPECT_EQ(crateling::IsSafeEntryName(c.Name), c.Safe) << c.Name;
}

TEST(EntryName, SplitsAtBothSeparatorsAndDropsComponentsNamingTheSameFolder) {
    struct Case {
        const char* Name;
        std::vector<std::string> Folders;
        std::string File;
        bool NamesAFolder;
    };
    const Case cases[] = {
        {"a.mes", {}, "a.mes", false},
        {"a\\b/c\\d.mes", {"a", "b", "c"}, "d.mes", false},
        {"./a//.\\b\\\\c.mes", {"a", "b"}, "c.mes", false},
        {".", {}, ".", true},
        {"sub\\", {"sub"}, "", true},
        {"sub/.", {"sub"}, ".", true},
        {"", {}, "", true},
    };
    for (const auto& c : cases) {
        const auto path = crateling::SplitEntryName(c.Name);
        EXPECT_EQ(path.Folders, c.Folders) << c.Name;
        EXPECT_EQ(path.File, c.File) << c.Name;
        EXPECT_EQ(crateling::NamesAFolder(path), c.NamesAFolder) << c.Name;
    }
}

TEST(EntryName, ControlBytesArePrintedAsHexadecimalEscapes) {
    EXPECT_EQ(crateling::PrintableName("plain name.mes"), "plain name.mes");
    EXPECT_EQ(crateling::PrintableName("\x1B]0;title\x07\x1B[2J.mes"), "\\x1B]0;title\\x07\\x1B[2J.mes");
    EXPECT_EQ(crateling::PrintableName(std::string("a\0\r\n\t\x1F\x7F\x20~", 9)), "a\\x00\\x0D\\x0A\\x09\\x1F\\x7F ~");
    // Bytes from 80 up are text in some encoding, printed as stored.
    EXPECT_EQ(crateling::PrintableName("\x80\xFF\xD0\x93"), "\x80\xFF\xD0\x93");
    EXPECT_EQ(crateling::PrintableName("back\\slash"), "back\\slash");
}

}  // namespace
