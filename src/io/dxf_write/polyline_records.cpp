// LWPOLYLINE, the POLYLINE-VERTEX-SEQEND run of a 3D polyline or polyface mesh, and a region as one
// closed LWPOLYLINE per loop tied together by the program's extended data.
#include <cmath>

#include "io/dxf_write/entity_writer.h"
#include "io/dxf_write/kept_pairs.h"

namespace quodra::io {

namespace {

dxf::DxfPair finite_real(std::int32_t code, double v) { return dxf::DxfPair::real(code, std::isfinite(v) ? v : 0.0); }

}  // namespace

std::vector<dxf::DxfPair> region_loop_pairs(std::span<const geom::PolyVertex> vertices) {
  std::vector<dxf::DxfPair> out;
  out.reserve(2 + 3 * vertices.size());
  out.push_back(dxf::DxfPair::integer(90, std::int64_t(vertices.size())));
  out.push_back(dxf::DxfPair::integer(70, 1));
  for (const geom::PolyVertex& v : vertices) {
    out.push_back(finite_real(10, v.p.x));
    out.push_back(finite_real(20, v.p.y));
    if (std::isfinite(v.bulge) && v.bulge != 0.0) out.push_back(dxf::DxfPair::real(42, v.bulge));
  }
  return out;
}

std::vector<std::vector<dxf::DxfPair>> region_loop_records(const doc::Region& r) {
  std::vector<std::vector<dxf::DxfPair>> out;
  if (r.loops.empty()) return out;
  std::size_t further = 0;
  for (std::size_t i = 1; i < r.loops.size(); ++i) further += r.loops[i].vertices.size();
  // Past 300 further vertices the loops are not repeated in the first record's
  // extended data, which other readers cap in size.
  const bool detail = further <= 300;
  std::vector<dxf::DxfPair>& first = out.emplace_back(region_loop_pairs(r.loops[0].vertices));
  first.push_back(dxf::DxfPair::text(1001, "VANTEL"));
  first.push_back(dxf::DxfPair::text(1000, "REGION"));
  first.push_back(dxf::DxfPair::text(1002, "{"));
  first.push_back(dxf::DxfPair::integer(1070, r.loops[0].outer ? 1 : 0));
  if (detail && r.loops.size() > 1) {
    for (std::size_t i = 1; i < r.loops.size(); ++i) {
      const doc::HatchLoop& l = r.loops[i];
      first.push_back(dxf::DxfPair::text(1000, "LOOP"));
      first.push_back(dxf::DxfPair::integer(1070, l.outer ? 1 : 0));
      first.push_back(dxf::DxfPair::integer(1071, std::int64_t(l.vertices.size())));
      for (const geom::PolyVertex& v : l.vertices) {
        first.push_back(finite_real(1010, v.p.x));
        first.push_back(finite_real(1020, v.p.y));
        first.push_back(dxf::DxfPair::real(1030, 0.0));
        first.push_back(finite_real(1040, v.bulge));
      }
    }
  }
  first.push_back(dxf::DxfPair::text(1002, "}"));
  for (std::size_t i = 1; i < r.loops.size(); ++i) {
    std::vector<dxf::DxfPair>& part = out.emplace_back(region_loop_pairs(r.loops[i].vertices));
    if (detail) {
      part.push_back(dxf::DxfPair::text(1001, "VANTEL"));
      part.push_back(dxf::DxfPair::text(1000, "REGIONPART"));
    }
  }
  return out;
}

namespace {

void write_region(EntityWriteArgs& a, const doc::Entity& e, const doc::Region& r) {
  DxfPairWriter& w = a.w;
  // Another program's region goes back as its own record while its outline is as read.
  if (doc::region_keeps_modeler_record(r)) {
    write_kept_entity_record(a, e, "REGION", r.modeler);
    return;
  }
  std::vector<std::vector<dxf::DxfPair>> records = region_loop_records(r);
  for (std::size_t i = 0; i < records.size(); ++i) {
    write_entity_head(a, "LWPOLYLINE", i == 0 ? handle_text(e.handle.value) : w.new_handle(), e.common, "AcDbPolyline");
    bool kept_written = i != 0;
    for (dxf::DxfPair& p : records[i]) {
      // The region's kept extended data of other programs goes before the program's own.
      if (!kept_written && p.code == 1001) {
        write_kept_xdata(w, xdata_of(e.common));
        kept_written = true;
      }
      w.pair(std::move(p));
    }
  }
}

// POLYLINE with its vertices, then one VERTEX face record per face, then SEQEND.
void write_polyface_mesh(EntityWriteArgs& a, const doc::Entity& e, const doc::Polyline3d& mesh) {
  DxfPairWriter& w = a.w;
  const doc::Common& c = e.common;
  std::string own = handle_text(e.handle.value);
  write_entity_head(a, "POLYLINE", own, c, "AcDbPolyFaceMesh");
  w.push_int_pair(66, 1);
  w.push_point_pairs(10, 0.0, 0.0, 0.0);
  w.push_int_pair(70, 64);
  w.push_int_pair(71, std::int64_t(mesh.points.size()));
  w.push_int_pair(72, std::int64_t(mesh.faces.size()));
  write_kept_xdata(w, xdata_of(c));
  EntityWriteArgs sub{a.w, a.drawing, a.ctx, own, a.paper_space};
  for (const geom::Vec3& v : mesh.points) {
    write_entity_head(sub, "VERTEX", w.new_handle(), c, "AcDbVertex");
    w.text(100, "AcDbPolyFaceMeshVertex");
    w.push_point_pairs(10, v);
    w.push_int_pair(70, 192);
  }
  for (const doc::MeshFace& f : mesh.faces) {
    write_entity_head(sub, "VERTEX", w.new_handle(), c, "AcDbFaceRecord");
    w.push_point_pairs(10, 0.0, 0.0, 0.0);
    w.push_int_pair(70, 128);
    for (std::size_t k = 0; k < 4; ++k)
      if (f[k] != 0 || k < 3) w.push_int_pair(71 + int(k), f[k]);
  }
  write_entity_head(sub, "SEQEND", w.new_handle(), c, "");
}

}  // namespace

void write_polyline_entity(EntityWriteArgs& a, const doc::Entity& e) {
  DxfPairWriter& w = a.w;
  const doc::Common& c = e.common;
  if (const auto* p = e.kind.get_if<doc::LwPolyline>()) {
    write_entity_head(a, "LWPOLYLINE", handle_text(e.handle.value), c, "AcDbPolyline");
    w.push_int_pair(90, std::int64_t(p->vertices.size()));
    w.push_int_pair(70, (p->closed ? 1 : 0) | (p->plinegen ? 128 : 0));
    // The constant width holds beside the vertices' own widths (it draws over them), and
    // a vertex names its widths only when it has one.
    if (p->const_width > 0.0) w.real(43, p->const_width);
    if (p->elevation != 0.0) w.real(38, p->elevation);
    if (c.thickness() != 0.0) w.real(39, c.thickness());
    for (const geom::PolyVertex& v : p->vertices) {
      w.real(10, v.p.x);
      w.real(20, v.p.y);
      if (v.start_width != 0.0 || v.end_width != 0.0) {
        w.real(40, v.start_width);
        w.real(41, v.end_width);
      }
      if (v.bulge != 0.0) w.real(42, v.bulge);  // one that is not finite as 0.0
    }
    write_kept_xdata(w, xdata_of(c));
  } else if (const auto* mesh = e.kind.get_if<doc::Polyline3d>(); mesh && mesh->polyface) {
    write_polyface_mesh(a, e, *mesh);
  } else if (const auto* p3 = e.kind.get_if<doc::Polyline3d>()) {
    std::string own = handle_text(e.handle.value);
    write_entity_head(a, "POLYLINE", own, c, "AcDb3dPolyline");
    w.push_int_pair(66, 1);
    w.push_point_pairs(10, 0.0, 0.0, 0.0);
    if (c.thickness() != 0.0) w.real(39, c.thickness());
    w.push_int_pair(70, 8 | (p3->closed ? 1 : 0));
    write_kept_xdata(w, xdata_of(c));
    // The vertices and the closing record carry only the polyline's layer: the
    // polyline's own properties are its vertices'.
    const std::string_view layer = c.layer.empty() ? std::string_view("0") : std::string_view(c.layer);
    auto part_head = [&](std::string_view type) {
      w.text(0, type);
      w.text(5, w.new_handle());
      w.text(330, own);
      w.text(100, "AcDbEntity");
      w.text(8, layer);
    };
    for (const geom::Vec3& v : p3->points) {
      part_head("VERTEX");
      w.text(100, "AcDbVertex");
      w.text(100, "AcDb3dPolylineVertex");
      w.push_point_pairs(10, v);
      w.push_int_pair(70, 32);
    }
    part_head("SEQEND");
  } else if (const auto* r = e.kind.get_if<doc::Region>()) {
    write_region(a, e, *r);
  }
}

}  // namespace quodra::io
