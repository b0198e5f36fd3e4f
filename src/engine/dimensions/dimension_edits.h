// Editing existing dimensions by handle: which of a call's objects are dimensions it may
// change, the loop that applies one edit to each and counts the changed ones, and the
// small per-dimension edits (text home, text, text angle, oblique extension lines, jog
// line, breaks, inspection frame) that the dimension-edit commands share.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/drawing.h"
#include "doc/entity/annotation_kinds.h"
#include "doc/handle.h"
#include "engine/args/arg_helpers.h"
#include "engine/state/command_error.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

/// One edit of a dimension; answers whether it changed it.
using DimensionEdit = std::function<bool(doc::Dimension&)>;

/// The dimension with that handle in model space or a layout's paper space; null for
/// another kind or a handle no space holds.
const doc::Dimension* find_dimension(const doc::Drawing& drawing, doc::Handle handle);

/// The handles of the call (`handles`, else `handle`, else the selection) that name
/// dimensions of the current drawing, in order with repeats kept, less those on a locked
/// layer (counted). Fails with the locked-layer message when every dimension found is
/// locked; other objects are dropped without a word.
std::expected<UnlockedHandles, CommandError> editable_handles_arg(const Session& session, const nlohmann::json& args);

/// The handles that name dimensions of the current drawing, in order; none without one.
std::vector<doc::Handle> dimension_handles(const Session& session, const std::vector<doc::Handle>& handles);

/// The handles as upper-case hexadecimal texts, in order: [255, 4096] → ["FF", "1000"].
nlohmann::json handles_json(const std::vector<doc::Handle>& handles);

/// Runs the edit on the dimension of the handle (copy on write) and, when it reports a
/// change, clears the dimension's graphics block and sets `changed`. Another kind is
/// left alone; a handle no space holds fails with the drawing's look-up error.
std::expected<void, doc::DocError> edit_dimension_by_handle(doc::Drawing& drawing, doc::Handle handle,
                                                            const DimensionEdit& edit, bool& changed);

/// A dimension takes the style name and keeps its overrides, and the counter grows by
/// one; another kind is left alone; a handle no space holds fails.
std::expected<void, doc::DocError> assign_dimension_style(doc::Drawing& drawing, doc::Handle handle,
                                                          const std::string& name, std::uint64_t& counter);
/// A dimension takes the style name without overrides; another kind is left alone; a
/// handle no space holds fails.
std::expected<void, doc::DocError> set_dimension_style(doc::Drawing& drawing, doc::Handle handle,
                                                       const std::string& name);
/// Moves a dimension's `defpt` along the unit normal until its dimension line passes
/// through the target (z 0) and lets its text follow again; another kind is left alone; a
/// handle no space holds fails.
std::expected<void, doc::DocError> move_dimension_line(doc::Drawing& drawing, doc::Handle handle, geom::Vec2 n,
                                                       geom::Vec2 target);

/// The edit on each handle of the current drawing in order; the number changed. Fails
/// without a drawing, and at the first handle no space holds (earlier edits stay).
std::expected<std::uint64_t, CommandError> edit_dimensions(Session& session, const std::vector<doc::Handle>& handles,
                                                           const DimensionEdit& edit);

/// Fills `measurement` and, unless `user_text_pos` is set, `text_mid` as the drawing
/// draws the dimension: its named style (else the standard one), DIMSCALE, its overrides.
void measure_dimension(const doc::Drawing& drawing, doc::Dimension& dimension);

/// The direction of the dimension line of a linear (its rotation) or aligned dimension
/// (p13 to p14; zero when they are 1e-9 or less apart); none for other kinds.
std::optional<geom::Vec2> dimension_line_direction(const doc::Dimension& dim);
bool is_linear_or_aligned(const doc::Dimension& dim);

/// The dimension's named style (ASCII case ignored, else the standard one) with its
/// own overrides applied.
doc::DimStyle dimension_effective_style(const doc::Drawing& drawing, const doc::Dimension& dim);

/// DIMSCALE when it is above 0 and below 1e12, else 1.
double dimension_scale_factor(const doc::Drawing& drawing);

// Per-dimension edits.
bool dimension_text_home(doc::Dimension& dim);
bool replace_dimension_text(doc::Dimension& dim, const std::string& text);
bool set_dimension_text_rotation(doc::Dimension& dim, double radians);
/// Linear and aligned dimensions only: the oblique angle (normalised) or none.
bool set_dimension_oblique(doc::Dimension& dim, std::optional<double> radians);
bool set_dimension_jog_line(doc::Dimension& dim, std::optional<geom::Vec2> at);
/// The automatic breaks are replaced by one of `size` at each point; manual ones stay.
bool replace_auto_breaks(doc::Dimension& dim, const std::vector<geom::Vec2>& points, double size);
bool add_dimension_break(doc::Dimension& dim, const doc::DimBreak& added);
/// A change only when there was a break.
bool clear_dimension_breaks(doc::Dimension& dim);
bool set_dimension_inspection(doc::Dimension& dim, const doc::Inspection& inspection);
/// A change only when there was an inspection frame.
bool clear_dimension_inspection(doc::Dimension& dim);

}  // namespace quodra::engine
