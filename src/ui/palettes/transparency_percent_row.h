// The "Percent" row of the transparency drop-down: a slider from 0 to 90 percent whose
// value is shown live while it moves and becomes a property change of the selected
// objects once it is let go.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "base/json_value.h"

namespace quodra::ui {

/// What the row edits: the slider value (changed in place), the toolkit id under which
/// the live value is kept while the slider moves, the transparency the drop-down was
/// opened with (none for ByLayer or ByBlock or a mixed selection), the selected objects'
/// handles and the drop-down's pending change.
struct TransparencyRowState {
  std::uint8_t& value;
  std::uint32_t id;
  std::optional<std::uint8_t> opened_with;
  std::span<const std::string> handles;
  std::optional<base::JsonValue>& pending;
};

/// The label and the slider. When the slider is let go (a drag ends, or its typed value is
/// left) at a value other than the one opened with, `pending` becomes {"handles",
/// "transparency"}; the live value is dropped either way.
void transparency_percent_row(TransparencyRowState state);

/// The slider's value while it moves; none when it is at rest.
std::optional<std::uint8_t> live_transparency(std::uint32_t id);

}  // namespace quodra::ui
