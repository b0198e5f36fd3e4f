// Small conversions that system variables report: the Julian date of DATE, the folder
// prefix of DWGPREFIX, and the key under which a loaded routine file is remembered.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quodra::engine {

/// Julian day number and fraction of a time stamp (seconds since 1970-01-01 00:00 UTC);
/// none beyond the calendar's range (after the year 262142).
std::optional<double> julian_date_from_unix_seconds(std::uint64_t seconds);

/// The folder of a drawing's path, made absolute, with a final separator; empty for a
/// path without a folder part.
std::string drawing_folder_prefix(std::string_view path);

/// The file name in lower case without a final ".lsp" ("C:\Tools\Draw.LSP" is "draw").
std::string routine_file_key(std::string_view path);

}  // namespace quodra::engine
