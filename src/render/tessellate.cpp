// Fill triangulation through the GLU tessellator, which handles holes, crossings and
// both winding rules; it runs on the CPU and needs no GL context.
#include "render/tessellate.h"

#include <GL/glu.h>

#include <cmath>
#include <array>
#include <deque>
#include <memory>

namespace quodra::render {

namespace {

using geom::Vec2;

struct Sink {
  std::vector<Vec2> out;
  std::deque<std::array<GLdouble, 3>> extra;  // vertices the tessellator makes at crossings
};

#ifndef CALLBACK
#define CALLBACK
#endif

void CALLBACK on_vertex(void* data, void* sink) {
  const auto* v = static_cast<const GLdouble*>(data);
  static_cast<Sink*>(sink)->out.push_back({v[0], v[1]});
}
void CALLBACK on_edge_flag(GLboolean, void*) {}  // forces plain triangles
void CALLBACK on_combine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* sink) {
  auto* s = static_cast<Sink*>(sink);
  s->extra.push_back({coords[0], coords[1], 0.0});
  *out = s->extra.back().data();
}
void CALLBACK on_error(GLenum, void*) {}

struct TessDeleter {
  void operator()(GLUtesselator* t) const { gluDeleteTess(t); }
};

}  // namespace

std::vector<Vec2> triangulate_polygon(const std::vector<std::vector<Vec2>>& rings, FillRule rule) {
  std::vector<std::vector<std::array<GLdouble, 3>>> coords;
  for (const auto& ring : rings) {
    if (ring.size() < 3) continue;
    std::vector<std::array<GLdouble, 3>> c;
    c.reserve(ring.size());
    bool finite = true;
    for (Vec2 p : ring) {
      if (!geom::is_finite(p)) finite = false;
      c.push_back({p.x, p.y, 0.0});
    }
    if (finite) coords.push_back(std::move(c));
  }
  Sink sink;
  if (coords.empty()) return {};
  std::unique_ptr<GLUtesselator, TessDeleter> tess(gluNewTess());
  if (!tess) return {};
  using Fn = void(CALLBACK*)();
  gluTessCallback(tess.get(), GLU_TESS_VERTEX_DATA, reinterpret_cast<Fn>(&on_vertex));
  gluTessCallback(tess.get(), GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<Fn>(&on_edge_flag));
  gluTessCallback(tess.get(), GLU_TESS_COMBINE_DATA, reinterpret_cast<Fn>(&on_combine));
  gluTessCallback(tess.get(), GLU_TESS_ERROR_DATA, reinterpret_cast<Fn>(&on_error));
  gluTessProperty(tess.get(), GLU_TESS_WINDING_RULE,
                  rule == FillRule::NonZero ? GLU_TESS_WINDING_NONZERO : GLU_TESS_WINDING_ODD);
  gluTessNormal(tess.get(), 0.0, 0.0, 1.0);
  gluTessBeginPolygon(tess.get(), &sink);
  for (auto& ring : coords) {
    gluTessBeginContour(tess.get());
    for (auto& v : ring) gluTessVertex(tess.get(), v.data(), v.data());
    gluTessEndContour(tess.get());
  }
  gluTessEndPolygon(tess.get());
  sink.out.resize(sink.out.size() / 3 * 3);
  return std::move(sink.out);
}

}  // namespace quodra::render
