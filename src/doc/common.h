// Common: the properties every entity carries whatever its kind.
#pragma once

#include <string>

#include "base/thin_vec.h"
#include "doc/properties.h"
#include "geom/types.h"

namespace quodra::doc {

using geom::Vec2;
using geom::Vec3;

/// Defaults are those of a new entity: layer "0", everything else by layer, linetype
/// scale 1, visible, no thickness, extrusion +z, no annotation scales, no xdata.
/// The two lists are almost always empty, so they cost one pointer each until used.
struct Common {
  std::string layer = "0";
  Color color = Color::by_layer();
  std::string linetype = "ByLayer";
  Lineweight lineweight = Lineweight::by_layer();
  double ltscale = 1.0;
  Transparency transparency = Transparency::by_layer();
  bool visible = true;
  double thickness = 0.0;
  Vec3 extrusion{0.0, 0.0, 1.0};
  std::string plot_style = "ByLayer";
  base::ThinVec<AnnoScale> anno_scales;
  base::ThinVec<RawTag> xdata;
  friend bool operator==(const Common&, const Common&) = default;
};

/// The common properties of a new entity.
inline Common default_common() { return Common{}; }

/// An independent copy (copies are always deep; every string and list is its own).
inline Common clone_entity_common(const Common& c) { return c; }

}  // namespace quodra::doc
