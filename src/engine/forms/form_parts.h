// The small shapes every form is built from: reals, the point shapes, colours,
// lineweights, transparency, extended-data items and the common properties, written to
// any sink of emitter.h (text, value or finite check).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "doc/common.h"
#include "doc/properties.h"

namespace quodra::engine::forms {

using doc::Vec2;
using doc::Vec3;

// The caller must already be where a value is allowed: after a key, inside an array or at the
// root. The keys are the ones p3 in entity_read.cpp requires, so renaming one breaks reading back.
template <class E>
void point3(E& e, const Vec3& p) {
  e.begin_object();
  e.key("x");
  e.real(p.x);
  e.key("y");
  e.real(p.y);
  e.key("z");
  e.real(p.z);
  e.end_object();
}

template <class E>
void point2(E& e, const Vec2& p) {
  e.begin_object();
  e.key("x");
  e.real(p.x);
  e.key("y");
  e.real(p.y);
  e.end_object();
}

/// The point pair: [x, y].
template <class E>
void pair2(E& e, const Vec2& p) {
  e.begin_array();
  e.real(p.x);
  e.real(p.y);
  e.end_array();
}

// The k-prefixed helpers write one key and its one value, and so belong inside an open object.
// Calling one inside an array, or right after another key, would break the key and value pairing
// that the sink relies on.
template <class E>
void kreal(E& e, std::string_view k, double v) {
  e.key(k);
  e.real(v);
}
template <class E>
void kbool(E& e, std::string_view k, bool v) {
  e.key(k);
  e.boolean(v);
}
template <class E>
void kstr(E& e, std::string_view k, std::string_view v) {
  e.key(k);
  e.str(v);
}
template <class E>
void ku64(E& e, std::string_view k, std::uint64_t v) {
  e.key(k);
  e.u64(v);
}

/// The first step of every tagged form: opens the object and writes its tag entry, then
/// hands the object under construction on to the kind's field writer. `field_count`, the
/// fields that will follow, is a sizing hint only.
template <class E>
E& json_tagged_variant_begin(E& e, std::string_view tag_key, std::string_view tag, std::size_t field_count) {
  // One more than the caller's count, for the tag entry itself: a form with 2 further fields
  // reserves 3. The call comes before the object is opened.
  e.reserve_fields(field_count + 1);
  // No matching end_object in this function: the object stays open for the field writer, and
  // whoever finishes the form must close it.
  e.begin_object();
  kstr(e, tag_key, tag);
  return e;
}
template <class E>
void kpoint3(E& e, std::string_view k, const Vec3& v) {
  e.key(k);
  point3(e, v);
}
template <class E>
void kpoint2(E& e, std::string_view k, const Vec2& v) {
  e.key(k);
  point2(e, v);
}
// An empty optional is written as null and the key is kept. The reader fetches such fields with
// at(), so leaving the key out would fail as a missing field.
template <class E>
void kopt_point3(E& e, std::string_view k, const std::optional<Vec3>& v) {
  e.key(k);
  if (v)
    point3(e, *v);
  else
    e.null();
}
template <class E>
void kopt_point2(E& e, std::string_view k, const std::optional<Vec2>& v) {
  e.key(k);
  if (v)
    point2(e, *v);
  else
    e.null();
}
// Works with any range whose items convert to double. An empty range still gives the key with an
// empty array, which a reader of a required list accepts.
template <class E, class R>
void kreals(E& e, std::string_view k, const R& list) {
  e.key(k);
  e.begin_array();
  for (double v : list) e.real(v);
  e.end_array();
}
template <class E, class R>
void kpoints3(E& e, std::string_view k, const R& list) {
  e.key(k);
  e.begin_array();
  for (const auto& p : list) point3(e, p);
  e.end_array();
}
template <class E, class R>
void kpoints2(E& e, std::string_view k, const R& list) {
  e.key(k);
  e.begin_array();
  for (const auto& p : list) point2(e, p);
  e.end_array();
}

/// {"kind": ..., "value": ...}; value only for index and true colours.
template <class E>
void color(E& e, const doc::Color& c) {
  e.begin_object();
  e.key("kind");
  // The alternative held decides the form at compile time. Index 3 gives {"kind": "index",
  // "value": 3}; red gives {"kind": "true", "value": [255, 0, 0]}.
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, doc::Color::ByLayer>) {
          e.str("byLayer");
        } else if constexpr (std::is_same_v<T, doc::Color::ByBlock>) {
          e.str("byBlock");
        } else if constexpr (std::is_same_v<T, doc::Color::Index>) {
          e.str("index");
          e.key("value");
          e.u64(v.value);
        } else {
          // The last branch takes whatever alternative is not named above and expects r, g and b
          // in its value. A new colour alternative therefore needs its own branch before this one.
          e.str("true");
          e.key("value");
          e.begin_array();
          e.u64(v.value.r);
          e.u64(v.value.g);
          e.u64(v.value.b);
          e.end_array();
        }
      },
      c.v);
  e.end_object();
}

template <class E>
void kcolor(E& e, std::string_view k, const doc::Color& c) {
  e.key(k);
  color(e, c);
}
// Null here means that no colour was given, which differs from a colour of kind "byLayer".
template <class E>
void kopt_color(E& e, std::string_view k, const std::optional<doc::Color>& c) {
  e.key(k);
  if (c)
    color(e, *c);
  else
    e.null();
}

/// "byLayer", "byBlock", "default" or {"mm100": n}.
template <class E>
void lineweight(E& e, const doc::Lineweight& lw) {
  // Named settings are bare strings and an explicit weight is a one-key object, so the two cannot
  // be confused: a value of 25 gives {"mm100": 25}.
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, doc::Lineweight::ByLayer>) {
          e.str("byLayer");
        } else if constexpr (std::is_same_v<T, doc::Lineweight::ByBlock>) {
          e.str("byBlock");
        } else if constexpr (std::is_same_v<T, doc::Lineweight::Default>) {
          e.str("default");
        } else {
          e.begin_object();
          ku64(e, "mm100", v.value);
          e.end_object();
        }
      },
      lw.v);
}

/// "byLayer", "byBlock" or {"percent": n}.
template <class E>
void transparency(E& e, const doc::Transparency& t) {
  // Same layout as lineweight, but with no "default" case; a value of 50 gives {"percent": 50}.
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, doc::Transparency::ByLayer>) {
          e.str("byLayer");
        } else if constexpr (std::is_same_v<T, doc::Transparency::ByBlock>) {
          e.str("byBlock");
        } else {
          e.begin_object();
          ku64(e, "percent", v.value);
          e.end_object();
        }
      },
      t.v);
}

template <class E>
void raw_tag(E& e, const doc::RawTag& t) {
  e.begin_object();
  e.key("code");
  // Written through the signed call, since a code may be negative; the reader accepts it within 32
  // bits.
  e.i64(t.code);
  kstr(e, "value", t.value);
  e.end_object();
}

template <class E, class R>
void kraw_tags(E& e, std::string_view k, const R& tags) {
  e.key(k);
  e.begin_array();
  for (const auto& t : tags) raw_tag(e, t);
  e.end_array();
}

/// The common-property form; the two lists only when not empty.
template <class E>
void common(E& e, const doc::Common& c) {
  // The keys up to "plotStyle" are written unconditionally because read_common requires each of
  // them; dropping one, even at its default value, would make the result unreadable there.
  e.begin_object();
  kstr(e, "layer", c.layer);
  kcolor(e, "color", c.color);
  kstr(e, "linetype", c.linetype);
  e.key("lineweight");
  lineweight(e, c.lineweight);
  kreal(e, "ltscale", c.ltscale());
  e.key("transparency");
  transparency(e, c.transparency);
  kbool(e, "visible", c.visible);
  kreal(e, "thickness", c.thickness());
  kpoint3(e, "extrusion", c.extrusion());
  kstr(e, "plotStyle", c.plot_style());
  // Omitting the empty list loses nothing, as read_common treats an absent key as no items.
  if (!c.anno_scales().empty()) {
    e.key("annoScales");
    e.begin_array();
    for (const auto& s : c.anno_scales()) {
      e.begin_object();
      kstr(e, "name", s.name);
      kreal(e, "paperUnits", s.paper_units);
      kreal(e, "drawingUnits", s.drawing_units);
      e.end_object();
    }
    e.end_array();
  }
  if (!c.xdata().empty()) kraw_tags(e, "xdata", c.xdata());
  e.end_object();
}

}  // namespace quodra::engine::forms
