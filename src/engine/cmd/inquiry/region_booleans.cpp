// Region Booleans by whole loops, their structured calls and the typed SUBTRACT.
#include "engine/cmd/inquiry/region_booleans.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/entity/region_measures.h"
#include "doc/entity_edits.h"
#include "engine/args/arg_helpers.h"
#include "engine/args/call_args.h"
#include "engine/args/list_arg_readers.h"
#include "engine/selection/object_selection_command.h"
#include "engine/session/session.h"
#include "geom/bulge.h"
#include "geom/intersect.h"
#include "engine/state/command_messages.h"

namespace quodra::engine {

namespace {

using geom::Vec2;

constexpr std::string_view kOverlap = overlapping_regions_refused();

double capped_span(double lo, double hi) {
  const double d = hi - lo;
  return std::isinf(d) ? std::numeric_limits<double>::max() : d;
}

// A loop flattened to its corner points (the closing point not repeated) and their box.
struct FlatLoop {
  std::vector<Vec2> points;
  geom::Extents box;
};

bool straight(const doc::HatchLoop& l) {
  return std::ranges::all_of(l.vertices, [](const geom::PolyVertex& v) { return v.bulge == 0.0; });
}

std::vector<FlatLoop> flatten(const std::vector<doc::HatchLoop>& loops, double tolerance) {
  std::vector<FlatLoop> out;
  out.reserve(loops.size());
  for (const doc::HatchLoop& l : loops) {
    FlatLoop f;
    if (straight(l)) {
      // A repeated corner is no segment: it must not count against the combination's limit.
      f.points.reserve(l.vertices.size());
      for (const geom::PolyVertex& v : l.vertices)
        if (f.points.empty() || geom::length(v.p - f.points.back()) > geom::kLengthTol) f.points.push_back(v.p);
    } else {
      f.points = geom::polyline_to_points(geom::BulgePolyline{l.vertices, true}, tolerance);
    }
    if (f.points.size() > 1 && geom::length(f.points.front() - f.points.back()) <= geom::kLengthTol) f.points.pop_back();
    for (Vec2 p : f.points) f.box.add(p);
    out.push_back(std::move(f));
  }
  return out;
}

// The loops' extents, arcs included; straight loops (the common case) by their corners.
void add_extents(geom::Extents& box, const std::vector<doc::HatchLoop>& loops) {
  for (const doc::HatchLoop& l : loops) {
    if (!straight(l)) {
      const geom::Extents b = geom::polyline_bounds(geom::BulgePolyline{l.vertices, true});
      if (!b.is_empty()) box = geom::extents_union(box, b);
      continue;
    }
    for (const geom::PolyVertex& v : l.vertices) box.add(v.p);
  }
}

double point_segment_distance(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 ab = b - a;
  const double len2 = ab.x * ab.x + ab.y * ab.y;
  double t = 0;
  if (len2 > 1e-18) t = std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2, 0.0, 1.0);
  const Vec2 c{a.x + t * ab.x, a.y + t * ab.y};
  return std::hypot(p.x - c.x, p.y - c.y);
}

// Any segment of one loop crossing a segment of the other, or a segment's start closer
// than `near` to a segment of the other. Loops whose boxes lie farther apart than that
// are not compared segment by segment.
bool loops_meet(const FlatLoop& a, const FlatLoop& b, double near) {
  const geom::Extents &p = a.box, &q = b.box;
  if (p.min.x - near > q.max.x || q.min.x - near > p.max.x || p.min.y - near > q.max.y || q.min.y - near > p.max.y)
    return false;
  const std::size_t n = a.points.size(), m = b.points.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 a0 = a.points[i], a1 = a.points[(i + 1) % n];
    for (std::size_t j = 0; j < m; ++j) {
      const Vec2 b0 = b.points[j], b1 = b.points[(j + 1) % m];
      if (geom::segment_segment_intersection({a0, a1}, {b0, b1}) || point_segment_distance(b0, a0, a1) < near ||
          point_segment_distance(a0, b0, b1) < near)
        return true;
    }
  }
  return false;
}

bool contains_even_odd(const std::vector<Vec2>& q, Vec2 p) {
  bool in = false;
  for (std::size_t k = 0; k < q.size(); ++k) {
    const Vec2 u = q[k], v = q[(k + 1) % q.size()];
    if ((u.y > p.y) != (v.y > p.y) && p.x < u.x + (p.y - u.y) * (v.x - u.x) / (v.y - u.y)) in = !in;
  }
  return in;
}

// Whether the loop lies inside the other region, judged at the middle of its first edge
// of some length; a loop without such an edge has no inside to keep.
std::optional<bool> loop_keep_predicate(const FlatLoop& loop, const std::vector<FlatLoop>& other) {
  const std::size_t n = loop.points.size();
  for (std::size_t k = 0; k < n; ++k) {
    const Vec2 a = loop.points[k], b = loop.points[(k + 1) % n];
    if ((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) <= 1e-24) continue;
    const Vec2 mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
    std::size_t containing = 0;
    for (const FlatLoop& o : other)
      if (o.points.size() > 2 && contains_even_odd(o.points, mid)) ++containing;
    return containing % 2 == 1;
  }
  return std::nullopt;
}

std::uint64_t segment_count(const std::vector<FlatLoop>& loops) {
  std::uint64_t n = 0;
  for (const FlatLoop& l : loops) n += l.points.size();
  return n;
}

}  // namespace

// The loops kept, their outer flags not yet refreshed: a chain of combinations needs
// them only at its end, and refreshing compares every loop with every other.
std::expected<RegionCombination, CommandError> combine_two_regions(const std::vector<doc::HatchLoop>& a,
                                                                   const std::vector<doc::HatchLoop>& b,
                                                                   RegionBooleanMode mode) {
  geom::Extents box;
  add_extents(box, a);
  add_extents(box, b);
  const double w = box.is_empty() ? 0 : capped_span(box.min.x, box.max.x),
               h = box.is_empty() ? 0 : capped_span(box.min.y, box.max.y);
  const double tol = std::fmax((w + h) * 1e-6, 1e-12);
  const std::vector<FlatLoop> fa = flatten(a, tol), fb = flatten(b, tol);

  const std::uint64_t na = segment_count(fa), nb = segment_count(fb);
  if (na != 0 && nb > kMaxRegionSegmentPairs / na)
    return std::unexpected(CommandError::message("These regions are too complex to combine."));
  for (const FlatLoop& la : fa)
    for (const FlatLoop& lb : fb)
      if (!la.points.empty() && !lb.points.empty() && loops_meet(la, lb, 10 * tol)) return RegionsOverlap{};

  // Which side of the other region each input's loops must lie on to be kept.
  const bool a_inside = mode == RegionBooleanMode::Intersect;
  const bool b_inside = mode != RegionBooleanMode::Union;
  doc::Region out;
  auto keep = [&](const std::vector<doc::HatchLoop>& loops, const std::vector<FlatLoop>& flat,
                  const std::vector<FlatLoop>& other, bool inside) {
    for (std::size_t i = 0; i < loops.size(); ++i)
      if (loop_keep_predicate(flat[i], other) == inside) out.loops.push_back(doc::clone_hatch_loop(loops[i]));
  };
  keep(a, fa, fb, a_inside);
  keep(b, fb, fa, b_inside);
  if (out.loops.size() > kMaxRegionLoops) return std::unexpected(CommandError::message("Too many loops."));
  std::erase_if(out.loops, [](const doc::HatchLoop& l) { return l.vertices.size() < 2; });
  return std::move(out.loops);
}

namespace {

std::vector<doc::HatchLoop> with_outer_flags(std::vector<doc::HatchLoop> loops) {
  doc::Region r{std::move(loops)};
  doc::classify_region_loops(r);
  return std::move(r.loops);
}

std::expected<std::vector<CollectedRegion>, CommandError> gather_editable_regions(Session& session,
                                                                                  const std::vector<doc::Handle>& handles) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  std::vector<CollectedRegion> regions = collect_regions_by_handle(*slot->drawing, handles);
  for (const CollectedRegion& r : regions)
    if (entity_edit_locked(session, r.handle))
      return std::unexpected(CommandError::message("An object is on a locked layer."));
  return regions;
}

// Combines, turning the overlap mark into the refusal: no loop is ever cut.
std::expected<std::vector<doc::HatchLoop>, CommandError> combine_or_refuse(std::vector<doc::HatchLoop> a,
                                                                            const std::vector<doc::HatchLoop>& b,
                                                                            RegionBooleanMode mode) {
  auto c = combine_two_regions(a, b, mode);
  if (!c) return std::unexpected(c.error());
  if (auto* loops = std::get_if<std::vector<doc::HatchLoop>>(&*c)) return std::move(*loops);
  return std::unexpected(CommandError::message(std::string(kOverlap)));
}

// Writes the result into the first region and erases the other inputs, in one change.
std::expected<void, CommandError> commit_region_result(Session& session, doc::Handle kept,
                                                       std::vector<doc::HatchLoop> loops,
                                                       const std::vector<doc::Handle>& inputs) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  DrawingPtr working = slot->drawing;
  doc::Drawing& d = doc::drawing_make_mut(working);
  for (doc::Handle h : inputs)
    if (h != kept) doc::remove_entity_by_handle(d, h);
  if (loops.empty()) {
    doc::remove_entity_by_handle(d, kept);
  } else if (auto r = doc::set_entity_geometry(d, kept, doc::Region{std::move(loops)}); !r) {
    return std::unexpected(command_error_from_display(r.error()));
  }
  slot->drawing = std::move(working);
  return {};
}

Json result_json(doc::Handle kept, bool empty) {
  if (empty) return Json{{"handle", nullptr}, {"message", "The result is empty: the regions were erased."}};
  return Json{{"handle", doc::handle_hex(kept)}, {"message", ""}};
}

// The running result of a chain of combinations and the regions taken in, first first.
struct RegionChain {
  std::vector<doc::HatchLoop> loops;
  std::vector<doc::Handle> inputs;

  std::expected<void, CommandError> take(const CollectedRegion& r, RegionBooleanMode mode) {
    if (inputs.empty()) {
      loops = r.loops;
    } else {
      auto next = combine_or_refuse(std::move(loops), r.loops, mode);
      if (!next) return std::unexpected(next.error());
      loops = std::move(*next);
    }
    inputs.push_back(r.handle);
    return {};
  }

  HandlerResult commit(Session& session) && {
    const bool empty = loops.empty();
    // A single region goes back as it was.
    if (inputs.size() > 1) loops = with_outer_flags(std::move(loops));
    if (auto r = commit_region_result(session, inputs.front(), std::move(loops), inputs); !r)
      return std::unexpected(r.error());
    return result_json(inputs.front(), empty);
  }
};

HandlerResult combine_region_list(Session& session, const std::vector<doc::Handle>& handles, RegionBooleanMode mode) {
  auto regions = gather_editable_regions(session, handles);
  if (!regions) return std::unexpected(regions.error());
  if (regions->empty()) return std::unexpected(CommandError::message("Select at least one region."));
  RegionChain chain;
  for (const CollectedRegion& r : *regions)
    if (auto t = chain.take(r, mode); !t) return std::unexpected(t.error());
  return std::move(chain).commit(session);
}

std::expected<std::vector<doc::Handle>, CommandError> read_subtract_handle_list(const Json& args,
                                                                               std::string_view key) {
  auto it = args.is_object() ? args.find(key) : args.end();
  return region_handles_arg(it != args.end() ? *it : Json(), key);
}

HandlerResult subtract_regions(Session& session, const std::vector<doc::Handle>& from,
                               const std::vector<doc::Handle>& remove) {
  auto from_regions = gather_editable_regions(session, from);
  if (!from_regions) return std::unexpected(from_regions.error());
  auto remove_regions = gather_editable_regions(session, remove);
  if (!remove_regions) return std::unexpected(remove_regions.error());
  if (from_regions->empty()) return std::unexpected(CommandError::message("Select regions to subtract from."));
  RegionChain chain;
  for (const CollectedRegion& r : *from_regions)
    if (auto t = chain.take(r, RegionBooleanMode::Union); !t) return std::unexpected(t.error());
  for (const CollectedRegion& r : *remove_regions) {
    if (std::ranges::any_of(*from_regions, [&](const CollectedRegion& f) { return f.handle == r.handle; }))
      return std::unexpected(CommandError::message("A region can't be subtracted from itself."));
    if (auto t = chain.take(r, RegionBooleanMode::Subtract); !t) return std::unexpected(t.error());
  }
  return std::move(chain).commit(session);
}

}  // namespace

std::vector<CollectedRegion> collect_regions_by_handle(const doc::Drawing& drawing,
                                                       const std::vector<doc::Handle>& handles) {
  std::vector<CollectedRegion> out;
  for (doc::Handle h : handles) {
    const doc::SharedEntity* e = doc::entity_by_handle(drawing, h);
    if (const doc::Region* r = e && *e ? (*e)->kind.get_if<doc::Region>() : nullptr) out.push_back({h, r->loops});
  }
  return out;
}

HandlerResult union_handler(Session& session, const Json& args) {
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  return combine_region_list(session, *handles, RegionBooleanMode::Union);
}

HandlerResult intersect_handler(Session& session, const Json& args) {
  auto handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  return combine_region_list(session, *handles, RegionBooleanMode::Intersect);
}

HandlerResult subtract_handler(Session& session, const Json& args) {
  auto from = read_subtract_handle_list(args, "from");
  if (!from) return std::unexpected(from.error());
  auto remove = read_subtract_handle_list(args, "remove");
  if (!remove) return std::unexpected(remove.error());
  return subtract_regions(session, *from, *remove);
}

Prompt SubtractCommand::prompt(Session&) { return object_selection_prompt(selection_); }

StepResult SubtractCommand::start(Session& session) {
  session_echo(session, "Select regions to subtract from ..");
  return Step::Continue;
}

StepResult SubtractCommand::input(Session& session, const CommandInput& in) {
  SelectionStep step = select_objects_step(selection_, session, in);
  if (std::holds_alternative<SelectionStep::Nothing>(step.v)) return Step::Done;
  auto* done = std::get_if<SelectionStep::Done>(&step.v);
  if (!done) return Step::Continue;
  if (!from_) {
    from_ = std::move(done->handles);
    selection_ = ObjectSelection{};
    set_selection(session, {});
    session_echo(session, "Select regions to subtract ..");
    return Step::Continue;
  }
  auto r = subtract_regions(session, *from_, done->handles);
  if (!r) return std::unexpected(r.error());
  if (const std::string m = r->value("message", ""); !m.empty()) session_echo(session, m);
  set_selection(session, {});
  return Step::Done;
}

std::expected<CommandPtr, CommandError> union_command_factory(Session&) {
  return std::make_unique<ObjectSelectionCommand>("union", "UNION");
}
std::expected<CommandPtr, CommandError> intersect_command_factory(Session&) {
  return std::make_unique<ObjectSelectionCommand>("intersect", "INTERSECT");
}
std::expected<CommandPtr, CommandError> subtract_command_factory(Session&) {
  return std::make_unique<SubtractCommand>();
}

}  // namespace quodra::engine
