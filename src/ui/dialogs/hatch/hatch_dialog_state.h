// The Hatch and Gradient dialog's state and its plain logic: the defaults read from the
// drawing's HP* variables, the Hatch Edit state of existing hatches, merging canvas
// picks, the one command OK sends, and the small display texts. Nothing here draws.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json_value.h"
#include "doc/handle.h"
#include "doc/properties.h"
#include "geom/types.h"

namespace quodra::doc {
struct Drawing;
}
namespace quodra::engine {
struct HatchDialogPick;
}

namespace quodra::ui {

/// The fill settings; the state keeps them as edited and as they were at opening.
struct HatchFillOptions {
  std::optional<geom::Vec2> origin_point;  ///< picked on the canvas; none until picked
  std::string pattern;
  std::string gradient_name = "LINEAR";  ///< upper case, without the INV prefix
  std::string origin_corner = "bottomLeft";
  double scale = 1.0;
  double angle = 0.0;  ///< degrees: the pattern's, or the gradient's on the Gradient page
  doc::Color color1 = doc::Color::index(5);
  doc::Color color2 = doc::Color::index(7);
  bool gradient = false;  ///< the Gradient page is chosen
  bool inverted = false;
  bool centered = true;
  bool specified_origin = false;
  bool associative = true;
  std::uint8_t island_style = 0;  ///< 0 normal, 1 outer, 2 ignore
};

/// The open dialog. It is in its Hatch Edit form exactly when `edit_handles` is not
/// empty; `loop_kinds` is filled only when exactly one hatch is edited.
struct HatchDialogState {
  HatchFillOptions options;
  HatchFillOptions initial;
  std::vector<doc::Handle> edit_handles;
  std::vector<geom::Vec2> points;             ///< in picking order, repeats kept
  std::vector<doc::Handle> boundary_handles;  ///< in picking order, without repeats
  std::vector<std::uint8_t> loop_kinds;       ///< non-zero: outer loop, zero: island
  std::vector<std::uint32_t> remove_loops;    ///< in choosing order
  std::optional<std::string> error;           ///< the last failed OK's message
  std::optional<std::string> layout;          ///< none: model space or a floating viewport
  std::uint64_t document = 0;                 ///< the document slot's id at opening
  bool separate = false;
};

/// The dialog's boundary actions and button outcomes, as the body reports them.
enum class HatchAction : std::uint8_t { Points = 0, Objects = 1, Origin = 2, Hatch = 3, None = 4, Ok = 5, Cancel = 6 };

/// A new dialog's settings from the drawing's HPSCALE, HPANG, HPORIGINMODE, HPNAME,
/// HPASSOC, HPISLANDDETECTION and HPSEPARATE, each with its default when absent or
/// unreadable.
HatchDialogState new_hatch_dialog_state(const doc::Drawing& drawing, std::uint64_t document, bool gradient_page);

/// The Hatch Edit state of the hatches among `handles` (model space first, then the
/// layouts' paper spaces); the first hatch gives the settings. None when none is a hatch.
std::optional<HatchDialogState> hatch_edit_state(const doc::Drawing& drawing, std::uint64_t document,
                                                 const std::vector<doc::Handle>& handles);

/// Merges an origin, point or object pick; a hatch pick changes nothing. Clears `error`.
void merge_hatch_pick(HatchDialogState& state, const engine::HatchDialogPick& pick);

/// The one call OK sends: `hatch` or `gradient` for a new fill, `hatchedit` with only
/// what changed for existing hatches; none when there is nothing to do.
struct HatchCommandCall {
  std::string id;
  base::JsonValue args;
};
std::optional<HatchCommandCall> build_hatch_command(const HatchDialogState& state);

/// The fill settings of a new fill as `hatch` or `gradient` takes them (no boundary):
/// what OK sends beside the picks, and what the picks are previewed with.
base::JsonValue hatch_fill_settings(const HatchDialogState& state);

/// Handles as upper-case hexadecimal texts, in order.
base::JsonValue handles_to_json(const std::vector<doc::Handle>& handles);

/// Four decimals with trailing zeros and a trailing point removed: 3.1416, 2, 0.5; a
/// value that rounds to zero keeps its sign (-0.00001 reads -0).
std::string format_coordinate(double x);


}  // namespace quodra::ui
