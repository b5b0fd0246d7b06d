/*
 * Supplies the UTF-8 byte order mark and the CR LF line end.
 */
#include "platform/text_file_form.h"

namespace platform {

std::string_view NewTextFileStart() noexcept { return "\xEF\xBB\xBF"; }

std::string_view TextLineEnd() noexcept { return "\r\n"; }

}  // namespace platform
