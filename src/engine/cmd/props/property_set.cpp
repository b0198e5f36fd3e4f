/*
 * Applies one set of property values to many entities in a single edit. set_properties finds the
 * entities, refuses keys that none of their kinds takes, and gathers the parsed values in a
 * PropertyPlan while the drawing is still unchanged; whatever can refuse the call comes before the
 * first write. The entities are then edited in parallel by apply_entity_properties, which sets the
 * common fields and hands over to the setter for the entity's kind. The plan is only read during
 * that step, and it points at the call's arguments, which must outlive it. Setters note the keys
 * they used in an AppliedKeys per thread; the merged set decides which keys come back as ignored.
 */
#include "engine/cmd/props/property_set.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numbers>
#include <tuple>
#include <unordered_set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_reduce.h>

#include "base/ascii.h"
#include "doc/anno_scales.h"
#include "doc/dim_overrides.h"
#include "doc/dim_style.h"
#include "doc/drawing_lookup.h"
#include "doc/entity/transform.h"
#include "doc/record_equality.h"
#include "engine/args/call_args.h"
#include "engine/args/loose_key.h"
#include "engine/args/property_values.h"
#include "engine/args/result_listings.h"
#include "engine/args/text_justification.h"
#include "engine/cmd/props/props_internal.h"
#include "engine/draw/draw_call_helpers.h"
#include "engine/entities/entity_places.h"
#include "engine/forms/entity_names.h"
#include "engine/hatches/user_hatch_patterns.h"
#include "engine/names/layer_names.h"
#include "engine/plotting/plot_style_names.h"
#include "engine/properties/dimension_rows.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "engine/sysvars/drawing_helpers.h"
#include "engine/sysvars/sysvar_tables.h"

namespace quodra::engine {

// Returns null both for arguments that are not an object and for a key that is absent. A key given
// as JSON null yields a valid pointer to that null, so callers that treat null as "not given" have
// to test for it. The pointer is good only while `args` is alive and unchanged.
const Json* props_detail::member(const Json& args, std::string_view key) {
  if (!args.is_object()) return nullptr;
  auto it = args.find(key);
  return it == args.end() ? nullptr : &*it;
}

namespace {

using props_detail::aligned_or_fit;
using props_detail::kDegToRad;
using props_detail::kTurn;
using props_detail::member;

// The call name put into the errors raised here and passed to the shared argument readers.
constexpr std::string_view kCommand = "properties.set";

// These keys are accepted for any kind. build_plan also uses the list to decide whether a kind
// setter runs at all: a call holding only these keys stops after set_common_props, so a key that a
// kind setter reads must not be added here.
constexpr std::array<std::string_view, 10> kCommonKeys = {
    "layer", "color", "linetype", "lineweight", "ltscale", "thickness", "transparency", "plotStyle", "visible",
    "annotative"};

// The list of a kind has to agree with what its setter reads. A key the setter handles but the
// list lacks is refused by check_keys before the setter is reached; a key listed but not handled
// passes the check and then comes back as ignored.
constexpr std::array<std::string_view, 4> kLineKeys = {"start", "end", "length", "angle"};
constexpr std::array<std::string_view, 1> kPointKeys = {"position"};
constexpr std::array<std::string_view, 5> kCircleKeys = {"center", "radius", "diameter", "circumference", "area"};
constexpr std::array<std::string_view, 4> kArcKeys = {"center", "radius", "startAngle", "endAngle"};
constexpr std::array<std::string_view, 2> kPolylineKeys = {"width", "closed"};
constexpr std::array<std::string_view, 13> kTextKeys = {
    "text", "style", "height", "rotation", "widthFactor", "oblique", "justify", "position", "positionX", "positionY",
    "positionZ", "alignmentX", "alignmentY"};
constexpr std::array<std::string_view, 13> kMTextKeys = {
    "text", "style", "height", "width", "rotation", "justify", "lineSpacing", "lineSpacingDistance",
    "lineSpacingStyle", "position", "positionX", "positionY", "positionZ"};
constexpr std::array<std::string_view, 17> kAttDefKeys = {
    "tag", "prompt", "value", "default", "text", "style", "justify", "height", "rotation", "widthFactor", "oblique",
    "invisible", "constant", "verify", "preset", "lockPosition", "multipleLines"};
constexpr std::array<std::string_view, 2> kInsertKeys = {"rotation", "scale"};
// Dimensions accept more than this list: key_reported_ignored also lets through names that
// doc::dim_style_field_name knows, and those travel as style overrides in the plan.
constexpr std::array<std::string_view, 13> kDimensionKeys = {
    "textOverride", "dimStyle", "textRotation", "textPositionX", "textPositionY", "prefix", "suffix", "altPrefix",
    "altSuffix", "clearOverrides", "clear", "dimScale", "precision"};
constexpr std::array<std::string_view, 2> kMLeaderKeys = {"text", "height"};
constexpr std::array<std::string_view, 3> kHatchKeys = {"pattern", "scale", "angle"};

// Keys that name something else even where a style field of the same name exists.
constexpr std::array<std::string_view, 21> kNeverStyleVariables = {
    "layer", "color", "clear", "scale", "prefix", "suffix", "ltscale", "visible", "linetype", "dimStyle",
    "thickness", "altPrefix", "altSuffix", "lineweight", "annotative", "transparency", "textOverride",
    "textRotation", "textPositionX", "textPositionY", "clearOverrides"};

template <std::size_t N>
bool listed(const std::array<std::string_view, N>& keys, std::string_view key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// The keys of an arguments object, in key order (they live as long as the object).
std::vector<std::string_view> argument_keys(const Json& args) {
  std::vector<std::string_view> keys;
  keys.reserve(args.size());
  for (auto it = args.begin(); it != args.end(); ++it) keys.emplace_back(it.key());
  return keys;
}


CommandError bad(std::string message) { return invalid_params(kCommand, std::move(message)); }

CommandError text_style_not_found_error(std::string_view name) {
  return bad(fmt::format("text style `{}` not found", name));
}

CommandError linetype_not_loaded_error(std::string_view name) {
  return bad(fmt::format("linetype `{}` is not loaded", name));
}

// A missing key, a value of another type and a number that is not finite all give nullopt. The
// setters then leave the field alone and do not note the key, so a value of the wrong type shows
// up among the ignored keys instead of stopping the call.
std::optional<double> number(const Json& args, std::string_view key) {
  const Json* v = member(args, key);
  if (!v || !v->is_number()) return std::nullopt;
  const double x = v->get<double>();
  return std::isfinite(x) ? std::optional<double>(x) : std::nullopt;
}
// Zero and negative numbers count as not given, which keeps radii, heights and width factors above
// zero.
std::optional<double> positive(const Json& args, std::string_view key) {
  std::optional<double> x = number(args, key);
  return x && *x > 0 ? x : std::nullopt;
}
std::optional<bool> flag(const Json& args, std::string_view key) {
  const Json* v = member(args, key);
  return v && v->is_boolean() ? std::optional<bool>(v->get<bool>()) : std::nullopt;
}
// The view points into the string held by `args`, so it must not outlive the arguments.
std::optional<std::string_view> text(const Json& args, std::string_view key) {
  const Json* v = member(args, key);
  return v && v->is_string() ? std::optional<std::string_view>(v->get_ref<const std::string&>()) : std::nullopt;
}
std::optional<geom::Vec2> point(const Json& args, std::string_view key) {
  const Json* v = member(args, key);
  return v ? json_point2(*v) : std::nullopt;
}

// Brings an angle in radians into the range from 0 up to, but not including, a full turn: minus a
// quarter turn becomes three quarters. Anything not finite becomes 0.
double normalized(double a) {
  if (!std::isfinite(a)) return 0.0;
  double r = std::fmod(a, kTurn);
  if (r < 0) r += kTurn;
  // A tiny negative remainder plus a full turn can round to exactly the full turn, which is
  // outside the range and stands for 0.
  return r >= kTurn ? 0.0 : r;
}

// A multiline text given with line feeds: each starts a new paragraph. Other MText
// codes in it are kept, so formatting given by the caller takes effect.
std::string paragraphs(std::string_view given) {
  // "a", a line feed and "b" come out as a\Pb. No other character is escaped or dropped.
  std::string out;
  out.reserve(given.size());
  for (char c : given) {
    if (c == '\n') out += "\\P";
    else out += c;
  }
  return out;
}

// The Z of a `position` given as [x, y, z] or {x, y, z}.
std::optional<double> position_z(const Json& args) {
  // A Z that cannot be read is passed over without an error here, because build_plan has already
  // refused the call for it.
  if (const Json* p = member(args, "position"))
    if (std::expected<std::optional<double>, CommandError> z = json_point_z(kCommand, "position", *p); z && *z)
      return **z;
  return std::nullopt;
}

// Turns `p` counterclockwise about `c` in the XY plane by `delta` radians and keeps its Z. A
// quarter turn of (2, 1) about (1, 1) has dx = 1 and dy = 0 and gives (1, 2).
geom::Vec3 rotated_about(geom::Vec3 p, geom::Vec3 c, double delta) {
  const double s = std::sin(delta), co = std::cos(delta);
  const double dx = p.x - c.x, dy = p.y - c.y;
  return {c.x + co * dx - s * dy, c.y + s * dx + co * dy, p.z};
}

// Only `annotative` is noted here, since not all kinds take it. The other common keys hold for any
// kind, so set_properties notes them once after the parallel edit.
void set_common_props(doc::Entity& e, const PropertyPlan& plan, AppliedKeys& applied) {
  doc::Common& c = e.common;
  if (plan.annotative && doc::takes_anno_scales(e.kind)) {
    // The scale list is tested first, so an object that is already annotative keeps the scales it
    // has instead of being set up again with the current one.
    if (*plan.annotative && c.anno_scales().empty()) doc::set_entity_annotative(e, true, plan.anno_scale);
    if (!*plan.annotative && !c.anno_scales().empty()) doc::set_entity_annotative(e, false, plan.anno_scale);
    // The dimension's picture depends on its scale: build it again.
    if (auto* d = e.kind.get_if<doc::Dimension>()) d->block.reset();
    applied.add("annotative");
  }
  if (plan.layer && c.layer != *plan.layer) c.layer = *plan.layer;
  if (plan.color) c.color = *plan.color;
  if (plan.linetype && c.linetype != *plan.linetype) c.linetype = *plan.linetype;
  if (plan.lineweight) c.lineweight = *plan.lineweight;
  if (plan.ltscale) c.set_ltscale(*plan.ltscale);
  if (plan.transparency) c.transparency = *plan.transparency;
  if (plan.thickness) c.set_thickness(*plan.thickness);
  if (plan.plot_style && c.plot_style() != *plan.plot_style) c.set_plot_style(*plan.plot_style);
  if (plan.visible) c.visible = *plan.visible;
}

// Ends are set first, and length and angle are then applied from the new start point, so they
// overrule a given `end`. Only X and Y change. With start (0, 0) and end (3, 4), a length of 10
// keeps the direction and moves the end to (6, 8).
void set_line_props(doc::Line& l, const Json& args, AppliedKeys& applied) {
  if (member(args, "start")) {
    if (std::optional<geom::Vec2> p = point(args, "start")) l.a.x = p->x, l.a.y = p->y;
    applied.add("start");
  }
  if (member(args, "end")) {
    if (std::optional<geom::Vec2> p = point(args, "end")) l.b.x = p->x, l.b.y = p->y;
    applied.add("end");
  }
  std::optional<double> length = positive(args, "length");
  // A length this large is treated as not given; the key is not noted and is reported as ignored.
  if (length && *length >= 1e15) length.reset();
  std::optional<double> angle = number(args, "angle");
  if (!length && !angle) return;
  // Whichever of the two is missing is measured from the line as it stands after `start` and
  // `end`. A line of zero length has direction 0 by atan2, so a length alone stretches it along
  // positive X.
  const double len = length ? *length : std::hypot(l.b.x - l.a.x, l.b.y - l.a.y);
  const double dir = angle ? *angle * kDegToRad : normalized(std::atan2(l.b.y - l.a.y, l.b.x - l.a.x));
  const double x = l.a.x + len * std::cos(dir), y = l.a.y + len * std::sin(dir);
  // If the new end overflows, the line keeps the end it has and neither key is noted; changes made
  // through `start` or `end` stay.
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  l.b.x = x;
  l.b.y = y;
  if (length) applied.add("length");
  if (angle) applied.add("angle");
}

// The centre moves in X and Y only; its Z is kept.
void set_center(geom::Vec3& center, const Json& args, AppliedKeys& applied) {
  if (!member(args, "center")) return;
  if (std::optional<geom::Vec2> p = point(args, "center")) center.x = p->x, center.y = p->y;
  applied.add("center");
}

void set_circle_props(doc::Circle& c, const Json& args, AppliedKeys& applied) {
  set_center(c.center, args, applied);
  // The last radius key in this order wins.
  if (std::optional<double> r = positive(args, "radius")) c.radius = *r, applied.add("radius");
  // Keys that lose still count as used: radius 3 with diameter 10 leaves a radius of 5, and both
  // are noted. The circumference is divided by a full turn in radians, and an area of 4 pi gives a
  // radius of 2.
  if (std::optional<double> d = positive(args, "diameter")) c.radius = *d / 2.0, applied.add("diameter");
  if (std::optional<double> l = positive(args, "circumference")) c.radius = *l / kTurn, applied.add("circumference");
  if (std::optional<double> a = positive(args, "area")) c.radius = std::sqrt(*a / std::numbers::pi), applied.add("area");
}

void set_arc_props(doc::Arc& a, const Json& args, AppliedKeys& applied) {
  set_center(a.center, args, applied);
  if (std::optional<double> r = positive(args, "radius")) a.radius = *r, applied.add("radius");
  // Angles arrive in degrees and are stored in radians within one turn, so a start of -90 is kept
  // as 270 degrees.
  if (std::optional<double> s = number(args, "startAngle")) a.start = normalized(*s * kDegToRad), applied.add("startAngle");
  if (std::optional<double> e = number(args, "endAngle")) a.end = normalized(*e * kDegToRad), applied.add("endAngle");
}

void set_polyline(doc::LwPolyline& p, const Json& args, AppliedKeys& applied) {
  // Zero is a valid width here, so the test is done by hand instead of through positive().
  if (std::optional<double> w = number(args, "width"); w && *w >= 0) p.const_width = *w, applied.add("width");
  if (std::optional<bool> c = flag(args, "closed")) p.closed = *c, applied.add("closed");
}

void set_insert_props(doc::Insert& ins, const Json& args, AppliedKeys& applied) {
  if (std::optional<double> r = number(args, "rotation")) {
    // Goes through rotate_insert so that the attributes turn with the block; writing the rotation
    // field alone would leave them behind.
    rotate_insert(ins, *r * kDegToRad);
    applied.add("rotation");
  }
  // Zero would flatten the block and leave no factor to scale back by, so it is not applied and
  // the key is reported as ignored.
  if (std::optional<double> s = number(args, "scale"); s && *s != 0.0) {
    // Attributes follow only when the old X scale and the new one are both positive, since the
    // factor between them is then a plain enlargement with no mirroring.
    if (*s > 0 && ins.scale.x > 0) {
      // The attributes scale about the insertion point as entities would, so their angles
      // and a multi-line attribute's columns follow the one transform rule.
      const double f = *s / ins.scale.x;
      // The offsets keep the insertion point fixed: x * f + x * (1 - f) = x. For a block at (10,
      // 0) going from scale 2 to 3, f is 1.5 and an attribute at (14, 0) lands at 21 - 5 = 16, so
      // its distance grows from 4 to 6.
      const geom::Affine2 t{f, 0, 0, f, ins.insert.x * (1 - f), ins.insert.y * (1 - f)};
      for (doc::Attrib& a : ins.attribs) {
        // transform_entity works on an EntityKind, so the attribute's text is copied into one,
        // transformed, and moved back if it is still a text.
        doc::EntityKind kind = a.text;
        doc::transform_entity(kind, t);
        if (doc::Text* text = kind.get_if<doc::Text>()) a.text = std::move(*text);
        if (a.multiline) a.multiline = doc::transform_multiline_attrib(*a.multiline, t);
      }
    }
    // Set last, because the factor above is worked out from the old scale. All three axes get the
    // same value, so a block with uneven scales becomes even.
    ins.scale = {*s, *s, *s};
    applied.add("scale");
  }
}

void set_hatch_props(doc::Hatch& h, const Json& args, AppliedKeys& applied) {
  // The pattern goes first, so a scale or angle in the same call has the last word on those two
  // fields. A name that set_hatch_pattern does not accept is not noted.
  if (std::optional<std::string_view> name = text(args, "pattern"))
    if (set_hatch_pattern(h, *name)) applied.add("pattern");
  if (std::optional<double> s = positive(args, "scale")) h.scale = *s, applied.add("scale");
  if (std::optional<double> a = number(args, "angle")) h.angle = *a * kDegToRad, applied.add("angle");
}

// The point the text hangs on stays where it was. A text made aligned or fitted runs
// from there to its second point (measured beforehand when given, else one height
// along its rotation); one that already was keeps both points.
void justify_text(doc::Text& t, std::pair<doc::TextHAlign, doc::TextVAlign> j, std::optional<geom::Vec2> second) {
  // Both values must be read before the justification changes, since they describe the text as it
  // was placed until now.
  const geom::Vec3 anchor = text_anchor(t);
  const bool was_aligned = aligned_or_fit(t.halign) && t.align_pt;
  t.halign = j.first;
  if (aligned_or_fit(t.halign)) {
    // Aligned and fitted texts sit on the baseline, whatever vertical part the parsed
    // justification carries.
    t.valign = doc::TextVAlign::Baseline;
    if (was_aligned) return;
    t.insert.x = anchor.x, t.insert.y = anchor.y;
    // The floor keeps the second point's offset above zero for a text without a usable height, so
    // the pair still gives a direction. Normally the offset is the height itself: anchor (5, 5),
    // height 2 and rotation 0 give a second point at (7, 5).
    const double h = t.height > 1e-9 ? t.height : 1e-9;
    const geom::Vec2 to = second.value_or(geom::Vec2{anchor.x + h * std::cos(t.rotation), anchor.y + h * std::sin(t.rotation)});
    t.align_pt = geom::Vec3{to.x, to.y, t.insert.z};
    return;
  }
  t.valign = j.second;
  t.insert.x = anchor.x, t.insert.y = anchor.y;
  // Left on the baseline is placed by the insertion point alone, so the second point is removed.
  // Other justifications hang on the alignment point, and both points are put on the old anchor.
  if (t.halign == doc::TextHAlign::Left && t.valign == doc::TextVAlign::Baseline) t.align_pt.reset();
  else t.align_pt = geom::Vec3{anchor.x, anchor.y, t.insert.z};
}

// The keys shared by single-line texts and attribute definitions' text records.
void set_text_props(doc::Text& t, doc::Handle handle, const Json& args, const PropertyPlan& plan, AppliedKeys& applied) {
  // The order matters: height and rotation are set before the justification, because justify_text
  // uses both when it has to make up a second point. set_text_position has to run after this
  // function, as it moves the anchor of the new justification.
  if (std::optional<std::string_view> v = text(args, "text")) t.value = std::string(*v), applied.add("text");
  if (plan.text_style) t.style = *plan.text_style, applied.add("style");
  if (std::optional<double> h = positive(args, "height")) t.height = *h, applied.add("height");
  if (std::optional<double> r = number(args, "rotation")) {
    t.rotation = *r * kDegToRad;  // as given: below zero or past a turn
    // An aligned text's second point turns with it, at the same distance.
    if (aligned_or_fit(t.halign) && t.align_pt) {
      // With insertion (0, 0) and second point (3, 4), a rotation of 90 puts the second point at
      // (0, 5): the distance of 5 is kept and only the direction changes.
      const double dist = std::hypot(t.align_pt->x - t.insert.x, t.align_pt->y - t.insert.y);
      t.align_pt->x = t.insert.x + dist * std::cos(t.rotation);
      t.align_pt->y = t.insert.y + dist * std::sin(t.rotation);
    }
    applied.add("rotation");
  }
  if (std::optional<double> w = positive(args, "widthFactor")) t.width_factor = *w, applied.add("widthFactor");
  // A slant beyond 85 degrees either way is left out and its key is reported as ignored.
  if (std::optional<double> o = number(args, "oblique"); o && std::fabs(*o) <= 85.0)
    t.oblique = *o * kDegToRad, applied.add("oblique");
  if (std::optional<std::string_view> j = text(args, "justify"))
    if (auto parsed = parse_text_justification(*j)) {
      // Measured points were collected by handle before the edit began. A text without an entry
      // leaves `second` empty, and justify_text then falls back to one height along the rotation.
      std::optional<geom::Vec2> second;
      if (auto it = plan.measured.text_points.find(handle.value); it != plan.measured.text_points.end())
        second = it->second;
      justify_text(t, *parsed, second);
      applied.add("justify");
    }
}

// Moves a text by its anchor (under the justification just set); both points move
// together, so the text moves whole.
void set_text_position(doc::Text& t, const Json& args, AppliedKeys& applied) {
  // The coordinates given are for the anchor, which need not be the insertion point, so the move
  // is worked out as a difference. With the anchor at (2, 3), a positionX of 10 gives dx = 8 and
  // dy = 0, and both points shift by 8.
  const geom::Vec3 from = text_anchor(t);
  geom::Vec3 anchor = from;
  bool moved = false;
  if (std::optional<geom::Vec2> p = point(args, "position")) anchor.x = p->x, anchor.y = p->y, moved = true, applied.add("position");
  // The single coordinates come after `position` and overrule its X or Y when both are given.
  if (std::optional<double> x = number(args, "positionX")) anchor.x = *x, moved = true, applied.add("positionX");
  if (std::optional<double> y = number(args, "positionY")) anchor.y = *y, moved = true, applied.add("positionY");
  if (moved) {
    const double dx = anchor.x - from.x, dy = anchor.y - from.y;
    t.insert.x += dx, t.insert.y += dy;
    if (t.align_pt) t.align_pt->x += dx, t.align_pt->y += dy;
  }
  // Both points take the same Z, so the text does not end up with its two points at different
  // elevations.
  auto set_z = [&t](double z) {
    t.insert.z = z;
    if (t.align_pt) t.align_pt->z = z;
  };
  // `positionZ` comes after `position`, so it wins over a Z given inside the point.
  if (std::optional<double> z = position_z(args)) set_z(*z);
  if (std::optional<double> z = number(args, "positionZ")) set_z(*z), applied.add("positionZ");
  // Done after the move, so these are final coordinates and are not shifted by it. Texts that are
  // neither aligned nor fitted leave the two keys unused.
  if (aligned_or_fit(t.halign) && t.align_pt) {
    if (std::optional<double> x = number(args, "alignmentX")) t.align_pt->x = *x, applied.add("alignmentX");
    if (std::optional<double> y = number(args, "alignmentY")) t.align_pt->y = *y, applied.add("alignmentY");
  }
}

void set_mtext_props(doc::MText& m, const Json& args, const PropertyPlan& plan, AppliedKeys& applied) {
  // The height is set before the line spacing below, which divides by it. The style comes from the
  // plan, already resolved to the name in the drawing's table, and not from the raw argument.
  if (std::optional<std::string_view> v = text(args, "text")) m.contents = paragraphs(*v), applied.add("text");
  if (plan.text_style) m.style = *plan.text_style, applied.add("style");
  if (std::optional<double> h = positive(args, "height")) m.height = *h, applied.add("height");
  if (std::optional<double> w = number(args, "width"); w && *w >= 0) m.width = *w, applied.add("width");
  if (std::optional<double> r = number(args, "rotation")) m.rotation = *r * kDegToRad, applied.add("rotation");
  if (std::optional<std::string_view> j = text(args, "justify")) {
    // The order of the table is the numbering of attachment points, left to right and top to
    // bottom from 1: "mc" is at index 4 and gives 5. Any other code leaves the attachment as it
    // is.
    static constexpr std::array<std::string_view, 9> kAttach = {"TL", "TC", "TR", "ML", "MC", "MR", "BL", "BC", "BR"};
    const std::string upper = base::ascii_to_upper(base::trim_ascii(*j));
    if (auto it = std::find(kAttach.begin(), kAttach.end(), upper); it != kAttach.end())
      m.attach = static_cast<std::uint8_t>(1 + (it - kAttach.begin())), applied.add("justify");
  }
  // Line spacing factors outside 0.25 to 4 are not kept by drawing files.
  auto spacing_ok = [](double f) { return std::isfinite(f) && f >= 0.249999999 && f <= 4.000000001; };
  if (std::optional<double> s = number(args, "lineSpacing"); s && spacing_ok(*s))
    m.line_spacing = *s, applied.add("lineSpacing");
  if (std::optional<double> d = number(args, "lineSpacingDistance")) {
    // A factor of 1 stands for a line distance of 5/3 of the text height, so height 3 with
    // distance 5 gives 1. The height is the one just set by this call. A height of zero gives a
    // factor that is not finite or not in range, which spacing_ok turns down.
    const double factor = *d / (m.height * 1.6666666666666667);
    if (spacing_ok(factor)) m.line_spacing = factor, applied.add("lineSpacingDistance");
  }
  if (std::optional<std::string_view> s = text(args, "lineSpacingStyle")) {
    // Letters only, in any case: "at least", "At-Least" and "atLeast" are one style.
    std::string letters;
    // Setting bit 0x20 turns an ASCII capital into its small letter; the test before it keeps
    // other characters out.
    for (char c : *s)
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) letters += static_cast<char>(c | 0x20);
    if (letters == "atleast" || letters == "exactly")
      m.line_spacing_exact = letters == "exactly", applied.add("lineSpacingStyle");
  }
  if (std::optional<geom::Vec2> p = point(args, "position")) m.insert.x = p->x, m.insert.y = p->y, applied.add("position");
  if (std::optional<double> x = number(args, "positionX")) m.insert.x = *x, applied.add("positionX");
  if (std::optional<double> y = number(args, "positionY")) m.insert.y = *y, applied.add("positionY");
  // A multiline text takes its Z only from `positionZ`, never from `position`.
  if (std::optional<double> z = number(args, "positionZ")) m.insert.z = *z, applied.add("positionZ");
}

// An attribute definition keeps its place when justified: the point that anchored it
// anchors it after, as its insertion point and (unless it is left on the baseline) as
// its alignment point.
void justify_attdef(doc::Text& t, std::pair<doc::TextHAlign, doc::TextVAlign> j) {
  // The anchor has to be read under the old justification, before the next lines replace it.
  // Unlike justify_text, this makes no separate second point for aligned or fitted text: both
  // points land on the anchor.
  const geom::Vec3 anchor = text_anchor(t);
  t.halign = j.first;
  t.valign = j.second;
  t.insert.x = anchor.x, t.insert.y = anchor.y;
  if (t.halign == doc::TextHAlign::Left && t.valign == doc::TextVAlign::Baseline) t.align_pt.reset();
  else t.align_pt = geom::Vec3{anchor.x, anchor.y, t.insert.z};
}

// The multiline part of an attribute definition as its single-line fields give it: the
// attachment by the justification, at the anchor.
doc::MText text_to_attribute_mtext(const doc::Text& t) {
  using H = doc::TextHAlign;
  using V = doc::TextVAlign;
  // Attachment numbers are a column from 1 to 3 plus a row offset of 0, 3 or 6, so right and
  // middle give 3 + 3 = 6. Bottom and baseline share the last row, and aligned or fitted text
  // counts as left.
  const int column = t.halign == H::Center || t.halign == H::Middle ? 2 : t.halign == H::Right ? 3 : 1;
  const int row = t.valign == V::Top ? 0 : t.valign == V::Middle ? 3 : 6;
  const geom::Vec3 anchor = text_anchor(t);
  doc::MText m;
  m.attach = static_cast<std::uint8_t>(column + row);
  m.insert = {anchor.x, anchor.y, t.insert.z};
  m.contents = doc::plain_text_to_mtext(t.value);
  m.style = t.style;
  m.height = t.height;
  m.rotation = t.rotation;
  return m;
}

// The patch exists only when build_plan was told that an attribute definition is among the
// objects. Its values are already checked, so this function copies without refusing anything.
void set_attdef(doc::AttDef& a, const PropertyPlan& plan, AppliedKeys& applied) {
  if (!plan.attdef) return;
  const AttDefArgs& p = *plan.attdef;
  const Json& args = *plan.args;
  // Several keys can feed one field, as `value`, `default` and `text` do, so only those the call
  // really holds are noted.
  auto note = [&](std::initializer_list<std::string_view> keys) {
    for (std::string_view k : keys)
      if (member(args, k)) applied.add(k);
  };
  if (p.tag) a.tag = *p.tag, note({"tag"});
  if (p.prompt) a.prompt = *p.prompt, note({"prompt"});
  if (p.value) a.text.value = *p.value, note({"value", "default", "text"});
  if (p.style) a.text.style = *p.style, note({"style"});
  if (p.height) a.text.height = *p.height, note({"height"});
  if (p.rotation) a.text.rotation = *p.rotation, note({"rotation"});
  if (p.width_factor) a.text.width_factor = *p.width_factor, note({"widthFactor"});
  if (p.oblique) a.text.oblique = *p.oblique, note({"oblique"});
  // Justified after the value, height and rotation are in place; the multiline part further down
  // is then derived from the finished single-line fields.
  if (p.justification) justify_attdef(a.text, *p.justification), note({"justify"});
  if (p.invisible) a.invisible = *p.invisible, note({"invisible"});
  if (p.constant) a.constant = *p.constant, note({"constant"});
  if (p.verify) a.modes.verify = *p.verify, note({"verify"});
  if (p.preset) a.modes.preset = *p.preset, note({"preset"});
  if (p.lock_position) a.modes.lock_position = *p.lock_position, note({"lockPosition"});
  if (p.multiple_lines) {
    // Contents are made only when there is no multiline part yet, so asking for multiple lines
    // again keeps the formatting already there. `read_as` holds the value the contents were made
    // from, so a later difference can be seen.
    if (*p.multiple_lines && !a.multiline)
      a.multiline = doc::MultilineAttrib{.mtext = text_to_attribute_mtext(a.text), .read_as = a.text.value};
    if (!*p.multiple_lines) a.multiline.reset();
    note({"multipleLines"});
  }
  // The multiline part follows what changed of the single-line fields; its contents are
  // made again from the value when shown, once the value differs from what they were
  // made from.
  if (a.multiline) {
    // Only the fields this call changed are copied over, so other settings of the multiline part
    // survive. The attachment and insertion point go together, because the attachment says which
    // point of the text the insertion is.
    const doc::MText fresh = text_to_attribute_mtext(a.text);
    doc::MText& m = a.multiline->mtext;
    if (p.style) m.style = fresh.style;
    if (p.height) m.height = fresh.height;
    if (p.rotation) m.rotation = fresh.rotation;
    if (p.justification) m.attach = fresh.attach, m.insert = fresh.insert;
  }
}

// The order of steps is part of the result: new style, then clearing, then new overrides, then
// text position, and last the prefix and suffix. One call can therefore clear an override and set
// it afresh, and the patterns are read from the new style.
void set_dimension_props(doc::Dimension& d, doc::Handle handle, const PropertyPlan& plan, AppliedKeys& applied) {
  const Json& args = *plan.args;
  // The cached picture goes only when the dimension really changed.
  std::optional<doc::Dimension> before;
  // The copy is made only when there is a cached picture that might have to go.
  if (d.block) before = d;
  if (plan.dim_style) d.style = *plan.dim_style, applied.add("dimStyle");
  if (std::optional<std::string_view> t = text(args, "textOverride")) d.text = std::string(*t), applied.add("textOverride");
  // Not wrapped into one turn: a rotation of -30 is kept, and saved, as -30 degrees.
  if (std::optional<double> r = number(args, "textRotation"))
    d.text_rotation = *r * kDegToRad, applied.add("textRotation");
  const bool clear_all = flag(args, "clearOverrides").value_or(false);
  if (clear_all) {
    d.overrides.reset();
    applied.add("clearOverrides");
  }
  if (const Json* c = member(args, "clear"); c && c->is_array()) {
    for (const Json& name : *c) {
      // The test on `overrides` is repeated for each name, because the map is removed once an
      // earlier name has emptied it.
      if (!name.is_string() || !d.overrides) continue;
      const std::string& given = name.get_ref<const std::string&>();
      // The prefix and suffix keys of this call name the measurement patterns.
      std::optional<std::string_view> field;
      if (given == "prefix" || given == "suffix") field = "post";
      else if (given == "altPrefix" || given == "altSuffix") field = "altPost";
      else field = doc::dim_style_field_name(given);
      if (!field) continue;
      // Keys in the map may be spelled in different ways for one field, so both sides are compared
      // by their field name and all spellings are erased.
      for (auto it = d.overrides->begin(); it != d.overrides->end();) {
        const std::optional<std::string_view> f = doc::dim_style_field_name(it->first);
        it = f && *f == *field ? d.overrides->erase(it) : std::next(it);
      }
      // An empty map is removed, so a dimension without overrides has a single form and compares
      // equal to one that never had them.
      if (d.overrides->empty()) d.overrides.reset();
    }
    applied.add("clear");
  }
  // Stores the value under the field's own name and first erases entries that name the same field
  // in another spelling; two entries for one field would otherwise compete. Creates the map if the
  // dimension has none.
  auto set_override = [&](std::string_view field, const Json& value) {
    doc::DimOverrides& map = d.overrides ? *d.overrides : d.overrides.emplace();
    for (auto it = map.begin(); it != map.end();) {
      const std::optional<std::string_view> f = doc::dim_style_field_name(it->first);
      it = f && *f == field && it->first != field ? map.erase(it) : std::next(it);
    }
    map.insert_or_assign(std::string(field), base::JsonValue(value));
  };
  // Applied in the plan's order, so when two entries name the same field the later one stays.
  for (const auto& [field, value] : plan.dim_overrides) set_override(field, value);
  for (const std::string& key : plan.dim_override_keys) applied.add(key);
  // A text position given in one coordinate keeps the other where the text is drawn now.
  const std::optional<double> tx = number(args, "textPositionX"), ty = number(args, "textPositionY");
  // If the text is measured at (12, 5) and only textPositionX = 20 is given, it goes to (20, 5).
  // Without a measured place, the stored middle point supplies the missing coordinate.
  if (tx || ty) {
    geom::Vec2 base{d.text_mid.x, d.text_mid.y};
    if (auto it = plan.measured.dimension_text.find(handle.value); it != plan.measured.dimension_text.end())
      base = it->second;
    d.text_mid.x = tx.value_or(base.x);
    d.text_mid.y = ty.value_or(base.y);
    // Marks the text as placed by hand; the coordinates just written are a user's choice.
    d.user_text_pos = true;
    if (tx) applied.add("textPositionX");
    if (ty) applied.add("textPositionY");
  }
  if (plan.measured.style_texts) {
    // The patterns the dimension shows now: its style's, under its overrides.
    doc::DimStyle now;
    now.post.clear(), now.alt_post.clear();  // a style the drawing lacks shows the bare value
    if (auto it = plan.measured.style_texts->find(base::ascii_to_lower(d.style)); it != plan.measured.style_texts->end())
      now.post = it->second.first, now.alt_post = it->second.second;
    // The overrides already hold what this call cleared or set above, so a prefix is joined to the
    // pattern as it will be and not as it was.
    now = doc::dim_style_with_overrides(now, d.overrides);
    const std::array<std::tuple<std::string_view, std::string_view, std::string_view, std::string>, 2> rounds = {
        std::tuple{std::string_view("post"), std::string_view("prefix"), std::string_view("suffix"), now.post},
        std::tuple{std::string_view("altPost"), std::string_view("altPrefix"), std::string_view("altSuffix"), now.alt_post}};
    for (const auto& [field, prefix_key, suffix_key, pattern] : rounds) {
      const std::optional<std::string_view> prefix = text(args, prefix_key), suffix = text(args, suffix_key);
      if (!prefix && !suffix) continue;
      // The measured value stands at the first "<>"; without one the whole pattern follows it.
      auto [lead, trail] = split_dim_text_override(pattern);
      // Only the part given is replaced: with the pattern "A<>mm", a prefix of "B" gives "B<>mm"
      // and leaves the suffix alone. An empty string is a value too and removes that part.
      if (prefix) lead = std::string(*prefix);
      if (suffix) trail = std::string(*suffix);
      // With nothing in front, the marker is left out and the suffix stands alone, which the split
      // above reads back as text after the value: " mm" is a suffix.
      set_override(field, Json(lead.empty() ? trail : lead + "<>" + trail));
      if (prefix) applied.add(prefix_key);
      if (suffix) applied.add(suffix_key);
    }
  }
  // Compared after all steps, so a call that sets the values the dimension already has keeps the
  // picture.
  if (before && !doc::dimension_eq(*before, d)) d.block.reset();
}

void set_mleader_props(doc::MLeader& m, const Json& args, AppliedKeys& applied) {
  // A leader without text has nothing these keys could change, so they stay unnoted.
  if (!m.text) return;
  if (std::optional<std::string_view> v = text(args, "text")) m.text->contents = paragraphs(*v), applied.add("text");
  if (std::optional<double> h = positive(args, "height")) m.text->height = *h, applied.add("height");
}

// --- the plan ---

std::expected<std::optional<std::string>, CommandError> resolve_plot_style_arg(const doc::Drawing& d, const Json& v) {
  static constexpr std::string_view kRefused =
      "plotStyle must be ByLayer, ByBlock or a plot style name (not empty, without <>/\\\":;?*|,=` or a leading *)";
  if (!v.is_string()) return std::unexpected(bad(std::string(kRefused)));
  // The form of the name is checked before the drawing's mode, so a malformed name gets its own
  // message in either mode. ByLayer and ByBlock name no plot style and pass even where styles
  // depend on colour.
  std::optional<std::string> name = normalize_plot_style_name(v.get_ref<const std::string&>());
  if (!name) return std::unexpected(bad(std::string(kRefused)));
  if (*name == "ByLayer" || *name == "ByBlock") return name;
  const PlotStyleMode mode = plot_style_mode(d);
  if (mode == PlotStyleMode::ColorDependent)
    return std::unexpected(bad("this drawing uses colour-dependent plot styles, so objects print by their colour "
                               "(CONVERTPSTYLES converts it to named plot styles)"));
  // A name the tables know takes their spelling; one they lack is kept as given.
  if (std::optional<std::vector<std::string>> known = available_plot_style_names(d))
    for (const std::string& n : *known)
      if (base::ascii_iequal(n, *name)) return std::optional<std::string>(n);
  return name;
}

// The numeric dimension keys, checked; only the two that set fields of their own are kept
// (textHeight and arrowSize reach the style as ordinary variables).
struct DimNumericOverrides {
  std::optional<double> scale;           // dimScale
  std::optional<std::int64_t> decimals;  // precision
};

// Null counts as not given. textHeight and arrowSize are only checked here; their values go on
// through the style variables. Unlike those variables, which are dropped when unfit, a bad number
// here refuses the whole call.
std::expected<DimNumericOverrides, CommandError> dim_numeric_overrides(const Json& args) {
  DimNumericOverrides out;
  for (std::string_view key : {"textHeight", "arrowSize", "dimScale"}) {
    const Json* v = member(args, key);
    if (!v || v->is_null()) continue;
    // A value that is not a number becomes NaN, so the finiteness test below refuses it along with
    // real NaN and infinity. Zero passes for arrowSize alone.
    const double x = v->is_number() ? v->get<double>() : std::nan("");
    const bool ok = std::isfinite(x) && (x > 0 || (key == "arrowSize" && x == 0));
    if (!ok) return std::unexpected(bad(fmt::format("`{}` must be a positive number", key)));
    if (key == "dimScale") out.scale = x;
  }
  if (const Json* v = member(args, "precision"); v && !v->is_null()) {
    // Whole numbers only: 2 passes, while 2.0 is a floating-point value in JSON terms and is
    // refused.
    const bool ok = (v->is_number_unsigned() && v->get<std::uint64_t>() <= 8) ||
                    (v->is_number_integer() && v->get<std::int64_t>() >= 0 && v->get<std::int64_t>() <= 8);
    if (!ok) return std::unexpected(bad("`precision` must be 0 to 8 decimal places"));
    out.decimals = v->get<std::int64_t>();
  }
  return out;
}

// Style variables of the call as override pairs, in key order; values a style cannot
// take are left out here and so come back as ignored keys.
std::expected<void, CommandError> dim_style_overrides_from_args(const doc::Drawing& d, const Json& args,
                                                                PropertyPlan& plan) {
  if (!args.is_object()) return {};
  std::expected<DimNumericOverrides, CommandError> numeric = dim_numeric_overrides(args);
  if (!numeric) return std::unexpected(numeric.error());
  doc::DimOverrides candidates;
  for (auto it = args.begin(); it != args.end(); ++it) {
    const std::string& key = it.key();
    // Keys with a meaning of their own in this call are skipped before the lookup, so `scale` or
    // `color` cannot turn into a style override by sharing a name.
    if (listed(kNeverStyleVariables, key)) continue;
    const std::optional<std::string_view> field = doc::dim_style_field_name(key);
    if (!field || *field == "name" || *field == "annotative") continue;
    Json value = *it;
    // A style or linetype is named by text: a number would be kept as the name of one the
    // drawing lacks, so it is left out and comes back among the ignored keys.
    const bool named = *field == "textStyle" || *field == "dimLinetype" || *field == "extLinetype1" ||
                       *field == "extLinetype2";
    if (named && !value.is_string() && !value.is_null()) continue;
    if (value.is_string()) {
      const std::string& s = value.get_ref<const std::string&>();
      if (*field == "textStyle") {
        // The name is replaced by the spelling in the drawing's table. A style that does not exist
        // refuses the call, as the override would otherwise point at nothing.
        const doc::TextStyle* ts = doc::text_style_by_name(d, s);
        if (!ts) return std::unexpected(text_style_not_found_error(s));
        value = ts->name;
      } else if (*field == "dimLinetype" || *field == "extLinetype1" || *field == "extLinetype2") {
        // ByBlock is held as an empty name in these three fields, so both ways of giving it end up
        // the same.
        if (s.empty() || base::ascii_iequal(s, "ByBlock")) {
          value = "";
        } else {
          const doc::Linetype* lt = doc::linetype_by_name(d, s);
          if (!lt) return std::unexpected(linetype_not_loaded_error(s));
          value = lt->name;
        }
      } else if ((*field == "arrowBlock1" || *field == "arrowBlock2") && s.empty()) {
        value = "_CLOSEDFILLED";
      }
    }
    // Kept under the caller's own spelling, not the field name, so that the refused names returned
    // below can be matched and the used keys reported as they were typed.
    candidates.insert_or_assign(key, base::JsonValue(std::move(value)));
  }
  // A throwaway style that exists to find out which values are refused; it is not stored anywhere.
  doc::DimStyle trial = doc::standard_dim_style();
  const std::vector<std::string> refused = doc::apply_dim_style_overrides(trial, candidates);
  for (const auto& [key, value] : candidates) {
    if (std::find(refused.begin(), refused.end(), key) != refused.end()) continue;
    // Kept in the model's own form (a colour number becomes a colour record), the form a
    // file reader gives and the writers write back.
    const std::string field(*doc::dim_style_field_name(key));
    std::optional<Json> kept = doc::normalize_dim_override(field, value.get());
    // The two lists serve different ends: the field names go into the dimension's overrides, and
    // the caller's keys are noted as applied.
    plan.dim_overrides.emplace_back(field, kept ? std::move(*kept) : value.get());
    plan.dim_override_keys.push_back(key);
  }
  // Added last, so dimScale and precision win over a style variable in the same call that sets the
  // same field.
  if (numeric->scale)
    plan.dim_overrides.emplace_back("scale", *numeric->scale), plan.dim_override_keys.push_back("dimScale");
  if (numeric->decimals)
    plan.dim_overrides.emplace_back("decimals", *numeric->decimals), plan.dim_override_keys.push_back("precision");
  return {};
}

std::string join(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : ", ") + p;
  return out;
}

// Every key must be taken by a kind among the chosen ones (a set of KindTag bits); the
// refusal names those kinds in their order of first appearance.
template <class KindsInOrder>
std::expected<void, CommandError> check_keys(const Json& args, std::uint32_t kind_bits, KindsInOrder kinds_in_order) {
  // The union over all chosen kinds is used: a key is fine when at least one kind takes it, and
  // objects of other kinds pass it over. `radius` on a line and a circle changes the circle only.
  std::vector<std::string> accepted(kCommonKeys.begin(), kCommonKeys.end());
  auto accept_kind = [&](doc::KindTag tag) {
    for (std::string_view k : kind_property_keys(tag))
      if (std::find(accepted.begin(), accepted.end(), k) == accepted.end()) accepted.emplace_back(k);
  };
  for (std::size_t k = 0; k < doc::kKindCount; ++k)
    if ((kind_bits >> k) & 1u) accept_kind(static_cast<doc::KindTag>(k));
  const bool dimension = (kind_bits >> static_cast<unsigned>(doc::KindTag::Dimension)) & 1u;
  std::vector<std::string> refused;
  for (auto it = args.begin(); it != args.end(); ++it)
    if (key_reported_ignored(accepted, dimension, it.key(), *it)) refused.push_back(it.key());
  if (refused.empty()) return {};
  // The list of what they take follows the objects' order too.
  std::vector<std::string> kinds;
  // The list is built again from the start, now in the order the kinds appear. The order comes
  // from a callback, so the walk over the objects for it is made only when a refusal needs its
  // message.
  accepted.assign(kCommonKeys.begin(), kCommonKeys.end());
  for (doc::KindTag tag : kinds_in_order()) {
    kinds.emplace_back(ENTITY_TYPE_NAMES[static_cast<std::size_t>(tag)]);
    accept_kind(tag);
  }
  // At most eight names, so that a flood of keys still gives a message that can be read.
  constexpr std::size_t kNamesShown = 8;
  std::vector<std::string> names = backquoted_names(refused, kNamesShown);
  // With eleven refused keys, eight are named and "and 3 more" follows.
  if (refused.size() > kNamesShown) names.push_back(fmt::format("and {} more", refused.size() - kNamesShown));
  if (dimension) accepted.emplace_back("dimension style variables (a field such as textHeight, or a DIM* name)");
  return std::unexpected(bad(fmt::format("can't set {} on the selected objects ({}); they take {}", join(names),
                                         join(kinds), join(accepted))));
}

std::expected<PropertyPlan, CommandError> build_plan(const doc::Drawing& d, const Json& args, bool any_attdef) {
  PropertyPlan plan;
  // The plan keeps a pointer, not a copy, so the arguments must stay alive and unchanged until the
  // last entity is edited.
  plan.args = &args;
  if (const Json* v = member(args, "annotative"); v && v->is_boolean()) plan.annotative = v->get<bool>();
  if (std::optional<std::string_view> layer = text(args, "layer")) {
    // Only the name is checked here, since the drawing may not be written yet. set_properties
    // creates a missing layer just before the edit.
    if (!layer_name_usable(d, *layer)) return std::unexpected(invalid_params_str(kCommand, "invalid layer name"));
    plan.layer = std::string(*layer);
  }
  plan.ltscale = positive(args, "ltscale");
  if (const Json* v = member(args, "visible"); v && v->is_boolean()) plan.visible = v->get<bool>();
  if (args.is_object()) {
    std::size_t next = 0;
    // True when some key lies outside the common list. It lets apply_entity_properties skip the
    // kind setters when a call sets only things like layer or colour.
    plan.kind_keys = extra_argument_key(argument_keys(args), next, kCommonKeys).has_value();
  }
  // Checked once for the whole call, so the setters that read the position on worker threads need
  // no way to report an error. Null counts as not given.
  if (const Json* p = member(args, "position"); p && !p->is_null()) {
    if (!json_point2(*p)) return std::unexpected(invalid_params_str(kCommand, "`position` must be [x, y] or [x, y, z]"));
    if (std::expected<std::optional<double>, CommandError> z = json_point_z(kCommand, "position", *p); !z)
      return std::unexpected(z.error());
  }
  // Skipped when no attribute definition is chosen, so rules that hold only for those cannot
  // refuse a call on other objects.
  if (any_attdef) {
    std::expected<AttDefArgs, CommandError> patch = parse_attdef_args(d.text_styles, args, kCommand);
    if (!patch) return std::unexpected(patch.error());
    plan.attdef = std::move(*patch);
  }
  if (const Json* ps = member(args, "plotStyle")) {
    std::expected<std::optional<std::string>, CommandError> name = resolve_plot_style_arg(d, *ps);
    if (!name) return std::unexpected(name.error());
    plan.plot_style = std::move(*name);
  }
  return plan;
}

// This reader and those below turn one argument into a typed value or an error; take() moves
// either result to where read_common_values needs it.
std::expected<doc::Color, CommandError> read_color_argument(const Json& v) {
  if (auto c = parse_color_value(v)) return *c;
  return std::unexpected(bad("bad colour"));
}

std::expected<doc::Transparency, CommandError> read_transparency_argument(const Json& v) {
  if (auto t = parse_transparency_value(v)) return *t;
  return std::unexpected(bad("transparency must be ByLayer, ByBlock or a percentage from 0 to 90"));
}

std::expected<double, CommandError> read_thickness_argument(const Json& v) {
  if (!v.is_number() || !std::isfinite(v.get<double>())) return std::unexpected(bad("thickness must be a finite number"));
  return v.get<double>();
}

std::expected<doc::Lineweight, CommandError> read_lineweight_argument(const Json& v) {
  if (auto w = parse_lineweight_arg(v)) return *w;
  return std::unexpected(bad("bad lineweight"));
}

// ByLayer and ByBlock as written; any other name as the drawing's table writes it.
std::expected<std::string, CommandError> resolve_linetype_argument(const doc::Drawing& d, std::string_view name) {
  if (base::ascii_iequal(name, "ByLayer") || base::ascii_iequal(name, "ByBlock")) return std::string(name);
  if (const doc::Linetype* rec = doc::linetype_by_name(d, name)) return rec->name;
  return std::unexpected(linetype_not_loaded_error(name));
}

// Matches the name against the drawing's table and returns the table's spelling, which is what the
// dimensions then store.
std::expected<std::string, CommandError> resolve_dim_style_argument(const doc::Drawing& d, std::string_view name) {
  if (const doc::DimStyle* rec = doc::dim_style_by_name(d, name)) return rec->name;
  return std::unexpected(bad(fmt::format("dimension style `{}` not found", name)));
}

std::expected<std::string, CommandError> resolve_text_style_argument(const doc::Drawing& d, std::string_view name) {
  if (const doc::TextStyle* rec = doc::text_style_by_name(d, name)) return rec->name;
  return std::unexpected(text_style_not_found_error(name));
}

// Stores a reader's value in the plan, or hands its refusal on.
template <class T, class U>
bool take(std::expected<T, CommandError> read, std::optional<U>& into, std::optional<CommandError>& error) {
  // Exactly one of the two targets is written, and false tells the caller that `error` is filled.
  if (!read) {
    error = std::move(read.error());
    return false;
  }
  into = std::move(*read);
  return true;
}

// The common values; each refused value is the whole call's error.
std::expected<void, CommandError> read_common_values(const doc::Drawing& d, const Json& args, PropertyPlan& plan) {
  std::optional<CommandError> error;
  const auto failed = [&] { return std::unexpected(*error); };
  // The first refused value ends the reading, so this order decides which error is shown when
  // several are bad. Colour, transparency, thickness and lineweight are handed over whatever their
  // JSON type; linetype and the two styles only as strings, and another type leaves them unset.
  if (const Json* c = member(args, "color"); c && !take(read_color_argument(*c), plan.color, error)) return failed();
  if (const Json* t = member(args, "transparency"); t && !take(read_transparency_argument(*t), plan.transparency, error))
    return failed();
  if (const Json* t = member(args, "thickness"); t && !take(read_thickness_argument(*t), plan.thickness, error))
    return failed();
  if (const Json* w = member(args, "lineweight"); w && !take(read_lineweight_argument(*w), plan.lineweight, error))
    return failed();
  if (auto lt = text(args, "linetype"); lt && !take(resolve_linetype_argument(d, *lt), plan.linetype, error))
    return failed();
  if (auto ds = text(args, "dimStyle"); ds && !take(resolve_dim_style_argument(d, *ds), plan.dim_style, error))
    return failed();
  if (auto ts = text(args, "style"); ts && !take(resolve_text_style_argument(d, *ts), plan.text_style, error))
    return failed();
  return {};
}

// Whether the layer of that name (ASCII case ignored) is locked; the answer for the
// last name asked is kept, since runs of objects share their layer.
class LockedLayers {
 public:
  // Holds a reference, so the drawing must outlive this object and keep its layers unchanged while
  // it is in use.
  explicit LockedLayers(const doc::Drawing& d) : d_(d) {}
  bool locked(const std::string& name) {
    // The cached name is compared exactly, so another spelling of the same layer only costs a new
    // lookup and gets the same answer.
    if (last_ && *last_ == name) return last_locked_;
    const doc::Layer* l = doc::layer_by_name(d_, name);
    // Keeps the address of the caller's string, not a copy. The string must live until the next
    // call; here it is the layer field of an entity in a drawing that is not being written.
    last_ = &name;
    // An object whose layer has no record counts as not locked.
    last_locked_ = l && l->locked;
    return last_locked_;
  }

 private:
  const doc::Drawing& d_;
  const std::string* last_ = nullptr;
  bool last_locked_ = false;
};

std::string plural(std::uint64_t n, std::string_view one, std::string_view many) {
  // `one` is a whole phrase with its number in it, while `many` gets the number in front: 3 gives
  // "3 objects were on a locked layer."
  return n == 1 ? std::string(one) : fmt::format("{} {}", n, many);
}

}  // namespace

// The span refers to a constant array, so callers may keep it.
std::span<const std::string_view> common_property_keys() { return kCommonKeys; }

void rotate_insert(doc::Insert& ins, double rotation) {
  // The new rotation is absolute, in radians; the attributes hold their own angles and are turned
  // by the difference. Going from 30 to 90 degrees turns an attribute at 45 to 105. The difference
  // has to be taken before the field is overwritten.
  const double delta = rotation - ins.rotation;
  ins.rotation = rotation;
  for (doc::Attrib& a : ins.attribs) {
    a.text.insert = rotated_about(a.text.insert, ins.insert, delta);
    if (a.text.align_pt) a.text.align_pt = rotated_about(*a.text.align_pt, ins.insert, delta);
    // Attribute angles are wrapped into one turn, while the block's own rotation stays as given.
    a.text.rotation = normalized(a.text.rotation + delta);
    // The multiline part carries its own place and angle, so it needs the same turn or it would
    // part from the single-line record.
    if (a.multiline) {
      a.multiline->mtext.insert = rotated_about(a.multiline->mtext.insert, ins.insert, delta);
      a.multiline->mtext.rotation = normalized(a.multiline->mtext.rotation + delta);
    }
  }
}

std::span<const std::string_view> kind_property_keys(doc::KindTag kind) {
  using K = doc::KindTag;
  switch (kind) {
    case K::Line: return kLineKeys;
    case K::Point: return kPointKeys;
    case K::Circle: return kCircleKeys;
    case K::Arc: return kArcKeys;
    case K::LwPolyline: return kPolylineKeys;
    case K::Text: return kTextKeys;
    case K::MText: return kMTextKeys;
    case K::AttDef: return kAttDefKeys;
    case K::Insert: return kInsertKeys;
    case K::Dimension: return kDimensionKeys;
    case K::MLeader: return kMLeaderKeys;
    case K::Hatch: return kHatchKeys;
    // Kinds without a list take the common keys only.
    default: return {};
  }
}

void apply_entity_properties(doc::Entity& e, const PropertyPlan& plan, AppliedKeys& applied) {
  // Runs on several threads at once, each with its own entity and its own `applied`. It must not
  // write to the plan or touch anything outside the entity.
  set_common_props(e, plan, applied);
  if (!plan.kind_keys) return;
  const Json& args = *plan.args;
  if (auto* l = e.kind.get_if<doc::Line>()) return set_line_props(*l, args, applied);
  if (auto* p = e.kind.get_if<doc::Point>()) {
    if (std::optional<geom::Vec2> at = point(args, "position")) {
      p->p.x = at->x, p->p.y = at->y;
      // A point takes its Z from the third coordinate of `position`; with two coordinates it keeps
      // the one it has.
      if (std::optional<double> z = position_z(args)) p->p.z = *z;
      applied.add("position");
    }
    return;
  }
  if (auto* c = e.kind.get_if<doc::Circle>()) return set_circle_props(*c, args, applied);
  if (auto* a = e.kind.get_if<doc::Arc>()) return set_arc_props(*a, args, applied);
  if (auto* p = e.kind.get_if<doc::LwPolyline>()) return set_polyline(*p, args, applied);
  if (auto* t = e.kind.get_if<doc::Text>()) {
    // Justification is set in the first call and the anchor moved in the second, so a position
    // given along with a new justification is that of the new anchor.
    set_text_props(*t, e.handle, args, plan, applied);
    return set_text_position(*t, args, applied);
  }
  if (auto* m = e.kind.get_if<doc::MText>()) return set_mtext_props(*m, args, plan, applied);
  if (auto* a = e.kind.get_if<doc::AttDef>()) return set_attdef(*a, plan, applied);
  if (auto* i = e.kind.get_if<doc::Insert>()) return set_insert_props(*i, args, applied);
  if (auto* d = e.kind.get_if<doc::Dimension>()) return set_dimension_props(*d, e.handle, plan, applied);
  if (auto* m = e.kind.get_if<doc::MLeader>()) return set_mleader_props(*m, args, applied);
  if (auto* h = e.kind.get_if<doc::Hatch>()) return set_hatch_props(*h, args, applied);
}

bool key_not_used(const AppliedKeys& used, std::string_view key) {
  // The keys that choose the objects are not properties, so they are not reported as unused.
  return key != "handle" && key != "handles" && !used.contains(key);
}

std::vector<std::string> unlisted_property_keys(const Json& args, const AppliedKeys& known) {
  std::vector<std::string> out;
  if (!args.is_object()) return out;
  for (auto it = args.begin(); it != args.end(); ++it)
    if (key_not_used(known, it.key())) out.push_back(it.key());
  return out;
}

bool key_reported_ignored(std::span<const std::string> applied, bool dimension, std::string_view key,
                          const Json& value) {
  // Null means "not given" and is not reported, and the keys that choose the objects are passed
  // over as well.
  if (value.is_null() || key == "handle" || key == "handles") return false;
  if (std::find(applied.begin(), applied.end(), key) != applied.end()) return false;
  // Without a dimension, an unlisted key is reported at once. With one, a style variable is let
  // through: textHeight is accepted for a dimension but reported for a line. The style's name and
  // its annotative flag cannot be overridden, so they are reported too.
  if (!dimension || listed(kNeverStyleVariables, key)) return true;
  const std::optional<std::string_view> field = doc::dim_style_field_name(key);
  return !field || *field == "name" || *field == "annotative";
}

namespace {

// The first of the objects, in their order, that is a hatch which cannot take the pattern.
const doc::Hatch* first_hatch_refusing_pattern(const doc::Drawing& d, std::span<const EntityPlace> places,
                                               std::string_view pattern) {
  // Places must have been found, since entity_at is called without a test; set_properties refuses
  // missing entities before it gets here.
  for (const EntityPlace& p : places)
    if (const auto* hatch = entity_at(d, p).kind.get_if<doc::Hatch>(); hatch && !hatch_accepts_pattern_name(*hatch, pattern))
      return hatch;
  return nullptr;
}

// The first of the objects, in their order, that is an attribute definition: its
// presence decides whether the attribute-definition arguments are read at all.
const doc::AttDef* first_attribute_definition(const doc::Drawing& d, std::span<const EntityPlace> places) {
  // Runs before missing entities are refused, so places that were not found have to be skipped.
  for (const EntityPlace& p : places)
    if (p.found())
      if (const auto* def = entity_at(d, p).kind.get_if<doc::AttDef>()) return def;
  return nullptr;
}

}  // namespace

// The checks run in a fixed order, which decides the error shown when several apply: selection,
// open drawing, unknown keys, plan values, missing entities, common values, style variables, hatch
// pattern. Only after all of them is the drawing made writable, so a refused call changes nothing.
HandlerResult set_properties(Session& session, const Json& args) {
  std::expected<std::vector<doc::Handle>, CommandError> handles = args_handles(session, args);
  if (!handles) return std::unexpected(handles.error());
  if (handles->empty()) return std::unexpected(invalid_params_str(kCommand, "nothing selected"));
  DocumentSlot* slot = session.current_document();
  if (!slot || !slot->drawing) return std::unexpected(CommandError::no_active_document());
  const doc::Drawing& d = *slot->drawing;

  // Until the filter below packs this list, places[i] belongs to (*handles)[i]; the code that
  // names a missing entity relies on that.
  std::vector<EntityPlace> places = locate_entities(d, *handles);
  const bool all_found = std::all_of(places.begin(), places.end(), [](const EntityPlace& p) { return p.found(); });
  // The kinds chosen, as a set of bits gathered in parallel; their order of first
  // appearance is only needed for a refusal's message.
  const std::uint32_t kind_bits = tbb::parallel_reduce(
      tbb::blocked_range<std::size_t>(0, places.size(), 8192), std::uint32_t{0},
      [&](const tbb::blocked_range<std::size_t>& r, std::uint32_t bits) {
        // One bit per kind tag, so the tags have to stay below 32. Combining with "or" gives the
        // same result however the range is split.
        for (std::size_t i = r.begin(); i != r.end(); ++i)
          if (places[i].found()) bits |= 1u << static_cast<unsigned>(entity_at(d, places[i]).kind.tag());
        return bits;
      },
      [](std::uint32_t x, std::uint32_t y) { return x | y; });
  // With an entity missing, its kind is unknown and the list of accepted keys would be incomplete,
  // so the key check is left out. Such a call is refused further down in any case.
  if (all_found && args.is_object()) {
    auto kinds_in_order = [&] {
      std::vector<doc::KindTag> kinds;
      // Each kind is struck off when first met, and the walk ends as soon as none is left, often
      // long before the last object.
      std::uint32_t left = kind_bits;
      for (std::size_t i = 0; i < places.size() && left; ++i) {
        const doc::KindTag tag = entity_at(d, places[i]).kind.tag();
        if (left & (1u << static_cast<unsigned>(tag))) kinds.push_back(tag), left &= ~(1u << static_cast<unsigned>(tag));
      }
      return kinds;
    };
    if (std::expected<void, CommandError> keys = check_keys(args, kind_bits, kinds_in_order); !keys)
      return std::unexpected(keys.error());
  }

  std::expected<PropertyPlan, CommandError> plan = build_plan(d, args, first_attribute_definition(d, places) != nullptr);
  if (!plan) return std::unexpected(plan.error());

  for (std::size_t i = 0; i < places.size(); ++i)
    if (!places[i].found()) return std::unexpected(CommandError::message("no such entity " + doc::handle_hex((*handles)[i])));
  // Which objects may change: each once, none outside an open reference edit's working
  // set, none on a locked layer. A selection comes in draw order, so duplicates are
  // looked for with a set only when the handles are not already strictly ascending.
  const bool ascending = std::adjacent_find(handles->begin(), handles->end(), [](doc::Handle a, doc::Handle b) {
                           return !(a < b);
                         }) == handles->end();
  const bool any_locked = std::any_of(d.layers.begin(), d.layers.end(), [](const doc::Layer& l) { return l.locked; });
  std::size_t kept = places.size();
  std::uint64_t locked = 0, outside = 0;
  // When the handles ascend strictly, no layer is locked and no reference edit is open, nothing
  // can drop out and the list is used as it is.
  if (!ascending || any_locked || d.reference_edit) {
    std::unordered_set<std::uint64_t> seen;
    std::optional<std::unordered_set<std::uint64_t>> working;
    if (d.reference_edit) {
      working.emplace();
      for (doc::Handle h : d.reference_edit->working_set) working->insert(h.value);
    }
    LockedLayers layers(d);
    kept = 0;
    for (std::size_t i = 0; i < handles->size(); ++i) {
      const doc::Handle h = (*handles)[i];
      // Repeats are dropped before anything is counted, so an object given twice on a locked layer
      // adds one to the message.
      if (!ascending && !seen.insert(h.value).second) continue;
      // The working set is tested first, so an object that is both outside it and on a locked
      // layer is counted once, as outside.
      if (working && !working->contains(h.value)) {
        ++outside;
      } else if (any_locked && layers.locked(entity_at(d, places[i]).common.layer)) {
        ++locked;
      } else {
        // Packs the list in place. `kept` cannot pass `i`, so nothing is overwritten before it is
        // read: with the second of three objects locked, places[2] moves to places[1] and two
        // remain. From here on the list no longer lines up with the handles.
        places[kept++] = places[i];
      }
    }
    places.resize(kept);
  }
  // Read even when no object was kept, so a bad value is an error whether or not the objects are
  // locked.
  if (std::expected<void, CommandError> r = read_common_values(d, args, *plan); !r) return std::unexpected(r.error());
  if (std::expected<void, CommandError> r = dim_style_overrides_from_args(d, args, *plan); !r)
    return std::unexpected(r.error());
  if (std::optional<std::string_view> name = text(args, "pattern"); name && !base::trim_ascii(*name).empty()) {
    // Tested on the kept objects alone, so a hatch on a locked layer cannot cause the refusal. A
    // blank name skips this test.
    if (first_hatch_refusing_pattern(d, places, *name))
      return std::unexpected(bad("unknown pattern " + base::ascii_to_upper(base::trim_ascii(*name))));
  }

  AppliedKeys applied;
  std::size_t changed = 0;
  if (kept != 0) {
    // Scale and measured places are taken from the drawing before the edit. Worker threads only
    // look them up, and what they find does not depend on which entity was changed first.
    plan->anno_scale = doc::current_anno_scale(d);
    plan->measured = prepare_text_positions(d, args, places);
    // The drawing as it was: when no object took a new value it comes back whole, so
    // a call that changes nothing leaves no undo step. `changed` still counts every
    // kept object, whether or not a value of its actually changed.
    const doc::SharedDrawing before = slot->drawing;
    // `before` shares the drawing, so the edit must go to a separate copy. The comparison further
    // down relies on the old state being intact, and so does `d`, which refers to it.
    doc::Drawing& w = doc::drawing_make_mut(slot->drawing);
    // The layer record has to exist before objects are put on it, and adding it inside the
    // parallel edit would have threads changing the same table.
    if (plan->layer) doc::ensure_layer(w, *plan->layer);
    // Each thread notes keys in a set of its own, so no lock is needed. After the merge, a key
    // counts as used when at least one object took it.
    tbb::enumerable_thread_specific<AppliedKeys> applied_by_thread;
    edit_entities_at(w, places, [&](doc::Entity& e, std::size_t) {
      apply_entity_properties(e, *plan, applied_by_thread.local());
    });
    for (const AppliedKeys& part : applied_by_thread) applied.merge(part);
    changed = kept;
    const bool any_new = tbb::parallel_reduce(
        tbb::blocked_range<std::size_t>(0, places.size(), 8192), false,
        [&](const tbb::blocked_range<std::size_t>& r, bool found) {
          // Stops at the first difference within a chunk; other chunks may run on, which costs
          // time but does not change the answer.
          for (std::size_t i = r.begin(); i != r.end() && !found; ++i)
            found = !(entity_at(w, places[i]) == entity_at(*before, places[i]));
          return found;
        },
        std::logical_or<>());
    // The layer count is compared as well, because an object may already carry the name of a layer
    // that had no record. The objects are then equal, yet the new record has to stay. After this
    // line `w` may refer to a drawing that is gone and must not be used.
    if (!any_new && w.layers.size() == before->layers.size()) slot->drawing = before;
    // The parsed values apply to every kind, so any object applied them.
    if (plan->color) applied.add("color");
    // Noted from the plan and not from the entities, so a value equal to the old one still counts
    // as used.
    if (plan->linetype) applied.add("linetype");
    if (plan->lineweight) applied.add("lineweight");
    if (plan->transparency) applied.add("transparency");
    if (plan->thickness) applied.add("thickness");
    if (plan->plot_style) applied.add("plotStyle");
    if (plan->layer) applied.add("layer");
    if (plan->ltscale) applied.add("ltscale");
    if (plan->visible) applied.add("visible");
  }

  // With nothing kept there is nothing a key could have been used by.
  Json ignored = Json::array();
  // Without this test, a call on locked objects only would report all of its property keys as
  // ignored, though they are valid.
  if (kept != 0)
    for (std::string& key : unlisted_property_keys(args, applied)) ignored.push_back(std::move(key));
  std::vector<std::string> sentences;
  if (locked) sentences.push_back(plural(locked, "1 object was on a locked layer.", "objects were on a locked layer."));
  if (outside)
    sentences.push_back(plural(outside, "1 object was not in the working set.", "objects were not in the working set."));
  if (kept == 0 && !sentences.empty()) sentences.emplace_back("Nothing was changed.");
  // The sentence on locked layers is pushed first when there is one, so front() is that sentence
  // and not the one on the working set.
  if (locked) session_echo(session, sentences.front());
  // `locked` in the answer is the sum of both groups that were passed over; only the message tells
  // them apart.
  Json out{{"changed", changed}, {"ignored", std::move(ignored)}, {"locked", locked + outside}};
  if (!sentences.empty()) {
    std::string message;
    for (const std::string& s : sentences) message += (message.empty() ? "" : " ") + s;
    out["message"] = std::move(message);
  }
  return out;
}

}  // namespace quodra::engine
