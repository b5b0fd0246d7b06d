#pragma once
// Dates and times as the user's clock shows them.
#include <ctime>
#include <string>

namespace platform {

// `moment` in local time as "YYYY-MM-DD HH:MM:SS".
std::string LocalTimeText(std::time_t moment);

}  // namespace platform
