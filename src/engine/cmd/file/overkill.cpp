// The OVERKILL engine: candidates and property classes, the duplicate phase, the line,
// arc and polyline phases, and the application of their results.
#include "engine/cmd/file/overkill.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <unordered_map>

#include "doc/drawing_lookup.h"
#include "doc/entity_store.h"
#include "engine/forms/color_json.h"
#include "engine/forms/entity_json.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// Finds redundant objects in the current space in two steps: phases that only record verdicts,
// then one pass that edits the drawing. run_overkill copies the eligible entities into a RunState,
// and the phases read those copies and write to its deleted and replacement arrays by candidate
// index. Duplicates go first, so that identical lines or arcs are not counted as overlaps; lines,
// arcs and polylines follow, skipping what is already deleted. A class number stands for the
// compared properties, and objects are matched only within one class.
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// One entity under examination, copied out of the store. Equal klass values mean equal compared
// properties; associated marks an object that a dimension refers to, which no phase deletes or
// reshapes.
struct Candidate {
  doc::EntityKind kind;
  doc::Common common;
  doc::Handle handle;
  std::uint32_t klass = 0;
  bool associated = false;
};

// The three vectors run parallel: index i means the same object in each, and later phases depend
// on the deleted flags set by earlier ones. options is borrowed and must outlive the run.
struct RunState {
  std::vector<Candidate> candidates;
  std::vector<std::uint8_t> deleted;
  std::vector<std::optional<doc::EntityKind>> replacement;
  OverkillCounts counts;
  const OverkillOptions* options = nullptr;
  // Working distance: the tolerance, raised to at least 1e-12 so that comparisons still absorb a
  // little rounding when the tolerance is 0.
  double m = 1e-12;

  // Gate of the geometric phases. An associated object cannot serve even as a keeper there,
  // because a keeper may have its geometry replaced.
  bool usable(std::size_t i) const { return !deleted[i] && !candidates[i].associated; }
};

// Overwrites each ignored property with its default, so that objects differing only there
// serialize to the same text and share a class. This works on a copy; the entity keeps its own
// values.
doc::Common class_common(doc::Common c, const OverkillOptions& o) {
  const doc::Common d = doc::default_common();
  using P = OverkillProperty;
  auto ignored = [&](P p) { return o.ignore[static_cast<std::size_t>(p)]; };
  if (ignored(P::Color)) c.color = d.color;
  if (ignored(P::Layer)) c.layer = d.layer;
  if (ignored(P::Linetype)) c.linetype = d.linetype;
  if (ignored(P::Ltscale)) c.set_ltscale(d.ltscale());
  if (ignored(P::Lineweight)) c.lineweight = d.lineweight;
  if (ignored(P::Thickness)) c.set_thickness(d.thickness());
  if (ignored(P::Transparency)) c.transparency = d.transparency;
  if (ignored(P::PlotStyle)) c.set_plot_style(d.plot_style());
  return c;
}

// Maps an angle into [0, 2π), and a non-finite one to 0. fmod keeps the sign of its input, so
// -5π/2 becomes -π/2 and then 3π/2.
double normalize_angle(double a) {
  if (!std::isfinite(a)) return 0.0;
  double r = std::fmod(a, kTwoPi);
  if (r < 0) r += kTwoPi;
  // A tiny negative angle such as -1e-20 plus a full turn rounds to exactly 2π, which lies outside
  // the range.
  if (r >= kTwoPi) r = 0.0;
  return r;
}

// Keys each candidate by class and geometry text and keeps the first holder of a key. Unlike the
// later phases it handles every entity kind that converts to JSON, and it looks at associated
// objects too.
void duplicate_phase(RunState& s) {
  std::unordered_map<std::string, std::size_t> keepers;
  const bool quantize = s.options->tolerance > 0;
  for (std::size_t i = 0; i < s.candidates.size(); ++i) {
    auto value = entity_kind_to_json_value(s.candidates[i].kind);
    if (!value) continue;
    Json json = value->get();
    // With a tolerance, numbers match when they round to the same multiple of it: at 1e-6, both
    // 2.0000001 and 2.0000004 become 2000000. At tolerance 0 the exact values are compared.
    if (quantize) quantize_json_numbers(json, s.m);
    const std::string key = std::to_string(s.candidates[i].klass) + "\x1f" + json.dump();
    auto [it, fresh] = keepers.try_emplace(key, i);
    if (fresh) continue;
    const std::size_t keeper = it->second;
    // A free object yields to the keeper. An associated one instead ousts a free keeper and takes
    // its place, so later copies are measured against it. When both are associated, both stay.
    if (!s.candidates[i].associated) {
      s.deleted[i] = 1;
      ++s.counts.duplicates;
    } else if (!s.candidates[keeper].associated) {
      s.deleted[keeper] = 1;
      ++s.counts.duplicates;
      it->second = i;
    }
  }
}

// A line prepared for grouping: u is its unit direction folded into a half turn, angle the
// direction of u, and offset its signed sideways distance from the first line of its group.
struct LineItem {
  geom::Vec2 u, start, end;
  std::size_t candidate = 0;
  double angle = 0, elevation = 0, length = 0, offset = 0;
  std::uint32_t klass = 0;
};

// Narrows the lines down by class, then angle, then sideways offset, and merges within each
// resulting cluster. The sorted groupings are only a coarse filter; merge_cluster checks the real
// distances again.
void line_phase(RunState& s) {
  // Lower end of the half-turn range for directions. Both 0 and π/2 lie well inside it, so nearly
  // horizontal or nearly vertical lines that tilt slightly either way stay neighbors in the sort
  // instead of landing at opposite ends.
  constexpr double kLo = -1.234567;
  const double m = s.m;
  std::vector<LineItem> items;
  for (std::size_t i = 0; i < s.candidates.size(); ++i) {
    if (!s.usable(i)) continue;
    const auto* line = s.candidates[i].kind.get_if<doc::Line>();
    if (!line) continue;
    const auto& a = line->a;
    const auto& b = line->b;
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(a.z) || !std::isfinite(b.x) ||
        !std::isfinite(b.y) || !std::isfinite(b.z))
      continue;
    // The merge works in plan view at one elevation, so a line that climbs by more than m is left
    // alone.
    if (std::fabs(a.z - b.z) > m) continue;
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    // A line no longer than m has no dependable direction, and a zero length would divide by zero
    // just below.
    if (std::isnan(len) || len <= m) continue;
    LineItem it;
    it.u = {(b.x - a.x) / len, (b.y - a.y) / len};
    double theta = normalize_angle(std::atan2(it.u.y, it.u.x));
    // Turns opposite directions into one: a line drawn at angle π comes out as 0 with u reversed.
    // start and end keep the drawn order.
    while (theta >= kLo + std::numbers::pi) {
      theta -= std::numbers::pi;
      it.u = {-it.u.x, -it.u.y};
    }
    while (theta < kLo) {
      theta += std::numbers::pi;
      it.u = {-it.u.x, -it.u.y};
    }
    it.angle = theta;
    it.start = {a.x, a.y};
    it.end = {b.x, b.y};
    it.candidate = i;
    it.elevation = a.z;
    it.length = len;
    it.klass = s.candidates[i].klass;
    items.push_back(it);
  }
  if (items.size() < 2) return;
  double min_len = items[0].length;
  for (const LineItem& it : items) min_len = std::fmin(min_len, it.length);
  // Moving both ends of a line by m in opposite senses turns it by about 2m / length, so the
  // shortest line sets the widest angle needed. With m = 1e-6 and a shortest length of 0.5 this
  // gives 4e-6 radians.
  const double angle_tol = std::fmin(0.01, std::fmax(1e-12, 2 * m / min_len));
  std::stable_sort(items.begin(), items.end(), [](const LineItem& x, const LineItem& y) {
    return x.klass != y.klass ? x.klass < y.klass : x.angle < y.angle;
  });

  // Projects a cluster onto its longest line, which gives each member an interval along that line,
  // then sweeps the intervals from low to high and joins them into runs.
  auto merge_cluster = [&](std::vector<LineItem> cluster) {
    // The reference: the longest, the last of equals in offset order.
    std::size_t ref = 0;
    for (std::size_t j = 1; j < cluster.size(); ++j)
      if (cluster[j].length >= cluster[ref].length) ref = j;
    // p0 and u define the measuring axis and n its normal, so every t below is a distance from the
    // start of the reference line.
    const geom::Vec2 p0 = cluster[ref].start, u = cluster[ref].u, n{-u.y, u.x};
    struct Interval {
      double low, high;
      std::size_t candidate;
    };
    std::vector<Interval> intervals;
    auto dot = [](geom::Vec2 a, geom::Vec2 b) { return a.x * b.x + a.y * b.y; };
    auto sub = [](geom::Vec2 a, geom::Vec2 b) { return geom::Vec2{a.x - b.x, a.y - b.y}; };
    for (const LineItem& it : cluster) {
      // Neighbors were chained pairwise, so a cluster can drift farther than m in total. Only
      // lines with both ends within m of the reference may take part.
      if (std::fabs(dot(sub(it.start, p0), n)) > m || std::fabs(dot(sub(it.end, p0), n)) > m) continue;
      if (std::fabs(it.elevation - cluster[ref].elevation) > m) continue;
      const double t0 = dot(sub(it.start, p0), u), t1 = dot(sub(it.end, p0), u);
      intervals.push_back({std::fmin(t0, t1), std::fmax(t0, t1), it.candidate});
    }
    if (intervals.size() < 2) return;
    // The sweep needs ascending low ends. Equal ones go by candidate index, which makes the choice
    // of keeper repeatable.
    std::sort(intervals.begin(), intervals.end(), [](const Interval& x, const Interval& y) {
      return x.low != y.low ? x.low < y.low : x.candidate < y.candidate;
    });
    struct Run {
      std::size_t keeper;
      double low, high;
      bool changed = false;
    };
    // Writes a grown run back as the new geometry of its keeper. An unchanged run is skipped, so a
    // line that absorbed only contained pieces keeps its exact coordinates.
    auto close = [&](const Run& run) {
      if (!run.changed) return;
      const auto& keeper = *s.candidates[run.keeper].kind.get_if<doc::Line>();
      const geom::Vec2 lo{p0.x + run.low * u.x, p0.y + run.low * u.y};
      const geom::Vec2 hi{p0.x + run.high * u.x, p0.y + run.high * u.y};
      // The run is stored low to high along u, while the keeper may have been drawn the other way;
      // this keeps its original direction.
      const bool forward = (keeper.b.x - keeper.a.x) * u.x + (keeper.b.y - keeper.a.y) * u.y >= 0;
      doc::Line line = keeper;
      const geom::Vec2 a = forward ? lo : hi, b = forward ? hi : lo;
      line.a = {a.x, a.y, keeper.a.z};
      line.b = {b.x, b.y, keeper.b.z};
      s.replacement[run.keeper] = doc::EntityKind(line);
    };
    Run run{intervals[0].candidate, intervals[0].low, intervals[0].high};
    for (std::size_t j = 1; j < intervals.size(); ++j) {
      const Interval& iv = intervals[j];
      const double c = run.high;
      // An interval that ends within the run, give or take m, is redundant whatever the merge
      // options say. For a run 0..10, the interval 4..8 is deleted and the run stays as it is.
      if (iv.high <= c + m) {
        s.deleted[iv.candidate] = 1;
        ++s.counts.overlapping;
        if (iv.high > c) {
          run.high = iv.high;
          run.changed = true;
        }
        continue;
      }
      // Here the interval reaches beyond the run. Against a run 0..10, 8..15 is a partial overlap,
      // 10..15 meets end to end, and 11..15 leaves a gap that is never bridged. The first two
      // merge to 0..15 if their option is on.
      const bool merge = iv.low < c - m ? s.options->partial_overlap : iv.low <= c + m ? s.options->end_to_end : false;
      if (merge) {
        s.deleted[iv.candidate] = 1;
        ++s.counts.overlapping;
        run.high = iv.high;
        run.changed = true;
      } else {
        close(run);
        run = Run{iv.candidate, iv.low, iv.high};
      }
    }
    close(run);
  };

  // Each angle is compared with the one before it, not with the first of the group, so a slow
  // drift does not split a group.
  for (std::size_t g = 0; g < items.size();) {
    std::size_t e = g + 1;
    while (e < items.size() && items[e].klass == items[g].klass && items[e].angle - items[e - 1].angle <= angle_tol) ++e;
    if (e - g >= 2) {
      std::vector<LineItem> group(items.begin() + static_cast<std::ptrdiff_t>(g), items.begin() + static_cast<std::ptrdiff_t>(e));
      const LineItem base = group[0];
      // The cross product of u with the vector from the base start gives the signed distance
      // between the parallel lines.
      for (LineItem& it : group)
        it.offset = it.u.x * (it.start.y - base.start.y) - it.u.y * (it.start.x - base.start.x);
      std::stable_sort(group.begin(), group.end(), [](const LineItem& x, const LineItem& y) { return x.offset < y.offset; });
      for (std::size_t c = 0; c < group.size();) {
        std::size_t d = c + 1;
        while (d < group.size() && group[d].offset - group[d - 1].offset <= 2 * m) ++d;
        if (d - c >= 2)
          merge_cluster(std::vector<LineItem>(group.begin() + static_cast<std::ptrdiff_t>(c),
                                              group.begin() + static_cast<std::ptrdiff_t>(d)));
        c = d;
      }
    }
    g = e;
  }
}

// Gathers circles and arcs that share center, radius, elevation and class, then either lets a
// circle absorb the whole group or merges the arcs as angle intervals.
void arc_phase(RunState& s) {
  const double m = s.m;
  // Grid step for the group key. The lower limit keeps the divisions below meaningful at tolerance
  // 0.
  const double q = std::fmax(s.options->tolerance, 1e-9);
  std::map<std::array<std::int64_t, 5>, std::vector<std::size_t>> groups;
  std::vector<std::array<std::int64_t, 5>> order;
  for (std::size_t i = 0; i < s.candidates.size(); ++i) {
    if (!s.usable(i)) continue;
    geom::Vec3 c;
    double r;
    if (const auto* circle = s.candidates[i].kind.get_if<doc::Circle>()) c = circle->center, r = circle->radius;
    else if (const auto* arc = s.candidates[i].kind.get_if<doc::Arc>()) c = arc->center, r = arc->radius;
    else continue;
    if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z) || !std::isfinite(r) || r <= m) continue;
    // Keeps llround within the 64-bit range; coordinates beyond 1e15 grid steps are passed over.
    if (std::fabs(c.x / q) > 1e15 || std::fabs(c.y / q) > 1e15 || std::fabs(c.z / q) > 1e15 || r / q > 1e15) continue;
    // With q = 1e-6 a radius of 2 becomes 2000000. Members of a group agree on every rounded
    // number, so the steps below may treat them as one circle.
    std::array<std::int64_t, 5> key{std::llround(c.x / q), std::llround(c.y / q), std::llround(r / q),
                                    std::llround(c.z / q), static_cast<std::int64_t>(s.candidates[i].klass)};
    auto& members = groups[key];
    if (members.empty()) order.push_back(key);
    members.push_back(i);
  }
  for (const auto& key : order) {
    const std::vector<std::size_t>& members = groups[key];
    if (members.size() < 2) continue;
    auto circle_it = std::find_if(members.begin(), members.end(),
                                  [&](std::size_t i) { return s.candidates[i].kind.is<doc::Circle>(); });
    // A full circle covers everything else in its group, whatever the merge options are. The first
    // circle stays; further circles count as duplicates and arcs as overlaps.
    if (circle_it != members.end()) {
      for (std::size_t i : members) {
        if (i == *circle_it) continue;
        s.deleted[i] = 1;
        if (s.candidates[i].kind.is<doc::Circle>()) ++s.counts.duplicates;
        else ++s.counts.overlapping;
      }
      continue;
    }
    struct Interval {
      double s, e;
      std::size_t candidate;
    };
    std::vector<Interval> intervals;
    for (std::size_t i : members) {
      const auto& arc = *s.candidates[i].kind.get_if<doc::Arc>();
      const double start = normalize_angle(arc.start);
      double sweep = normalize_angle(arc.end - arc.start);
      // Equal start and end angles mean a full turn, not an empty arc.
      if (sweep <= 1e-14) sweep = kTwoPi;
      // The end is left unwrapped, so that end is always above start: an arc from 350 to 10
      // degrees becomes 350..370.
      intervals.push_back({start, start + sweep, i});
    }
    const double r = s.candidates[members.back()].kind.get_if<doc::Arc>()->radius;
    // Converts the distance m to an angle on this circle: m = 1e-6 at radius 2 gives 5e-7 radians.
    const double tol = std::fmin(m / r, 1.0);
    std::sort(intervals.begin(), intervals.end(), [](const Interval& a, const Interval& b) {
      return a.s != b.s ? a.s < b.s : a.candidate < b.candidate;
    });
    struct Run {
      double start, end;
      std::size_t keeper;
      bool changed = false;
    };
    std::vector<Run> runs{{intervals[0].s, intervals[0].e, intervals[0].candidate}};
    for (std::size_t j = 1; j < intervals.size(); ++j) {
      const Interval& iv = intervals[j];
      Run& run = runs.back();
      const double c = run.end;
      if (iv.e <= c + tol) {
        s.deleted[iv.candidate] = 1;
        ++s.counts.overlapping;
        continue;
      }
      const bool merge = iv.s < c - tol ? s.options->partial_overlap : iv.s <= c + tol ? s.options->end_to_end : false;
      if (merge) {
        s.deleted[iv.candidate] = 1;
        ++s.counts.overlapping;
        run.end = iv.e;
        run.changed = true;
      } else {
        runs.push_back({iv.s, iv.e, iv.candidate});
      }
    }
    // The sweep starts at angle 0, so a last run that passes a full turn may meet the first one
    // again. In degrees, with runs 10..50 and 300..380, w is 20, past the start at 10: a partial
    // overlap, and the last run becomes 300..410. Had it ended at 420, w would be 60 and the first
    // run would lie inside it.
    if (runs.size() >= 2) {
      const double w = runs.back().end - kTwoPi;
      const double s1 = runs.front().start, e1 = runs.front().end;
      const bool inside = w + tol >= e1;
      const bool merged = !inside && (w - tol > s1 ? s.options->partial_overlap : w + tol >= s1 ? s.options->end_to_end : false);
      if (inside || merged) {
        s.deleted[runs.front().keeper] = 1;
        ++s.counts.overlapping;
        if (merged) {
          runs.back().end = e1 + kTwoPi;
          runs.back().changed = true;
        }
        // The keeper of this run is now deleted, so the run must go before replacements are
        // written.
        runs.erase(runs.begin());
      }
    }
    for (const Run& run : runs) {
      if (!run.changed) continue;
      const auto& keeper = *s.candidates[run.keeper].kind.get_if<doc::Arc>();
      // A merged run that closes the turn within the tolerance becomes a circle, since wrapped
      // start and end angles could no longer tell it from a tiny arc.
      if (run.end - run.start >= kTwoPi - tol) {
        s.replacement[run.keeper] = doc::EntityKind(doc::Circle{keeper.center, keeper.radius});
      } else {
        doc::Arc arc = keeper;
        arc.start = normalize_angle(run.start);
        arc.end = normalize_angle(run.end);
        s.replacement[run.keeper] = doc::EntityKind(arc);
      }
    }
  }
}

// Shortens polylines in three passes: coincident neighbors, a last vertex lying on the first, and
// vertices on a straight stretch. A closed polyline keeps at least three vertices and an open one
// two.
void polyline_phase(RunState& s) {
  const double m = s.m;
  for (std::size_t i = 0; i < s.candidates.size(); ++i) {
    if (!s.usable(i)) continue;
    const auto* pl = s.candidates[i].kind.get_if<doc::LwPolyline>();
    if (!pl) continue;
    const std::size_t min_count = pl->closed ? 3 : 2;
    std::vector<geom::PolyVertex> v = pl->vertices;
    if (v.size() <= min_count) continue;
    const std::size_t before = v.size();
    for (std::size_t k = 0; k + 1 < v.size() && v.size() > min_count;) {
      if (std::hypot(v[k + 1].p.x - v[k].p.x, v[k + 1].p.y - v[k].p.y) <= m) {
        // The vertex that stays now begins the following segment and must take over its bulge, or
        // an arc there would turn straight. k does not advance, so the next vertex is tested
        // against the same one.
        v[k].bulge = v[k + 1].bulge;
        v[k].end_width = v[k + 1].end_width;
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(k) + 1);
      } else {
        ++k;
      }
    }
    // In a closed polyline the closing segment already returns to the first vertex, so a repeated
    // end point adds nothing.
    if (pl->closed && v.size() > min_count &&
        std::hypot(v.back().p.x - v.front().p.x, v.back().p.y - v.front().p.y) <= m)
      v.pop_back();
    // Tests b as a removable middle point between a and c. From (0,0), (1,0), (2,0), (3,0) the
    // points 1 and 2 go in turn while a stays at 0. The first and last vertices are never tested
    // as b.
    for (std::size_t k = 0; k + 2 < v.size() && v.size() > min_count;) {
      const geom::Vec2 a = v[k].p, b = v[k + 1].p, c = v[k + 2].p;
      const double acx = c.x - a.x, acy = c.y - a.y;
      const double ac = std::hypot(acx, acy);
      const double abx = b.x - a.x, aby = b.y - a.y;
      // b must lie within m of the chord and strictly between its ends, so a polyline that doubles
      // back keeps its turning point. Both segments must be straight and without width, as their
      // bulges and widths could not survive in one segment.
      const bool flat = [&] {
        if (!(ac > m)) return false;
        if (std::fabs(abx * acy - aby * acx) / ac > m) return false;
        if (!(abx * acx + aby * acy > 0)) return false;
        if (!((c.x - b.x) * acx + (c.y - b.y) * acy > 0)) return false;
        for (const auto* p : {&v[k], &v[k + 1]})
          if (p->bulge != 0 || p->start_width != 0 || p->end_width != 0) return false;
        return true;
      }();
      if (flat) v.erase(v.begin() + static_cast<std::ptrdiff_t>(k) + 1);
      else ++k;
    }
    if (v.size() == before) continue;
    doc::LwPolyline shortened = *pl;
    shortened.vertices = std::move(v);
    s.counts.segments += before - shortened.vertices.size();
    s.replacement[i] = doc::EntityKind(std::move(shortened));
  }
}

}  // namespace

// Works in place and stores the count of steps, not the rounded value: 2.5 with q = 0.5 becomes 5.
// Strings, booleans and nulls stay unchanged.
void quantize_json_numbers(Json& value, double q) {
  if (value.is_number()) {
    const double n = value.get<double>();
    const double r = std::round(n / q);
    if (std::isfinite(r)) value = r;
    return;
  }
  if (value.is_array() || value.is_object())
    for (Json& item : value) quantize_json_numbers(item, q);
}

// Collects candidates, runs the phases and applies their verdicts. An absent handle list means the
// whole space, while an empty one selects nothing and yields zero counts.
std::expected<OverkillCounts, CommandError> run_overkill(Session& session,
                                                         const std::optional<std::vector<doc::Handle>>& handles,
                                                         const OverkillOptions& options) {
  DocumentSlot* doc = session.current_document();
  if (!doc) return std::unexpected(CommandError::no_active_document());
  const std::optional<std::string> layout = current_space(session);
  const doc::Drawing& drawing = *doc->drawing;
  const doc::EntityStore* store = doc::space_entities(drawing, layout);
  if (!store) return OverkillCounts{};

  RunState s;
  s.options = &options;
  s.m = std::fmax(options.tolerance, 1e-12);
  std::set<std::uint64_t> associated;
  if (options.associativity) {
    auto collect = [&](const doc::Entity& e) {
      if (const auto* dim = e.kind.get_if<doc::Dimension>())
        for (const doc::DimAssoc& a : dim->assoc) associated.insert(a.handle.value);
    };
    // Dimensions are searched in the model and in every layout, because one in another space may
    // refer to an object in this one.
    drawing.model.for_each(collect);
    for (const doc::DrawingLayout& l : drawing.layouts) l.entities.for_each(collect);
  }
  std::set<std::uint64_t> wanted;
  if (handles)
    for (doc::Handle h : *handles) wanted.insert(h.value);
  std::unordered_map<std::string, std::uint32_t> classes;
  store->for_each([&](const doc::Entity& e) {
    if (handles && !wanted.contains(e.handle.value)) return;
    // Objects on locked layers never become candidates, so they are neither deleted nor able to
    // displace others.
    if (const doc::Layer* layer = doc::layer_by_name(drawing, e.common.layer); layer && layer->locked) return;
    std::string text;
    common_write_json(class_common(e.common, options), text);
    // The candidate count serves as class number. It grows after each entity, so no two texts get
    // the same number, though numbers are skipped: texts A, A, B give 0, 0, 2.
    auto [it, fresh] = classes.try_emplace(text, static_cast<std::uint32_t>(s.candidates.size()));
    s.candidates.push_back(Candidate{e.kind, e.common, e.handle, it->second, associated.contains(e.handle.value)});
  });
  s.deleted.assign(s.candidates.size(), 0);
  s.replacement.assign(s.candidates.size(), std::nullopt);

  duplicate_phase(s);
  line_phase(s);
  arc_phase(s);
  if (options.plines) polyline_phase(s);

  bool changes = false;
  for (std::size_t i = 0; i < s.candidates.size(); ++i) changes = changes || s.deleted[i] || s.replacement[i];
  // Returns before asking for write access, so a run without findings leaves the drawing as it
  // was.
  if (!changes) return s.counts;
  doc::Drawing& d = doc::drawing_make_mut(doc->drawing);
  for (std::size_t i = 0; i < s.candidates.size(); ++i) {
    const doc::Handle h = s.candidates[i].handle;
    if (s.deleted[i]) {
      (void)doc::remove_entity_by_handle(d, h);
    } else if (s.replacement[i]) {
      // Entities are found again by handle in the writable drawing; the store pointer used for
      // collecting is not used here.
      auto space = doc::space_of_entity(d, h);
      if (!space) continue;
      doc::EntityStore* target = doc::space_entities_mut(d, *space);
      const doc::SharedEntity* old = target ? doc::store_entity_by_handle(*target, h) : nullptr;
      if (!old) continue;
      // Starting from a copy of the old entity keeps its handle and common properties; only the
      // geometry changes.
      doc::Entity e = **old;
      e.kind = std::move(*s.replacement[i]);
      doc::store_replace_entity(*target, std::move(e));
    }
  }
  return s.counts;
}

// Builds two lines of text. Counts of 2 duplicates, 3 overlaps and 4 segments read as 2 deleted,
// then 7 deleted with the 4 segments named in parentheses.
std::string overkill_message(const OverkillCounts& c) {
  std::string text = std::to_string(c.duplicates) + " duplicate(s) deleted\n" + std::to_string(c.overlapping + c.segments) +
                     " overlapping object(s) or segment(s) deleted";
  if (c.segments != 0) text += " (" + std::to_string(c.segments) + " polyline segment(s))";
  return text;
}

}  // namespace quodra::engine
