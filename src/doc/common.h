// Common: the properties every entity carries whatever its kind.
#pragma once

#include <string>

#include "base/thin_vec.h"
#include "doc/properties.h"
#include "doc/shared_name.h"
#include "geom/types.h"

namespace quodra::doc {

using geom::Vec2;
using geom::Vec3;

/// Defaults are those of a new entity: layer "0", everything else by layer, linetype
/// scale 1, visible, no thickness, extrusion +z, no annotation scales, no xdata.
/// The two lists are almost always empty, so they cost one pointer each until used; the
/// names are shared, one pointer each. The order of the fields packs the small ones at
/// the end: every entity of a drawing carries this.
struct Common {
  SharedName layer = "0";
  SharedName linetype = "ByLayer";
  SharedName plot_style = "ByLayer";
  double ltscale = 1.0;
  double thickness = 0.0;
  Vec3 extrusion{0.0, 0.0, 1.0};
  base::ThinVec<AnnoScale> anno_scales;
  base::ThinVec<RawTag> xdata;
  Color color = Color::by_layer();
  Lineweight lineweight = Lineweight::by_layer();
  Transparency transparency = Transparency::by_layer();
  bool visible = true;
  friend bool operator==(const Common&, const Common&) = default;
};

/// The common properties of a new entity.
inline Common default_common() { return Common{}; }

/// An independent copy (copies are always deep; every string and list is its own).
inline Common clone_entity_common(const Common& c) { return c; }

}  // namespace quodra::doc
