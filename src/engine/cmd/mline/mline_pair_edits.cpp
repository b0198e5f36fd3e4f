// Crosses, tees and corner joints of two multilines; cuts and welds along one.
#include <algorithm>
#include <cmath>

#include "base/ascii.h"
#include "doc/entity/mline_geometry.h"
#include "engine/cmd/mline/mline_edits.h"
#include "engine/cmd/mline/mline_internal.h"
#include "engine/cmd/mline/mline_settings.h"
#include "engine/cmd/mline/mline_style_table.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/entities/current_space_edits.h"
#include "engine/entities/entity_replace.h"
#include "engine/pick/nearest_candidate.h"
#include "engine/session/session.h"
#include "geom/intersect.h"

namespace quodra::engine {

namespace {

using geom::Vec2;
using Line = std::pair<Vec2, Vec2>;

// Cuts, trims and joins multilines by measuring distances along their segments. edit_mline_pair
// fetches both multilines, finds the segment at each pick and passes tees to tee, corner joints to
// corner and crosses to cut_elements_across; cut_or_weld_mline does the same work on a single
// multiline. The geometry rests on segment_crossing_distance, which measures from the start of one
// line to the point where another meets it. Edits are made on local copies and written to the
// drawing as the last step, so an edit refused before that step changes nothing.
std::size_t segment_count(const doc::MLine& ml) {
  const std::size_t n = ml.vertices.size();
  return n < 2 ? 0 : ml.closed ? n : n - 1;
}

// Offsets and miters of one multiline, with its element lines.
struct Frame {
  // Held by reference, so the multiline must outlive the Frame. The offsets and miters are taken
  // once at construction: adding cuts afterwards is fine, but a change to the vertex positions
  // needs a new Frame.
  const doc::MLine& ml;
  std::vector<double> offsets = doc::mline_element_offsets(ml);
  std::vector<Vec2> miters = doc::mline_miter_directions(ml);
  std::optional<Line> line(std::size_t e, std::size_t i) const { return mline_element_line(ml, offsets, miters, e, i); }
};

std::optional<Line> centre_line(const doc::MLine& ml, std::size_t i) {
  if (i >= segment_count(ml)) return std::nullopt;
  // The modulo gives a closed multiline its last segment: with 4 vertices, segment 3 runs from
  // vertex 3 back to vertex 0. An open one has been turned away above, as its segment count stops
  // at 3.
  return Line{ml.vertices[i].p.xy(), ml.vertices[(i + 1) % ml.vertices.size()].p.xy()};
}

// Where a0→a1 crosses element e's line of the bar on segment b, as a distance along it;
// none when that element line does not exist or is not crossed.
std::optional<double> element_crossing_distance(Vec2 a0, Vec2 a1, const Frame& bar, std::size_t b, std::size_t e) {
  const std::optional<Line> l = bar.line(e, b);
  if (!l) return std::nullopt;
  return segment_crossing_distance(a0, a1, l->first, l->second);
}

// The inner element line of the bar crossing a0→a1 nearest the distance x.
std::optional<double> nearest_inner_crossing(Vec2 a0, Vec2 a1, const Frame& bar, std::size_t b, std::size_t outer1,
                                             std::size_t outer2, double x) {
  return nearest_candidate_value(
      0, bar.offsets.size(), outer1, outer2,
      [&](std::size_t e) { return element_crossing_distance(a0, a1, bar, b, e); }, x);
}

// Writes both multilines back: the first by itself, the second through the store.
EditResult write_pair(Session& session, doc::Handle first, doc::MLine a, doc::Handle second, doc::MLine b) {
  // An error on the first multiline returns before the second is stored.
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  if (auto r = replace_geometry_with_mline(doc::drawing_make_mut(slot->drawing), first, std::move(a)); !r)
    return std::unexpected(command_failed(doc::doc_error_display(r.error())));
  return store_edited_mline(session, second, std::move(b));
}

// Trims the stem to the side of the bar that was picked and, except for CT, opens the bar where
// the stem meets it. Distances named d, k and s run along the stem's centre line from c0; g1 and
// g2 run along the bar's element line. Both multilines arrive by value and are written back
// together at the end.
EditResult tee(Session& session, MLineEditTool tool, doc::Handle hs, doc::MLine stem, std::size_t a, Vec2 pick,
               doc::Handle hb, doc::MLine bar, std::size_t b) {
  const std::optional<Line> c = centre_line(stem, a);
  if (!c) return std::unexpected(command_failed("*Invalid selection*"));
  const auto [c0, c1] = *c;
  const Frame bf{bar};
  const auto outer = outer_mline_elements(bf.offsets);
  if (!outer) return std::unexpected(command_failed("*Invalid selection*"));
  const auto [i_max, i_min] = *outer;
  const std::optional<Line> l_max = bf.line(i_max, b), l_min = bf.line(i_min, b);
  if (!l_max || !l_min) return std::unexpected(command_failed("*Invalid selection*"));
  const std::optional<double> d1 = segment_crossing_distance(c0, c1, l_max->first, l_max->second);
  const std::optional<double> d2 = segment_crossing_distance(c0, c1, l_min->first, l_min->second);
  if (!d1 || !d2) return std::unexpected(command_failed("The multilines are parallel."));
  // The pick projected on the stem's centre line. It is compared with the middle of the bar, so a
  // pick that falls between the bar's outer elements still chooses one side.
  const double k = geom::dot(pick - c0, geom::unit_or_zero(c1 - c0));
  const double mid = (*d1 + *d2) / 2;
  const bool keep_start = k < mid;
  // The near crossing is the one on the pick's side of the bar.
  const bool near_min = (k < mid) != (*d1 < *d2);
  const std::size_t near_index = near_min ? i_min : i_max;
  const Line near_line = near_min ? *l_min : *l_max;
  double s = near_min ? *d2 : *d1;
  std::optional<double> inner;
  // For MT the stem reaches past the near outer element to the closest inner element of the bar. A
  // stem of one or two elements has no inner ones to run on, so it stops at the near outer
  // element, as it does when no inner crossing is found.
  if (tool == MLineEditTool::MT && stem.def.elements.size() > 2) {
    inner = nearest_inner_crossing(c0, c1, bf, b, i_max, i_min, s);
    if (inner) s = *inner;
  }
  // The split comes before the cuts because it changes the stem's vertices; element lines taken
  // from the old stem would no longer match its segments.
  std::optional<doc::MLine> cut = split_mline_at(stem, a, s, keep_start);
  if (!cut) return std::unexpected(command_failed("Nothing would be left of the first multiline."));
  stem = std::move(*cut);
  if (tool != MLineEditTool::CT) {
    const std::size_t n = stem.vertices.size();
    // The segment that touches the bar after the split: the last one when the start was kept, the
    // first one otherwise. A kept start with 4 vertices gives segment 2.
    const std::size_t cs = keep_start ? (n >= 2 ? n - 2 : 0) : 0;
    const Frame sf{stem};
    if (const auto so = outer_mline_elements(sf.offsets)) {
      const std::optional<Line> m_max = sf.line(so->first, cs), m_min = sf.line(so->second, cs);
      if (m_max && m_min) {
        const auto g1 = segment_crossing_distance(near_line.first, near_line.second, m_max->first, m_max->second);
        const auto g2 = segment_crossing_distance(near_line.first, near_line.second, m_min->first, m_min->second);
        // The bar's near outer element is opened between the stem's two outer elements. When
        // either crossing is missing the bar stays whole, but the stem is still trimmed.
        if (g1 && g2) add_mline_cut(bar.vertices, b, near_index, *g1, *g2);
      }
      if (inner) {
        // The stem's outer elements stop at the bar's near outer element; its inner ones
        // run on to the inner element.
        for (const auto& [f, m] : {std::pair{so->first, m_max}, std::pair{so->second, m_min}}) {
          if (!m) continue;
          const auto h = segment_crossing_distance(m->first, m->second, near_line.first, near_line.second);
          // The cut runs from the near outer element to the trimmed end, which is the line's full
          // length when the start was kept and 0 when the end was. Example: an element trimmed at
          // 10 that meets the near line at 9 is cut from 9 to 10.
          if (h) add_mline_cut(stem.vertices, cs, f, *h, keep_start ? geom::length(m->second - m->first) : 0.0);
        }
      }
    }
  }
  return write_pair(session, hs, std::move(stem), hb, std::move(bar));
}

// Trims or extends both multilines to the point where their centre lines meet, then welds them
// into one entity if they match and run on in the same direction, or else stores them as two. Both
// inputs stay unchanged; the work is done on the pieces that split_mline_at returns.
EditResult corner(Session& session, doc::Handle hf, const doc::MLine& f, std::size_t a, Vec2 p1, doc::Handle hg,
                  const doc::MLine& g, std::size_t b, Vec2 p2) {
  const std::optional<Line> fl = centre_line(f, a), gl = centre_line(g, b);
  if (!fl || !gl) return std::unexpected(command_failed("*Invalid selection*"));
  const std::optional<geom::LineHit> hit = geom::line_intersection(fl->first, fl->second, gl->first, gl->second);
  if (!hit) return std::unexpected(command_failed("The multilines are parallel."));
  if (f.closed || g.closed) return std::unexpected(command_failed("Corner joints need open multilines."));
  // The hit gives a fraction of the segment, turned here into a distance. It is not limited to the
  // segment, so the corner may lie beyond either end.
  const double c1 = hit->t * geom::length(fl->second - fl->first);
  const double k1 = geom::dot(p1 - fl->first, geom::unit_or_zero(fl->second - fl->first));
  // The picked side is the one kept. With the corner at 8, a pick at 3 keeps the start of the
  // multiline and a pick at 9 keeps its end.
  const bool keep1 = c1 > k1;
  std::optional<doc::MLine> fp = split_mline_at(f, a, c1, keep1);
  if (!fp) return std::unexpected(command_failed("Nothing would be left of the first multiline."));
  const double c2 = hit->u * geom::length(gl->second - gl->first);
  const double k2 = geom::dot(p2 - gl->first, geom::unit_or_zero(gl->second - gl->first));
  const bool keep2 = c2 > k2;
  std::optional<doc::MLine> gp = split_mline_at(g, b, c2, keep2);
  if (!gp) return std::unexpected(command_failed("Nothing would be left of the second multiline."));
  // One entity has a single style, justification and scale, so the pieces can be joined only when
  // all of these agree. Style names are compared without regard to case, and the definitions
  // without their descriptions.
  const bool alike = base::ascii_iequal(fp->style, gp->style) && mline_styles_alike(fp->def, gp->def) &&
                     fp->justification == gp->justification && fp->scale == gp->scale;
  // Joining needs one piece that ends at the corner and one that starts there. If both end or both
  // start at it, one would have to be reversed, so they stay two entities.
  if (alike && keep1 != keep2) {
    // The piece that ends at the corner comes first; the other's copy of it is dropped.
    const doc::MLine& head = keep1 ? *fp : *gp;
    const doc::MLine& tail = keep1 ? *gp : *fp;
    // The corner vertex is in both pieces but is stored once, hence the minus one: pieces of 3 and
    // 2 vertices make a multiline of 4.
    if (head.vertices.size() + tail.vertices.size() - 1 > kMaxMLineVertices)
      return std::unexpected(command_failed("Too many vertices."));
    doc::MLine joined = head;
    joined.vertices.insert(joined.vertices.end(), tail.vertices.begin() + 1, tail.vertices.end());
    // The joined multiline is a copy of the head, but its far end is the tail's, so the setting
    // for the end caps must come from the tail.
    joined.no_end_caps = tail.no_end_caps;
    // The result goes under the first multiline's handle even when the second one is the head. The
    // second is removed only after the store has succeeded.
    if (auto r = store_edited_mline(session, hf, std::move(joined)); !r) return r;
    if (auto r = remove_current_entity(session, hg); !r) return std::unexpected(r.error());
    return {};
  }
  return write_pair(session, hf, std::move(*fp), hg, std::move(*gp));
}

}  // namespace

// Moves both ends of segment i along their miters by the element's offset. A vertex at (0, 0) with
// miter (0, 1) and offset 0.5 gives (0, 0.5). The following index wraps to 0 for the closing
// segment; `closed` is not looked at, so the caller must pass the index of a real segment.
std::optional<Line> mline_element_line(const doc::MLine& ml, const std::vector<double>& offsets,
                                       const std::vector<Vec2>& miters, std::size_t e, std::size_t i) {
  const std::size_t n = ml.vertices.size();
  if (n == 0 || e >= offsets.size()) return std::nullopt;
  const std::size_t j = (i + 1) % n;
  if (i >= n || i >= miters.size() || j >= miters.size()) return std::nullopt;
  return Line{ml.vertices[i].p.xy() + miters[i] * offsets[e], ml.vertices[j].p.xy() + miters[j] * offsets[e]};
}

std::optional<double> segment_crossing_distance(Vec2 a0, Vec2 a1, Vec2 b0, Vec2 b1) {
  const Vec2 da = a1 - a0, db = b1 - b0;
  const double den = geom::cross(da, db);
  // The cross product is measured against both lengths, so the test for parallel lines does not
  // depend on the drawing's size. The 1e-300 floor keeps the limit above zero, so a segment of no
  // length is rejected here instead of leading to a division by zero.
  if (std::fabs(den) < std::max(geom::length(da) * geom::length(db), 1e-300) * 1e-14) return std::nullopt;
  const double t = geom::cross(b0 - a0, db) / den;
  const double d = t * geom::length(da);
  // Coordinates that are not numbers pass the comparison above, since NaN is never less than
  // anything; they are stopped here.
  if (!std::isfinite(d)) return std::nullopt;
  return d;
}

std::vector<std::size_t> outer_element_list(const std::vector<double>& offsets) {
  const auto outer = outer_mline_elements(offsets);
  if (!outer) return {};
  // With one element the same index is both outermost ones; listing it once keeps it from being
  // cut twice.
  if (outer->first == outer->second) return {outer->first};
  return {outer->first, outer->second};
}

// Opens the listed elements of a's segment between the two outer element lines of b's segment.
// Only a's cuts change. An element crossed at 4 and 6 gets a cut between those distances. An
// element that has no line, or is parallel to b, is skipped without an error.
void cut_elements_across(doc::MLine& a, std::size_t seg_a, const std::vector<std::size_t>& elements,
                         const doc::MLine& b, std::size_t seg_b) {
  const Frame bf{b};
  const auto outer = outer_mline_elements(bf.offsets);
  if (!outer || elements.empty()) return;
  const std::optional<Line> lu = bf.line(outer->first, seg_b), lt = bf.line(outer->second, seg_b);
  if (!lu || !lt) return;
  const std::vector<double> offsets = doc::mline_element_offsets(a);
  const std::vector<Vec2> miters = doc::mline_miter_directions(a);
  for (std::size_t e : elements) {
    const std::optional<Line> l = mline_element_line(a, offsets, miters, e, seg_a);
    if (!l) continue;
    const auto d1 = segment_crossing_distance(l->first, l->second, lu->first, lu->second);
    const auto d2 = segment_crossing_distance(l->first, l->second, lt->first, lt->second);
    if (d1 && d2) add_mline_cut(a.vertices, seg_a, e, *d1, *d2);
  }
}

// The order of the picks matters: for CC only the first multiline is interrupted, for tees the
// first is the stem, and a joined corner keeps the first one's handle.
EditResult edit_mline_pair(Session& session, MLineEditTool tool, doc::Handle first, Vec2 p1, doc::Handle second,
                           Vec2 p2) {
  if (first == second) return std::unexpected(command_failed("Select two different multilines."));
  std::expected<doc::MLine, CommandError> f = fetch_mline_for_edit(session, first);
  if (!f) return std::unexpected(f.error());
  std::expected<doc::MLine, CommandError> g = fetch_mline_for_edit(session, second);
  if (!g) return std::unexpected(g.error());
  const std::optional<std::size_t> a = nearest_mline_segment(*f, p1);
  if (!a) return std::unexpected(command_failed("The first multiline has no segments."));
  const std::optional<std::size_t> b = nearest_mline_segment(*g, p2);
  if (!b) return std::unexpected(command_failed("The second multiline has no segments."));
  auto all_of = [](const doc::MLine& ml) {
    std::vector<std::size_t> v(ml.def.elements.size());
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = i;
    return v;
  };
  // Each cut reads the other multiline's positions, never its cuts, so the order of
  // the two cuts does not matter.
  const doc::MLine f0 = *f, g0 = *g;
  switch (tool) {
    case MLineEditTool::CC:
      cut_elements_across(*f, *a, all_of(*f), g0, *b);
      break;
    case MLineEditTool::OC:
      // OC breaks the first multiline completely but the second only at its outer elements, so the
      // second's inner elements run through the crossing.
      cut_elements_across(*f, *a, all_of(*f), g0, *b);
      cut_elements_across(*g, *b, outer_element_list(doc::mline_element_offsets(*g)), f0, *a);
      break;
    case MLineEditTool::MC:
      // MC opens the outer elements of both, so the inner elements of both cross without a break.
      cut_elements_across(*f, *a, outer_element_list(doc::mline_element_offsets(*f)), g0, *b);
      cut_elements_across(*g, *b, outer_element_list(doc::mline_element_offsets(*g)), f0, *a);
      break;
    case MLineEditTool::CT:
    case MLineEditTool::OT:
    case MLineEditTool::MT:
      return tee(session, tool, first, std::move(*f), *a, p1, second, std::move(*g), *b);
    case MLineEditTool::CJ:
      return corner(session, first, *f, *a, p1, second, *g, *b, p2);
    default:
      break;
  }
  return write_pair(session, first, std::move(*f), second, std::move(*g));
}

// Works on the one segment nearest p1. The second pick is projected on that same segment, even
// when it lies closer to another.
EditResult cut_or_weld_mline(Session& session, MLineEditTool tool, doc::Handle handle, Vec2 p1, Vec2 p2) {
  std::expected<doc::MLine, CommandError> got = fetch_mline_for_edit(session, handle);
  if (!got) return std::unexpected(got.error());
  doc::MLine ml = std::move(*got);
  const std::optional<std::size_t> u = nearest_mline_segment(ml, p1);
  if (!u) return std::unexpected(command_failed("*Invalid selection*"));
  const Frame fr{ml};
  struct ElementLine {
    std::size_t e;
    Vec2 p0, p1;
    double len;
    // Projects a point on the element line and limits the result to its ends. On a line from (0,
    // 0) to (10, 0), the point (12, 3) gives 10. A line of almost no length uses a zero direction,
    // which avoids the division and gives 0.
    double at(Vec2 q) const {
      const Vec2 d = len <= 1e-9 ? Vec2{0, 0} : (p1 - p0) / len;
      return std::clamp(geom::dot(q - p0, d), 0.0, len);
    }
  };
  std::vector<ElementLine> lines;
  for (std::size_t e = 0; e < fr.offsets.size(); ++e)
    if (const std::optional<Line> l = fr.line(e, *u))
      lines.push_back({e, l->first, l->second, geom::length(l->second - l->first)});
  // Positions that are not numbers would make every weld drop the cuts it meets.
  if (std::any_of(lines.begin(), lines.end(), [](const ElementLine& l) { return !std::isfinite(l.len); }))
    return std::unexpected(command_failed("*Invalid selection*"));
  std::vector<doc::MLineVertex>& v = ml.vertices;
  auto cut_on = [&](const ElementLine& l) {
    add_mline_cut(v, *u, l.e, l.at(p1), l.at(p2));
  };
  if (tool == MLineEditTool::CS) {
    if (lines.empty()) return std::unexpected(command_failed("*Invalid selection*"));
    std::size_t best = 0;
    double best_d = HUGE_VAL;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const Vec2 a = lines[i].p0, b = lines[i].p1;
      // Distance from the pick to its nearest point on this element line. The strict comparison
      // below leaves a tie with the element listed first.
      const double d = geom::length(a + (b - a) * segment_parameter(p1, a, b) - p1);
      if (d < best_d) best = i, best_d = d;
    }
    cut_on(lines[best]);
  } else if (tool == MLineEditTool::CA) {
    // Each element measures the picks on its own line. Mitred ends make the lines start at
    // different places, so the same two picks can give different distances on each.
    for (const ElementLine& l : lines) cut_on(l);
  } else if (tool == MLineEditTool::WA) {
    std::vector<doc::MLineCut> rebuilt;
    // Each cut keeps what lies outside the welded stretch, as up to two pieces. A cut 2..8 welded
    // over 4..6 leaves 2..4 and 6..8; welded over 0..5 it leaves 5..8. A cut clear of the stretch
    // is kept once, unchanged.
    for (const doc::MLineCut& c : v[*u].cuts) {
      const auto l = std::find_if(lines.begin(), lines.end(), [&](const ElementLine& x) { return x.e == c.element; });
      // A cut whose element has no line on this segment is dropped from the rebuilt list.
      if (l == lines.end()) continue;
      const double lo = std::min(c.start, c.end), hi = std::max(c.start, c.end);
      const double w1 = std::min(l->at(p1), l->at(p2)), w2 = std::max(l->at(p1), l->at(p2));
      if (lo < w1) rebuilt.push_back({c.element, lo, std::min(hi, w1)});
      if (hi > w2) rebuilt.push_back({c.element, std::max(lo, w2), hi});
    }
    v[*u].cuts = std::move(rebuilt);
  }
  return store_edited_mline(session, handle, std::move(ml));
}

}  // namespace quodra::engine
