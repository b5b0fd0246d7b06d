/*
 * Fixed answers for POSIX: no leading bytes, LF line ends.
 */
#include "platform/text_file_form.h"

namespace platform {

std::string_view NewTextFileStart() noexcept { return {}; }

std::string_view TextLineEnd() noexcept { return "\n"; }

}  // namespace platform
