// Old-style polylines: POLYLINE, its VERTEX records and SEQEND become a light-weight
// polyline, a 3D polyline or polyface mesh, or the 3D faces of a polygon mesh.
#include <algorithm>
#include <climits>

#include "io/dxf_read/entity_record.h"
#include "io/dxf_read/pair_values.h"

namespace quodra::io {

namespace {
constexpr std::size_t kVertexCap = 10'000'000;

struct Vtx {
  doc::Vec3 p;
  double sw = 0, ew = 0, bulge = 0;
};
}  // namespace

std::optional<OldPolyline> read_old_polyline(const std::vector<PositionedRecord>& records, std::size_t& cursor,
                                             DxfPairs polyline_pairs) {
  OldPolyline out;
  out.common = read_entity_common(polyline_pairs);
  std::int64_t flags = pair_int_or(polyline_pairs, 70, 0);
  // Face records and spline frame points are no vertices of any kind: they are neither
  // drawn nor counted in a mesh's size. Each vertex has its own widths; the polyline's
  // 40/41 are its constant width.
  std::vector<Vtx> verts;
  std::vector<std::array<std::int64_t, 4>> face_records;
  while (cursor < records.size() && records[cursor].type == "VERTEX") {
    DxfPairs vp = records[cursor].pairs;
    if (verts.size() + face_records.size() < kVertexCap) {
      const std::int64_t v_flags = pair_int_or(vp, 70, 0);
      if ((v_flags & 192) == 128) {
        std::array<std::int64_t, 4> f{};
        for (int k = 0; k < 4; ++k) f[std::size_t(k)] = pair_int_or(vp, 71 + k, 0);
        face_records.push_back(f);
      } else if (!(v_flags & 16)) {
        Vtx v;
        v.p = pair_point(vp, 10);
        v.sw = pair_real_or(vp, 40, 0.0);
        v.ew = pair_real_or(vp, 41, 0.0);
        v.bulge = pair_real_or(vp, 42, 0.0);
        verts.push_back(v);
      }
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
    // Polyface mesh: every vertex stays, also one that no face names, and every face
    // record as it stands: the mesh is written back as it was read.
    doc::Polyline3d mesh;
    mesh.polyface = true;
    for (const auto& v : verts) mesh.points.push_back(v.p);
    for (const auto& r : face_records) {
      doc::MeshFace f{};
      for (std::size_t k = 0; k < 4; ++k) f[k] = std::int32_t(std::clamp<std::int64_t>(r[k], INT32_MIN, INT32_MAX));
      mesh.faces.push_back(f);
    }
    out.main = std::move(mesh);
    return out;
  }
  if (flags & 16) {
    // The mesh's size: its M × N vertex counts when they account for every vertex, else
    // the smoothed surface's densities when those do, else M × N over the first vertices.
    const std::uint64_t count = verts.size();
    auto size_of = [&](std::int32_t a, std::int32_t b) -> std::optional<std::pair<std::uint64_t, std::uint64_t>> {
      const auto m = pair_int_opt(polyline_pairs, a), n = pair_int_opt(polyline_pairs, b);
      if (!m || !n || *m < 2 || *n < 2 || std::uint64_t(*m) > count || std::uint64_t(*n) > count) return std::nullopt;
      return std::pair{std::uint64_t(*m), std::uint64_t(*n)};
    };
    const auto mn = size_of(71, 72), smooth = size_of(73, 74);
    std::optional<std::pair<std::uint64_t, std::uint64_t>> size;
    if (mn && mn->first * mn->second == count) size = mn;
    else if (smooth && smooth->first * smooth->second == count) size = smooth;
    else if (mn && mn->first * mn->second <= count) size = mn;
    if (!size) return std::nullopt;
    const auto [m, n] = *size;
    // A mesh closed in a direction has the faces that join its last row or column to its first.
    const std::uint64_t rows = flags & 1 ? m : m - 1, cols = flags & 32 ? n : n - 1;
    std::vector<doc::EntityKind> faces;
    for (std::uint64_t i = 0; i < rows; ++i)
      for (std::uint64_t j = 0; j < cols; ++j) {
        auto at = [&](std::uint64_t a, std::uint64_t b) { return verts[std::size_t((a % m) * n + b % n)].p; };
        faces.push_back(face_of({at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j)}));
      }
    out.main = std::move(faces.front());
    out.further.assign(std::make_move_iterator(faces.begin() + 1), std::make_move_iterator(faces.end()));
    return out;
  }
  if (flags & 8) {
    doc::Polyline3d p;
    p.closed = closed;
    for (const auto& v : verts) p.points.push_back(v.p);
    out.main = std::move(p);
    return out;
  }
  doc::LwPolyline l;
  l.closed = closed;
  l.plinegen = flags & 128;
  l.elevation = pair_point(polyline_pairs, 10).z;
  // The model keeps one constant width: the smaller of the two default widths.
  l.const_width = std::max(0.0, std::min(pair_real_or(polyline_pairs, 40, 0.0), pair_real_or(polyline_pairs, 41, 0.0)));
  const bool mirrored = out.common.extrusion().z < 0;
  for (const auto& v : verts) {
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
