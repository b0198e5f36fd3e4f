// Dimension look-ups, the edit loop and the per-dimension edits.
#include "engine/dimensions/dimension_edits.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "doc/dim_overrides.h"
#include "doc/dim_text_metrics.h"
#include "doc/drawing_lookup.h"
#include "doc/entity_edits.h"
#include "engine/args/call_args.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/session/session.h"
#include "render/dimension_graphics.h"

namespace quodra::engine {

// Gives null alike for an unknown handle, an empty entry and an entity of another kind, so callers
// that must tell these apart have to look the handle up themselves.
const doc::Dimension* find_dimension(const doc::Drawing& drawing, doc::Handle handle) {
  const doc::SharedEntity* e = doc::entity_by_handle(drawing, handle);
  return e && *e ? (*e)->kind.get_if<doc::Dimension>() : nullptr;
}

// Keeps the order of the input and any repeated handles; without an open drawing the list is
// empty.
std::vector<doc::Handle> dimension_handles(const Session& session, const std::vector<doc::Handle>& handles) {
  std::vector<doc::Handle> out;
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return out;
  for (doc::Handle h : handles)
    if (find_dimension(*slot->drawing, h)) out.push_back(h);
  return out;
}

// Entities that are not dimensions are dropped before locks are counted, so a locked line never
// adds to the count. Of two dimensions with one locked, the result holds one handle and a locked
// count of 1.
std::expected<UnlockedHandles, CommandError> editable_handles_arg(const Session& session, const nlohmann::json& args) {
  std::expected<std::vector<doc::Handle>, CommandError> read = args_handles(session, args);
  if (!read) return std::unexpected(read.error());
  UnlockedHandles out;
  for (doc::Handle h : dimension_handles(session, *read)) {
    if (entity_is_locked(session, h))
      ++out.locked;
    else
      out.handles.push_back(h);
  }
  // Fails only when locking is what emptied the list. With no dimension among the handles the
  // result is an empty list and no error, which callers have to handle.
  if (out.handles.empty() && out.locked > 0) return std::unexpected(locked_layer_message(out.locked));
  return out;
}

nlohmann::json handles_json(const std::vector<doc::Handle>& handles) {
  return doc::handles_as_text(handles);
}

// Runs the edit on one dimension. `changed` is only ever set to true, so the caller must start it
// at false. An entity of another kind counts as success without a change, while an unknown handle
// is an error.
std::expected<void, doc::DocError> edit_dimension_by_handle(doc::Drawing& drawing, doc::Handle handle,
                                                            const DimensionEdit& edit, bool& changed) {
  const doc::SharedEntity* found = doc::entity_by_handle(drawing, handle);
  if (!found || !*found) return std::unexpected(doc::DocError::no_such_entity(handle));
  // The kind is checked on the read-only entity, so other entities are never requested for
  // editing.
  if (!(*found)->kind.get_if<doc::Dimension>()) return {};
  std::expected<doc::Entity*, doc::DocError> e = doc::entity_for_edit(drawing, handle);
  if (!e) return std::unexpected(e.error());
  doc::Dimension* dim = (*e)->kind.get_if<doc::Dimension>();
  if (dim && edit(*dim)) {
    // The block is dropped only when the edit returns true; an edit that alters the dimension but
    // returns false would leave the old block in place.
    dim->block.reset();
    changed = true;
  }
  return {};
}

// Changes the style name but keeps the dimension's overrides, unlike set_dimension_style. The
// counter rises only when the handle names a dimension, so one counter can run across a mixed
// selection.
std::expected<void, doc::DocError> assign_dimension_style(doc::Drawing& drawing, doc::Handle handle,
                                                          const std::string& name, std::uint64_t& counter) {
  bool changed = false;
  auto r = edit_dimension_by_handle(
      drawing, handle,
      [&](doc::Dimension& dim) {
        dim.style = name;
        return true;
      },
      changed);
  if (changed) ++counter;
  return r;
}

std::expected<void, doc::DocError> set_dimension_style(doc::Drawing& drawing, doc::Handle handle,
                                                       const std::string& name) {
  bool changed = false;
  return edit_dimension_by_handle(
      drawing, handle,
      [&](doc::Dimension& dim) {
        dim.style = name;
        // Without overrides, dimension_effective_style has nothing to lay over the newly named
        // style.
        dim.overrides.reset();
        return true;
      },
      changed);
}

// Moves defpt along n by the projection of the way to the target; n must be a unit vector or the
// shift comes out scaled. With defpt (10, 5), n (0, 1) and target (3, 8) the shift is 3 and defpt
// becomes (10, 8). Its z is set to 0.
std::expected<void, doc::DocError> move_dimension_line(doc::Drawing& drawing, doc::Handle handle, geom::Vec2 n,
                                                       geom::Vec2 target) {
  bool changed = false;
  return edit_dimension_by_handle(
      drawing, handle,
      [&](doc::Dimension& dim) {
        const double shift = geom::dot(target - dim.defpt.xy(), n);
        dim.defpt = doc::Vec3{dim.defpt.x + n.x * shift, dim.defpt.y + n.y * shift, 0};
        // Gives up a text position set by the user, so that measure_dimension may place the text
        // again.
        dim.user_text_pos = false;
        return true;
      },
      changed);
}

std::expected<std::uint64_t, CommandError> edit_dimensions(Session& session, const std::vector<doc::Handle>& handles,
                                                           const DimensionEdit& edit) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  // Every handle is looked up before anything changes, so a missing one leaves the
  // drawing as it was; the drawing is taken for writing only when a dimension is named.
  bool any = false;
  for (doc::Handle h : handles) {
    if (!doc::entity_by_handle(*slot->drawing, h))
      return std::unexpected(command_error_from_display(doc::DocError::no_such_entity(h)));
    any = any || find_dimension(*slot->drawing, h);
  }
  if (!any) return 0;
  doc::Drawing& d = doc::drawing_make_mut(slot->drawing);
  std::uint64_t count = 0;
  // A handle listed twice is edited twice and counted twice. Edits that return false are not
  // counted.
  for (doc::Handle h : handles) {
    bool changed = false;
    if (auto r = edit_dimension_by_handle(d, h, edit, changed); !r)
      return std::unexpected(command_error_from_display(r.error()));
    if (changed) ++count;
  }
  return count;
}

bool is_linear_or_aligned(const doc::Dimension& dim) {
  return std::holds_alternative<doc::DimKind::Linear>(dim.kind.v) ||
         std::holds_alternative<doc::DimKind::Aligned>(dim.kind.v);
}

// Reads the dimension's current points, so it belongs after any edit that moves them. Text placed
// by the user keeps its position; only the measurement is refreshed then.
void measure_dimension(const doc::Drawing& drawing, doc::Dimension& dim) {
  const render::DimGraphics g = render::dimension_graphics(drawing, dim, nullptr, render::DimTextGeometry::Skipped);
  dim.measurement = g.measurement;
  if (!dim.user_text_pos) dim.text_mid = {g.text_position.x, g.text_position.y, 0.0};
}

// A linear dimension takes its direction from its rotation alone, whatever its points are; an
// aligned one runs from p13 to p14, so (0, 0) to (3, 4) gives (0.6, 0.8). None means the kind has
// no such direction, whereas the zero vector means an aligned dimension whose points coincide.
std::optional<geom::Vec2> dimension_line_direction(const doc::Dimension& dim) {
  if (const auto* l = std::get_if<doc::DimKind::Linear>(&dim.kind.v))
    return geom::Vec2{std::cos(l->rotation), std::sin(l->rotation)};
  if (!std::holds_alternative<doc::DimKind::Aligned>(dim.kind.v)) return std::nullopt;
  const geom::Vec2 d{dim.p14.x - dim.p13.x, dim.p14.y - dim.p13.y};
  const double len = std::hypot(d.x, d.y);
  // Written as a negated comparison so that a NaN length also ends here instead of reaching the
  // division.
  if (!(len > 1e-9)) return geom::Vec2{0, 0};
  return geom::Vec2{d.x / len, d.y / len};
}

doc::DimStyle dimension_effective_style(const doc::Drawing& drawing, const doc::Dimension& dim) {
  return doc::dim_style_with_overrides(render::named_dim_style(drawing, dim), dim.overrides);
}

double dimension_scale_factor(const doc::Drawing& drawing) {
  const double s = doc::header_dimscale(drawing);
  // Zero, negative, NaN and values from 1e12 up all become 1, so callers can multiply or divide by
  // the result.
  return s > 0 && s < 1e12 ? s : 1.0;
}

bool dimension_text_home(doc::Dimension& dim) {
  dim.text_rotation = 0;
  dim.user_text_pos = false;
  if (dim.overrides) {
    dim.overrides->erase("textJust");
    // An override set left empty is removed altogether, so the dimension reads as having none.
    if (dim.overrides->empty()) dim.overrides.reset();
  }
  return true;
}

// Reports a change even when the text is the same, so the edit loop counts the dimension and drops
// its block either way.
bool replace_dimension_text(doc::Dimension& dim, const std::string& text) {
  dim.text = text;
  return true;
}

bool set_dimension_text_rotation(doc::Dimension& dim, double radians) {
  dim.text_rotation = geom::normalize_angle(radians);
  return true;
}

// Passing none removes the oblique angle. For other kinds it returns false with nothing touched,
// so edit_dimensions leaves them out of its count.
bool set_dimension_oblique(doc::Dimension& dim, std::optional<double> radians) {
  if (!is_linear_or_aligned(dim)) return false;
  dim.marks.oblique = radians ? std::optional<double>(geom::normalize_angle(*radians)) : std::nullopt;
  return true;
}

// Passing none removes the jog; a given point is stored with z 0.
bool set_dimension_jog_line(doc::Dimension& dim, std::optional<geom::Vec2> at) {
  dim.marks.jog_line = at ? std::optional<doc::Vec3>(doc::Vec3{at->x, at->y, 0}) : std::nullopt;
  return true;
}

// Earlier automatic breaks go first, so repeated runs replace them rather than pile up, and breaks
// not marked automatic survive. With no points it just removes the automatic ones.
bool replace_auto_breaks(doc::Dimension& dim, const std::vector<geom::Vec2>& points, double size) {
  std::erase_if(dim.marks.breaks, [](const doc::DimBreak& b) { return b.automatic; });
  for (geom::Vec2 p : points) dim.marks.breaks.push_back(doc::DimBreak{doc::Vec3{p.x, p.y, 0}, size, true});
  return true;
}

// The break keeps the `automatic` flag it arrives with; if that is set, the next
// replace_auto_breaks removes it.
bool add_dimension_break(doc::Dimension& dim, const doc::DimBreak& added) {
  dim.marks.breaks.push_back(added);
  return true;
}

// Removes automatic and other breaks alike. Returning false when there are none keeps the
// dimension's block and leaves it uncounted.
bool clear_dimension_breaks(doc::Dimension& dim) {
  if (dim.marks.breaks.empty()) return false;
  dim.marks.breaks.clear();
  return true;
}

bool set_dimension_inspection(doc::Dimension& dim, const doc::Inspection& inspection) {
  dim.marks.inspect = inspection;
  return true;
}

// As with clearing breaks, a dimension without an inspection mark reports no change.
bool clear_dimension_inspection(doc::Dimension& dim) {
  if (!dim.marks.inspect) return false;
  dim.marks.inspect.reset();
  return true;
}

}  // namespace quodra::engine
