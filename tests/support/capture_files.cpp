/*
 * Makes a fresh folder, derives both stream paths from it and reads either file back whole on
 * request; the text must be fetched before the object goes.
 */
#include "tests/support/capture_files.h"

#include <fstream>
#include <iterator>

#include "tests/support/temporary_folder.h"

namespace testing_support {

namespace {

std::string Slurp(const std::filesystem::path& path) {
    // Binary mode keeps line ends as written; a file that cannot be opened reads as empty.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

CaptureFiles::CaptureFiles()
    : folder_(CreateUniqueFolder("scrivolt-run-")), output_(folder_ / "stdout"), error_(folder_ / "stderr") {}

CaptureFiles::~CaptureFiles() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::string CaptureFiles::Output() const { return Slurp(output_); }

std::string CaptureFiles::Error() const { return Slurp(error_); }

}  // namespace testing_support
