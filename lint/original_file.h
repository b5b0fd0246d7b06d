#pragma once
// The message file that a script was decompiled from, and where a script's
// original lies: the file at the same place below src named as the script
// less ".txt", when it is a file the decompile batch takes.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/round_trip_check.h"

namespace scrivolt::lint {

// Bytes that the caller holds, or a file read afresh each time it is
// decompiled, so that the lint of a large container holds its script and
// the decompiled text but not the file as well.
class OriginalFile {
public:
    OriginalFile(std::span<const std::uint8_t> bytes, MessageFileKind kind) : bytes_(bytes), kind_(kind) {}
    OriginalFile(std::filesystem::path path, MessageFileKind kind) : path_(std::move(path)), kind_(kind) {}

    // The script that the decompiler writes for it with `ansiShift`, into
    // `script`, whose storage is reused from call to call; a file that cannot
    // be read raises platform::FileError. With `reservation`, the script asks
    // it for more as it outgrows it.
    void Decompile(bool ansiShift, std::string& script, FileReservation* reservation = nullptr) const;
    // `script` reads just as the script that the decompiler writes for it
    // with `ansiShift`: told piece by piece as the decompile makes it, which
    // stops at the first difference and keeps nothing, so that an untouched
    // script costs no second copy of itself.
    bool ReadsAs(std::string_view script, bool ansiShift) const;

private:
    std::span<const std::uint8_t> bytes_;  // when path_ is empty
    std::filesystem::path path_;
    MessageFileKind kind_;
};

// An original's file and how it is laid out.
struct OriginalPlace {
    std::filesystem::path Path;
    MessageFileKind Kind;
};

class OriginalFinder {
public:
    // Lists `source` (a missing folder holds no originals).
    explicit OriginalFinder(std::filesystem::path source);
    // The original of txt/`scriptName` (a relative path); none when src holds none.
    std::optional<OriginalPlace> Find(std::string_view scriptName) const;
    // The same, to be read as the lint decompiles it.
    std::optional<OriginalFile> Original(std::string_view scriptName) const;

private:
    std::filesystem::path source_;
    std::vector<std::string> names_;  // below src, relative, by byte order
};

}  // namespace scrivolt::lint
