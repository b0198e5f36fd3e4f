// Reading the entity JSON form back into a geometry: the inverse of the field writers,
// for structured calls that hand a geometry in and for round-trip checks.
#include <array>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "base/json_parse.h"
#include "doc/color_names.h"
#include "engine/forms/color_json.h"
#include "engine/forms/color_read.h"
#include "engine/forms/entity_json.h"
#include "engine/forms/reader_messages.h"

namespace quodra::engine {

using nlohmann::json;

namespace {

// The readers below nest deeply and every step can fail; an internal exception carries
// the first message out to the entry points, which turn it into a value. It never
// leaves this file.
struct ReadFail {
  // Not derived from std::exception, so a handler for the JSON library's exceptions does not catch
  // it; guarded() needs a clause of its own for it.
  std::string message;
};
// The noreturn mark lets value-returning readers such as uint, name_of and dim_kind end in a call
// to fail() with no return after it.
[[noreturn]] void fail(std::string message) { throw ReadFail{std::move(message)}; }

// Bridges helpers that report through std::expected into the throwing style used here: an error
// becomes a ReadFail with the same text, and a success is moved out. Without it, each use of a
// colour, lineweight or transparency reader would need its own error branch.
template <class T>
T ok(std::expected<T, std::string> r) {
  if (!r) fail(r.error());
  return std::move(*r);
}

// Checks the shape and hands the same reference back, so a check can sit inside a larger
// expression. `what` is just the expected type named in the message; it does not select anything.
const json& object(const json& v, std::string_view what) {
  if (!v.is_object()) fail(forms::invalid_type(v, what));
  return v;
}
// For keys that must be present. Presence is the whole test, so a key holding null passes here and
// the value reader decides what null means. The reference points into `o` and is valid no longer
// than the input tree.
const json& at(const json& o, const char* key) {
  auto it = o.find(key);
  if (it == o.end()) fail(forms::missing_field(key));
  return *it;
}
// For keys that may be left out. A null pointer means the key is absent; a key present with the
// value null gives a valid pointer, and the reader then receives that null. So leaving out "name"
// is accepted, while "name": null fails in str().
const json* find(const json& o, const char* key) {
  auto it = o.find(key);
  return it == o.end() ? nullptr : &*it;
}

// A null stands for a real that was not finite when written.
double json_real(const json& v) {
  // Whichever non-finite value was written, NaN comes back, so an infinity is not restored as
  // such. The test must precede is_number(), which is false for null.
  if (v.is_null()) return std::numeric_limits<double>::quiet_NaN();
  if (!v.is_number()) fail(forms::invalid_type(v, "f64"));
  return v.get<double>();
}
// A missing key is an error, but a key holding null reads as NaN through json_real. Integers are
// accepted too: 2 reads as 2.0.
double rf(const json& o, const char* k) { return json_real(at(o, k)); }
bool bf(const json& o, const char* k) {
  const json& v = at(o, k);
  // Strict on type: 0, 1 and "true" are refused, not converted.
  if (!v.is_boolean()) fail(forms::invalid_type(v, "a boolean"));
  return v.get<bool>();
}
std::string str(const json& v) {
  if (!v.is_string()) fail(forms::invalid_type(v, "a string"));
  return v.get<std::string>();
}
std::string sf(const json& o, const char* k) { return str(at(o, k)); }
// Shared range check for the unsigned readers; `max` is inclusive. With max 255, the input 255 is
// returned, 300 and -1 give an invalid value, and 2.0 or "2" give an invalid type, since a float
// is not converted even when it is whole.
std::uint64_t uint(const json& v, std::uint64_t max, std::string_view expect) {
  // The JSON library stores integers as signed or unsigned. Parsed text yields unsigned for
  // non-negative numbers, but a value built in code from an int is signed, so the second test
  // accepts those when they are not negative.
  if (v.is_number_unsigned() || (v.is_number_integer() && v.get<std::int64_t>() >= 0)) {
    auto n = v.get<std::uint64_t>();
    if (n > max) fail(forms::invalid_value(v, expect));
    return n;
  }
  // What reaches this point as an integer is negative: right type, wrong value. Anything else is
  // reported as a wrong type on the next line.
  if (v.is_number_integer()) fail(forms::invalid_value(v, expect));
  fail(forms::invalid_type(v, expect));
}
std::uint64_t uf(const json& o, const char* k, std::uint64_t max, std::string_view expect) {
  return uint(at(o, k), max, expect);
}
// The narrowing cast comes after the check against 255, so 300 is an error and does not wrap to
// 44.
std::uint8_t u8f(const json& o, const char* k) { return static_cast<std::uint8_t>(uf(o, k, 255, "u8")); }
std::uint32_t u32(const json& v) { return static_cast<std::uint32_t>(uint(v, 0xFFFFFFFFu, "u32")); }
std::uint64_t u64(const json& v) { return uint(v, std::numeric_limits<std::uint64_t>::max(), "u64"); }

const json& array(const json& v) {
  if (!v.is_array()) fail(forms::invalid_type(v, "a sequence"));
  return v;
}

// Braced initialisers are evaluated left to right, so if both "x" and "z" are bad, the message is
// about "x". The same holds for the other readers that fill a struct in braces. Keys not looked up
// here are ignored.
doc::Vec3 p3(const json& v) {
  const json& o = object(v, "struct Vec3");
  return {rf(o, "x"), rf(o, "y"), rf(o, "z")};
}
doc::Vec2 p2(const json& v) {
  const json& o = object(v, "struct Vec2");
  return {rf(o, "x"), rf(o, "y")};
}
// The array form that pair2 writes, as opposed to the {"x", "y"} object that p2 reads. The two are
// not interchangeable; in this file pattern lines use the pair.
doc::Vec2 pair(const json& v) { return ok(forms::read_point_pair(v)); }
// Null means no value, but callers fetch the field with at(), so the key itself must still be
// there. This mirrors the kopt_ writers, which write null instead of leaving the key out.
std::optional<doc::Vec3> opt_p3(const json& v) { return v.is_null() ? std::nullopt : std::optional(p3(v)); }
std::optional<doc::Vec2> opt_p2(const json& v) { return v.is_null() ? std::nullopt : std::optional(p2(v)); }
doc::Color color(const json& v) { return ok(doc::color_from_value(v)); }
std::optional<doc::Color> opt_color(const json& v) { return v.is_null() ? std::nullopt : std::optional(color(v)); }

// Applies `f` to each element in order and collects the results; the element type follows from
// what `f` returns, so a lambda that itself calls list() gives nested vectors. An empty array
// gives an empty vector, a value that is not an array fails, and the first bad element abandons
// the whole list.
template <class F>
auto list(const json& v, F f) {
  std::vector<decltype(f(v))> out;
  for (const auto& e : array(v)) out.push_back(f(e));
  return out;
}
std::vector<double> reals(const json& v) { return list(v, json_real); }
std::vector<std::string> strings(const json& v) { return list(v, str); }

// An enumerated value by its name; unknown names list the accepted ones.
template <class Enum, std::size_t N>
Enum name_of(const json& v, const std::array<std::string_view, N>& names) {
  if (!v.is_string()) fail(forms::invalid_type(v, "variant identifier"));
  const auto& s = v.get_ref<const std::string&>();
  // The position in `names` becomes the enumerator's value, so each array passed in must follow
  // the enum's numeric order from 0. For halign, "right" is at index 2 and becomes TextHAlign
  // value 2; a name inserted before it would silently shift it and all later ones. Matching is
  // exact, including case.
  for (std::size_t i = 0; i < N; ++i)
    if (s == names[i]) return static_cast<Enum>(i);
  // Builds the message for a name not found; with names "static" and "dynamic" it ends in
  // `static`, `dynamic`. The non-empty test keeps a comma from leading the list.
  std::string list;
  for (auto n : names) {
    if (!list.empty()) list += ", ";
    list += "`" + std::string(n) + "`";
  }
  fail("unknown variant `" + s + "`, expected one of " + list);
}

// Key spelling is part of the form. These widths use snake_case while many other forms use
// camelCase such as "widthFactor", and "startWidth" here would count as a missing field.
doc::PolyVertex poly_vertex(const json& v) {
  const json& o = object(v, "struct PolyVertex");
  return {p2(at(o, "p")), rf(o, "bulge"), rf(o, "start_width"), rf(o, "end_width")};
}

// Signed counterpart of uint(), for values that may be negative. It reads into 64 bits first so
// that the limits can be tested before narrowing: 2147483648 is refused, where a direct cast would
// change it.
std::int32_t json_i32(const json& v) {
  if (!v.is_number_integer()) fail(forms::invalid_type(v, "i32"));
  auto c = v.get<std::int64_t>();
  if (c < INT32_MIN || c > INT32_MAX) fail(forms::invalid_value(v, "i32"));
  return static_cast<std::int32_t>(c);
}
doc::RawTag json_raw_tag(const json& v) {
  const json& o = object(v, "struct RawTag");
  return doc::RawTag{json_i32(at(o, "code")), sf(o, "value")};
}
doc::MeshFace json_mesh_face(const json& v) {
  const json& a = array(v);
  // The length must be tested before indexing, because operator[] on a const JSON array does no
  // bounds check. Three numbers are refused, not padded to four. Zero and negative vertex numbers
  // pass, and none is compared with the number of points.
  if (a.size() != 4) fail(forms::invalid_value(v, "four vertex numbers"));
  return {json_i32(a[0]), json_i32(a[1]), json_i32(a[2]), json_i32(a[3])};
}

doc::HatchLoop hatch_loop(const json& v) {
  const json& o = object(v, "struct HatchLoop");
  doc::HatchLoop l;
  l.vertices = list(at(o, "vertices"), poly_vertex);
  l.outer = bf(o, "outer");
  // Sources may be absent, which leaves the list empty. Handles are taken as plain 64-bit numbers;
  // nothing here looks up the entities they refer to.
  if (const json* s = find(o, "sources"))
    for (const auto& h : array(*s)) l.sources.push_back(doc::Handle{u64(h)});
  return l;
}

doc::MLineCaps mline_caps(const json& v) {
  const json& o = object(v, "struct MLineCaps");
  // The values fill the struct by position. The first three are all booleans, so exchanging two of
  // them would still compile and would swap the caps' meaning without any error.
  return {bf(o, "line"), bf(o, "outerArc"), bf(o, "innerArcs"), rf(o, "angle")};
}

// Serves two routes: the entry point for a style on its own, and the "def" field inside an mLine
// entity. A change to the keys affects both.
doc::MLineStyle mline_style(const json& v) {
  const json& o = object(v, "struct MLineStyle");
  doc::MLineStyle s;
  s.name = sf(o, "name");
  s.description = sf(o, "description");
  s.elements = list(at(o, "elements"), [](const json& e) {
    const json& eo = object(e, "struct MLineElement");
    return doc::MLineElement{rf(eo, "offset"), color(at(eo, "color")), sf(eo, "linetype")};
  });
  s.start_caps = mline_caps(at(o, "startCaps"));
  s.end_caps = mline_caps(at(o, "endCaps"));
  s.joints = bf(o, "joints");
  // The key is required even for an unfilled style, which is expressed as null.
  s.fill = opt_color(at(o, "fill"));
  return s;
}

// Takes the object whose fields are to be read, already checked by the caller. For a text entity
// this is the entity object itself, with the fields beside "type"; for an attribute it is the
// nested "text" object. mtext, attrib and insert follow the same rule.
doc::Text text(const json& o) {
  doc::Text t;
  t.insert = p3(at(o, "insert"));
  t.align_pt = opt_p3(at(o, "alignPt"));
  t.height = rf(o, "height");
  t.value = sf(o, "value");
  t.rotation = rf(o, "rotation");
  t.width_factor = rf(o, "widthFactor");
  t.oblique = rf(o, "oblique");
  t.style = sf(o, "style");
  t.halign = name_of<doc::TextHAlign>(at(o, "halign"),
                                      std::array<std::string_view, 6>{"left", "center", "right", "aligned", "middle", "fit"});
  t.valign = name_of<doc::TextVAlign>(at(o, "valign"), std::array<std::string_view, 4>{"baseline", "bottom", "middle", "top"});
  return t;
}

doc::MText mtext(const json& o) {
  doc::MText m;
  m.insert = p3(at(o, "insert"));
  m.height = rf(o, "height");
  m.width = rf(o, "width");
  m.attach = u8f(o, "attach");
  m.rotation = rf(o, "rotation");
  m.style = sf(o, "style");
  m.contents = sf(o, "contents");
  m.line_spacing = rf(o, "lineSpacing");
  m.line_spacing_exact = bf(o, "lineSpacingExact");
  // Columns are an optional group: without the key the member keeps its default. Once the key is
  // there, every field in the group except "heights" is required, so a partial group fails and is
  // not filled with defaults.
  if (const json* c = find(o, "columns")) {
    const json& co = object(*c, "struct MTextColumns");
    doc::MTextColumns cols;
    cols.kind = name_of<doc::MTextColumnKind>(at(co, "type"), std::array<std::string_view, 2>{"static", "dynamic"});
    // Checked before the cast: 65536 would otherwise narrow to 0.
    cols.count = static_cast<std::uint16_t>(uf(co, "count", 65535, "u16"));
    cols.gutter = rf(co, "gutter");
    cols.height = rf(co, "height");
    cols.auto_height = bf(co, "autoHeight");
    if (const json* h = find(co, "heights")) cols.heights = reals(*h);
    cols.flow_reversed = bf(co, "flowReversed");
    m.columns = std::move(cols);
  }
  if (const json* b = find(o, "background")) {
    const json& bo = object(*b, "struct MTextBackground");
    doc::MTextBackground bg;
    bg.mask = u8f(bo, "mask");
    // The colour may be left out on its own, while mask and scale are required whenever a
    // background is given.
    if (const json* c = find(bo, "color")) bg.color = color(*c);
    bg.scale = rf(bo, "scale");
    m.background = bg;
  }
  return m;
}

doc::Attrib attrib(const json& o) {
  doc::Attrib a;
  a.tag = sf(o, "tag");
  a.text = text(object(at(o, "text"), "struct Text"));
  a.invisible = bf(o, "invisible");
  a.constant = bf(o, "constant");
  a.prompt = sf(o, "prompt");
  // Each property is optional separately, and an absent one leaves the default-constructed member
  // alone. That keeps a property which was not given distinct from one given with a value.
  if (const json* p = find(o, "props")) {
    const json& po = object(*p, "struct AttribProps");
    if (const json* v = find(po, "layer")) a.props.layer = str(*v);
    if (const json* v = find(po, "color")) a.props.color = color(*v);
    if (const json* v = find(po, "linetype")) a.props.linetype = str(*v);
    if (const json* v = find(po, "lineweight")) a.props.lineweight = ok(forms::read_lineweight(*v));
  }
  if (const json* m = find(o, "multiline")) {
    const json& mo = object(*m, "struct MultilineAttrib");
    a.multiline = doc::MultilineAttrib{mtext(object(at(mo, "mtext"), "struct MText")), sf(mo, "readAs")};
  }
  // All or nothing: without the group the default modes stay, but with it all three flags must be
  // present.
  if (const json* m = find(o, "modes")) {
    const json& mo = object(*m, "struct AttribModes");
    a.modes = {bf(mo, "verify"), bf(mo, "preset"), bf(mo, "lockPosition")};
  }
  return a;
}

// Used for insert entities and for the block held by an mLeader. Nesting stops by itself: an
// insert holds attributes, these hold text or mtext, and neither of those can hold an insert.
doc::Insert insert(const json& o) {
  doc::Insert i;
  i.block = sf(o, "block");
  i.insert = p3(at(o, "insert"));
  i.scale = p3(at(o, "scale"));
  i.rotation = rf(o, "rotation");
  i.attribs = list(at(o, "attribs"), [](const json& a) { return attrib(object(a, "struct Attrib")); });
  i.cols = u32(at(o, "cols"));
  i.rows = u32(at(o, "rows"));
  i.col_spacing = rf(o, "colSpacing");
  i.row_spacing = rf(o, "rowSpacing");
  return i;
}

// Kinds without data are bare strings, such as "aligned"; kinds with data are objects with exactly
// one key, such as {"linear": {"rotation": 0.5}}. The size test matters, because with two keys the
// choice would depend on the order of the lookups.
doc::DimKind dim_kind(const json& v) {
  if (v.is_string()) {
    const auto& s = v.get_ref<const std::string&>();
    if (s == "aligned") return {doc::DimKind::Aligned{}};
    if (s == "angular") return {doc::DimKind::Angular{}};
    if (s == "angular3P") return {doc::DimKind::Angular3P{}};
    if (s == "diameter") return {doc::DimKind::Diameter{}};
    if (s == "radius") return {doc::DimKind::Radius{}};
    if (s == "arcLength") return {doc::DimKind::ArcLength{}};
  } else if (v.is_object() && v.size() == 1) {
    if (const json* l = find(v, "linear")) return {doc::DimKind::Linear{rf(object(*l, "struct Linear"), "rotation")}};
    if (const json* d = find(v, "ordinate")) return {doc::DimKind::Ordinate{bf(object(*d, "struct Ordinate"), "x_type")}};
  }
  // Finds a name to put in the message: the string itself, or the first key of a non-empty object.
  // A number, null or an empty object offers no name, so it is reported as a wrong type instead of
  // an unknown variant.
  std::string name = v.is_string() ? v.get<std::string>() : v.is_object() && !v.empty() ? v.begin().key() : "";
  if (name.empty()) fail(forms::invalid_type(v, "enum DimKind"));
  fail(forms::unknown_variant(name, {"linear", "aligned", "angular", "angular3P", "diameter", "radius", "ordinate",
                                     "arcLength"}));
}

// Same two shapes as dim_kind: a bare string for the snaps without data, a one-key object for the
// others. An intersection stores the other entity's handle and a vertex its index; neither is
// checked against the drawing here.
doc::DimSnap dim_snap(const json& v) {
  if (v.is_string()) {
    const auto& s = v.get_ref<const std::string&>();
    if (s == "start") return {doc::DimSnap::Start{}};
    if (s == "end") return {doc::DimSnap::End{}};
    if (s == "mid") return {doc::DimSnap::Mid{}};
    if (s == "center") return {doc::DimSnap::Center{}};
  } else if (v.is_object() && v.size() == 1) {
    if (const json* c = find(v, "onCircle")) return {doc::DimSnap::OnCircle{rf(object(*c, "struct OnCircle"), "angle")}};
    if (const json* c = find(v, "intersection"))
      return {doc::DimSnap::Intersection{doc::Handle{u64(at(object(*c, "struct Intersection"), "other"))}}};
    if (const json* c = find(v, "vertex")) return {doc::DimSnap::Vertex{u64(at(object(*c, "struct Vertex"), "index"))}};
  }
  std::string name = v.is_string() ? v.get<std::string>() : v.is_object() && !v.empty() ? v.begin().key() : "";
  if (name.empty()) fail(forms::invalid_type(v, "enum AssocSnap"));
  fail(forms::unknown_variant(name, {"start", "end", "mid", "center", "onCircle", "intersection", "vertex"}));
}

// The definition points are required for every dimension kind, whether or not that kind uses them;
// the kind read first does not change which of the later keys are expected.
doc::Dimension dimension(const json& o) {
  doc::Dimension d;
  d.kind = dim_kind(at(o, "kind"));
  d.defpt = p3(at(o, "defpt"));
  d.text_mid = p3(at(o, "textMid"));
  d.p13 = p3(at(o, "p13"));
  d.p14 = p3(at(o, "p14"));
  d.p15 = p3(at(o, "p15"));
  d.p16 = p3(at(o, "p16"));
  d.text = sf(o, "text");
  d.style = sf(o, "style");
  d.measurement = rf(o, "measurement");
  d.text_rotation = rf(o, "textRotation");
  d.user_text_pos = bf(o, "userTextPos");
  const json& block = at(o, "block");
  // "block" must be present but may be null, unlike "overrides", "assoc" and "marks" below, which
  // are left out when there is nothing to say.
  if (!block.is_null()) d.block = str(block);
  if (const json* ov = find(o, "overrides")) {
    doc::DimOverrides map;
    // object() returns the very reference it was given, so begin() and end() belong to the same
    // container. If it returned a copy, the loop would compare iterators of two different objects.
    // Values are kept as JSON without interpretation, and the keys of a JSON object are unique, so
    // emplace drops none.
    for (auto it = object(*ov, "a map").begin(); it != ov->end(); ++it) map.emplace(it.key(), base::JsonValue(it.value()));
    d.overrides = std::move(map);
  }
  if (const json* as = find(o, "assoc")) {
    d.assoc = list(*as, [](const json& a) {
      const json& ao = object(a, "struct DimAssoc");
      return doc::DimAssoc{sf(ao, "point"), doc::Handle{u64(at(ao, "handle"))}, dim_snap(at(ao, "snap"))};
    });
  }
  if (const json* mv = find(o, "marks")) {
    const json& m = object(*mv, "struct DimMarks");
    // Once the key is present, null is read as NaN, not as absent. To say that there is no oblique
    // angle, the key has to be left out.
    if (const json* v = find(m, "oblique")) d.marks.oblique = json_real(*v);
    if (const json* v = find(m, "jogLine")) d.marks.jog_line = p3(*v);
    if (const json* v = find(m, "jogged")) {
      const json& jo = object(*v, "struct JoggedRadius");
      d.marks.jogged = doc::JoggedRadius{p3(at(jo, "center")), p3(at(jo, "jog"))};
    }
    if (const json* v = find(m, "breaks")) {
      d.marks.breaks = list(*v, [](const json& b) {
        const json& bo = object(b, "struct DimBreak");
        return doc::DimBreak{p3(at(bo, "at")), rf(bo, "size"), bf(bo, "auto")};
      });
    }
    if (const json* v = find(m, "inspect")) {
      const json& io = object(*v, "struct Inspection");
      d.marks.inspect = doc::Inspection{u8f(io, "shape"), sf(io, "label"), sf(io, "rate")};
    }
  }
  return d;
}

// Dispatches on "type", whose sibling keys are the entity's own fields. Each branch returns a
// concrete struct that converts to the EntityKind variant. Extra keys are ignored, so a misspelt
// optional key has no effect, while a misspelt required one fails as missing.
doc::EntityKind read_kind(const json& v) {
  const json& o = object(v, "internally tagged enum EntityKind");
  const json& tag = at(o, "type");
  // get_ref throws the JSON library's own exception on a type mismatch; checking first gives the
  // reader's usual message.
  if (!tag.is_string()) fail(forms::invalid_type(tag, "variant identifier"));
  const auto& t = tag.get_ref<const std::string&>();
  if (t == "line") return doc::Line{p3(at(o, "a")), p3(at(o, "b"))};
  if (t == "point") return doc::Point{p3(at(o, "p")), rf(o, "angle")};
  if (t == "circle") return doc::Circle{p3(at(o, "center")), rf(o, "radius")};
  if (t == "arc") return doc::Arc{p3(at(o, "center")), rf(o, "radius"), rf(o, "start"), rf(o, "end")};
  if (t == "ellipse") return doc::Ellipse{p3(at(o, "center")), p3(at(o, "major")), rf(o, "ratio"), rf(o, "start"), rf(o, "end")};
  if (t == "lwPolyline")
    return doc::LwPolyline{list(at(o, "vertices"), poly_vertex), bf(o, "closed"), rf(o, "const_width"), rf(o, "elevation"),
                           bf(o, "plinegen")};
  if (t == "polyline3d") {
    doc::Polyline3d p{list(at(o, "points"), p3), bf(o, "closed")};
    // An absent key and false both mean a plain polyline, and "faces" is then not read even if
    // present. With true, "faces" becomes required. The find() must come first, since bf() fails
    // on a missing key.
    if (find(o, "polyface") && bf(o, "polyface")) {
      p.polyface = true;
      p.faces = list(at(o, "faces"), json_mesh_face);
    }
    return p;
  }
  if (t == "spline") {
    doc::Spline s;
    s.degree = u64(at(o, "degree"));
    s.knots = reals(at(o, "knots"));
    s.control = list(at(o, "control"), p2);
    s.weights = reals(at(o, "weights"));
    s.fit = list(at(o, "fit"), p2);
    s.closed = bf(o, "closed");
    const json& fo = object(at(o, "fit_opts"), "struct FitOptions");
    // These names are capitalised, unlike the other enumerations here, and compared exactly:
    // "SqrtChord" gives index 1, while "sqrtChord" is an unknown variant.
    s.fit_opts.knots = name_of<geom::KnotSpacing>(at(fo, "knots"),
                                                  std::array<std::string_view, 3>{"Chord", "SqrtChord", "Uniform"});
    s.fit_opts.start_tangent = opt_p2(at(fo, "start_tangent"));
    s.fit_opts.end_tangent = opt_p2(at(fo, "end_tangent"));
    s.fit_opts.tolerance = rf(fo, "tolerance");
    return s;
  }
  if (t == "helix") {
    doc::Helix h;
    h.center = p3(at(o, "center"));
    h.base_radius = rf(o, "baseRadius");
    h.top_radius = rf(o, "topRadius");
    h.height = rf(o, "height");
    h.turns = rf(o, "turns");
    h.start_angle = rf(o, "startAngle");
    h.ccw = bf(o, "ccw");
    h.constrain = name_of<doc::HelixConstrain>(at(o, "constrain"),
                                               std::array<std::string_view, 3>{"turnHeight", "turns", "height"});
    return h;
  }
  // Both kinds have the same two fields but are different types, so the shared part is read once
  // and assigned to the RayLine base of whichever is wanted. The type returned is what tells them
  // apart afterwards.
  if (t == "ray" || t == "xLine") {
    doc::RayLine r{p3(at(o, "base")), p3(at(o, "dir"))};
    if (t == "ray") {
      doc::Ray ray;
      static_cast<doc::RayLine&>(ray) = r;
      return ray;
    }
    doc::XLine x;
    static_cast<doc::RayLine&>(x) = r;
    return x;
  }
  if (t == "text") return text(o);
  if (t == "mText") return mtext(o);
  if (t == "attDef") {
    doc::AttDef a;
    // Fills the Attrib base of the definition; the fields are read straight from the entity
    // object, beside "type".
    static_cast<doc::Attrib&>(a) = attrib(o);
    return a;
  }
  if (t == "insert") return insert(o);
  if (t == "dimension") return dimension(o);
  if (t == "mLine") {
    doc::MLine m;
    m.style = sf(o, "style");
    // The line carries its full style definition as well as the style's name, and both are
    // required; the name is not used to look the definition up.
    m.def = mline_style(at(o, "def"));
    m.scale = rf(o, "scale");
    m.justification = name_of<doc::MLineJustification>(at(o, "justification"),
                                                       std::array<std::string_view, 3>{"top", "zero", "bottom"});
    m.closed = bf(o, "closed");
    m.no_start_caps = bf(o, "noStartCaps");
    m.no_end_caps = bf(o, "noEndCaps");
    m.vertices = list(at(o, "vertices"), [](const json& v) {
      const json& vo = object(v, "struct MLineVertex");
      doc::MLineVertex mv;
      mv.p = p3(at(vo, "p"));
      // Vertices without cuts may omit the key and keep the default member. A cut names its style
      // element by number, which is not compared here with the elements read into `def`.
      if (const json* c = find(vo, "cuts")) {
        mv.cuts = list(*c, [](const json& cut) {
          const json& co = object(cut, "struct MLineCut");
          return doc::MLineCut{u64(at(co, "element")), rf(co, "start"), rf(co, "end")};
        });
      }
      return mv;
    });
    return m;
  }
  if (t == "leader") return doc::Leader{list(at(o, "vertices"), p3), bf(o, "arrow"), bf(o, "spline"), sf(o, "style")};
  if (t == "mLeader") {
    doc::MLeader m;
    // An array of arrays: each inner array holds the points of one leader, and either level may be
    // empty.
    m.leaders = list(at(o, "leaders"), [](const json& l) { return list(l, p3); });
    m.landing = p3(at(o, "landing"));
    m.dogleg = rf(o, "dogleg");
    // Text and block are both required keys that may be null. They are read independently, so a
    // leader with both or with neither is accepted.
    const json& tx = at(o, "text");
    if (!tx.is_null()) m.text = mtext(object(tx, "struct MText"));
    m.style = sf(o, "style");
    m.arrow_size = rf(o, "arrowSize");
    m.spline = bf(o, "spline");
    const json& bl = at(o, "block");
    if (!bl.is_null()) m.block = insert(object(bl, "struct Insert"));
    return m;
  }
  if (t == "hatch") {
    doc::Hatch h;
    h.pattern = sf(o, "pattern");
    h.solid = bf(o, "solid");
    h.loops = list(at(o, "loops"), hatch_loop);
    h.scale = rf(o, "scale");
    h.angle = rf(o, "angle");
    h.associative = bf(o, "associative");
    h.style = u8f(o, "style");
    h.elevation = rf(o, "elevation");
    const json& g = at(o, "gradient");
    // Null means no gradient. If there is one, both colours are required.
    if (!g.is_null()) {
      const json& go = object(g, "struct Gradient");
      h.gradient = doc::Gradient{sf(go, "name"), color(at(go, "color1")), color(at(go, "color2")), rf(go, "angle"),
                                 bf(go, "centered")};
    }
    h.origin = p2(at(o, "origin"));
    h.background = opt_color(at(o, "background"));
    if (const json* pl = find(o, "patternLines")) {
      h.pattern_lines = list(*pl, [](const json& p) {
        const json& po = object(p, "struct PatternLine");
        return doc::PatternLine{rf(po, "angle"), pair(at(po, "origin")), pair(at(po, "delta")), reals(at(po, "dashes"))};
      });
    }
    return h;
  }
  // Three kinds share the corner array but end in different types. The count must be exactly four
  // before the loop indexes it; a triangle with three corners is refused, not completed.
  if (t == "solid" || t == "trace" || t == "face3d") {
    const json& cs = array(at(o, "corners"));
    if (cs.size() != 4) fail(forms::invalid_length(cs.size(), "an array of length 4"));
    std::array<doc::Vec3, 4> corners;
    for (std::size_t i = 0; i < 4; ++i) corners[i] = p3(cs[i]);
    // Handled before the other two because only this kind has "hidden_edges", which is therefore
    // not required of a solid or trace.
    if (t == "face3d") return doc::Face3d{corners, u8f(o, "hidden_edges")};
    if (t == "solid") return doc::Solid{corners};
    doc::Trace tr;
    tr.corners = corners;
    return tr;
  }
  if (t == "region") {
    doc::Region r{list(at(o, "loops"), hatch_loop)};
    // "modeler" governs both fields: with it, "modelerLoops" is required; without it,
    // "modelerLoops" is ignored even if given.
    if (const json* m = find(o, "modeler")) {
      r.modeler = list(*m, json_raw_tag);
      r.modeler_loops = list(at(o, "modelerLoops"), hatch_loop);
    }
    return r;
  }
  if (t == "viewport") {
    doc::Viewport vp;
    vp.center = p3(at(o, "center"));
    vp.width = rf(o, "width");
    vp.height = rf(o, "height");
    vp.view_center = p2(at(o, "viewCenter"));
    vp.view_height = rf(o, "viewHeight");
    vp.id = u32(at(o, "id"));
    vp.locked = bf(o, "locked");
    vp.frozen_layers = strings(at(o, "frozenLayers"));
    auto two = [](const json& p) -> const json& {
      if (!array(p).is_array() || p.size() != 2) fail(forms::invalid_length(p.size(), "a tuple of size 2"));
      return p;
    };
    if (const json* lc = find(o, "layerColors"))
      for (const auto& p : array(*lc)) vp.layer_colors.emplace_back(str(two(p)[0]), color(p[1]));
    if (const json* ls = find(o, "layerPlotStyles"))
      for (const auto& p : array(*ls)) vp.layer_plot_styles.emplace_back(str(two(p)[0]), str(p[1]));
    // Here "clip" is a single handle, whereas an image's "clip" is a list of points; the same key
    // has a different shape in each form.
    if (const json* c = find(o, "clip")) vp.clip = doc::Handle{u64(*c)};
    vp.on = bf(o, "on");
    return vp;
  }
  if (t == "image") {
    doc::Image im;
    im.insert = p3(at(o, "insert"));
    im.u = p3(at(o, "u"));
    im.v = p3(at(o, "v"));
    im.size = p2(at(o, "size"));
    im.path = sf(o, "path");
    if (const json* n = find(o, "name")) im.name = str(*n);
    if (const json* c = find(o, "clip")) im.clip = list(*c, p2);
    im.clipping = bf(o, "clipping");
    // This field is 16 bits wide, unlike the byte-sized settings after it, so its limit is 65535.
    im.display = static_cast<std::uint16_t>(uf(o, "display", 65535, "u16"));
    im.brightness = u8f(o, "brightness");
    im.contrast = u8f(o, "contrast");
    im.fade = u8f(o, "fade");
    im.pixel_size = p2(at(o, "pixelSize"));
    im.resolution_units = u8f(o, "resolutionUnits");
    return im;
  }
  if (t == "wipeout") return doc::Wipeout{list(at(o, "boundary"), p2)};
  if (t == "table") {
    doc::Table tb;
    tb.insert = p3(at(o, "insert"));
    tb.col_widths = reals(at(o, "colWidths"));
    tb.row_heights = reals(at(o, "rowHeights"));
    // Rows are lists of cells, giving a vector of vectors. Row lengths are taken as they come and
    // are not compared with the column widths or row heights.
    tb.cells = list(at(o, "cells"), [](const json& row) {
      return list(row, [](const json& c) {
        const json& co = object(c, "struct TableCell");
        doc::TableCell cell;
        cell.text = sf(co, "text");
        const json& m = at(co, "merged");
        // "merged" must be present; null leaves the member at its default, and otherwise it is
        // exactly two unsigned numbers, for example [2, 1].
        if (!m.is_null()) {
          if (!array(m).is_array() || m.size() != 2) fail(forms::invalid_length(m.size(), "a tuple of size 2"));
          cell.merged = std::pair{u32(m[0]), u32(m[1])};
        }
        if (const json* s = find(co, "style")) cell.style = str(*s);
        if (const json* f = find(co, "formula")) cell.formula = str(*f);
        // An absent key leaves the cell without its own height; a null is read as a NaN height,
        // which is not the same thing.
        if (const json* h = find(co, "textHeight")) cell.text_height = json_real(*h);
        return cell;
      });
    });
    tb.style = sf(o, "style");
    tb.text_height = rf(o, "textHeight");
    tb.title = bf(o, "title");
    tb.header = bf(o, "header");
    if (const json* rs = find(o, "rowStyles")) tb.row_styles = strings(*rs);
    // Optional as a group, but every field inside is required, including the two lists, which may
    // be empty.
    if (const json* b = find(o, "breaks")) {
      const json& bo = object(*b, "struct TableBreak");
      doc::TableBreak br;
      br.enabled = bf(bo, "enabled");
      br.direction = name_of<doc::TableBreakDirection>(at(bo, "direction"),
                                                       std::array<std::string_view, 3>{"right", "left", "down"});
      br.repeat_top = bf(bo, "repeatTop");
      br.repeat_bottom = bf(bo, "repeatBottom");
      br.height = rf(bo, "height");
      br.heights = reals(at(bo, "heights"));
      br.spacing = rf(bo, "spacing");
      br.offsets = list(at(bo, "offsets"), p2);
      tb.breaks = std::move(br);
    }
    if (const json* dl = find(o, "dataLink")) {
      const json& lo = object(*dl, "struct DataLink");
      tb.data_link = doc::DataLink{sf(lo, "path"), u64(at(lo, "startRow"))};
    }
    return tb;
  }
  if (t == "tolerance") return doc::Tolerance{p3(at(o, "insert")), p3(at(o, "dir")), sf(o, "style"), sf(o, "text")};
  if (t == "unknown") {
    doc::Unknown u;
    u.dxf_type = sf(o, "dxf_type");
    // Keeps the tags in their order as code and string value, with no interpretation of the codes.
    u.tags = list(at(o, "tags"), json_raw_tag);
    return u;
  }
  // This list serves the message only; the comparisons above decide what is accepted. A new kind
  // needs both a branch and an entry here, or the message will leave it out.
  fail(forms::unknown_variant(
      t, {"line", "point", "circle", "arc", "ellipse", "lwPolyline", "polyline3d", "spline", "helix", "ray", "xLine", "text",
          "mText", "attDef", "insert", "dimension", "mLine", "leader", "mLeader", "hatch", "solid", "trace", "face3d",
          "region", "viewport", "image", "wipeout", "table", "tolerance", "unknown"}));
}

doc::Common read_common(const json& v) {
  const json& o = object(v, "struct Common");
  doc::Common c;
  c.layer = sf(o, "layer");
  c.color = color(at(o, "color"));
  c.linetype = sf(o, "linetype");
  c.lineweight = ok(forms::read_lineweight(at(o, "lineweight")));
  // Scale, thickness, extrusion and plot style go through setters, the other properties straight
  // into members. The keys here must agree with those written by common() in form_parts.h.
  c.set_ltscale(rf(o, "ltscale"));
  c.transparency = ok(forms::read_transparency(at(o, "transparency")));
  c.visible = bf(o, "visible");
  c.set_thickness(rf(o, "thickness"));
  c.set_extrusion(p3(at(o, "extrusion")));
  c.set_plot_style(sf(o, "plotStyle"));
  // The writer leaves this list out when it is empty, so absence is normal. The mutable accessor
  // is called inside the loop, which means that an empty array, like a missing key, never touches
  // it.
  if (const json* a = find(o, "annoScales")) {
    for (const auto& s : array(*a)) {
      const json& so = object(s, "struct AnnoScale");
      c.anno_scales_mut().push_back(doc::AnnoScale{sf(so, "name"), rf(so, "paperUnits"), rf(so, "drawingUnits")});
    }
  }
  // Follows the same pattern as the scales: optional, appended in order, and the mutable accessor
  // is reached only when there is an item to store.
  if (const json* x = find(o, "xdata")) {
    for (const auto& tg : array(*x)) {
      const json& to = object(tg, "struct RawTag");
      const json& code = at(to, "code");
      if (!code.is_number_integer()) fail(forms::invalid_type(code, "i32"));
      auto n = code.get<std::int64_t>();
      if (n < INT32_MIN || n > INT32_MAX) fail(forms::invalid_value(code, "i32"));
      c.xdata_mut().push_back(doc::RawTag{static_cast<std::int32_t>(n), sf(to, "value")});
    }
  }
  return c;
}

// The one place where ReadFail is caught. An entry point must call its reader inside `f`; a reader
// called outside would let the exception escape to the caller. Other exceptions, such as a failed
// allocation, are not turned into values and pass through.
template <class F>
auto guarded(F f) -> std::expected<decltype(f()), std::string> {
  try {
    return f();
  } catch (const ReadFail& e) {
    return std::unexpected(e.message);
  } catch (const nlohmann::json::exception& e) {
    // Conversions are checked before they are made; this is a last guard only.
    return std::unexpected(std::string("invalid JSON value: ") + e.what());
  }
}

}  // namespace

std::expected<doc::EntityKind, std::string> entity_kind_from_json_value(const base::JsonValue& value) {
  return guarded([&] { return read_kind(value.get()); });
}

std::expected<doc::EntityKind, std::string> entity_kind_from_json_text(std::string_view text) {
  auto parsed = base::parse_json(text);
  // Syntax errors leave here with the parser's own message, before any reader runs. Field errors
  // come from guarded() below.
  if (!parsed) return std::unexpected(parsed.error());
  // Parentheses are deliberate in effect: with braces, the JSON library's initializer-list
  // constructor may wrap the value in a one-element array, and read_kind would then reject it as
  // not an object.
  json v(*parsed);
  return guarded([&] { return read_kind(v); });
}

std::expected<doc::MLineStyle, std::string> mline_style_from_json_value(const base::JsonValue& value) {
  return guarded([&] { return mline_style(value.get()); });
}

std::expected<doc::Common, std::string> common_from_json_value(const base::JsonValue& v) {
  return guarded([&] { return read_common(v.get()); });
}

}  // namespace quodra::engine
