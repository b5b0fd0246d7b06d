// Pack's look at OUT_DIR/msg.arc on POSIX, without following a link there.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "unpacker/failure.h"
#include "unpacker/pack_output.h"

namespace crateling {

void CheckPackTarget(const std::filesystem::path& folder, const std::string& name) {
    const std::filesystem::path target = folder / name;
    struct stat info {};
    if (::fstatat(AT_FDCWD, target.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(info.st_mode)) throw RuntimeFailure(EISDIR, FailurePoint::OutputCreate);
        // Renaming over a file needs no right to write it; the owner's
        // protection still holds, as for extraction.
        if (S_ISREG(info.st_mode) && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
            ThrowSystemFailure(FailurePoint::OutputCreate);
        }
    } else if (errno != ENOENT) {
        ThrowSystemFailure(FailurePoint::OutputCreate);
    }
}

}  // namespace crateling
