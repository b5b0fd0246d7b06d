#pragma once
// The scripts of a working folder that the lint takes, each with the message
// file of src it was decompiled from; the lint and its fix read them alike.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "lint/lint_subject.h"
#include "lint/original_file.h"

namespace scrivolt::lint {

struct ChosenScript {
    std::string Name;                        // below txt, relative with "/", UTF-8
    std::filesystem::path Path;              // <workDir>/txt/Name
    std::optional<OriginalPlace> Original;   // in <workDir>/src, when it holds one
};

// The scripts `names` of <workDir>/txt (relative paths with "/"), each once,
// in byte order, or when `names` is empty all "*.txt" of txt and its folders
// in the order of platform::WalkFolderTree, each with its original
// as OriginalFinder finds it. A missing working folder or txt raises
// platform::FileError.
// When all are taken, the links to folders that the walk skipped go to
// `skippedLinks`, when given, to be named.
std::vector<ChosenScript> ChooseScripts(const std::filesystem::path& workDir, const std::vector<std::string>& names,
                                        std::vector<std::string>* skippedLinks = nullptr);

// Reads the script into memory.ScriptText, whose storage is kept from file to
// file, and returns its original, when it has one, to be read as the lint
// decompiles it. A file that cannot be read raises platform::FileError, and
// so does a script longer than MostScriptBytes (EFBIG).
std::optional<OriginalFile> ReadChosenScript(const ChosenScript& script, LintMemory& memory);

// Lends a file's reservation to the memory that lints it, for as long as it does.
class ReservationLoan {
public:
    ReservationLoan(LintMemory& memory, FileReservation& reservation) noexcept : memory_(memory) {
        memory_.Reservation = &reservation;
    }
    ~ReservationLoan() { memory_.Reservation = nullptr; }
    ReservationLoan(const ReservationLoan&) = delete;
    ReservationLoan& operator=(const ReservationLoan&) = delete;

private:
    LintMemory& memory_;
};

}  // namespace scrivolt::lint
