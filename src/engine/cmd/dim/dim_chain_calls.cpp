// Continue and baseline dimensions.
#include "engine/cmd/dim/dim_chain_calls.h"

#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "doc/dim_overrides.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "engine/args/call_args.h"
#include "engine/cmd/dim/dim_create.h"
#include "engine/cmd/dim/dim_internal.h"
#include "engine/session/session.h"
#include "render/dimension_graphics.h"

namespace quodra::engine {

namespace {

using dim_detail::positive_finite;
using geom::Vec2;

// Serves both structured calls with one routine that differs only by the `baseline` flag. It
// checks the points, takes the session's last dimension as the base, then for each point derives
// the next dimension from the previous one and commits it. The derivation itself changes neither
// the session nor the base; only the commit does.
double baseline_spacing(const Session& session, const doc::Dimension& base) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return 0.38;
  const doc::Drawing& d = *slot->drawing;
  const doc::DimStyle style = doc::dim_style_with_overrides(render::named_dim_style(d, base), base.overrides);
  const double dimscale = doc::header_real_or(d.header, "DIMSCALE", 1.0);
  // The style's own scale wins, then the header's, then 1. With no usable style scale, a DIMSCALE
  // of 10 turns a spacing of 0.38 into 3.8.
  const double scale = positive_finite(style.scale) ? style.scale : positive_finite(dimscale) ? dimscale : 1.0;
  const double spacing = style.baseline_spacing * scale;
  return std::isfinite(spacing) ? spacing : 0.38;
}

Vec2 measuring_direction(const doc::Dimension& base) {
  // A linear dimension measures along its rotation, which need not be the direction between its
  // origins.
  if (const auto* l = std::get_if<doc::DimKind::Linear>(&base.kind.v)) return {std::cos(l->rotation), std::sin(l->rotation)};
  const Vec2 d = base.p14.xy() - base.p13.xy();
  const double len = geom::length(d);
  // Coinciding origins give a zero vector, which also avoids dividing by zero; a baseline step
  // then moves nothing.
  return len > 1e-9 ? d / len : Vec2{0, 0};
}

HandlerResult chain_api(Session& session, const Json& args, bool baseline) {
  const std::string_view name = baseline ? "dimbaseline" : "dimcontinue";
  if (!args.is_object() || !args.contains("points") || !args["points"].is_array())
    return std::unexpected(invalid_params(name, "`points` is required"));
  // The count is checked before the points are parsed, so an oversized list is refused early.
  if (args["points"].size() > kMaxChainPoints)
    return std::unexpected(invalid_params(name, "at most " + std::to_string(kMaxChainPoints) + " `points` per call"));
  const std::optional<std::vector<Vec2>> points = arg_points(args, "points");
  if (!points) return std::unexpected(invalid_params(name, "`points` must be a list of points"));
  Json handles = Json::array();
  // An empty list succeeds even when there is no dimension to continue.
  if (points->empty()) return Json{{"handles", handles}};
  std::optional<doc::Dimension> base = chain_base_dimension(session);
  if (!base) return std::unexpected(invalid_params(name, "no linear dimension to continue"));
  for (Vec2 p : *points) {
    // Each dimension chains onto the one made just before.
    doc::Dimension next = next_chained_dimension(session, *base, p, baseline);
    // Copied before `next` is moved into the commit on the following line; the other order would
    // chain from a moved-from value.
    base = next;
    std::expected<doc::Handle, CommandError> h = add_dimension(session, std::move(next));
    if (!h) return std::unexpected(h.error());
    handles.push_back(doc::handle_hex(*h));
  }
  return Json{{"handles", handles}};
}

}  // namespace

std::optional<doc::Dimension> chain_base_dimension(const Session& session) {
  const DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing || !session.last_dimension) return std::nullopt;
  // The remembered handle may name a dimension that has since been erased, and the lookup then
  // finds nothing.
  const doc::SharedEntity* e = doc::entity_by_handle(*slot->drawing, *session.last_dimension);
  const auto* dim = e && *e ? (*e)->kind.get_if<doc::Dimension>() : nullptr;
  if (!dim || !(std::holds_alternative<doc::DimKind::Linear>(dim->kind.v) ||
                std::holds_alternative<doc::DimKind::Aligned>(dim->kind.v)))
    return std::nullopt;
  return *dim;
}

doc::Dimension next_chained_dimension(const Session& session, const doc::Dimension& base, Vec2 point, bool baseline) {
  doc::Dimension next = base;
  const Vec2 dir = measuring_direction(base);
  Vec2 defpt = base.defpt.xy(), first = base.p14.xy();
  if (baseline) {
    first = base.p13.xy();
    // The sign of this cross product tells the side of the dimension line: along (1, 0) from (0,
    // 0), a line through (5, 5) gives 5 and moves to 5.38, one through (5, -5) gives -5 and moves
    // to -5.38.
    const double c = dir.x * (base.defpt.y - base.p13.y) - dir.y * (base.defpt.x - base.p13.x);
    const double s = c >= 0 ? baseline_spacing(session, base) : -baseline_spacing(session, base);
    defpt = defpt + Vec2{-dir.y, dir.x} * s;
  }
  next.defpt = {defpt.x, defpt.y, 0};
  next.p13 = {first.x, first.y, 0};
  next.p14 = {point.x, point.y, 0};
  // The copy still carries what belonged to the base alone, from its text to its measurement, and
  // all of it is dropped here.
  next.text.clear();
  next.assoc.clear();
  next.block.reset();
  next.marks = {};
  next.user_text_pos = false;
  next.measurement = 0;
  next.text_mid = {};
  return next;
}

HandlerResult dimcontinue_api(Session& session, const Json& args) { return chain_api(session, args, false); }
HandlerResult dimbaseline_api(Session& session, const Json& args) { return chain_api(session, args, true); }

}  // namespace quodra::engine
