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
/// The properties nearly every entity has at their defaults: linetype scale 1, thickness 0,
/// extrusion +z, plot style "ByLayer", no annotation scales and no extended data. While all
/// are at their defaults they cost one empty pointer; once any of them differs (the reals
/// compared to the bit, so −0 and NaN count as set) all are held apart together.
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
  const SharedName& plot_style() const { return v_ ? v_->plot_style : defaults().plot_style; }
  const base::ThinVec<AnnoScale>& anno_scales() const { return v_ ? v_->anno_scales : defaults().anno_scales; }
  const base::ThinVec<RawTag>& xdata() const { return v_ ? v_->xdata : defaults().xdata; }
  void set_ltscale(double v) { change([&](Values& x) { x.ltscale = v; }); }
  void set_thickness(double v) { change([&](Values& x) { x.thickness = v; }); }
  void set_extrusion(const Vec3& v) { change([&](Values& x) { x.extrusion = v; }); }
  void set_plot_style(const SharedName& v) { change([&](Values& x) { x.plot_style = v; }); }
  void set_anno_scales(base::ThinVec<AnnoScale> v) {
    if (!v_ && v.empty()) return;  // the common case of a read: nothing to hold
    change([&](Values& x) { x.anno_scales = std::move(v); });
  }
  void set_xdata(base::ThinVec<RawTag> v) {
    if (!v_ && v.empty()) return;
    change([&](Values& x) { x.xdata = std::move(v); });
  }
  // The lists for editing in place; the values are held apart from here on.
  base::ThinVec<AnnoScale>& anno_scales_mut() { return held().anno_scales; }
  base::ThinVec<RawTag>& xdata_mut() { return held().xdata; }
  bool held_apart() const { return v_ != nullptr; }

  /// Equal when each value is equal (reals as reals: +0 equals −0, NaN equals nothing),
  /// whether held apart or not.
  friend bool operator==(const RareProps& a, const RareProps& b) {
    if (!a.v_ && !b.v_) return true;
    return a.ltscale() == b.ltscale() && a.thickness() == b.thickness() && a.extrusion() == b.extrusion() &&
           a.plot_style() == b.plot_style() && a.anno_scales() == b.anno_scales() && a.xdata() == b.xdata();
  }

 private:
  struct Values {
    double ltscale = 1.0;
    double thickness = 0.0;
    Vec3 extrusion{0.0, 0.0, 1.0};
    SharedName plot_style = "ByLayer";
    base::ThinVec<AnnoScale> anno_scales;
    base::ThinVec<RawTag> xdata;
  };
  static const Values& defaults() {
    static const Values d{};
    return d;
  }
  static bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }
  static bool is_default(const Values& x) {
    return same_bits(x.ltscale, 1.0) && same_bits(x.thickness, 0.0) && same_bits(x.extrusion.x, 0.0) &&
           same_bits(x.extrusion.y, 0.0) && same_bits(x.extrusion.z, 1.0) && x.plot_style == defaults().plot_style &&
           x.anno_scales.empty() && x.xdata.empty();
  }
  Values& held() {
    if (!v_) v_ = std::make_unique<Values>(defaults());
    return *v_;
  }
  template <class F>
  void change(F&& f) {
    if (!v_) {
      Values x = defaults();
      f(x);
      if (!is_default(x)) v_ = std::make_unique<Values>(std::move(x));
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
/// The names are shared, one pointer each; the properties that nearly every entity has
/// at their defaults share one pointer that stays empty while they are. The order of the
/// fields packs the small ones at the end: every entity of a drawing carries this.
struct Common {
  SharedName layer = "0";
  SharedName linetype = "ByLayer";
  Color color = Color::by_layer();
  Lineweight lineweight = Lineweight::by_layer();
  Transparency transparency = Transparency::by_layer();
  bool visible = true;

  double ltscale() const { return rare_.ltscale(); }
  double thickness() const { return rare_.thickness(); }
  const Vec3& extrusion() const { return rare_.extrusion(); }
  const SharedName& plot_style() const { return rare_.plot_style(); }
  const base::ThinVec<AnnoScale>& anno_scales() const { return rare_.anno_scales(); }
  const base::ThinVec<RawTag>& xdata() const { return rare_.xdata(); }
  void set_ltscale(double v) { rare_.set_ltscale(v); }
  void set_thickness(double v) { rare_.set_thickness(v); }
  void set_extrusion(const Vec3& v) { rare_.set_extrusion(v); }
  void set_plot_style(const SharedName& v) { rare_.set_plot_style(v); }
  void set_anno_scales(base::ThinVec<AnnoScale> v) { rare_.set_anno_scales(std::move(v)); }
  void set_xdata(base::ThinVec<RawTag> v) { rare_.set_xdata(std::move(v)); }
  /// The lists for editing in place (the rare values are held apart from here on; set
  /// them back through the setters to give that up again).
  base::ThinVec<AnnoScale>& anno_scales_mut() { return rare_.anno_scales_mut(); }
  base::ThinVec<RawTag>& xdata_mut() { return rare_.xdata_mut(); }
  /// Whether the rare values take memory of their own (not while all are at their defaults).
  bool rare_held_apart() const { return rare_.held_apart(); }

  friend bool operator==(const Common&, const Common&) = default;

 private:
  detail::RareProps rare_;
};

/// The common properties of a new entity.
inline Common default_common() { return Common{}; }

/// An independent copy (copies are always deep; every string and list is its own).
inline Common clone_entity_common(const Common& c) { return c; }

}  // namespace quodra::doc
