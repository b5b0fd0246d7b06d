#pragma once
// What the window tells the user in Russian about folders and failures, with
// paths in the platform's own form.
#include <exception>
#include <filesystem>
#include <string>

#include "platform/file_error.h"

namespace scrivolt {

// A failed file operation: what could not be done, to which path, the
// system's reason and its number.
// The system's reason for error `number`, in Russian where the window knows it.
std::string RussianReason(int number);
std::string RussianFileError(const platform::FileError& error);
// Any failure that ended a batch, as the error box and the log show it.
std::string RussianFailure(const std::exception& failure);

// The batch cannot start: `folder` lacks the folder it reads (`src` for the
// decompile, `txt` for the compile), or is gone itself; says what to do.
std::string MissingSourcesLine(const std::filesystem::path& folder);
std::string MissingScriptsLine(const std::filesystem::path& folder);
std::string MissingFolderLine(const std::filesystem::path& folder);

// Where a finished batch left its results.
std::string ScriptsPlaceLine(const std::filesystem::path& folder);
std::string MessageFilesPlaceLine(const std::filesystem::path& folder);

}  // namespace scrivolt
