#pragma once
// Which names the file system takes for the same file: on Windows a name
// finds its file whatever the case of its letters and without the dots and
// spaces at its end; elsewhere every name is a file of its own.
#include <string>
#include <string_view>

namespace platform {

// One component of a path (UTF-8) as the file system compares it: two
// components name the same file exactly when their folded forms are equal.
std::string FoldedFileName(std::string_view component);

}  // namespace platform
