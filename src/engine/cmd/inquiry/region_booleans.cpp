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

// Combines regions by keeping or dropping whole boundary loops, and refuses regions whose loops
// cross or nearly touch, since no loop is cut. Handles are resolved to copies of the regions'
// loops, `RegionChain` folds these one by one through `combine_two_regions`, and its commit writes
// the result into the first region and erases the others. Union and intersection run one chain
// over one list. Subtraction first unites the regions to subtract from, then takes each of the
// others away. The drawing is replaced only in the last step, so a refusal on the way leaves it as
// it was.
constexpr std::string_view kOverlap = overlapping_regions_refused();

// The difference of two finite coordinates can overflow, as from -1e308 to 1e308. The cap keeps a
// single side finite.
double capped_span(double lo, double hi) {
  const double d = hi - lo;
  return std::isinf(d) ? std::numeric_limits<double>::max() : d;
}

// Loops flattened to their corner points (the closing point not repeated), each with
// its box.
struct FlatLoops {
  // Runs parallel to the input loops: entry i belongs to loop i, even when it has no points.
  // `combine_two_regions` relies on this to get from a flattened loop back to the original.
  std::vector<std::vector<Vec2>> points;
  // The box of the flattened points at the same index, used by `loops_meet` to skip distant pairs.
  std::vector<geom::Extents> boxes;
};

// A loop without vertices counts as straight, so it takes the corner branch in `flatten` and
// `add_extents` and adds nothing there.
bool straight(const doc::HatchLoop& l) {
  return std::ranges::all_of(l.vertices, [](const geom::PolyVertex& v) { return v.bulge == 0.0; });
}

FlatLoops flatten(const std::vector<doc::HatchLoop>& loops, double tolerance) {
  FlatLoops out;
  out.points.reserve(loops.size());
  out.boxes.reserve(loops.size());
  for (const doc::HatchLoop& l : loops) {
    std::vector<Vec2> f;
    if (straight(l)) {
      // A repeated corner is no segment: it must not count against the combination's limit.
      f.reserve(l.vertices.size());
      for (const geom::PolyVertex& v : l.vertices)
        if (f.empty() || geom::length(v.p - f.back()) > geom::kLengthTol) f.push_back(v.p);
    } else {
      // Arcs become chords within the tolerance; `true` marks the loop as closed.
      f = geom::polyline_to_points(geom::BulgePolyline{l.vertices, true}, tolerance);
    }
    // Users of the points wrap from the last one to the first, so a repeated closing point would
    // add a segment of no length. A loop of one point keeps it.
    if (f.size() > 1 && geom::length(f.front() - f.back()) <= geom::kLengthTol) f.pop_back();
    geom::Extents box;
    for (Vec2 p : f) box.add(p);
    out.points.push_back(std::move(f));
    out.boxes.push_back(box);
  }
  return out;
}

// The loops' extents, arcs included; straight loops (the common case) by their corners.
void add_extents(geom::Extents& box, const std::vector<doc::HatchLoop>& loops) {
  for (const doc::HatchLoop& l : loops) {
    if (!straight(l)) {
      // An arc can reach beyond its corners: a half circle from (0, 0) to (2, 0) extends 1 to the
      // side, which the corners alone would miss.
      const geom::Extents b = geom::polyline_bounds(geom::BulgePolyline{l.vertices, true});
      if (!b.is_empty()) box = geom::extents_union(box, b);
      continue;
    }
    for (const geom::PolyVertex& v : l.vertices) box.add(v.p);
  }
}

// Projects p onto the line through a and b and clamps the foot to the segment. For p = (5, 3) and
// the segment (0, 0) to (4, 0), t = 20 / 16 = 1.25 is clamped to 1, and the distance is taken to
// (4, 0): about 3.16.
double point_segment_distance(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 ab = b - a;
  const double len2 = ab.x * ab.x + ab.y * ab.y;
  double t = 0;
  // A segment of almost no length would divide by nearly zero. With t left at 0 the distance is
  // simply that to a.
  if (len2 > 1e-18) t = std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2, 0.0, 1.0);
  const Vec2 c{a.x + t * ab.x, a.y + t * ab.y};
  return std::hypot(p.x - c.x, p.y - c.y);
}

// Any segment of one loop crossing a segment of the other, or a segment's start closer
// than `near` to a segment of the other. Loops whose boxes lie farther apart than that
// are not compared segment by segment.
bool loops_meet(const std::vector<Vec2>& a, const geom::Extents& p, const std::vector<Vec2>& b,
                const geom::Extents& q, double near) {
  // Loops with a gap wider than `near` on either axis cannot meet. This spares most distant pairs
  // the quadratic loop below.
  if (p.min.x - near > q.max.x || q.min.x - near > p.max.x || p.min.y - near > q.max.y || q.min.y - near > p.max.y)
    return false;
  const std::size_t n = a.size(), m = b.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Vec2 a0 = a[i], a1 = a[(i + 1) % n];
    for (std::size_t j = 0; j < m; ++j) {
      const Vec2 b0 = b[j], b1 = b[(j + 1) % m];
      // Two segments that don't cross are nearest at an end point of one of them. As the loops are
      // closed, each corner is the start of some segment, so testing both starts covers the ends
      // too. This also catches loops that only touch or share an edge.
      if (geom::segment_segment_intersection({a0, a1}, {b0, b1}) || point_segment_distance(b0, a0, a1) < near ||
          point_segment_distance(a0, b0, b1) < near)
        return true;
    }
  }
  // A loop lying wholly within the other does not meet it; `region_piece_kept` sorts out
  // containment.
  return false;
}

// Counts the edges crossed by a ray from p towards +x; an odd number means inside. In the square
// from (0, 0) to (2, 2), the point (1, 1) crosses only the side at x = 2.
bool contains_even_odd(const std::vector<Vec2>& q, Vec2 p) {
  bool in = false;
  for (std::size_t k = 0; k < q.size(); ++k) {
    const Vec2 u = q[k], v = q[(k + 1) % q.size()];
    // With > on both ends, a corner at p's height is counted for one of its edges as needed and a
    // horizontal edge is skipped, so the division by v.y - u.y never meets zero.
    if ((u.y > p.y) != (v.y > p.y) && p.x < u.x + (p.y - u.y) * (v.x - u.x) / (v.y - u.y)) in = !in;
  }
  return in;
}

// A closed loop has as many segments as points, the wrapping one included.
std::uint64_t segment_count(const FlatLoops& loops) {
  std::uint64_t n = 0;
  for (const std::vector<Vec2>& l : loops.points) n += l.size();
  return n;
}

}  // namespace

// A piece lies inside the other region when the middle of its first edge of some length
// does; a piece without such an edge has no inside to keep.
bool region_piece_kept(std::span<const Vec2> piece, std::span<const std::vector<Vec2>> other, bool inside) {
  const std::size_t n = piece.size();
  for (std::size_t k = 0; k < n; ++k) {
    const Vec2 a = piece[k], b = piece[(k + 1) % n];
    // Written as a negated > so that a length that is not a number is skipped as well.
    if (!(std::hypot(b.x - a.x, b.y - a.y) > 1e-12)) continue;
    // One point can stand for the whole piece only because loops that meet were refused before: a
    // piece cannot change sides along its way.
    const Vec2 mid{(a.x + b.x) / 2, (a.y + b.y) / 2};
    // Counts how many of the other region's loops surround the point. Inside a hole that is two,
    // the outer loop and the hole's own, and the even number rightly means outside.
    std::size_t containing = 0;
    for (const std::vector<Vec2>& o : other)
      if (o.size() > 2 && contains_even_odd(o, mid)) ++containing;
    return (containing % 2 == 1) == inside;
  }
  // Holds for either value of `inside`, so such a piece is dropped in each mode.
  return false;
}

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
  // The tolerance grows with the size of both regions together: 100 by 50 gives 150 * 1e-6 =
  // 0.00015. The floor keeps it above zero for regions without extent.
  const double tol = std::fmax((w + h) * 1e-6, 1e-12);
  const FlatLoops fa = flatten(a, tol), fb = flatten(b, tol);

  const std::uint64_t na = segment_count(fa), nb = segment_count(fb);
  // Same as na * nb > kMaxRegionSegmentPairs, but the division cannot overflow as the product
  // could. The test comes before the pairwise comparison, whose cost it bounds.
  if (na != 0 && nb > kMaxRegionSegmentPairs / na)
    return std::unexpected(CommandError::message("These regions are too complex to combine."));
  // Compares each loop of one region with each of the other. Within 10 * tol counts as meeting,
  // well above the error made by flattening. The overlap is returned as a value, not an error, so
  // the caller decides what it means.
  for (std::size_t i = 0; i < fa.points.size(); ++i)
    for (std::size_t j = 0; j < fb.points.size(); ++j)
      if (!fa.points[i].empty() && !fb.points[j].empty() &&
          loops_meet(fa.points[i], fa.boxes[i], fb.points[j], fb.boxes[j], 10 * tol))
        return RegionsOverlap{};

  // Which side of the other region each input's loops must lie on to be kept.
  const bool a_inside = mode == RegionBooleanMode::Intersect;
  // For a large square a with a small square b inside it: Union keeps a, as b is not outside;
  // Intersect keeps b, as a is not inside; Subtract keeps a because it is outside b, and b because
  // it is inside a, where it becomes a hole.
  const bool b_inside = mode != RegionBooleanMode::Union;
  doc::Region out;
  // Judges a loop by its flattened points but stores a copy of the original, so arcs stay arcs in
  // the result.
  auto keep = [&](const std::vector<doc::HatchLoop>& loops, const FlatLoops& flat, const FlatLoops& other,
                  bool inside) {
    for (std::size_t i = 0; i < loops.size(); ++i)
      if (region_piece_kept(flat.points[i], other.points, inside)) out.loops.push_back(doc::clone_hatch_loop(loops[i]));
  };
  keep(a, fa, fb, a_inside);
  keep(b, fb, fa, b_inside);
  if (out.loops.size() > kMaxRegionLoops) return std::unexpected(CommandError::message("Too many loops."));
  std::erase_if(out.loops, [](const doc::HatchLoop& l) { return l.vertices.size() < 2; });
  return std::move(out.loops);
}

namespace {

// Wraps the loops in a temporary region because the classification works on a whole region, then
// takes them out again.
std::vector<doc::HatchLoop> with_outer_flags(std::vector<doc::HatchLoop> loops) {
  doc::Region r{std::move(loops)};
  doc::classify_region_loops(r);
  return std::move(r.loops);
}

// Copies the loops of the listed regions. Handles that name no region are left out, so the result
// can be shorter than the list or empty, and callers have to check that. One region on a locked
// layer refuses the whole request.
std::expected<std::vector<CollectedRegion>, CommandError> gather_editable_regions(Session& session,
                                                                                  const std::vector<doc::Handle>& handles) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  std::vector<CollectedRegion> regions = collect_regions_by_handle(*slot->drawing, handles);
  for (const CollectedRegion& r : regions)
    if (entity_is_locked(session, r.handle))
      return std::unexpected(CommandError::message("An object is on a locked layer."));
  return regions;
}

// Combines, turning the overlap mark into the refusal: no loop is ever cut.
std::expected<std::vector<doc::HatchLoop>, CommandError> combine_or_refuse(std::vector<doc::HatchLoop> a,
                                                                            const std::vector<doc::HatchLoop>& b,
                                                                            RegionBooleanMode mode) {
  auto c = combine_two_regions(a, b, mode);
  if (!c) return std::unexpected(c.error());
  // The other alternative is the overlap mark, which falls through to the refusal below.
  if (auto* loops = std::get_if<std::vector<doc::HatchLoop>>(&*c)) return std::move(*loops);
  return std::unexpected(CommandError::message(std::string(kOverlap)));
}

// Writes the result into the first region and erases the other inputs, in one change.
std::expected<void, CommandError> commit_region_result(Session& session, doc::Handle kept,
                                                       std::vector<doc::HatchLoop> loops,
                                                       const std::vector<doc::Handle>& inputs) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  // All edits go through this working pointer, and the slot receives it only at the end. If the
  // new geometry is refused, the return comes before that and the slot keeps its drawing.
  DrawingPtr working = slot->drawing;
  doc::Drawing& d = doc::drawing_make_mut(working);
  // `inputs` contains the kept region as well, which must survive to receive the result.
  for (doc::Handle h : inputs)
    if (h != kept) doc::remove_entity_by_handle(d, h);
  // A region without loops is not stored: when nothing is left, the kept region goes too.
  if (loops.empty()) {
    doc::remove_entity_by_handle(d, kept);
  } else if (auto r = doc::set_entity_geometry(d, kept, doc::Region{std::move(loops)}); !r) {
    return std::unexpected(command_error_from_display(r.error()));
  }
  slot->drawing = std::move(working);
  return {};
}

// The handle is null when the result is empty. `message` is present in both cases, and an empty
// one tells the typed command to echo nothing.
Json result_json(doc::Handle kept, bool empty) {
  if (empty) return Json{{"handle", nullptr}, {"message", "The result is empty: the regions were erased."}};
  return Json{{"handle", doc::handle_hex(kept)}, {"message", ""}};
}

// The running result of a chain of combinations and the regions taken in, first first.
struct RegionChain {
  // Outer flags may be out of date between two `take` calls; `commit` refreshes them once.
  std::vector<doc::HatchLoop> loops;
  // The first handle names the region that will hold the result; the rest are erased on commit.
  std::vector<doc::Handle> inputs;

  // The first region is taken as it is and `mode` has no effect on it; later ones are combined
  // with the running result. After a failure the loops have been moved away, so the chain must be
  // dropped, as the callers do.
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

  // Uses up the chain, hence the && and the std::move at the calls. At least one region must have
  // been taken, since the first handle is read without a check.
  HandlerResult commit(Session& session) && {
    // Read before the loops are moved into the drawing.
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
  // Also what keeps `commit` from running on a chain without inputs.
  if (regions->empty()) return std::unexpected(CommandError::message("Select at least one region."));
  RegionChain chain;
  // Folds from left to right: for A, B, C the result of A and B is combined with C, and A's handle
  // survives.
  for (const CollectedRegion& r : *regions)
    if (auto t = chain.take(r, mode); !t) return std::unexpected(t.error());
  return std::move(chain).commit(session);
}

std::expected<std::vector<doc::Handle>, CommandError> read_subtract_handle_list(const Json& args,
                                                                               std::string_view key) {
  auto it = args.is_object() ? args.find(key) : args.end();
  // A missing key, or arguments that are no object, are passed on as null, so the reader of the
  // list decides how to answer.
  return region_handles_arg(it != args.end() ? *it : Json(), key);
}

// Both lists are checked for locked layers before any combining. The regions to subtract from are
// united first, so they must not meet one another either. If `remove` holds no region, the outcome
// is just that union.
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
    // Compared by handle: a region on both sides would otherwise be an input twice, and its loops
    // would be reported as overlapping.
    if (std::ranges::any_of(*from_regions, [&](const CollectedRegion& f) { return f.handle == r.handle; }))
      return std::unexpected(CommandError::message("A region can't be subtracted from itself."));
    if (auto t = chain.take(r, RegionBooleanMode::Subtract); !t) return std::unexpected(t.error());
  }
  return std::move(chain).commit(session);
}

}  // namespace

// Keeps the order of the handles, which decides the region that survives, and does not remove
// duplicates.
std::vector<CollectedRegion> collect_regions_by_handle(const doc::Drawing& drawing,
                                                       const std::vector<doc::Handle>& handles) {
  std::vector<CollectedRegion> out;
  for (doc::Handle h : handles) {
    const doc::SharedEntity* e = doc::entity_by_handle(drawing, h);
    // Unknown handles, empty entries and other kinds of entity are skipped without an error.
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
  // Read before `remove`, so when both lists are bad the refusal is about `from`.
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

// Runs the same selection step twice. While `from_` is unset a finished selection becomes the
// regions to subtract from; the next one is subtracted and ends the command.
StepResult SubtractCommand::input(Session& session, const CommandInput& in) {
  SelectionStep step = select_objects_step(selection_, session, in);
  // Nothing selected ends the command in either round, without touching the drawing.
  if (std::holds_alternative<SelectionStep::Nothing>(step.v)) return Step::Done;
  auto* done = std::get_if<SelectionStep::Done>(&step.v);
  if (!done) return Step::Continue;
  if (!from_) {
    from_ = std::move(done->handles);
    // A fresh selection, along with clearing the session's own, keeps the first round's objects
    // out of the second. Otherwise they would be refused as subtracted from themselves.
    selection_ = ObjectSelection{};
    set_selection(session, {});
    session_echo(session, "Select regions to subtract ..");
    return Step::Continue;
  }
  auto r = subtract_regions(session, *from_, done->handles);
  if (!r) return std::unexpected(r.error());
  if (const std::string m = r->value("message", ""); !m.empty()) session_echo(session, m);
  // Reached only on success, when the subtracted regions no longer exist and must not stay
  // selected.
  set_selection(session, {});
  return Step::Done;
}

// UNION and INTERSECT need a single selection, so the general selection command serves both and
// differs only in the names given to it.
std::expected<CommandPtr, CommandError> union_command_factory(Session&) {
  return std::make_unique<ObjectSelectionCommand>("union", "UNION");
}
std::expected<CommandPtr, CommandError> intersect_command_factory(Session&) {
  return std::make_unique<ObjectSelectionCommand>("intersect", "INTERSECT");
}
// SUBTRACT has a command of its own because it must hold the first selection while asking for the
// second.
std::expected<CommandPtr, CommandError> subtract_command_factory(Session&) {
  return std::make_unique<SubtractCommand>();
}

}  // namespace quodra::engine
