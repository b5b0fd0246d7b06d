#include "platform/file_name_fold.h"

namespace platform {

// The file systems of POSIX compare names byte for byte.
std::string FoldedFileName(std::string_view component) { return std::string(component); }

}  // namespace platform
