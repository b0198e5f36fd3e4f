// The creation core of the dimension commands.
#include "engine/cmd/dim/dim_create.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "doc/dim_header_vars.h"
#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/dimensions/assoc_snap_index.h"
#include "engine/dimensions/dimension_edits.h"
#include "engine/entities/current_space_edits.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// Builds a dimension value and stores it in two separate steps, so a preview can use the first
// without editing anything. `new_dimension_command_state` fills the value from the session;
// `add_dimension` completes it, hands it to the current space and records its handle in
// `last_dimension`, where a chained command finds its base. `add_dimension_result` wraps that
// second step for callers that answer in JSON.
const doc::Drawing* active_drawing(const Session& session) {
  const DocumentSlot* slot = session.current_document();
  return slot && slot->drawing ? slot->drawing.get() : nullptr;
}

doc::Vec3 flat(geom::Vec2 p) { return {p.x, p.y, 0.0}; }

}  // namespace

bool dimassoc_on(const Session& session) {
  const doc::Drawing* d = active_drawing(session);
  if (!d) return false;
  const doc::HeaderValue* v = doc::header_var(d->header, "DIMASSOC");
  if (!v) return true;
  const std::optional<std::int64_t> n = doc::header_value_as_int(*v);
  // A value that cannot be read as an integer leaves association on, as a missing variable does.
  return !(n && *n == 0);
}

doc::Dimension new_dimension_command_state(const Session& session, doc::DimKind kind, geom::Vec2 defpt, geom::Vec2 p13,
                                           geom::Vec2 p14, geom::Vec2 p15, std::string text) {
  doc::Dimension dim{.kind = std::move(kind)};
  dim.defpt = flat(defpt);
  dim.p13 = flat(p13);
  dim.p14 = flat(p14);
  dim.p15 = flat(p15);
  dim.text = std::move(text);
  dim.style = current_dimstyle_name(session);
  if (const doc::Drawing* d = active_drawing(session)) {
    doc::DimOverrides overrides = doc::effective_dim_style(*d);
    // Left unset when nothing differs from the style, so a plain dimension carries no empty
    // override set.
    if (!overrides.empty()) dim.overrides = std::move(overrides);
  }
  return dim;
}

std::expected<doc::Handle, CommandError> add_dimension(Session& session, doc::EntityKind geometry) {
  if (auto* dim = geometry.get_if<doc::Dimension>()) {
    if (const doc::Drawing* d = active_drawing(session)) {
      // References supplied by the caller are kept: the search runs only on an empty list.
      if (dim->assoc.empty() && dimassoc_on(session))
        {
        const std::optional<std::string> space = current_space(session);
        dim->assoc = dimension_assoc_from_geometry(*d, space ? std::optional<std::string_view>(*space) : std::nullopt, *dim);
      }
      // Measured even when association is off, because the value comes from the points and not
      // from the references.
      measure_dimension(*d, *dim);
    }
  }
  // Noted now because `geometry` is moved from below and can no longer be asked for its kind.
  const bool is_dimension = geometry.is<doc::Dimension>();
  // The store may copy the drawing (and make the layer, take a handle) before it finds
  // that the space is gone: a dimension that was not added leaves the drawing as it was.
  DocumentSlot* slot = session.current_document();
  const DrawingPtr before = slot ? slot->drawing : DrawingPtr{};
  std::expected<doc::Handle, CommandError> h = add_entity_to_current_space(session, std::move(geometry));
  if (!h && slot) slot->drawing = before;
  // A failed add or other geometry leaves the earlier handle, so a running chain keeps its base.
  if (h && is_dimension) session.last_dimension = *h;
  return h;
}

nlohmann::json dimension_handle_result(doc::Handle handle) { return {{"handle", doc::handle_hex(handle)}}; }

std::expected<nlohmann::json, CommandError> add_dimension_result(Session& session, doc::Dimension dimension) {
  std::expected<doc::Handle, CommandError> h = add_dimension(session, std::move(dimension));
  if (!h) return std::unexpected(h.error());
  return dimension_handle_result(*h);
}

}  // namespace quodra::engine
