// Geometry records of multilines, hatches, regions, solids, traces, 3D faces and
// wipeouts: the kinds that outline or fill an area.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "doc/common.h"
#include "doc/handle.h"
#include "doc/mline_style.h"
#include "geom/spline.h"

namespace quodra::doc {

using geom::PolyVertex;

struct MLineCut {
  std::uint64_t element = 0;  // index into the style's elements
  double start = 0.0;         // hidden stretch, as distances from the segment's start
  double end = 0.0;
  friend bool operator==(const MLineCut&, const MLineCut&) = default;
};

struct MLineVertex {
  Vec3 p;
  std::vector<MLineCut> cuts;  // cuts of the segment that starts here
  friend bool operator==(const MLineVertex&, const MLineVertex&) = default;
};

enum class MLineJustification : std::uint8_t { Top, Zero, Bottom };

struct MLine {
  std::string style = "STANDARD";
  MLineStyle def = standard_mline_style();  // the style it was made with
  double scale = 1.0;                       // negative after a mirror
  MLineJustification justification = MLineJustification::Top;
  bool closed = false;
  bool no_start_caps = false;
  bool no_end_caps = false;
  std::vector<MLineVertex> vertices;
  friend bool operator==(const MLine&, const MLine&);
};

/// One boundary edge of a hatch loop as a file gave it: a line, a circular arc, an
/// elliptical arc or a spline (angles in radians, counter-clockwise unless `ccw` is
/// false, where the file's angles were measured clockwise).
struct HatchEdge {
  struct Line {
    Vec2 a, b;
    friend bool operator==(const Line&, const Line&) = default;
  };
  struct Arc {
    Vec2 center;
    double radius = 0.0;
    double start = 0.0, end = 0.0;
    bool ccw = true;
    friend bool operator==(const Arc&, const Arc&) = default;
  };
  struct EllipseArc {
    Vec2 center;
    Vec2 major;  // end of the major axis, from the centre
    double ratio = 1.0;
    double start = 0.0, end = 0.0;
    bool ccw = true;
    friend bool operator==(const EllipseArc&, const EllipseArc&) = default;
  };
  std::variant<Line, Arc, EllipseArc, geom::Spline> v;
  friend bool operator==(const HatchEdge&, const HatchEdge&) = default;
};

/// A boundary loop of a hatch or region, always treated as closed. `vertices` is the
/// outline every consumer uses; `edges` keeps the exact curves the loop was read from,
/// and counts only while `vertices` is still their flattening (an edit that changes the
/// vertices leaves the edges stale, and the writer then goes by the vertices).
struct HatchLoop {
  std::vector<PolyVertex> vertices;
  bool outer = true;            // an outer loop rather than a hole
  std::vector<Handle> sources;  // boundary objects it was made from
  std::vector<HatchEdge> edges;
  /// How many of the spline edges, in order, `vertices` holds as points along the curve;
  /// the later ones it holds as their control points (a file too large to flatten all).
  std::size_t splines_flattened = SIZE_MAX;
  friend bool operator==(const HatchLoop&, const HatchLoop&);
};

/// An independent copy of the loop: its vertices, edges, source handles and flags.
inline HatchLoop clone_hatch_loop(const HatchLoop& loop) { return loop; }

/// One line family of a hatch pattern; its angle is in degrees, relative to the
/// hatch's own angle (the only entity angle not held in radians).
struct PatternLine {
  double angle = 0.0;
  Vec2 origin;
  Vec2 delta;
  std::vector<double> dashes;
  friend bool operator==(const PatternLine&, const PatternLine&) = default;
};

struct Gradient {
  std::string name = "LINEAR";
  Color color1 = Color::index(5);
  Color color2 = Color::index(2);
  double angle = 0.0;
  bool centered = true;
  friend bool operator==(const Gradient&, const Gradient&);
};

struct Hatch {
  std::string pattern = "SOLID";
  bool solid = true;
  std::vector<HatchLoop> loops;
  double scale = 1.0;
  double angle = 0.0;
  bool associative = false;
  std::uint8_t style = 0;  // 0 normal, 1 outermost, 2 ignore inner islands
  double elevation = 0.0;
  std::optional<Gradient> gradient;
  Vec2 origin;
  std::optional<Color> background;
  std::vector<PatternLine> pattern_lines;
  friend bool operator==(const Hatch&, const Hatch&);
};

/// An independent copy of the hatch, every field with it (pattern, loops, gradient,
/// angle, scale and flags).
inline Hatch clone_hatch(const Hatch& hatch) { return hatch; }

/// Four corners in DXF order: the outline runs first, second, fourth, third.
struct Solid {
  std::array<Vec3, 4> corners{};
  friend bool operator==(const Solid&, const Solid&) = default;
};

/// The trace kind holds a Solid record.
struct Trace : Solid {
  friend bool operator==(const Trace&, const Trace&) = default;
};

struct Face3d {
  std::array<Vec3, 4> corners{};
  std::uint8_t hidden_edges = 0;  // bit flags of the invisible edges
  friend bool operator==(const Face3d&, const Face3d&) = default;
};

/// A region; one read from another program's REGION record also keeps that record's
/// modeler data (its groups after the common head, in file order) with the outline it
/// gave, and is written as that record again while `loops` are still that outline.
struct Region {
  std::vector<HatchLoop> loops;  // outer loops and holes
  std::vector<RawTag> modeler;
  std::vector<HatchLoop> modeler_loops;
  friend bool operator==(const Region&, const Region&);
};

/// True while the region is still the modeler record it was read from.
inline bool region_keeps_modeler_record(const Region& r) { return !r.modeler.empty() && r.loops == r.modeler_loops; }

struct Wipeout {
  std::vector<Vec2> boundary;
  friend bool operator==(const Wipeout&, const Wipeout&) = default;
};

}  // namespace quodra::doc
