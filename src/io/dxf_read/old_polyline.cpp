// Old-style polylines: POLYLINE, its VERTEX records and SEQEND become a light-weight
// polyline, a 3D polyline, or the 3D faces of a polyface or polygon mesh.
#include "io/dxf_read/entity_record.h"
#include "io/dxf_read/pair_values.h"

namespace quodra::io {

namespace {
constexpr std::size_t kVertexCap = 10'000'000;

struct Vtx {
  doc::Vec3 p;
  double sw = 0, ew = 0, bulge = 0;
  std::int64_t flags = 0;
  std::array<std::int64_t, 4> face{0, 0, 0, 0};
};
}  // namespace

std::optional<OldPolyline> read_old_polyline(const std::vector<RecordView>& records, std::size_t& cursor,
                                             PairSpan polyline_pairs) {
  OldPolyline out;
  out.common = read_entity_common(polyline_pairs);
  std::int64_t flags = pair_int_or(polyline_pairs, 70, 0);
  double sw0 = pair_real_or(polyline_pairs, 40, 0.0), ew0 = pair_real_or(polyline_pairs, 41, 0.0);
  std::vector<Vtx> verts;
  while (cursor < records.size() && records[cursor].type == "VERTEX") {
    PairSpan vp = records[cursor].pairs;
    if (verts.size() < kVertexCap) {
      Vtx v;
      v.p = pair_point(vp, 10);
      v.sw = pair_real_or(vp, 40, sw0);
      v.ew = pair_real_or(vp, 41, ew0);
      v.bulge = pair_real_or(vp, 42, 0.0);
      v.flags = pair_int_or(vp, 70, 0);
      for (int k = 0; k < 4; ++k) v.face[std::size_t(k)] = pair_int_or(vp, 71 + k, 0);
      verts.push_back(v);
    }
    ++cursor;
  }
  if (cursor < records.size() && records[cursor].type == "SEQEND") ++cursor;
  const bool closed = flags & 1;
  auto face_of = [](const std::array<doc::Vec3, 4>& c) {
    doc::Face3d f;
    f.corners = c;
    return doc::EntityKind(f);
  };
  if (flags & 64) {
    // Polyface mesh: location vertices (flag 64 with 128) and face records (128 only).
    std::vector<doc::Vec3> locs;
    std::vector<doc::EntityKind> faces;
    for (const auto& v : verts)
      if ((v.flags & 128) && (v.flags & 64)) locs.push_back(v.p);
    for (const auto& v : verts) {
      if (!((v.flags & 128) && !(v.flags & 64))) continue;
      std::array<doc::Vec3, 4> c{};
      std::uint8_t hidden = 0;
      int n = 0;
      for (int k = 0; k < 4; ++k) {
        std::int64_t idx = v.face[std::size_t(k)];
        if (idx == 0) continue;
        if (idx < 0) hidden |= std::uint8_t(1 << k);
        std::int64_t a = idx < 0 ? -idx : idx;
        if (a < 1 || std::size_t(a) > locs.size()) continue;
        c[std::size_t(n++)] = locs[std::size_t(a - 1)];
      }
      if (n < 3) continue;
      if (n == 3) c[3] = c[2];
      doc::Face3d f;
      f.corners = c;
      f.hidden_edges = hidden;
      faces.emplace_back(f);
    }
    if (faces.empty()) return std::nullopt;
    out.main = std::move(faces.front());
    out.further.assign(std::make_move_iterator(faces.begin() + 1), std::make_move_iterator(faces.end()));
    return out;
  }
  if (flags & 16) {
    std::int64_t m = pair_int_or(polyline_pairs, 71, 0), n = pair_int_or(polyline_pairs, 72, 0);
    if (m < 2 || n < 2 || std::uint64_t(m) > verts.size() || std::uint64_t(n) > verts.size() ||
        std::uint64_t(m) * std::uint64_t(n) > verts.size())
      return std::nullopt;
    std::vector<doc::EntityKind> faces;
    for (std::int64_t i = 0; i + 1 < m; ++i)
      for (std::int64_t j = 0; j + 1 < n; ++j) {
        auto at = [&](std::int64_t a, std::int64_t b) { return verts[std::size_t(a * n + b)].p; };
        faces.push_back(face_of({at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j)}));
      }
    out.main = std::move(faces.front());
    out.further.assign(std::make_move_iterator(faces.begin() + 1), std::make_move_iterator(faces.end()));
    return out;
  }
  if (flags & 8) {
    doc::Polyline3d p;
    p.closed = closed;
    for (const auto& v : verts)
      if (!(v.flags & 16)) p.points.push_back(v.p);  // spline frame points are left out
    out.main = std::move(p);
    return out;
  }
  doc::LwPolyline l;
  l.closed = closed;
  l.plinegen = flags & 128;
  l.elevation = pair_point(polyline_pairs, 10).z;
  const bool mirrored = out.common.extrusion.z < 0;
  for (const auto& v : verts) {
    if (v.flags & 16) continue;
    doc::PolyVertex pv;
    pv.p = {mirrored ? -v.p.x : v.p.x, v.p.y};
    pv.bulge = mirrored ? -v.bulge : v.bulge;
    pv.start_width = v.sw;
    pv.end_width = v.ew;
    l.vertices.push_back(pv);
  }
  out.main = std::move(l);
  return out;
}

}  // namespace quodra::io
