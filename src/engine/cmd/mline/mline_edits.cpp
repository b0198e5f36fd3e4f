// Edits of one multiline: fetching and storing, vertices, cuts and splits.
#include "engine/cmd/mline/mline_edits.h"

#include <algorithm>
#include <cmath>
#include <compare>

#include "base/ascii.h"
#include "doc/entity/mline_geometry.h"
#include "engine/cmd/mline/mline_internal.h"
#include "engine/cmd/mline/mline_settings.h"
#include "engine/curves/mline_vertices.h"
#include "engine/entities/current_space_edits.h"
#include "engine/entities/entity_replace.h"
#include "engine/selection/object_lookup.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {


// The total order of reals, so that a NaN never wins or loses at random.
bool total_less(double a, double b) { return std::strong_order(a, b) < 0; }

}  // namespace

// For s (0,0) and e (10,0), the point (4,3) gives 0.4, while (-5,0) would give -0.5 and is clamped
// to 0. A segment no longer than 1e-9 skips the division, its squared length being at most 1e-18.
double segment_parameter(geom::Vec2 p, geom::Vec2 s, geom::Vec2 e) {
  const geom::Vec2 d = e - s;
  const double len2 = geom::dot(d, d);
  return std::clamp(len2 <= 1e-18 ? 0.0 : geom::projection_ratio(p - s, d), 0.0, 1.0);
}

std::optional<MLineEditTool> mline_edit_tool(std::string_view code) {
  // The index found is cast straight to MLineEditTool, so this list must keep the enum's order: "
  // dv " matches index 8, which is DV.
  static constexpr std::string_view kCodes[] = {"CC", "OC", "MC", "CT", "OT", "MT", "CJ", "AV", "DV", "CS", "CA", "WA"};
  const std::string_view t = base::trim_ascii(code);
  for (std::size_t i = 0; i < std::size(kCodes); ++i)
    if (base::ascii_iequal(t, kCodes[i])) return static_cast<MLineEditTool>(i);
  return std::nullopt;
}

// The lock is checked first, so it is reported ahead of a wrong entity type. Callers may change
// the result freely; the drawing sees nothing until store_edited_mline.
std::expected<doc::MLine, CommandError> fetch_mline_for_edit(const Session& session, doc::Handle handle) {
  if (object_locked(session, handle)) return std::unexpected(command_failed("The object is on a locked layer."));
  std::expected<doc::Entity, CommandError> e = require_current_entity(session, handle);
  if (!e) return std::unexpected(e.error());
  const auto* ml = e->kind.get_if<doc::MLine>();
  if (!ml) return std::unexpected(command_failed("Select a multiline."));
  return *ml;
}

EditResult store_edited_mline(Session& session, doc::Handle handle, doc::MLine geometry) {
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  if (auto r = replace_geometry_with_mline(doc::drawing_make_mut(slot->drawing), handle, std::move(geometry)); !r)
    return std::unexpected(command_error_from_display(r.error()));
  return {};
}

std::optional<std::size_t> nearest_mline_segment(const doc::MLine& ml, geom::Vec2 p) {
  const std::size_t n = ml.vertices.size();
  if (n < 2) return std::nullopt;
  // A closed multiline has one more segment, from the last vertex back to vertex 0, which the
  // modulo below reaches: four vertices give four segments closed and three open.
  const std::size_t segments = ml.closed ? n : n - 1;
  std::size_t best = 0;
  double best_d = 0;
  for (std::size_t i = 0; i < segments; ++i) {
    const geom::Vec2 s = ml.vertices[i].p.xy(), e = ml.vertices[(i + 1) % n].p.xy();
    const double d = geom::length(s + (e - s) * segment_parameter(p, s, e) - p);
    // The first segment has to seed best_d, because no distance is below its initial 0.
    if (i == 0 || total_less(d, best_d)) best = i, best_d = d;
  }
  return best;
}

std::optional<std::pair<std::size_t, std::size_t>> outer_mline_elements(const std::vector<double>& offsets) {
  if (offsets.empty()) return std::nullopt;
  std::size_t hi = 0, lo = 0;
  for (std::size_t i = 1; i < offsets.size(); ++i) {
    // The negated test lets an equal offset take over, while the smallest needs a strictly lower
    // one: {0.5, -0.5, 0.5, -0.5} gives 2 and 1.
    if (!total_less(offsets[i], offsets[hi])) hi = i;
    if (total_less(offsets[i], offsets[lo])) lo = i;
  }
  return std::pair{hi, lo};
}

// The ends may come in either order: 7 and 3 are stored as 3 to 7. A refused cut is dropped
// without telling the caller.
void add_mline_cut(std::vector<doc::MLineVertex>& vertices, std::size_t index, std::uint64_t element, double a,
                   double b) {
  if (index >= vertices.size()) return;
  const double lo = std::min(a, b), hi = std::max(a, b);
  std::vector<doc::MLineCut>& cuts = vertices[index].cuts;
  if (!(lo < hi) || cuts.size() >= kMaxMLineCuts) return;
  cuts.push_back({element, lo, hi});
}

std::optional<doc::MLine> split_mline_at(const doc::MLine& ml, std::size_t a, double x, bool keep_first) {
  const std::size_t n = ml.vertices.size();
  if (a >= n) return std::nullopt;
  const std::vector<geom::Vec2> dirs = doc::mline_segment_directions(ml);
  const geom::Vec2 dir = a < dirs.size() ? dirs[a] : geom::Vec2{0, 0};
  const geom::Vec2 w = ml.vertices[a].p.xy() + dir * x;
  if (!geom::is_finite(w)) return std::nullopt;
  const doc::MLineVertex at{{w.x, w.y, 0}, {}};
  // Everything except the vertices and the flags set below carries over from the source.
  doc::MLine out = ml;
  out.vertices.clear();
  if (ml.closed) {
    // The outline opens at the point: it runs round from there and back to it.
    out.vertices.push_back(at);
    mline_vertices_after(ml, a, out.vertices);
    out.vertices.back().cuts.clear();
    // The point is added a second time because, once closed is false, no segment runs back to the
    // first vertex.
    out.vertices.push_back(at);
    out.closed = false;
    // Both ends now lie at the cut, so neither is capped; the open branches switch off only the
    // cap at their cut end.
    out.no_start_caps = out.no_end_caps = true;
  } else if (keep_first) {
    // Vertex a starts the cut segment and so belongs to this part. With a = 1 of four vertices,
    // this side keeps 0 and 1 before the new point, the other side 2 and 3 after it.
    out.vertices.assign(ml.vertices.begin(), ml.vertices.begin() + static_cast<std::ptrdiff_t>(a) + 1);
    // The breaks on the kept part of the cut segment stay; one lying wholly past the cut
    // goes with the part that is taken away.
    std::erase_if(out.vertices.back().cuts, [&](const doc::MLineCut& c) { return !(c.start < x); });
    out.vertices.push_back(at);
    out.no_end_caps = true;
  } else {
    out.vertices.push_back(at);
    out.vertices.insert(out.vertices.end(), ml.vertices.begin() + static_cast<std::ptrdiff_t>(a) + 1, ml.vertices.end());
    out.no_start_caps = true;
  }
  // Happens when the part after the last vertex of an open multiline is asked for, leaving just
  // the new point.
  if (out.vertices.size() < 2) return std::nullopt;
  return out;
}

EditResult edit_mline_vertex(Session& session, MLineEditTool tool, doc::Handle handle, geom::Vec2 point) {
  std::expected<doc::MLine, CommandError> got = fetch_mline_for_edit(session, handle);
  if (!got) return std::unexpected(got.error());
  doc::MLine ml = std::move(*got);
  std::vector<doc::MLineVertex>& v = ml.vertices;
  const std::size_t n = v.size();
  if (tool == MLineEditTool::DV) {
    // Deleting must leave at least three vertices in a closed multiline and two in an open one.
    if (n < (ml.closed ? 4u : 3u)) return std::unexpected(command_failed("The multiline has too few vertices to delete one."));
    std::size_t best = 0;
    for (std::size_t i = 1; i < n; ++i)
      if (total_less(geom::length(v[i].p.xy() - point), geom::length(v[best].p.xy() - point))) best = i;
    v.erase(v.begin() + static_cast<std::ptrdiff_t>(best));
    // The segment now spanning the gap starts at the vertex before it.
    const std::size_t spans = best > 0 ? best - 1 : ml.closed ? v.size() - 1 : 0;
    // Cuts are measured along their segment, so they lose their meaning once it runs to another
    // vertex. If index 0 of a closed multiline with five vertices goes, index 3 is cleared, as its
    // segment now leads to the new first vertex.
    v[spans].cuts.clear();
  } else if (tool == MLineEditTool::AV) {
    const std::optional<std::size_t> seg = nearest_mline_segment(ml, point);
    if (!seg || *seg >= n) return std::unexpected(command_failed("*Invalid selection*"));
    const geom::Vec2 s = v[*seg].p.xy(), e = v[(*seg + 1) % n].p.xy();
    const geom::Vec2 q = s + (e - s) * segment_parameter(point, s, e);
    // A pick beyond either end was clamped onto that end and is refused here, so the new vertex
    // falls strictly inside the segment.
    if (geom::length(q - s) <= 1e-9 || geom::length(q - e) <= 1e-9 || n >= kMaxMLineVertices)
      return std::unexpected(command_failed("A vertex is already there."));
    // Cuts beyond the new vertex move to it, measured from it.
    const double dist = geom::length(q - s);
    doc::MLineVertex added{{q.x, q.y, v[*seg].p.z}, {}};
    std::vector<doc::MLineCut> kept;
    // With the new vertex at distance 5, a cut from 1 to 2 stays, and one from 6 to 8 becomes 1 to
    // 3 on the added vertex.
    for (const doc::MLineCut& c : v[*seg].cuts) {
      if (std::min(c.start, c.end) < dist) kept.push_back(c);
      else added.cuts.push_back({c.element, c.start - dist, c.end - dist});
    }
    v[*seg].cuts = std::move(kept);
    // Inserted last, since it shifts the later vertices. On the closing segment the position
    // equals n, so the vertex is appended.
    v.insert(v.begin() + static_cast<std::ptrdiff_t>(*seg) + 1, std::move(added));
  }
  return store_edited_mline(session, handle, std::move(ml));
}

}  // namespace quodra::engine
