// The rows of the Drawing Recovery window and the small texts they show: how long ago a
// copy was saved, its UTC date and time, its size, and the name part of a path.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/files/autosave_files.h"

namespace quodra::ui {

/// "just now", "N min ago", "N h ago", "1 day ago", "N days ago" (a time ahead of now
/// counts as now).
std::string relative_time_text(std::uint64_t now, std::uint64_t then);
/// "YYYY-MM-DD HH:MM" in UTC, proleptic Gregorian.
std::string utc_date_time_text(std::uint64_t seconds);
/// The last component of a path ("\" and "/" both separate, trailing ones ignored), or
/// the whole text when that is no name (a root, a drive, "..").
std::string path_to_string_lossy(std::string_view path);
/// The size in whole kilobytes, rounded up.
std::uint64_t kilobytes_rounded_up(std::uint64_t bytes);

/// The time cell of a row: the age (or the UTC time without a clock), " · ", the size.
std::string recovery_time_cell(std::uint64_t now, std::uint64_t saved, std::uint64_t bytes);
/// The hover text of the time cell.
std::string recovery_saved_tooltip(std::uint64_t saved);

/// What the rows asked for this frame. Discard only asks for the confirmation; Delete
/// in that confirmation is the real discard.
struct RecoveryRowRequests {
  std::optional<std::size_t> open;
  std::optional<std::string> confirm;  ///< path of the copy whose Discard was pressed
  std::optional<std::size_t> discard;  ///< confirmed
  bool keep = false;                   ///< the confirmation's Keep
};

/// One row per copy in a four-column table (already begun by the caller): name, time
/// and size, and Open and Discard, or the discard confirmation for `confirming`.
void recovery_list_rows(std::span<const engine::RecoverableAutosave> copies,
                        const std::optional<std::string>& confirming, std::uint64_t now, RecoveryRowRequests& out);

/// The Drawing Recovery dialog's content: the lead text, the rows of `offers` (the
/// copy at `selected` asking to confirm its Discard), the note on saving, and "Later",
/// which sets `dismiss`. What the rows ask for goes to `asked`.
void recovery_body(std::span<const engine::RecoverableAutosave> offers, const std::optional<std::string>& selected,
                   std::uint64_t now, RecoveryRowRequests& asked, bool& dismiss);

}  // namespace quodra::ui
