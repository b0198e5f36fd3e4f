// Multiline styles: the parallel lines, caps, joints and fill of a multiline. Every
// multiline entity keeps its own copy of the style it was made with.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "doc/properties.h"

namespace quodra::doc {

struct MLineElement {
  double offset = 0.0;  // signed distance from the vertex line, positive to the left
  Color color = Color::by_layer();
  std::string linetype = "ByLayer";
  friend bool operator==(const MLineElement&, const MLineElement&) = default;
};

struct MLineCaps {
  bool line = false;        // a straight line across all elements
  bool outer_arc = false;   // an arc joining the two outermost elements
  bool inner_arcs = false;  // arcs joining the further pairs, working inwards
  double angle = 1.5707963267948966;  // radians between cap and direction; π/2 is square
  friend bool operator==(const MLineCaps&, const MLineCaps&) = default;
};

/// After normalize_mline_style: 1 to 16 elements sorted by offset, largest first, and
/// cap angles within 10° to 170°.
struct MLineStyle {
  std::string name;
  std::string description;
  std::vector<MLineElement> elements;
  MLineCaps start_caps;
  MLineCaps end_caps;
  bool joints = false;
  std::optional<Color> fill;  // absent: no fill
  friend bool operator==(const MLineStyle&, const MLineStyle&);
};

/// "STANDARD": elements at +0.5 and −0.5 by layer, square caps, no fill, no joints.
MLineStyle standard_mline_style();

/// Brings a style read from a file or given by a command into range.
MLineStyle normalize_mline_style(MLineStyle style);

}  // namespace quodra::doc
