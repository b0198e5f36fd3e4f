// Describe texts of the entity records: records print "Name { field: value, … }",
// variants their name (with their value in parentheses or their fields in braces),
// optional values None or Some(…), lists […], maps {key: value, …} by key bytes.
#include "ui/look/describe.h"

#include <unicode/uchar.h>

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <map>

#include "base/json_text.h"
#include "base/overloads.h"
#include "base/utf8.h"

namespace quodra::ui {
namespace {

using std::string;

// The name of a unit variant of an enumeration, printed bare.
struct Name {
  // A view that owns nothing; the names put here are literals or entries of static tables, which
  // outlive the call. A std::string would choose the quoting overload instead.
  std::string_view v;
};

// Every overload is declared before the templates that may call it.
void put(string& s, Name v);
void put(string& s, double v);
// A string literal converts to bool in preference to std::string, so put(s, "Static") would print
// true. Wrap bare names in Name.
void put(string& s, bool v);
void put(string& s, std::uint8_t v);
void put(string& s, std::uint16_t v);
void put(string& s, std::uint32_t v);
void put(string& s, std::uint64_t v);
void put(string& s, std::int32_t v);
void put(string& s, const string& v);
void put(string& s, const doc::SharedName& v);
void put(string& s, const doc::Handle& v);
void put(string& s, const geom::Vec2& v);
void put(string& s, const geom::Vec3& v);
void put(string& s, const geom::PolyVertex& v);
void put(string& s, const doc::Rgb& v);
void put(string& s, const doc::Color& v);
void put(string& s, const doc::Lineweight& v);
void put(string& s, const doc::Transparency& v);
void put(string& s, const doc::AnnoScale& v);
void put(string& s, const doc::RawTag& v);
void put(string& s, const doc::Common& v);
void put(string& s, const FitBox& v);
void put(string& s, const nlohmann::json& v);
void put(string& s, const base::JsonValue& v);
void put(string& s, const geom::FitOptions& v);
void put(string& s, const geom::Spline& v);
void put(string& s, const doc::Line& v);
void put(string& s, const doc::Point& v);
void put(string& s, const doc::Circle& v);
void put(string& s, const doc::Arc& v);
void put(string& s, const doc::Ellipse& v);
void put(string& s, const doc::LwPolyline& v);
void put(string& s, const doc::Polyline3d& v);
void put(string& s, const doc::Helix& v);
void put(string& s, const doc::RayLine& v);
void put(string& s, const doc::Text& v);
void put(string& s, const doc::MTextColumns& v);
void put(string& s, const doc::MTextBackground& v);
void put(string& s, const doc::MText& v);
void put(string& s, const doc::AttribProps& v);
void put(string& s, const doc::MultilineAttrib& v);
void put(string& s, const doc::AttribModes& v);
void put(string& s, const doc::Attrib& v);
void put(string& s, const doc::Insert& v);
void put(string& s, const doc::DimKind& v);
void put(string& s, const doc::DimSnap& v);
void put(string& s, const doc::DimAssoc& v);
void put(string& s, const doc::JoggedRadius& v);
void put(string& s, const doc::DimBreak& v);
void put(string& s, const doc::Inspection& v);
void put(string& s, const doc::DimMarks& v);
void put(string& s, const doc::Dimension& v);
void put(string& s, const doc::MLineCut& v);
void put(string& s, const doc::MLineVertex& v);
void put(string& s, const doc::MLineElement& v);
void put(string& s, const doc::MLineCaps& v);
void put(string& s, const doc::MLineStyle& v);
void put(string& s, const doc::MLine& v);
void put(string& s, const doc::Leader& v);
void put(string& s, const doc::MLeader& v);
void put(string& s, const doc::HatchEdge& v);
void put(string& s, const doc::HatchLoop& v);
void put(string& s, const doc::PatternLine& v);
void put(string& s, const doc::Gradient& v);
void put(string& s, const doc::Hatch& v);
void put(string& s, const doc::Solid& v);
void put(string& s, const doc::Face3d& v);
void put(string& s, const doc::Region& v);
void put(string& s, const doc::Viewport& v);
void put(string& s, const doc::Image& v);
void put(string& s, const doc::Wipeout& v);
void put(string& s, const doc::TableCell& v);
void put(string& s, const doc::TableBreak& v);
void put(string& s, const doc::DataLink& v);
void put(string& s, const doc::Table& v);
void put(string& s, const doc::Tolerance& v);
void put(string& s, const doc::Unknown& v);

// These templates call put for their element type, and elements can be containers themselves, such
// as a list of optional values. For standard types a call finds just the overloads declared before
// it, because argument-dependent lookup searches namespace std and not this one, so the templates
// are declared ahead of each other too.
template <class T>
void put(string& s, const std::optional<T>& v);
template <class T>
void put(string& s, const std::vector<T>& v);
template <class T, std::size_t N>
void put(string& s, const std::array<T, N>& v);
template <class T>
void put(string& s, const base::ThinVec<T>& v);
template <class A, class B>
void put(string& s, const std::pair<A, B>& v);
template <class V>
void put(string& s, const std::map<string, V>& m);

template <class T>
void put(string& s, const std::optional<T>& v) {
  // The wrapper keeps an absent value apart from a present but empty one: None against Some(""),
  // or None against Some(None) when optionals are nested.
  if (!v) {
    s += "None";
    return;
  }
  s += "Some(";
  put(s, *v);
  s += ')';
}

// Serves vectors, arrays, ThinVec and JSON arrays alike, since it needs no more than a range whose
// elements put accepts. The separator goes before each item but the first, so an empty range gives
// [] and no trailing comma appears. Order and duplicates are kept as stored.
template <class Range>
void put_list(string& s, const Range& items) {
  s += '[';
  bool first = true;
  for (const auto& item : items) {
    if (!first) s += ", ";
    first = false;
    put(s, item);
  }
  s += ']';
}
template <class T>
void put(string& s, const std::vector<T>& v) { put_list(s, v); }
template <class T, std::size_t N>
void put(string& s, const std::array<T, N>& v) { put_list(s, v); }
template <class T>
void put(string& s, const base::ThinVec<T>& v) { put_list(s, v); }

template <class A, class B>
void put(string& s, const std::pair<A, B>& v) {
  s += '(';
  put(s, v.first);
  s += ", ";
  put(s, v.second);
  s += ')';
}

// Keys go through describe_string, so a key that contains a quote or a colon can't be mistaken for
// the end of the key. An empty map gives {}.
template <class V>
void put(string& s, const std::map<string, V>& m) {
  s += '{';
  bool first = true;
  for (const auto& [k, v] : m) {  // std::map orders its keys by bytes
    if (!first) s += ", ";
    first = false;
    describe_string(k, s);
    s += ": ";
    put(s, v);
  }
  s += '}';
}

// "Name { a: 1.0, b: 2.0 }", one field at a time.
class Rec {
 public:
  // The constructor writes the opening and the destructor the closing brace, so a record is
  // complete when its Rec dies. The overloads below use a temporary in one statement, which closes
  // the record at the semicolon; a named Rec would hold the brace back until the end of its scope,
  // after whatever else was appended by then.
  Rec(string& s, std::string_view name) : s_(s) {
    s_ += name;
    s_ += " { ";
  }
  ~Rec() { s_ += " }"; }
  // A copy would write a second closing brace when destroyed.
  Rec(const Rec&) = delete;
  Rec& operator=(const Rec&) = delete;
  // put runs to its end before f returns, so a nested record closes its own braces ahead of the
  // next field's comma: Outer { a: Inner { x: 1.0 }, b: 2.0 }. Fields print in the order of the f
  // calls, so reordering the calls changes the text.
  template <class T>
  Rec& f(std::string_view name, const T& v) {
    if (!first_) s_ += ", ";
    first_ = false;
    s_ += name;
    s_ += ": ";
    put(s_, v);
    return *this;
  }

 private:
  string& s_;
  bool first_ = true;
};

// Prints a name around one value, as in Percent(50). The value goes through put, so a string
// inside is quoted and a record keeps its own name and braces.
template <class T>
void newtype(string& s, std::string_view name, const T& v) {
  s += name;
  s += '(';
  put(s, v);
  s += ')';
}

void put(string& s, Name v) { s += v.v; }
void put(string& s, double v) { describe_real(v, s); }
void put(string& s, bool v) { s += v ? "true" : "false"; }
// std::to_string gets the value as an int and prints digits; appending the std::uint8_t itself
// would add one character with that code.
void put(string& s, std::uint8_t v) { s += std::to_string(v); }
void put(string& s, std::uint16_t v) { s += std::to_string(v); }
void put(string& s, std::uint32_t v) { s += std::to_string(v); }
void put(string& s, std::uint64_t v) { s += std::to_string(v); }
void put(string& s, std::int32_t v) { s += std::to_string(v); }
void put(string& s, const string& v) { describe_string(v, s); }
void put(string& s, const doc::SharedName& v) { describe_string(v.str(), s); }
void put(string& s, const doc::Handle& v) { newtype(s, "Handle", v.value); }
void put(string& s, const geom::Vec2& v) { Rec(s, "Vec2").f("x", v.x).f("y", v.y); }
void put(string& s, const geom::Vec3& v) { Rec(s, "Vec3").f("x", v.x).f("y", v.y).f("z", v.z); }
void put(string& s, const geom::PolyVertex& v) {
  Rec(s, "PolyVertex").f("p", v.p).f("bulge", v.bulge).f("start_width", v.start_width).f("end_width", v.end_width);
}
// Three values under one name, as in Rgb(255, 0, 16), which newtype with its single value can't
// write.
void put(string& s, const doc::Rgb& v) {
  s += "Rgb(";
  s += std::to_string(v.r) + ", " + std::to_string(v.g) + ", " + std::to_string(v.b) + ")";
}
void put(string& s, const doc::Color& v) {
  // std::visit needs a lambda for each alternative of the variant and there is no catch-all, so an
  // alternative added to the type stops the build here until it gets its text. The other
  // std::visit calls below work the same way.
  std::visit(base::Overloads{[&](const doc::Color::ByLayer&) { s += "ByLayer"; },
                            [&](const doc::Color::ByBlock&) { s += "ByBlock"; },
                            [&](const doc::Color::Index& i) { newtype(s, "Index", i.value); },
                            [&](const doc::Color::True& t) { newtype(s, "True", t.value); }},
             v.v);
}
void put(string& s, const doc::Lineweight& v) {
  std::visit(base::Overloads{[&](const doc::Lineweight::ByLayer&) { s += "ByLayer"; },
                            [&](const doc::Lineweight::ByBlock&) { s += "ByBlock"; },
                            [&](const doc::Lineweight::Default&) { s += "Default"; },
                            [&](const doc::Lineweight::Mm100& m) { newtype(s, "Mm100", m.value); }},
             v.v);
}
void put(string& s, const doc::Transparency& v) {
  std::visit(base::Overloads{[&](const doc::Transparency::ByLayer&) { s += "ByLayer"; },
                            [&](const doc::Transparency::ByBlock&) { s += "ByBlock"; },
                            [&](const doc::Transparency::Percent& p) { newtype(s, "Percent", p.value); }},
             v.v);
}
void put(string& s, const doc::AnnoScale& v) {
  Rec(s, "AnnoScale").f("name", v.name).f("paper_units", v.paper_units).f("drawing_units", v.drawing_units);
}
void put(string& s, const doc::RawTag& v) { Rec(s, "RawTag").f("code", v.code).f("value", v.value); }
void put(string& s, const doc::Common& v) {
  Rec(s, "Common")
      .f("layer", v.layer)
      .f("color", v.color)
      .f("linetype", v.linetype)
      .f("lineweight", v.lineweight)
      .f("ltscale", v.ltscale())
      .f("transparency", v.transparency)
      .f("visible", v.visible)
      .f("thickness", v.thickness())
      .f("extrusion", v.extrusion())
      .f("plot_style", v.plot_style())
      .f("anno_scales", v.anno_scales())
      .f("xdata", v.xdata());
}
void put(string& s, const FitBox& v) { Rec(s, "FitBox").f("width", v.width).f("height", v.height); }

// Each value is tagged with its JSON type, which keeps look-alikes apart: the string "true" prints
// String("true") and the boolean Bool(true). The function calls itself for nested values, through
// put_list for arrays and directly for objects, so the depth of recursion follows the nesting of
// the data.
void put(string& s, const nlohmann::json& v) {
  switch (v.type()) {
    case nlohmann::json::value_t::null: s += "Null"; return;
    case nlohmann::json::value_t::boolean: s += v.get<bool>() ? "Bool(true)" : "Bool(false)"; return;
    case nlohmann::json::value_t::string: newtype(s, "String", v.get_ref<const string&>()); return;
    case nlohmann::json::value_t::array: s += "Array "; put_list(s, v); return;
    case nlohmann::json::value_t::object: {
      s += "Object {";
      bool first = true;
      for (const auto& [k, e] : v.items()) {  // nlohmann keeps object keys sorted
        if (!first) s += ", ";
        first = false;
        describe_string(k, s);
        s += ": ";
        put(s, e);
      }
      s += '}';
      return;
    }
    // Integer and floating-point numbers all end here, with the digits base::json_text gives them.
    default: s += "Number(" + base::json_text(v) + ")"; return;
  }
}
void put(string& s, const base::JsonValue& v) { put(s, v.get()); }

void put(string& s, const geom::FitOptions& v) {
  // The entries must stand in the order of the enumeration's values, because the value itself is
  // the index. The modulo keeps the lookup inside the table for a value outside the enumeration,
  // which then prints as a listed name: 4 % 3 = 1 gives SqrtChord. The other tables used with a
  // modulo below follow the same rule, so a new enumerator needs both an entry and a larger
  // divisor.
  static constexpr std::string_view kKnots[] = {"Chord", "SqrtChord", "Uniform"};
  Rec(s, "FitOptions")
      .f("knots", Name{kKnots[static_cast<std::size_t>(v.knots) % 3]})
      .f("start_tangent", v.start_tangent)
      .f("end_tangent", v.end_tangent)
      .f("tolerance", v.tolerance);
}
void put(string& s, const geom::Spline& v) {
  Rec(s, "Spline")
      .f("degree", v.degree)
      .f("knots", v.knots)
      .f("control", v.control)
      .f("weights", v.weights)
      .f("fit", v.fit)
      .f("closed", v.closed)
      .f("fit_opts", v.fit_opts);
}
void put(string& s, const doc::Line& v) { Rec(s, "Line").f("a", v.a).f("b", v.b); }
void put(string& s, const doc::Point& v) { Rec(s, "Point").f("p", v.p).f("angle", v.angle); }
void put(string& s, const doc::Circle& v) { Rec(s, "Circle").f("center", v.center).f("radius", v.radius); }
void put(string& s, const doc::Arc& v) {
  Rec(s, "Arc").f("center", v.center).f("radius", v.radius).f("start", v.start).f("end", v.end);
}
void put(string& s, const doc::Ellipse& v) {
  Rec(s, "Ellipse").f("center", v.center).f("major", v.major).f("ratio", v.ratio).f("start", v.start).f("end", v.end);
}
void put(string& s, const doc::LwPolyline& v) {
  Rec(s, "LwPolyline")
      .f("vertices", v.vertices)
      .f("closed", v.closed)
      .f("const_width", v.const_width)
      .f("elevation", v.elevation)
      .f("plinegen", v.plinegen);
}
void put(string& s, const doc::Polyline3d& v) { Rec(s, "Polyline3d").f("points", v.points).f("closed", v.closed); }
void put(string& s, const doc::Helix& v) {
  static constexpr std::string_view kConstrain[] = {"TurnHeight", "Turns", "Height"};
  Rec(s, "Helix")
      .f("center", v.center)
      .f("base_radius", v.base_radius)
      .f("top_radius", v.top_radius)
      .f("height", v.height)
      .f("turns", v.turns)
      .f("start_angle", v.start_angle)
      .f("ccw", v.ccw)
      .f("constrain", Name{kConstrain[static_cast<std::size_t>(v.constrain) % 3]});
}
void put(string& s, const doc::RayLine& v) { Rec(s, "RayLine").f("base", v.base).f("dir", v.dir); }
void put(string& s, const doc::Text& v) {
  static constexpr std::string_view kH[] = {"Left", "Center", "Right", "Aligned", "Middle", "Fit"};
  static constexpr std::string_view kV[] = {"Baseline", "Bottom", "Middle", "Top"};
  Rec(s, "Text")
      .f("insert", v.insert)
      .f("align_pt", v.align_pt)
      .f("height", v.height)
      .f("value", v.value)
      .f("rotation", v.rotation)
      .f("width_factor", v.width_factor)
      .f("oblique", v.oblique)
      .f("style", v.style)
      .f("halign", Name{kH[static_cast<std::size_t>(v.halign) % 6]})
      .f("valign", Name{kV[static_cast<std::size_t>(v.valign) % 4]});
}
void put(string& s, const doc::MTextColumns& v) {
  // Any kind other than Static prints as Dynamic, so a third enumerator would need a branch of its
  // own.
  Rec(s, "MTextColumns")
      .f("kind", Name{v.kind == doc::MTextColumnKind::Static ? "Static" : "Dynamic"})
      .f("count", v.count)
      .f("gutter", v.gutter)
      .f("height", v.height)
      .f("auto_height", v.auto_height)
      .f("heights", v.heights)
      .f("flow_reversed", v.flow_reversed);
}
void put(string& s, const doc::MTextBackground& v) {
  Rec(s, "MTextBackground").f("mask", v.mask).f("color", v.color).f("scale", v.scale);
}
void put(string& s, const doc::MText& v) {
  Rec(s, "MText")
      .f("insert", v.insert)
      .f("height", v.height)
      .f("width", v.width)
      .f("attach", v.attach)
      .f("rotation", v.rotation)
      .f("style", v.style)
      .f("contents", v.contents)
      .f("line_spacing", v.line_spacing)
      .f("line_spacing_exact", v.line_spacing_exact)
      .f("columns", v.columns)
      .f("background", v.background);
}
void put(string& s, const doc::AttribProps& v) {
  Rec(s, "AttribProps").f("layer", v.layer).f("color", v.color).f("linetype", v.linetype).f("lineweight", v.lineweight);
}
void put(string& s, const doc::MultilineAttrib& v) {
  Rec(s, "MultilineAttrib").f("mtext", v.mtext).f("read_as", v.read_as);
}
void put(string& s, const doc::AttribModes& v) {
  Rec(s, "AttribModes").f("verify", v.verify).f("preset", v.preset).f("lock_position", v.lock_position);
}
void put(string& s, const doc::Attrib& v) {
  Rec(s, "Attrib")
      .f("tag", v.tag)
      .f("text", v.text)
      .f("invisible", v.invisible)
      .f("constant", v.constant)
      .f("prompt", v.prompt)
      .f("props", v.props)
      .f("multiline", v.multiline)
      .f("modes", v.modes);
}
void put(string& s, const doc::Insert& v) {
  Rec(s, "Insert")
      .f("block", v.block)
      .f("insert", v.insert)
      .f("scale", v.scale)
      .f("rotation", v.rotation)
      .f("attribs", v.attribs)
      .f("cols", v.cols)
      .f("rows", v.rows)
      .f("col_spacing", v.col_spacing)
      .f("row_spacing", v.row_spacing);
}
void put(string& s, const doc::DimKind& v) {
  // Alternatives without data print their bare name, and those with data print as records, such as
  // Linear { rotation: 0.0 }. The name DimKind itself doesn't appear in the text.
  std::visit(base::Overloads{[&](const doc::DimKind::Linear& k) { Rec(s, "Linear").f("rotation", k.rotation); },
                            [&](const doc::DimKind::Aligned&) { s += "Aligned"; },
                            [&](const doc::DimKind::Angular&) { s += "Angular"; },
                            [&](const doc::DimKind::Angular3P&) { s += "Angular3P"; },
                            [&](const doc::DimKind::Diameter&) { s += "Diameter"; },
                            [&](const doc::DimKind::Radius&) { s += "Radius"; },
                            [&](const doc::DimKind::Ordinate& k) { Rec(s, "Ordinate").f("x_type", k.x_type); },
                            [&](const doc::DimKind::ArcLength&) { s += "ArcLength"; }},
             v.v);
}
void put(string& s, const doc::DimSnap& v) {
  std::visit(base::Overloads{[&](const doc::DimSnap::Start&) { s += "Start"; },
                            [&](const doc::DimSnap::End&) { s += "End"; },
                            [&](const doc::DimSnap::Mid&) { s += "Mid"; },
                            [&](const doc::DimSnap::Center&) { s += "Center"; },
                            [&](const doc::DimSnap::OnCircle& k) { Rec(s, "OnCircle").f("angle", k.angle); },
                            [&](const doc::DimSnap::Intersection& k) { Rec(s, "Intersection").f("other", k.other); },
                            [&](const doc::DimSnap::Vertex& k) { Rec(s, "Vertex").f("index", k.index); }},
             v.v);
}
void put(string& s, const doc::DimAssoc& v) {
  Rec(s, "DimAssoc").f("point", v.point).f("handle", v.handle).f("snap", v.snap);
}
void put(string& s, const doc::JoggedRadius& v) { Rec(s, "JoggedRadius").f("center", v.center).f("jog", v.jog); }
void put(string& s, const doc::DimBreak& v) {
  // The printed name is auto, which is a C++ keyword and so can't name the member.
  Rec(s, "DimBreak").f("at", v.at).f("size", v.size).f("auto", v.automatic);
}
void put(string& s, const doc::Inspection& v) {
  Rec(s, "Inspection").f("shape", v.shape).f("label", v.label).f("rate", v.rate);
}
void put(string& s, const doc::DimMarks& v) {
  Rec(s, "DimMarks")
      .f("oblique", v.oblique)
      .f("jog_line", v.jog_line)
      .f("jogged", v.jogged)
      .f("breaks", v.breaks)
      .f("inspect", v.inspect);
}
void put(string& s, const doc::Dimension& v) {
  // A dimension without overrides prints the same text as one whose overrides are empty, since
  // kNone stands in for the absent value. It is static so that one empty object serves all calls.
  static const doc::DimOverrides kNone;
  Rec(s, "Dimension")
      .f("kind", v.kind)
      .f("defpt", v.defpt)
      .f("text_mid", v.text_mid)
      .f("p13", v.p13)
      .f("p14", v.p14)
      .f("p15", v.p15)
      .f("p16", v.p16)
      .f("text", v.text)
      .f("style", v.style)
      .f("measurement", v.measurement)
      .f("text_rotation", v.text_rotation)
      .f("user_text_pos", v.user_text_pos)
      .f("block", v.block)
      .f("overrides", v.overrides ? *v.overrides : kNone)
      .f("assoc", v.assoc)
      .f("marks", v.marks);
}
void put(string& s, const doc::MLineCut& v) {
  Rec(s, "MLineCut").f("element", v.element).f("start", v.start).f("end", v.end);
}
void put(string& s, const doc::MLineVertex& v) { Rec(s, "MLineVertex").f("p", v.p).f("cuts", v.cuts); }
void put(string& s, const doc::MLineElement& v) {
  Rec(s, "MLineElement").f("offset", v.offset).f("color", v.color).f("linetype", v.linetype);
}
void put(string& s, const doc::MLineCaps& v) {
  Rec(s, "MLineCaps").f("line", v.line).f("outer_arc", v.outer_arc).f("inner_arcs", v.inner_arcs).f("angle", v.angle);
}
void put(string& s, const doc::MLineStyle& v) {
  Rec(s, "MLineStyle")
      .f("name", v.name)
      .f("description", v.description)
      .f("elements", v.elements)
      .f("start_caps", v.start_caps)
      .f("end_caps", v.end_caps)
      .f("joints", v.joints)
      .f("fill", v.fill);
}
void put(string& s, const doc::MLine& v) {
  static constexpr std::string_view kJust[] = {"Top", "Zero", "Bottom"};
  Rec(s, "MLine")
      .f("style", v.style)
      .f("def", v.def)
      .f("scale", v.scale)
      .f("justification", Name{kJust[static_cast<std::size_t>(v.justification) % 3]})
      .f("closed", v.closed)
      .f("no_start_caps", v.no_start_caps)
      .f("no_end_caps", v.no_end_caps)
      .f("vertices", v.vertices);
}
void put(string& s, const doc::Leader& v) {
  Rec(s, "Leader").f("vertices", v.vertices).f("arrow", v.arrow).f("spline", v.spline).f("style", v.style);
}
void put(string& s, const doc::MLeader& v) {
  Rec(s, "MLeader")
      .f("leaders", v.leaders)
      .f("landing", v.landing)
      .f("dogleg", v.dogleg)
      .f("text", v.text)
      .f("style", v.style)
      .f("arrow_size", v.arrow_size)
      .f("spline", v.spline)
      .f("block", v.block);
}
void put(string& s, const doc::HatchEdge& v) {
  using E = doc::HatchEdge;
  // Line and arc edges write their fields straight from the variant, while a spline edge is a
  // whole geom::Spline and prints its record inside the name: Spline(Spline { degree: …, … }). An
  // edge named Line or Arc is not the entity record of that name; the arc here also carries ccw.
  std::visit(base::Overloads{[&](const E::Line& e) { Rec(s, "Line").f("a", e.a).f("b", e.b); },
                            [&](const E::Arc& e) {
                              Rec(s, "Arc").f("center", e.center).f("radius", e.radius).f("start", e.start)
                                  .f("end", e.end).f("ccw", e.ccw);
                            },
                            [&](const E::EllipseArc& e) {
                              Rec(s, "EllipseArc").f("center", e.center).f("major", e.major).f("ratio", e.ratio)
                                  .f("start", e.start).f("end", e.end).f("ccw", e.ccw);
                            },
                            [&](const geom::Spline& e) { newtype(s, "Spline", e); }},
             v.v);
}
void put(string& s, const doc::HatchLoop& v) {
  // The curved edges a loop keeps besides its vertices print last, so that a change of
  // them changes the text too.
  Rec(s, "HatchLoop").f("vertices", v.vertices).f("outer", v.outer).f("sources", v.sources).f("edges", v.edges);
}
void put(string& s, const doc::PatternLine& v) {
  // origin and delta are handed over as pairs, so they print like (0.0, 2.5) and not as records
  // with named x and y.
  Rec(s, "PatternLine")
      .f("angle", v.angle)
      .f("origin", std::pair{v.origin.x, v.origin.y})
      .f("delta", std::pair{v.delta.x, v.delta.y})
      .f("dashes", v.dashes);
}
void put(string& s, const doc::Gradient& v) {
  Rec(s, "Gradient").f("name", v.name).f("color1", v.color1).f("color2", v.color2).f("angle", v.angle)
      .f("centered", v.centered);
}
void put(string& s, const doc::Hatch& v) {
  Rec(s, "Hatch")
      .f("pattern", v.pattern)
      .f("solid", v.solid)
      .f("loops", v.loops)
      .f("scale", v.scale)
      .f("angle", v.angle)
      .f("associative", v.associative)
      .f("style", v.style)
      .f("elevation", v.elevation)
      .f("gradient", v.gradient)
      .f("origin", v.origin)
      .f("background", v.background)
      .f("pattern_lines", v.pattern_lines);
}
void put(string& s, const doc::Solid& v) { Rec(s, "Solid").f("corners", v.corners); }
void put(string& s, const doc::Face3d& v) { Rec(s, "Face3d").f("corners", v.corners).f("hidden_edges", v.hidden_edges); }
void put(string& s, const doc::Region& v) { Rec(s, "Region").f("loops", v.loops); }
void put(string& s, const doc::Viewport& v) {
  Rec(s, "Viewport")
      .f("center", v.center)
      .f("width", v.width)
      .f("height", v.height)
      .f("view_center", v.view_center)
      .f("view_height", v.view_height)
      .f("id", v.id)
      .f("locked", v.locked)
      .f("frozen_layers", v.frozen_layers)
      .f("layer_colors", v.layer_colors)
      .f("layer_plot_styles", v.layer_plot_styles)
      .f("clip", v.clip)
      .f("on", v.on);
}
void put(string& s, const doc::Image& v) {
  Rec(s, "Image")
      .f("insert", v.insert)
      .f("u", v.u)
      .f("v", v.v)
      .f("size", v.size)
      .f("path", v.path)
      .f("name", v.name)
      .f("clip", v.clip)
      .f("clipping", v.clipping)
      .f("display", v.display)
      .f("brightness", v.brightness)
      .f("contrast", v.contrast)
      .f("fade", v.fade)
      .f("pixel_size", v.pixel_size)
      .f("resolution_units", v.resolution_units);
}
void put(string& s, const doc::Wipeout& v) { Rec(s, "Wipeout").f("boundary", v.boundary); }
void put(string& s, const doc::TableCell& v) {
  Rec(s, "TableCell").f("text", v.text).f("merged", v.merged).f("style", v.style).f("formula", v.formula)
      .f("text_height", v.text_height);
}
void put(string& s, const doc::TableBreak& v) {
  static constexpr std::string_view kDir[] = {"Right", "Left", "Down"};
  Rec(s, "TableBreak")
      .f("enabled", v.enabled)
      .f("direction", Name{kDir[static_cast<std::size_t>(v.direction) % 3]})
      .f("repeat_top", v.repeat_top)
      .f("repeat_bottom", v.repeat_bottom)
      .f("height", v.height)
      .f("heights", v.heights)
      .f("spacing", v.spacing)
      .f("offsets", v.offsets);
}
void put(string& s, const doc::DataLink& v) { Rec(s, "DataLink").f("path", v.path).f("start_row", v.start_row); }
void put(string& s, const doc::Table& v) {
  Rec(s, "Table")
      .f("insert", v.insert)
      .f("col_widths", v.col_widths)
      .f("row_heights", v.row_heights)
      .f("cells", v.cells)
      .f("style", v.style)
      .f("text_height", v.text_height)
      .f("title", v.title)
      .f("header", v.header)
      .f("row_styles", v.row_styles)
      .f("breaks", v.breaks)
      .f("data_link", v.data_link);
}
void put(string& s, const doc::Tolerance& v) {
  Rec(s, "Tolerance").f("insert", v.insert).f("dir", v.dir).f("style", v.style).f("text", v.text);
}
void put(string& s, const doc::Unknown& v) { Rec(s, "Unknown").f("dxf_type", v.dxf_type).f("tags", v.tags); }

// Indexed by the tag of EntityKind, so the order must follow the tags; the assertion below checks
// the count alone, and two swapped names would still build. Because the name comes from the tag
// and not from the record, kinds that share a record type can be told apart in the text.
constexpr std::string_view kKindNames[] = {
    "Line",  "Point",     "Circle", "Arc",    "Ellipse", "LwPolyline", "Polyline3d", "Spline",  "Helix",    "Ray",
    "XLine", "Text",      "MText",  "AttDef", "Insert",  "Dimension",  "MLine",      "Leader",  "MLeader",  "Hatch",
    "Solid", "Trace",     "Face3d", "Region", "Viewport", "Image",     "Wipeout",    "Table",   "Tolerance", "Unknown"};
static_assert(std::size(kKindNames) == doc::kKindCount);

// Decides by Unicode general category, as ICU knows it. Control, format, surrogate, private-use
// and unassigned code points are escaped, and so are separators; the plain space is a separator
// too and is therefore let through first. The no-break space U+00A0 is escaped, while é as one
// code point is not.
bool escaped(char32_t c) {
  if (c == U' ') return false;
  switch (u_charType(static_cast<UChar32>(c))) {
    case U_CONTROL_CHAR: case U_FORMAT_CHAR: case U_SURROGATE: case U_PRIVATE_USE_CHAR: case U_UNASSIGNED:
    case U_LINE_SEPARATOR: case U_PARAGRAPH_SEPARATOR: case U_SPACE_SEPARATOR:
      return true;
    default:
      return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_GRAPHEME_EXTEND) != 0;
  }
}

void put_hex_escape(string& s, std::string_view prefix, std::uint32_t value) {
  char buf[16];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, 16);
  s += prefix;
  s.append(buf, r.ptr);
  s += '}';
}

}  // namespace

// Appends the shortest decimal digits that read back as the same double, so two different finite
// values never share a text. A finite value gets a point or an exponent, so 3 prints as 3.0 and
// can't be taken for an integer. NaN loses its sign and payload.
void describe_real(double v, string& s) {
  if (std::isnan(v)) {
    s += "NaN";
    return;
  }
  if (std::isinf(v)) {
    s += v < 0 ? "-inf" : "inf";
    return;
  }
  // signbit sees the sign of negative zero, which a comparison with 0 would miss, so -0.0 and 0.0
  // print differently. From here on just the magnitude is used.
  if (std::signbit(v)) s += '-';
  const double a = std::fabs(v);
  if (a == 0.0) {
    s += "0.0";
    return;
  }
  char buf[64];
  // Scientific form without a precision gives the shortest round-trip digits, one of them before
  // the point: 1234.5 becomes 1.2345e+03. Any double fits in 64 characters this way. The layout is
  // then rebuilt by hand from the digits, here 12345, and the exponent, here 3.
  const auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific);
  const std::string_view sci(buf, static_cast<std::size_t>(r.ptr - buf));
  const std::size_t e = sci.find('e');
  string digits;
  for (char c : sci.substr(0, e))
    if (c != '.') digits += c;
  int exponent = 0;
  // from_chars accepts a minus but no plus sign, so a plus is stepped over; the leading zero in 03
  // does no harm.
  std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+' ? 1 : 0), sci.data() + sci.size(), exponent);
  // Very large and very small values keep the exponent form, as in 1.5e16 or 1e-5, with the
  // exponent written afresh without plus or padding zeros. The upper limit belongs to this form
  // and the lower doesn't: 0.0001 still prints in full.
  if (a >= 1e16 || a < 1e-4) {
    s += digits[0];
    if (digits.size() > 1) {
      s += '.';
      s.append(digits, 1);
    }
    s += 'e';
    s += std::to_string(exponent);
    return;
  }
  if (exponent >= 0) {
    // The number of digits before the point. For 1500 the digits are 15 and whole is 4, so two
    // zeros and .0 are added; for 1234.5 the five digits are split after the fourth.
    const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
    if (digits.size() <= whole) {
      s += digits;
      s.append(whole - digits.size(), '0');
      s += ".0";
    } else {
      s.append(digits, 0, whole);
      s += '.';
      s.append(digits, whole);
    }
  } else {
    s += "0.";
    // An exponent of -3 means two zeros after the point: 0.0025 has the digits 25 and prints 0.
    // then 00 then 25. The exponent is no lower than -4 here, so at most three zeros appear.
    s.append(static_cast<std::size_t>(-exponent - 1), '0');
    s += digits;
  }
}

// Quotes the text and appends it to s, which is never cleared. Each turn of the loop takes one
// code point, and start to i marks its bytes, so a character that needs no escape is copied as the
// bytes it came in. Empty text gives two quotes.
void describe_string(std::string_view text, string& s) {
  s += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t start = i;
    const char32_t c = base::next_code_point(text, i);
    if (c == 0xFFFD && text.substr(start, i - start) != "\xEF\xBF\xBD") {
      // Bytes that are no UTF-8 print one by one, so no two texts share a describe text.
      for (std::size_t k = start; k < i; ++k) put_hex_escape(s, "\\x{", static_cast<unsigned char>(text[k]));
      continue;
    }
    // continue inside the switch goes on with the next turn of the while loop, past the general
    // check below. Doubling the backslash is what keeps escapes unique: a line feed prints \n,
    // while a backslash followed by the letter n prints \\n.
    switch (c) {
      case U'"': s += "\\\""; continue;
      case U'\\': s += "\\\\"; continue;
      case U'\t': s += "\\t"; continue;
      case U'\r': s += "\\r"; continue;
      case U'\n': s += "\\n"; continue;
      case U'\0': s += "\\0"; continue;
      default: break;
    }
    if (escaped(c))
      put_hex_escape(s, "\\u{", static_cast<std::uint32_t>(c));
    else
      s.append(text.substr(start, i - start));
  }
  s += '"';
}

void describe_kind(const doc::EntityKind& kind, string& s) {
  // The outer name comes from the tag and the inner text from the record's put overload, so a line
  // reads Line(Line { a: …, b: … }). A new kind needs its name in the table at the tag's position
  // and a put overload for its record.
  s += kKindNames[static_cast<std::size_t>(kind.tag())];
  s += '(';
  kind.visit([&](const auto& record) { put(s, record); });
  s += ')';
}

// The common part comes first, then the kind, in one pair of parentheses. The text is appended, so
// a caller that reuses a string must empty it first unless the texts are meant to run together.
void describe_entity(const doc::Entity& entity, string& s) {
  s += '(';
  put(s, entity.common);
  s += ", ";
  describe_kind(entity.kind, s);
  s += ')';
}

string describe_entity(const doc::Entity& entity) {
  string s;
  describe_entity(entity, s);
  return s;
}

// The box and the value are written even when absent, as None, so the text keeps its three parts:
// (Line(Line { … }), None, Some(2.5)).
string describe_editor_triple(const doc::EntityKind& kind, const std::optional<FitBox>& box,
                              std::optional<double> value) {
  string s = "(";
  describe_kind(kind, s);
  s += ", ";
  put(s, box);
  s += ", ";
  put(s, value);
  s += ')';
  return s;
}

}  // namespace quodra::ui
