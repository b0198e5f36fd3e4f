// Finds a changed object whose coordinates or lengths are no longer finite.
#include "engine/session/finite_check.h"

#include <cmath>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"

namespace quodra::engine {

namespace {

using namespace quodra::doc;

// Collects whether every coordinate and length of a record is finite.
struct Finite {
  bool ok = true;
  void operator()(double v) { ok = ok && std::isfinite(v); }
  void operator()(const Vec2& p) { (*this)(p.x), (*this)(p.y); }
  void operator()(const Vec3& p) { (*this)(p.x), (*this)(p.y), (*this)(p.z); }
  void operator()(const PolyVertex& v) { (*this)(v.p), (*this)(v.bulge), (*this)(v.start_width), (*this)(v.end_width); }
  template <class T>
  void operator()(const std::vector<T>& list) {
    for (const T& x : list) (*this)(x);
  }
  template <class T>
  void operator()(const std::optional<T>& o) {
    if (o) (*this)(*o);
  }
  void operator()(const Text& t) { (*this)(t.insert), (*this)(t.align_pt), (*this)(t.height), (*this)(t.rotation); }
  void operator()(const MText& m) { (*this)(m.insert), (*this)(m.height), (*this)(m.width), (*this)(m.rotation); }
  void operator()(const Attrib& a) {
    (*this)(a.text);
    if (a.multiline) (*this)(a.multiline->mtext);
  }
  void operator()(const Insert& i) {
    (*this)(i.insert), (*this)(i.scale), (*this)(i.rotation), (*this)(i.col_spacing), (*this)(i.row_spacing);
    (*this)(i.attribs);
  }
  void operator()(const HatchLoop& l) { (*this)(l.vertices); }
};

bool geometry_finite(const EntityKind& kind) {
  Finite f;
  kind.visit([&](const auto& r) {
    using T = std::decay_t<decltype(r)>;
    if constexpr (std::is_same_v<T, Line>) {
      f(r.a), f(r.b);
    } else if constexpr (std::is_same_v<T, Point>) {
      f(r.p);
    } else if constexpr (std::is_same_v<T, Circle>) {
      f(r.center), f(r.radius);
    } else if constexpr (std::is_same_v<T, Arc>) {
      f(r.center), f(r.radius), f(r.start), f(r.end);
    } else if constexpr (std::is_same_v<T, Ellipse>) {
      f(r.center), f(r.major), f(r.ratio);
    } else if constexpr (std::is_same_v<T, LwPolyline>) {
      f(r.vertices), f(r.const_width), f(r.elevation);
    } else if constexpr (std::is_same_v<T, Polyline3d>) {
      f(r.points);
    } else if constexpr (std::is_same_v<T, Spline>) {
      f(r.control), f(r.fit);
    } else if constexpr (std::is_same_v<T, Helix>) {
      f(r.center), f(r.base_radius), f(r.top_radius), f(r.height);
    } else if constexpr (std::is_same_v<T, Ray> || std::is_same_v<T, XLine>) {
      f(r.base), f(r.dir);
    } else if constexpr (std::is_same_v<T, Text> || std::is_same_v<T, MText> || std::is_same_v<T, AttDef> ||
                         std::is_same_v<T, Insert>) {
      f(r);
    } else if constexpr (std::is_same_v<T, Dimension>) {
      f(r.defpt), f(r.text_mid), f(r.p13), f(r.p14), f(r.p15), f(r.p16);
    } else if constexpr (std::is_same_v<T, MLine>) {
      for (const MLineVertex& v : r.vertices) f(v.p);
      f(r.scale);
    } else if constexpr (std::is_same_v<T, Leader>) {
      f(r.vertices);
    } else if constexpr (std::is_same_v<T, MLeader>) {
      for (const auto& l : r.leaders) f(l);
      f(r.landing), f(r.text), f(r.block);
    } else if constexpr (std::is_same_v<T, Hatch> || std::is_same_v<T, Region>) {
      f(r.loops);
    } else if constexpr (std::is_same_v<T, Solid> || std::is_same_v<T, Trace> || std::is_same_v<T, Face3d>) {
      for (const Vec3& c : r.corners) f(c);
    } else if constexpr (std::is_same_v<T, Viewport>) {
      f(r.center), f(r.width), f(r.height);
    } else if constexpr (std::is_same_v<T, Image>) {
      f(r.insert), f(r.u), f(r.v);
    } else if constexpr (std::is_same_v<T, Wipeout>) {
      f(r.boundary);
    } else if constexpr (std::is_same_v<T, Table>) {
      f(r.insert), f(r.col_widths), f(r.row_heights);
    } else if constexpr (std::is_same_v<T, Tolerance>) {
      f(r.insert), f(r.dir);
    }
  });
  return f.ok;
}

std::optional<Handle> scan(const EntityStore& before, const EntityStore& after) {
  std::optional<Handle> found;
  for (const SharedChunk& chunk : after.chunks()) {
    for (const SharedEntity& e : chunk->entities) {
      const SharedEntity* old = before.find(e->handle);
      if (old && *old == e) continue;  // the same record: unchanged
      if (!geometry_finite(e->kind)) return e->handle;
    }
  }
  return found;
}

}  // namespace

std::optional<Handle> find_non_finite_object(const Drawing& before, const Drawing& after) {
  if (auto h = scan(before.model, after.model)) return h;
  for (const DrawingLayout& layout : after.layouts) {
    const EntityStore* old = space_entities(before, std::string_view(layout.name));
    static const EntityStore kEmpty;
    if (auto h = scan(old ? *old : kEmpty, layout.entities)) return h;
  }
  return std::nullopt;
}

}  // namespace quodra::engine
