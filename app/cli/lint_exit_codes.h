#pragma once
// The exit statuses of the commands that end with the lint's findings (lint,
// import): clean, findings to look at, or something that could not be read.

namespace scrivolt {

inline constexpr int ExitClean = 0;
inline constexpr int ExitFindings = 1;
inline constexpr int ExitUnreadable = 2;

}  // namespace scrivolt
