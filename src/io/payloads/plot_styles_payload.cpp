// Plot-styles payload: tables and styles written with only the keys that differ from
// their defaults, read strictly with every key optional but the version.
#include "io/payloads/plot_styles_payload.h"
#include "io/payloads/json_payload.h"

#include "io/payloads/program_xdata.h"
#include "io/payloads/record_json.h"

namespace quodra::io {

namespace {

using pj::Json;
using pj::Record;
using pj::Status;

// Turns plot style tables into JSON text and back. Reading goes from decode_plot_styles_payload
// through table_from_json to style_from_json, and the first field that fails ends the whole read
// with its message. Writing follows the same levels through write_plot_style_table_json and
// write_plot_style_json. Both directions share these name lists and use an enumeration's number as
// the index, so the order of each list must stay that of its enumerators.
const std::initializer_list<std::string_view> kKinds = {"colorDependent", "named"};
const std::initializer_list<std::string_view> kEnds = {"object", "butt", "square", "round", "diamond"};
const std::initializer_list<std::string_view> kJoins = {"object", "miter", "bevel", "round", "diamond"};
const std::initializer_list<std::string_view> kFills = {
    "object", "solid", "checkerboard", "crosshatch", "diamonds", "horizontalBars", "slantLeft", "slantRight",
    "squareDots", "verticalBars"};

// An index past the end gives the first name instead of reading out of bounds: 7 in kEnds, which
// has five names, gives "object".
std::string_view nth(std::initializer_list<std::string_view> names, std::size_t i) {
  return i < names.size() ? names.begin()[i] : names.begin()[0];
}

// The position of the name in the list becomes the enumeration value: "square" is at 2 in kEnds,
// so the field becomes E(2). An absent key or a failed read leaves the field as it was.
template <class E>
Status read_enum_field(const Json* v, E& out, std::initializer_list<std::string_view> names, std::string_view key) {
  if (!v) return {};
  auto i = pj::read_enum(*v, names, key);
  if (!i) return std::unexpected(i.error());
  out = E(*i);
  return {};
}

// The numbers passed to at() and given() are positions in this key list, and an array record is
// read in the same order. A new key therefore belongs at the end; one put in the middle would
// shift every later field and change the meaning of stored arrays.
std::expected<doc::PlotStyle, std::string> style_from_json(const Json& v) {
  auto r = Record::open(v, {"name", "description", "color", "grayscale", "screening", "linetype", "lineweight", "end",
                            "join", "fill", "adaptive", "dither", "pen", "virtualPen"},
                        "a plot style");
  if (!r) return std::unexpected(r.error());
  doc::PlotStyle s;
  // A style without a name must read as an empty name, not as whatever name a new style starts
  // with.
  s.name.clear();
  QUODRA_PJ_TRY(pj::read_text(r->at(0), s.name, "name"));
  QUODRA_PJ_TRY(pj::read_text(r->at(1), s.description, "description"));
  // The reader gives an optional colour, so a successful read can still mean that the style has
  // none.
  if (const Json* c = r->at(2)) {
    auto rgb = pj::read_plot_style_color(*c);
    if (!rgb) return std::unexpected(rgb.error());
    s.color = *rgb;
  }
  QUODRA_PJ_TRY(pj::read_bool(r->at(3), s.grayscale, "grayscale"));
  QUODRA_PJ_TRY(pj::read_uint_as(r->at(4), s.screening, "screening"));
  // The text is read into a local first, so the optional is set only after the read has succeeded.
  if (const Json* l = r->given(5)) {
    std::string t;
    QUODRA_PJ_TRY(pj::read_text(l, t, "linetype"));
    s.linetype = std::move(t);
  }
  // The number goes through a plain integer because the field is an optional; a stored 0 still
  // counts as a given weight.
  if (const Json* w = r->given(6)) {
    std::uint16_t x = 0;
    QUODRA_PJ_TRY(pj::read_uint_as(w, x, "lineweight"));
    s.lineweight = x;
  }
  QUODRA_PJ_TRY(read_enum_field(r->at(7), s.end, kEnds, "end"));
  QUODRA_PJ_TRY(read_enum_field(r->at(8), s.join, kJoins, "join"));
  QUODRA_PJ_TRY(read_enum_field(r->at(9), s.fill, kFills, "fill"));
  QUODRA_PJ_TRY(pj::read_bool(r->at(10), s.adaptive, "adaptive"));
  QUODRA_PJ_TRY(pj::read_bool(r->at(11), s.dither, "dither"));
  QUODRA_PJ_TRY(pj::read_uint_as(r->at(12), s.pen, "pen"));
  QUODRA_PJ_TRY(pj::read_uint_as(r->at(13), s.virtual_pen, "virtualPen"));
  return s;
}

// As with a style, at() counts positions in this list, so its order is part of the stored form.
std::expected<doc::PlotStyleTable, std::string> table_from_json(const Json& v) {
  auto r = Record::open(v, {"name", "description", "kind", "styles", "scaleFactor", "applyScaleFactor", "lineweights",
                            "lineweightsInInches"},
                        "a plot style table");
  if (!r) return std::unexpected(r.error());
  doc::PlotStyleTable t;
  QUODRA_PJ_TRY(pj::read_text(r->at(0), t.name, "name"));
  QUODRA_PJ_TRY(pj::read_text(r->at(1), t.description, "description"));
  QUODRA_PJ_TRY(read_enum_field(r->at(2), t.kind, kKinds, "kind"));
  // Styles keep the order of the text. One bad style fails the whole table, and those already
  // collected are dropped with the local t.
  QUODRA_PJ_TRY(pj::read_each(r->at(3), "styles", [&](const Json& e) -> Status {
    auto s = style_from_json(e);
    if (!s) return std::unexpected(s.error());
    t.styles.push_back(std::move(*s));
    return {};
  }));
  QUODRA_PJ_TRY(pj::read_real(r->at(4), t.scale_factor, "scaleFactor"));
  QUODRA_PJ_TRY(pj::read_bool(r->at(5), t.apply_scale_factor, "applyScaleFactor"));
  // A given list replaces the one a new table starts with; an absent key keeps it.
  QUODRA_PJ_TRY(pj::read_real_list(r->at(6), t.lineweights, "lineweights"));
  QUODRA_PJ_TRY(pj::read_bool(r->at(7), t.lineweights_in_inches, "lineweightsInInches"));
  return t;
}

// The JSON texts of the enumeration values; "object" is the object's own style.
std::string_view end_style_name(doc::EndStyle v) { return nth(kEnds, std::size_t(v)); }
std::string_view join_style_name(doc::JoinStyle v) { return nth(kJoins, std::size_t(v)); }
std::string_view fill_style_name(doc::FillStyle v) { return nth(kFills, std::size_t(v)); }

// A style's members that differ from the defaults: one holding only defaults is its name.
Json write_plot_style_json(const doc::PlotStyle& s) {
  // Leaving a key out works only while the defaults tested below equal those of a new
  // doc::PlotStyle, because the reader keeps the new object's value for an absent key. Change both
  // together.
  Json j = Json::object();
  // The name is written even when empty.
  j["name"] = s.name;
  if (!s.description.empty()) j["description"] = s.description;
  if (s.color) j["color"] = pj::write_plot_style_color(s.color);
  if (s.grayscale) j["grayscale"] = true;
  // Only values below 100 are written: 50 gives a key, while 100 or more gives none and reads back
  // as the default.
  if (s.screening < 100) j["screening"] = s.screening;
  // For the line type and line weight it is presence that counts, not the value, so a weight of 0
  // is written.
  if (s.linetype) j["linetype"] = *s.linetype;
  if (s.lineweight) j["lineweight"] = *s.lineweight;
  if (s.end != doc::EndStyle::Object) j["end"] = end_style_name(s.end);
  if (s.join != doc::JoinStyle::Object) j["join"] = join_style_name(s.join);
  if (s.fill != doc::FillStyle::Object) j["fill"] = fill_style_name(s.fill);
  // These two are on by default, so the key appears only to turn them off.
  if (!s.adaptive) j["adaptive"] = false;
  if (!s.dither) j["dither"] = false;
  if (s.pen != 0) j["pen"] = s.pen;
  if (s.virtual_pen != 0) j["virtualPen"] = s.virtual_pen;
  return j;
}

// Name, description, kind and styles are written even when they hold defaults; only the four keys
// after them depend on their values.
Json write_plot_style_table_json(const doc::PlotStyleTable& t) {
  Json j = Json::object();
  j["name"] = t.name;
  j["description"] = t.description;
  j["kind"] = nth(kKinds, std::size_t(t.kind));
  j["styles"] = Json::array();
  for (const doc::PlotStyle& s : t.styles) j["styles"].push_back(write_plot_style_json(s));
  if (t.scale_factor != 1.0) j["scaleFactor"] = t.scale_factor;
  if (t.apply_scale_factor) j["applyScaleFactor"] = true;
  if (!t.lineweights.empty()) j["lineweights"] = t.lineweights;
  if (t.lineweights_in_inches) j["lineweightsInInches"] = true;
  return j;
}

}  // namespace

std::expected<PlotStylesPayload, std::string> decode_plot_styles_payload(std::string_view text) {
  auto root = pj::parse_strict(text, kPayloadTextCap);
  if (!root) return std::unexpected(root.error());
  // The record keeps pointers into the parsed tree, so root has to stay alive and unchanged until
  // the last field is read.
  auto r = Record::open(*root, {"version", "tables"}, "the plot styles payload");
  if (!r) return std::unexpected(r.error());
  PlotStylesPayload p;
  // The version is the one key that must be present. Its number is stored for the caller and not
  // compared with the 1 that the writer puts in.
  auto ver = r->need(0);
  if (!ver) return std::unexpected(ver.error());
  QUODRA_PJ_TRY(pj::read_uint_as(*ver, p.version, "version"));
  QUODRA_PJ_TRY(pj::read_each(r->at(1), "tables", [&](const Json& e) -> Status {
    auto t = table_from_json(e);
    if (!t) return std::unexpected(t.error());
    p.tables.push_back(std::move(*t));
    return {};
  }));
  return p;
}

// No tables gives no text at all, which a caller can tell apart from a payload with an empty list.
std::optional<std::string> plot_styles_payload_text(const std::vector<doc::PlotStyleTable>& tables) {
  if (tables.empty()) return std::nullopt;
  Json root = Json::object();
  root["version"] = 1;
  root["tables"] = Json::array();
  for (const doc::PlotStyleTable& t : tables) root["tables"].push_back(write_plot_style_table_json(t));
  return pj::compact(root);
}

// None passes straight through, so a caller sees the same "nothing to store" answer as from
// plot_styles_payload_text.
std::optional<std::vector<std::string>> plot_styles_payload_chunks(const std::vector<doc::PlotStyleTable>& tables) {
  auto text = plot_styles_payload_text(tables);
  if (!text) return std::nullopt;
  return payload_text_chunks(*text);
}

}  // namespace quodra::io
