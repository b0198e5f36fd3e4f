// The fields of the geometry kinds' forms: curves, polylines, splines, rays, solids,
// faces, hatches, regions, helices, multilines and wipeouts. Each writes the keys that
// follow the "type" tag, in the form's order, to any sink of emitter.h.
#pragma once

#include "doc/entity/entity.h"
#include "engine/forms/form_parts.h"

namespace quodra::engine::forms {

// Overload resolution on the second argument picks the function for a kind, and E can be any sink
// with the emitter calls. The overloads write only key and value pairs, without begin_object or
// end_object, so the caller must have an object open and close it afterwards. Keys reach the sink
// in call order, so moving a line here can change the order in written text.
template <class E>
void fields(E& e, const doc::Line& v) {
  kpoint3(e, "a", v.a);
  kpoint3(e, "b", v.b);
}
template <class E>
void fields(E& e, const doc::Point& v) {
  kpoint3(e, "p", v.p);
  kreal(e, "angle", v.angle);
}
template <class E>
void fields(E& e, const doc::Circle& v) {
  kpoint3(e, "center", v.center);
  kreal(e, "radius", v.radius);
}
template <class E>
void fields(E& e, const doc::Arc& v) {
  kpoint3(e, "center", v.center);
  kreal(e, "radius", v.radius);
  kreal(e, "start", v.start);
  kreal(e, "end", v.end);
}
template <class E>
void fields(E& e, const doc::Ellipse& v) {
  kpoint3(e, "center", v.center);
  kpoint3(e, "major", v.major);
  kreal(e, "ratio", v.ratio);
  kreal(e, "start", v.start);
  kreal(e, "end", v.end);
}

/// The polyline vertex form, shared by polylines and boundary loops.
template <class E>
void poly_vertex(E& e, const doc::PolyVertex& v) {
  // Opens and closes its own object, unlike the fields overloads, because a vertex stands as an
  // array element and has no key.
  e.begin_object();
  kpoint2(e, "p", v.p);
  kreal(e, "bulge", v.bulge);
  kreal(e, "start_width", v.start_width);
  kreal(e, "end_width", v.end_width);
  e.end_object();
}
// R is left open so that a polyline and a hatch loop can each pass their own list type. An empty
// list still gives the key, with an empty array.
template <class E, class R>
void kpoly_vertices(E& e, std::string_view k, const R& list) {
  e.key(k);
  e.begin_array();
  for (const auto& v : list) poly_vertex(e, v);
  e.end_array();
}

template <class E>
void fields(E& e, const doc::LwPolyline& v) {
  kpoly_vertices(e, "vertices", v.vertices);
  kbool(e, "closed", v.closed);
  kreal(e, "const_width", v.const_width);
  kreal(e, "elevation", v.elevation);
  kbool(e, "plinegen", v.plinegen);
}
template <class E>
void fields(E& e, const doc::Polyline3d& v) {
  kpoints3(e, "points", v.points);
  kbool(e, "closed", v.closed);
  // A plain 3D polyline ends here, with neither a polyface nor a faces key. Entries in v.faces are
  // dropped without notice while the flag is off.
  if (!v.polyface) return;
  kbool(e, "polyface", true);
  e.key("faces");
  e.begin_array();
  // One inner array per face, with signed numbers passed through unchanged: a face holding 1, 2,
  // 3, -4 gives [1,2,3,-4].
  for (const doc::MeshFace& f : v.faces) {
    e.begin_array();
    for (std::int32_t i : f) e.i64(i);
    e.end_array();
  }
  e.end_array();
}

inline std::string_view knot_spacing_name(geom::KnotSpacing k) {
  switch (k) {
    case geom::KnotSpacing::Chord: return "Chord";
    case geom::KnotSpacing::SqrtChord: return "SqrtChord";
    case geom::KnotSpacing::Uniform: return "Uniform";
  }
  // Reached only by a value that matches no case, which then reads as Chord. A new enumerator
  // needs its own case, or it would be written under this name.
  return "Chord";
}

// Control and fit points are written as 2D points, and all the lists are written even when the
// spline uses only some of them.
template <class E>
void fields(E& e, const doc::Spline& v) {
  ku64(e, "degree", v.degree);
  kreals(e, "knots", v.knots);
  kpoints2(e, "control", v.control);
  kreals(e, "weights", v.weights);
  kpoints2(e, "fit", v.fit);
  kbool(e, "closed", v.closed);
  // The options object is written whether or not there are fit points. Its "knots" is a spacing
  // name, while the outer "knots" is the list of reals; they do not clash because they sit in
  // different objects.
  e.key("fit_opts");
  e.begin_object();
  kstr(e, "knots", knot_spacing_name(v.fit_opts.knots));
  kopt_point2(e, "start_tangent", v.fit_opts.start_tangent);
  kopt_point2(e, "end_tangent", v.fit_opts.end_tangent);
  kreal(e, "tolerance", v.fit_opts.tolerance);
  e.end_object();
}

inline std::string_view helix_constrain_name(doc::HelixConstrain c) {
  switch (c) {
    case doc::HelixConstrain::TurnHeight: return "turnHeight";
    case doc::HelixConstrain::Turns: return "turns";
    case doc::HelixConstrain::Height: return "height";
  }
  // The fallback here is "turns", the second case, whereas the other name functions in this header
  // fall back to their first case.
  return "turns";
}

// These keys are in camel case while the members are not: base_radius is written as "baseRadius".
// The literals alone fix the form, so a member can be renamed without changing the output.
template <class E>
void fields(E& e, const doc::Helix& v) {
  kpoint3(e, "center", v.center);
  kreal(e, "baseRadius", v.base_radius);
  kreal(e, "topRadius", v.top_radius);
  kreal(e, "height", v.height);
  kreal(e, "turns", v.turns);
  kreal(e, "startAngle", v.start_angle);
  kbool(e, "ccw", v.ccw);
  kstr(e, "constrain", helix_constrain_name(v.constrain));
}

/// Ray and XLine share their fields; only the tag differs.
template <class E>
void fields(E& e, const doc::RayLine& v) {
  kpoint3(e, "base", v.base);
  kpoint3(e, "dir", v.dir);
}
template <class E>
void fields(E& e, const doc::Ray& v) {
  // The cast selects the RayLine overload. Without it the call would match this same template
  // again and recurse without end.
  fields(e, static_cast<const doc::RayLine&>(v));
}
template <class E>
void fields(E& e, const doc::XLine& v) {
  fields(e, static_cast<const doc::RayLine&>(v));
}

/// Solid and Trace share their fields.
template <class E>
void fields(E& e, const doc::Solid& v) {
  kpoints3(e, "corners", v.corners);
}
template <class E>
void fields(E& e, const doc::Trace& v) {
  // The cast to the base is needed for the same reason as in the Ray overload: a plain call would
  // choose this function again.
  fields(e, static_cast<const doc::Solid&>(v));
}
template <class E>
void fields(E& e, const doc::Face3d& v) {
  kpoints3(e, "corners", v.corners);
  // Written as one unsigned number; the edges are not split into separate flags.
  ku64(e, "hidden_edges", v.hidden_edges);
}

template <class E>
void hatch_loop(E& e, const doc::HatchLoop& l) {
  e.begin_object();
  kpoly_vertices(e, "vertices", l.vertices);
  kbool(e, "outer", l.outer);
  // The key is absent when the loop has no sources, so a reader must take a missing "sources" as
  // an empty list.
  if (!l.sources.empty()) {
    e.key("sources");
    e.begin_array();
    for (auto h : l.sources) e.u64(h.value);
    e.end_array();
  }
  e.end_object();
}
// Shared by hatches and regions, so a change to the loop form reaches both, including a region's
// "modelerLoops".
template <class E, class R>
void kloops(E& e, std::string_view k, const R& loops) {
  e.key(k);
  e.begin_array();
  for (const auto& l : loops) hatch_loop(e, l);
  e.end_array();
}

template <class E>
void fields(E& e, const doc::Hatch& v) {
  kstr(e, "pattern", v.pattern);
  kbool(e, "solid", v.solid);
  kloops(e, "loops", v.loops);
  kreal(e, "scale", v.scale);
  kreal(e, "angle", v.angle);
  kbool(e, "associative", v.associative);
  ku64(e, "style", v.style);
  kreal(e, "elevation", v.elevation);
  // The key goes out before the test because both branches supply its value, an object or null.
  // Unlike "sources" or "patternLines", it is present in each hatch.
  e.key("gradient");
  if (v.gradient) {
    e.begin_object();
    kstr(e, "name", v.gradient->name);
    kcolor(e, "color1", v.gradient->color1);
    kcolor(e, "color2", v.gradient->color2);
    kreal(e, "angle", v.gradient->angle);
    kbool(e, "centered", v.gradient->centered);
    e.end_object();
  } else {
    e.null();
  }
  kpoint2(e, "origin", v.origin);
  kopt_color(e, "background", v.background);
  // Left out when there are no lines, for example for a hatch described by its pattern name alone.
  if (!v.pattern_lines.empty()) {
    e.key("patternLines");
    e.begin_array();
    for (const auto& p : v.pattern_lines) {
      e.begin_object();
      kreal(e, "angle", p.angle);
      // pair2 takes no key, so the key must be written just before it; the same holds for "delta".
      e.key("origin");
      pair2(e, p.origin);
      e.key("delta");
      pair2(e, p.delta);
      kreals(e, "dashes", p.dashes);
      e.end_object();
    }
    e.end_array();
  }
}

template <class E>
void fields(E& e, const doc::Region& v) {
  kloops(e, "loops", v.loops);
  // Without modeler data the form ends after "loops". The modeler loops are then skipped too, even
  // if the list has entries, so the two last keys appear together or not at all.
  if (v.modeler.empty()) return;
  kraw_tags(e, "modeler", v.modeler);
  kloops(e, "modelerLoops", v.modeler_loops);
}

template <class E>
void mline_caps(E& e, const doc::MLineCaps& c) {
  // Writes a bare object, so the caller must write the key first, as mline_style does with
  // "startCaps" and "endCaps".
  e.begin_object();
  kbool(e, "line", c.line);
  kbool(e, "outerArc", c.outer_arc);
  kbool(e, "innerArcs", c.inner_arcs);
  kreal(e, "angle", c.angle);
  e.end_object();
}

/// The multiline style as a stand-alone object.
template <class E>
void mline_style(E& e, const doc::MLineStyle& s) {
  e.begin_object();
  kstr(e, "name", s.name);
  kstr(e, "description", s.description);
  e.key("elements");
  e.begin_array();
  for (const auto& el : s.elements) {
    e.begin_object();
    kreal(e, "offset", el.offset);
    kcolor(e, "color", el.color);
    kstr(e, "linetype", el.linetype);
    e.end_object();
  }
  e.end_array();
  e.key("startCaps");
  mline_caps(e, s.start_caps);
  e.key("endCaps");
  mline_caps(e, s.end_caps);
  kbool(e, "joints", s.joints);
  kopt_color(e, "fill", s.fill);
  e.end_object();
}

inline std::string_view mline_justification_name(doc::MLineJustification j) {
  switch (j) {
    case doc::MLineJustification::Top: return "top";
    case doc::MLineJustification::Zero: return "zero";
    case doc::MLineJustification::Bottom: return "bottom";
  }
  // A value outside the three cases is written as "top".
  return "top";
}

template <class E>
void fields(E& e, const doc::MLine& v) {
  kstr(e, "style", v.style);
  // The full style record follows the style's name, through the same function that writes it as a
  // stand-alone object, so a change there alters both outputs.
  e.key("def");
  mline_style(e, v.def);
  kreal(e, "scale", v.scale);
  kstr(e, "justification", mline_justification_name(v.justification));
  kbool(e, "closed", v.closed);
  kbool(e, "noStartCaps", v.no_start_caps);
  kbool(e, "noEndCaps", v.no_end_caps);
  e.key("vertices");
  e.begin_array();
  for (const auto& vx : v.vertices) {
    e.begin_object();
    kpoint3(e, "p", vx.p);
    // A vertex without cuts is written with "p" alone. Otherwise each cut names its element by
    // number and carries its own start and end.
    if (!vx.cuts.empty()) {
      e.key("cuts");
      e.begin_array();
      for (const auto& c : vx.cuts) {
        e.begin_object();
        ku64(e, "element", c.element);
        kreal(e, "start", c.start);
        kreal(e, "end", c.end);
        e.end_object();
      }
      e.end_array();
    }
    e.end_object();
  }
  e.end_array();
}

template <class E>
void fields(E& e, const doc::Wipeout& v) {
  kpoints2(e, "boundary", v.boundary);
}

}  // namespace quodra::engine::forms
