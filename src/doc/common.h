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

namespace detail {
/// An entity's linetype scale, thickness and extrusion. Nearly every entity has them at
/// their defaults (1, 0, +z), which costs one empty pointer here; once any of them differs
/// from its default to the bit (−0 and NaN included), the three are held apart together.
class RareProps {
 public:
  RareProps() = default;
  RareProps(const RareProps& other) { if (other.v_) v_ = std::make_unique<Values>(*other.v_); }
  RareProps(RareProps&&) noexcept = default;
  RareProps& operator=(const RareProps& other) {
    if (this != &other) v_ = other.v_ ? std::make_unique<Values>(*other.v_) : nullptr;
    return *this;
  }
  RareProps& operator=(RareProps&&) noexcept = default;

  double ltscale() const { return v_ ? v_->ltscale : 1.0; }
  double thickness() const { return v_ ? v_->thickness : 0.0; }
  const Vec3& extrusion() const { return v_ ? v_->extrusion : defaults().extrusion; }
  void set_ltscale(double v) { change([&](Values& x) { x.ltscale = v; }); }
  void set_thickness(double v) { change([&](Values& x) { x.thickness = v; }); }
  void set_extrusion(const Vec3& v) { change([&](Values& x) { x.extrusion = v; }); }

  /// Equal when each value is equal as a real (+0 equals −0, NaN equals nothing).
  friend bool operator==(const RareProps& a, const RareProps& b) {
    return a.ltscale() == b.ltscale() && a.thickness() == b.thickness() && a.extrusion() == b.extrusion();
  }

 private:
  struct Values {
    double ltscale = 1.0;
    double thickness = 0.0;
    Vec3 extrusion{0.0, 0.0, 1.0};
  };
  static const Values& defaults() {
    static constexpr Values d{};
    return d;
  }
  static bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }
  static bool is_default(const Values& x) {
    return same_bits(x.ltscale, 1.0) && same_bits(x.thickness, 0.0) && same_bits(x.extrusion.x, 0.0) &&
           same_bits(x.extrusion.y, 0.0) && same_bits(x.extrusion.z, 1.0);
  }
  template <class F>
  void change(F&& f) {
    if (!v_) {
      Values x;
      f(x);
      if (!is_default(x)) v_ = std::make_unique<Values>(x);
      return;
    }
    f(*v_);
    if (is_default(*v_)) v_.reset();
  }
  std::unique_ptr<Values> v_;
};
}  // namespace detail

/// Defaults are those of a new entity: layer "0", everything else by layer, linetype
/// scale 1, visible, no thickness, extrusion +z, no annotation scales, no xdata.
/// The two lists are almost always empty, so they cost one pointer each until used; the
/// names are shared, one pointer each; linetype scale, thickness and extrusion share one
/// pointer while all three are at their defaults. The order of the fields packs the small
/// ones at the end: every entity of a drawing carries this.
struct Common {
  SharedName layer = "0";
  SharedName linetype = "ByLayer";
  SharedName plot_style = "ByLayer";
  base::ThinVec<AnnoScale> anno_scales;
  base::ThinVec<RawTag> xdata;
  Color color = Color::by_layer();
  Lineweight lineweight = Lineweight::by_layer();
  Transparency transparency = Transparency::by_layer();
  bool visible = true;

  double ltscale() const { return rare_.ltscale(); }
  double thickness() const { return rare_.thickness(); }
  const Vec3& extrusion() const { return rare_.extrusion(); }
  void set_ltscale(double v) { rare_.set_ltscale(v); }
  void set_thickness(double v) { rare_.set_thickness(v); }
  void set_extrusion(const Vec3& v) { rare_.set_extrusion(v); }

  friend bool operator==(const Common&, const Common&) = default;

 private:
  detail::RareProps rare_;
};

/// The common properties of a new entity.
inline Common default_common() { return Common{}; }

/// An independent copy (copies are always deep; every string and list is its own).
inline Common clone_entity_common(const Common& c) { return c; }

}  // namespace quodra::doc
