// Common: the properties every entity carries whatever its kind.
#pragma once

#include <bit>
#include <cstdint>
#include <memory>
#include <string>

#include "base/thin_vec.h"
#include "doc/properties.h"
#include "doc/shared_name.h"
#include "geom/types.h"

namespace quodra::doc {

using geom::Vec2;
using geom::Vec3;

/// The direction of an entity's extrusion. Nearly every entity's is +z, which costs one
/// empty pointer here; any other direction, to the bit (−0 included), is held apart.
/// Reads as the Vec3 it holds; == compares the directions as Vec3 does.
class Extrusion {
 public:
  Extrusion() = default;
  Extrusion(const Vec3& v) { set(v); }  // NOLINT: implicit, an extrusion is its direction
  Extrusion(const Extrusion& other) { if (other.v_) v_ = std::make_unique<Vec3>(*other.v_); }
  Extrusion(Extrusion&&) noexcept = default;
  Extrusion& operator=(const Extrusion& other) {
    if (this != &other) v_ = other.v_ ? std::make_unique<Vec3>(*other.v_) : nullptr;
    return *this;
  }
  Extrusion& operator=(Extrusion&&) noexcept = default;
  Extrusion& operator=(const Vec3& v) {
    set(v);
    return *this;
  }

  const Vec3& get() const { return v_ ? *v_ : plus_z(); }
  operator const Vec3&() const { return get(); }  // NOLINT
  friend bool operator==(const Extrusion& a, const Extrusion& b) { return a.get() == b.get(); }
  friend bool operator==(const Extrusion& a, const Vec3& b) { return a.get() == b; }

 private:
  static const Vec3& plus_z() {
    static constexpr Vec3 z{0.0, 0.0, 1.0};
    return z;
  }
  void set(const Vec3& v) {
    const bool is_plus_z = std::bit_cast<std::uint64_t>(v.x) == 0 && std::bit_cast<std::uint64_t>(v.y) == 0 &&
                           std::bit_cast<std::uint64_t>(v.z) == std::bit_cast<std::uint64_t>(1.0);
    if (is_plus_z) v_.reset();
    else if (v_) *v_ = v;
    else v_ = std::make_unique<Vec3>(v);
  }
  std::unique_ptr<Vec3> v_;
};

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
  Extrusion extrusion;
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
