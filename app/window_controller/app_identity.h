#pragma once
// How Scrivolt names itself: on the application object, in the window's
// caption and in the title of its error boxes.
#include <string_view>

namespace scrivolt {

inline constexpr std::string_view ProductName = "Scrivolt";
inline constexpr std::string_view CompanyName = "Dunmarrow";
inline constexpr std::string_view ProductVersion = "1.1.0.0";
// The application title: the taskbar's name for the program and the error box's title.
inline constexpr std::string_view ApplicationTitle = "Scrivolt by Dunmarrow";
inline constexpr std::string_view WindowCaption = "Scrivolt V1.00 by Dunmarrow";

}  // namespace scrivolt
