// Hatch separation by nesting of its loops.
#include "engine/cmd/hatch/hatch_separate.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "doc/drawing_lookup.h"
#include "doc/entity_edits.h"
#include "doc/entity_store.h"
#include "engine/args/sort_orders.h"
#include "engine/cmd/hatch/hatch_boundary.h"
#include "engine/cmd/hatch/hatch_create.h"
#include "engine/cmd/hatch/hatch_loop_edit.h"
#include "engine/entities/current_space_edits.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// An outer loop (first) and the holes that belong to it.
struct AreaGroup {
  std::size_t outer = 0;
  std::vector<doc::HatchLoop> loops;
};

// A point just inside a loop's outline: the middle of its first edge moved a millionth
// of the edge's length towards the inside. A vertex will not do, for it may lie on
// another loop's edge (an island touching its outer boundary), where the inside test
// could go either way; a point deep inside will not do either, for it may fall in a
// hole of the loop. An outline without a proper edge gives its first point.
geom::Vec2 probe_point(const std::vector<geom::Vec2>& outline) {
  const std::size_t n = outline.size();
  double twice_area = 0;
  for (std::size_t k = 0; k < n; ++k) {
    const geom::Vec2 a = outline[k] - outline[0], b = outline[(k + 1) % n] - outline[0];
    twice_area += a.x * b.y - a.y * b.x;
  }
  for (std::size_t k = 0; n >= 3 && k < n; ++k) {
    const geom::Vec2 a = outline[k], b = outline[(k + 1) % n], d = b - a;
    if (!(std::hypot(d.x, d.y) > 0) || !std::isfinite(d.x) || !std::isfinite(d.y)) continue;
    // The inside lies left of a counter-clockwise outline's edges.
    const geom::Vec2 inward = twice_area >= 0 ? geom::Vec2{-d.y, d.x} : geom::Vec2{d.y, -d.x};
    return (a + b) * 0.5 + inward * 1e-6;
  }
  return outline.front();
}

}  // namespace

std::vector<std::vector<std::size_t>> hatch_loop_containers(std::pair<std::size_t, std::size_t> range,
                                                           const std::vector<std::optional<geom::Vec2>>& samples,
                                                           const std::vector<std::vector<geom::Vec2>>& polygons) {
  std::vector<geom::Extents> boxes;
  for (const std::vector<geom::Vec2>& poly : polygons) {
    geom::Extents b;
    for (geom::Vec2 p : poly) b.add(p);
    boxes.push_back(b);
  }
  std::vector<std::vector<std::size_t>> out;
  for (std::size_t i = range.first; i < range.second; ++i) {
    std::vector<std::size_t>& in = out.emplace_back();
    if (i >= samples.size() || !samples[i]) continue;
    const geom::Vec2 probe = *samples[i];
    for (std::size_t j = 0; j < polygons.size(); ++j) {
      if (j == i || polygons[j].size() <= 2) continue;
      // The box only saves the full test; a point outside it is outside the polygon.
      const geom::Extents& b = boxes[j];
      if (b.is_empty() || probe.x < b.min.x || probe.x > b.max.x || probe.y < b.min.y || probe.y > b.max.y) continue;
      if (crossing_rule_inside(polygons[j], probe)) in.push_back(j);
    }
    std::ranges::stable_sort(in, [&](std::size_t a, std::size_t b) { return loop_area_less(polygons, a, b); });
  }
  return out;
}

std::expected<std::vector<doc::Handle>, CommandError> separate_hatch(Session& session, doc::Handle handle) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  const doc::SharedEntity* found = doc::entity_by_handle(*slot->drawing, handle);
  if (!found || !(*found)->kind.is<doc::Hatch>()) return std::vector<doc::Handle>{};
  const doc::Hatch source = doc::clone_hatch(*(*found)->kind.get_if<doc::Hatch>());
  const doc::Common common = (*found)->common;
  const std::optional<doc::Space> space = doc::space_of_entity(*slot->drawing, handle);
  if (source.loops.size() > kMaxHatchLoops)
    return std::unexpected(CommandError::invalid_params(
        "hatchedit", fmt::format("a hatch with more than {} loops can't be separated", kMaxHatchLoops)));

  std::vector<std::vector<geom::Vec2>> outlines;
  std::vector<std::optional<geom::Vec2>> samples;
  for (const doc::HatchLoop& l : source.loops) {
    outlines.push_back(hatch_loop_outline(l));
    samples.push_back(outlines.back().empty() ? std::nullopt : std::optional(probe_point(outlines.back())));
  }
  const std::vector<std::vector<std::size_t>> containers =
      hatch_loop_containers({0, source.loops.size()}, samples, outlines);
  std::vector<AreaGroup> groups;
  for (std::size_t i = 0; i < source.loops.size(); ++i) {
    if (containers[i].size() % 2 != 0) continue;
    doc::HatchLoop l = source.loops[i];
    l.outer = true;
    groups.push_back(AreaGroup{i, {std::move(l)}});
  }
  for (std::size_t i = 0; i < source.loops.size(); ++i) {
    if (containers[i].size() % 2 == 0) continue;
    const std::size_t owner = containers[i].front();
    for (AreaGroup& g : groups)
      if (g.outer == owner) {
        doc::HatchLoop l = source.loops[i];
        l.outer = false;
        g.loops.push_back(std::move(l));
        break;
      }
  }
  if (groups.empty() || !space) return std::vector<doc::Handle>{};

  std::vector<doc::Handle> made;
  for (std::size_t k = 1; k < groups.size(); ++k) {
    doc::Hatch piece = source;
    piece.loops = std::move(groups[k].loops);
    piece.associative = source.associative && std::all_of(piece.loops.begin(), piece.loops.end(),
                                                          [](const doc::HatchLoop& l) { return !l.sources.empty(); });
    doc::Drawing& d = doc::drawing_make_mut(session.current_document()->drawing);
    auto h = doc::add_entity(d, *space, common, std::move(piece));
    if (!h) return std::unexpected(command_error_from_display(h.error()));
    if (doc::EntityStore* store = doc::space_entities_mut(d, *space)) doc::store_send_to_back(*store, *h);
    made.push_back(*h);
  }
  doc::Hatch kept = source;
  kept.loops = std::move(groups.front().loops);
  doc::Drawing& d = doc::drawing_make_mut(session.current_document()->drawing);
  if (auto w = doc::edit_entity(d, handle, doc::set_entity_hatch(std::move(kept))); !w)
    return std::unexpected(command_error_from_display(w.error()));
  return made;
}

}  // namespace quodra::engine
