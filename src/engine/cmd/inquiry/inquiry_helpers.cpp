// Shared inquiry pieces.
#include "engine/cmd/inquiry/inquiry_helpers.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/session/session.h"
#include "engine/units/unit_format.h"

namespace quodra::engine {

// Model space is searched first, then the layouts in their stored order. The result is a plain
// pointer into an entity the drawing shares, so it must not be kept beyond that entity's life.
// When nothing is found, `in_model` is false as well.
const doc::Entity* entity_in_any_space(const doc::Drawing& d, doc::Handle h, bool* in_model) {
  if (in_model) *in_model = false;
  if (const doc::SharedEntity* e = doc::store_entity_by_handle(d.model, h)) {
    if (in_model) *in_model = true;
    return e->get();
  }
  for (const doc::DrawingLayout& l : d.layouts)
    if (const doc::SharedEntity* e = doc::store_entity_by_handle(l.entities, h)) return e->get();
  return nullptr;
}

std::pair<std::int64_t, std::int64_t> drawing_length_units(const Session& s) {
  const DocumentSlot* slot = s.current_document();
  if (!slot || !slot->drawing) return {2, 4};
  return {doc::header_int_or(slot->drawing->header, "LUNITS", 2), doc::header_int_or(slot->drawing->header, "LUPREC", 4)};
}

std::string format_drawing_volume(const Session& s, double v) {
  auto [lu, lp] = drawing_length_units(s);
  // Formats 3 and 4 are replaced by 2, while the precision stays the drawing's own.
  return format_distance(v, lu == 3 || lu == 4 ? 2 : lu, lp);
}

double plane_angle(double dy, double dx) {
  const double a = std::atan2(dy, dx);
  if (!std::isfinite(a)) return 0;
  // atan2 gives -π to π, so a negative angle gains one turn: -π/2 becomes 3π/2. A tiny negative
  // angle such as -1e-20 rounds to exactly one turn in that addition, and the last line turns it
  // into 0 to keep the upper end excluded.
  double r = std::fmod(a, geom::kTau);
  if (r < 0) r += geom::kTau;
  return r >= geom::kTau ? 0.0 : r;
}

Json finite_or_null(double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }

std::optional<geom::Vec2> clicked_point(const CommandInput& in) {
  if (const auto* p = std::get_if<CommandInput::Point>(&in.v)) return geom::Vec2{p->x, p->y};
  return std::nullopt;
}

}  // namespace quodra::engine
