// Built-in dimension styles and the structured form.
#include "doc/dim_style.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/color_names.h"
#include "doc/record_read.h"

namespace quodra::doc {

using nlohmann::json;

// Converts dimension styles to and from JSON, field by field, and maps field keys to dimension
// variables. The field list macro from the header expands into the key array, the writers, the
// readers and the lookups by key, so they share one order and one set of names. DIM_STYLE_VARS is
// a separate table in a different order and has to be edited along with that list. Writing picks a
// to_json overload by field type; reading picks a from_json overload, by key for a single field or
// by index for a whole record.
DimStyle standard_dim_style() { return DimStyle{}; }

// Starts from the default style, so a field not set here keeps its "Standard" value, such as scale
// 1.0 or linear_unit 2. Changing a default in the field list therefore changes this style too.
DimStyle metric_dim_style() {
  DimStyle s;
  s.name = "ISO-25";
  s.arrow_size = 2.5;
  s.ext_offset = 0.625;
  s.ext_extend = 1.25;
  s.text_height = 2.5;
  s.text_gap = 0.625;
  s.decimals = 2;
  s.text_above = 1;
  s.text_inside_horizontal = false;
  s.text_outside_horizontal = false;
  s.center_mark = 2.5;
  s.zero_suppression = 8;
  s.baseline_spacing = 3.75;
  s.force_line_inside = true;
  s.tol_just = 0;
  return s;
}

namespace {

// The size is kDimStyleFieldCount, not the length of the list, so the two must change together: an
// extra field fails to compile, but a removed one leaves an empty key at the end.
constexpr std::array<std::string_view, kDimStyleFieldCount> kFieldKeys = {
#define QUODRA_DIM_NAME(type, field, key, standard) key,
    QUODRA_DIM_STYLE_FIELDS(QUODRA_DIM_NAME)
#undef QUODRA_DIM_NAME
};

}  // namespace

// Every field but "name" and "annotative", in header order.
const std::array<DimVariable, 69> DIM_STYLE_VARS = {{
    {"scale", "DIMSCALE", 40, DimFieldKind::Real}, {"arrowSize", "DIMASZ", 41, DimFieldKind::Real},
    {"extOffset", "DIMEXO", 42, DimFieldKind::Real}, {"extExtend", "DIMEXE", 44, DimFieldKind::Real},
    {"textHeight", "DIMTXT", 140, DimFieldKind::Real}, {"textGap", "DIMGAP", 147, DimFieldKind::Real},
    {"decimals", "DIMDEC", 271, DimFieldKind::Int}, {"angularDecimals", "DIMADEC", 179, DimFieldKind::Int},
    {"linearFactor", "DIMLFAC", 144, DimFieldKind::Real}, {"textAbove", "DIMTAD", 77, DimFieldKind::Int},
    {"textInsideHorizontal", "DIMTIH", 73, DimFieldKind::Flag},
    {"textOutsideHorizontal", "DIMTOH", 74, DimFieldKind::Flag}, {"arrowBlock", "DIMBLK", 342, DimFieldKind::ArrowBlock},
    {"arrowBlock1", "DIMBLK1", 343, DimFieldKind::ArrowBlock}, {"arrowBlock2", "DIMBLK2", 344, DimFieldKind::ArrowBlock},
    {"tickSize", "DIMTSZ", 142, DimFieldKind::Real}, {"dimLineColor", "DIMCLRD", 176, DimFieldKind::Color},
    {"extLineColor", "DIMCLRE", 177, DimFieldKind::Color}, {"textColor", "DIMCLRT", 178, DimFieldKind::Color},
    {"textFill", "DIMTFILL", 69, DimFieldKind::Int}, {"textFillColor", "DIMTFILLCLR", 70, DimFieldKind::Color},
    {"textStyle", "DIMTXSTY", 340, DimFieldKind::TextStyle}, {"post", "DIMPOST", 3, DimFieldKind::Text},
    {"centerMark", "DIMCEN", 141, DimFieldKind::Real}, {"zeroSuppression", "DIMZIN", 78, DimFieldKind::Int},
    {"linearUnit", "DIMLUNIT", 277, DimFieldKind::Int}, {"tolerance", "DIMTOL", 71, DimFieldKind::Flag},
    {"tolPlus", "DIMTP", 47, DimFieldKind::Real}, {"tolMinus", "DIMTM", 48, DimFieldKind::Real},
    {"baselineSpacing", "DIMDLI", 43, DimFieldKind::Real}, {"dimLineExtend", "DIMDLE", 46, DimFieldKind::Real},
    {"textJust", "DIMJUST", 280, DimFieldKind::Int}, {"round", "DIMRND", 45, DimFieldKind::Real},
    {"decimalSeparator", "DIMDSEP", 278, DimFieldKind::Separator}, {"fractionFormat", "DIMFRAC", 276, DimFieldKind::Int},
    {"limits", "DIMLIM", 72, DimFieldKind::Flag}, {"tolDecimals", "DIMTDEC", 272, DimFieldKind::Int},
    {"tolScale", "DIMTFAC", 146, DimFieldKind::Real}, {"tolZeroSuppression", "DIMTZIN", 284, DimFieldKind::Int},
    {"alt", "DIMALT", 170, DimFieldKind::Flag}, {"altFactor", "DIMALTF", 143, DimFieldKind::Real},
    {"altDecimals", "DIMALTD", 171, DimFieldKind::Int}, {"altPost", "DIMAPOST", 4, DimFieldKind::Text},
    {"altRound", "DIMALTRND", 148, DimFieldKind::Real}, {"altUnit", "DIMALTU", 273, DimFieldKind::Int},
    {"altZeroSuppression", "DIMALTZ", 285, DimFieldKind::Int}, {"angularUnit", "DIMAUNIT", 275, DimFieldKind::Int},
    {"suppressExt1", "DIMSE1", 75, DimFieldKind::Flag}, {"suppressExt2", "DIMSE2", 76, DimFieldKind::Flag},
    {"suppressDim1", "DIMSD1", 281, DimFieldKind::Flag}, {"suppressDim2", "DIMSD2", 282, DimFieldKind::Flag},
    {"fit", "DIMATFIT", 289, DimFieldKind::Int}, {"textInside", "DIMTIX", 174, DimFieldKind::Flag},
    {"suppressOutsideArrows", "DIMSOXD", 175, DimFieldKind::Flag},
    {"forceLineInside", "DIMTOFL", 172, DimFieldKind::Flag}, {"textMove", "DIMTMOVE", 279, DimFieldKind::Int},
    {"textVerticalPos", "DIMTVP", 145, DimFieldKind::Real}, {"tolJust", "DIMTOLJ", 283, DimFieldKind::Int},
    {"angularZeroSuppression", "DIMAZIN", 79, DimFieldKind::Int}, {"arcSymbol", "DIMARCSYM", 90, DimFieldKind::Int},
    {"leaderArrowBlock", "DIMLDRBLK", 341, DimFieldKind::ArrowBlock}, {"dimLinetype", "DIMLTYPE", 345, DimFieldKind::Linetype},
    {"extLinetype1", "DIMLTEX1", 346, DimFieldKind::Linetype}, {"extLinetype2", "DIMLTEX2", 347, DimFieldKind::Linetype},
    {"dimLineweight", "DIMLWD", 371, DimFieldKind::Int}, {"extLineweight", "DIMLWE", 372, DimFieldKind::Int},
    {"fixedExt", "DIMFXLON", 290, DimFieldKind::Flag}, {"fixedExtLength", "DIMFXL", 49, DimFieldKind::Real},
    {"jogAngle", "DIMJOGANG", 50, DimFieldKind::Angle},
}};

namespace {

json to_json(const std::string& v) { return v; }
// nlohmann prints NaN and infinity as null but holds them as numbers until then. Storing null here
// makes the value in memory agree with the printed text.
json to_json(double v) { return std::isfinite(v) ? json(v) : json(nullptr); }
json to_json(std::uint8_t v) { return v; }
// Kept apart from the integer overloads so that a flag becomes JSON true or false, not 1 or 0.
json to_json(bool v) { return v; }
json to_json(std::int16_t v) { return v; }
json to_json(const Color& v) { return color_to_json(v); }

// The member writers of a record's structured form: each stores its value under the
// name, replacing a member of that name.
void put_text_member(json& o, std::string_view name, const std::string& v) { o[name] = to_json(v); }
void put_real_member(json& o, std::string_view name, double v) { o[name] = to_json(v); }
void put_u8_member(json& o, std::string_view name, std::uint8_t v) { o[name] = to_json(v); }
void put_bool_member(json& o, std::string_view name, bool v) { o[name] = to_json(v); }
void put_i16_member(json& o, std::string_view name, std::int16_t v) { o[name] = to_json(v); }
void put_color_member(json& o, std::string_view name, const Color& v) { o[name] = to_json(v); }
// The type tag of a field is pasted onto QUODRA_PUT_ to name its writer. A new tag needs a macro
// here, an alias in dim_style_types, and to_json and from_json overloads for its C++ type if that
// type is new.
#define QUODRA_PUT_Text put_text_member
#define QUODRA_PUT_Real put_real_member
#define QUODRA_PUT_U8 put_u8_member
#define QUODRA_PUT_Bool put_bool_member
#define QUODRA_PUT_I16 put_i16_member
#define QUODRA_PUT_Col put_color_member

namespace rr = record_read;

// The type of the target member selects the overload, so the macros below can call from_json for
// any field without looking at its type tag.
rr::Read<void> from_json(const json& v, std::string& out) { return rr::assign(out, rr::read_string(v)); }
rr::Read<void> from_json(const json& v, double& out) { return rr::assign(out, rr::real_from_value(v)); }
rr::Read<void> from_json(const json& v, std::uint8_t& out) { return rr::assign(out, rr::u8_from_value(v)); }
rr::Read<void> from_json(const json& v, std::int16_t& out) { return rr::assign(out, rr::i16_from_value(v)); }
rr::Read<void> from_json(const json& v, bool& out) { return rr::assign(out, rr::read_bool(v)); }
rr::Read<void> from_json(const json& v, Color& out) { return rr::assign(out, color_from_value(v)); }

// Field i of the declared order.
rr::Read<void> field_from_json(DimStyle& s, std::size_t i, const json& v) {
  // Counts the fields as the expanded chain of ifs runs. For i = 2 the tests for "name" (0) and
  // "scale" (1) fail and the third reads arrow_size. An index past the last field changes nothing
  // and returns an empty result.
  std::size_t at = 0;
#define QUODRA_DIM_AT(type, field, key, standard) \
  if (at++ == i) return from_json(v, s.field);
  QUODRA_DIM_STYLE_FIELDS(QUODRA_DIM_AT)
#undef QUODRA_DIM_AT
  return {};
}

}  // namespace

// Index 0 gives "name" and 70 gives "jogAngle"; a larger index throws std::out_of_range.
std::string_view dim_style_field_key_at(std::size_t index) { return kFieldKeys.at(index); }

// The index found is in declared order, the same numbering field_from_json uses. Case matters:
// "scale" gives 1, "Scale" gives none.
std::optional<std::size_t> dim_style_field_key(std::string_view key) {
  for (std::size_t i = 0; i < kFieldKeys.size(); ++i)
    if (kFieldKeys[i].size() == key.size() && kFieldKeys[i] == key) return i;
  return std::nullopt;
}

// Variables are tried before field keys; "name" and "annotative" have no variable, so only the
// second loop can find them. The result views static text, not the argument, so it stays valid
// after the caller's string is gone.
std::optional<std::string_view> dim_style_field_name(std::string_view name) {
  for (const DimVariable& v : DIM_STYLE_VARS)
    if (base::ascii_iequal(name, v.variable)) return v.field;
  for (std::string_view key : kFieldKeys)
    if (base::ascii_iequal(name, key)) return key;
  return std::nullopt;
}

// The comparison is exact, so "dimtxt" gives null where "DIMTXT" is found. The pointer refers to
// the static table and must not be freed.
const DimVariable* find_dim_variable(std::string_view variable) {
  for (const DimVariable& v : DIM_STYLE_VARS)
    if (v.variable == variable) return &v;
  return nullptr;
}

const DimVariable* find_dim_variable_of_field(std::string_view key) {
  for (const DimVariable& v : DIM_STYLE_VARS)
    if (v.field == key) return &v;
  return nullptr;
}

std::optional<std::string_view> dim_variable_of_field(std::string_view key) {
  if (const DimVariable* v = find_dim_variable_of_field(key)) return v->variable;
  return std::nullopt;
}

json dim_style_to_value(const DimStyle& s) {
  // nlohmann objects sort their keys; callers that need the declared order walk
  // dim_style_field_name.
  json o = json::object();
// For decimals, tagged U8, this expands to put_u8_member(o, "decimals", s.decimals).
#define QUODRA_DIM_TO(type, field, key, standard) QUODRA_PUT_##type(o, key, s.field);
  QUODRA_DIM_STYLE_FIELDS(QUODRA_DIM_TO)
#undef QUODRA_DIM_TO
  return o;
}

// Null is also the result for a known real field that holds NaN or infinity, so null alone does
// not prove that the key is unknown; dim_style_field_key tells the two apart.
json dim_style_field_value(const DimStyle& s, std::string_view key) {
#define QUODRA_DIM_ONE(type, field, k, standard) \
  if (key == k) return to_json(s.field);
  QUODRA_DIM_STYLE_FIELDS(QUODRA_DIM_ONE)
#undef QUODRA_DIM_ONE
  return nullptr;
}

// Keys are matched with their case. An unknown key is an error here, while dim_style_from_value
// ignores it, so a caller copying members one by one has to filter them first.
std::expected<void, std::string> set_dim_style_field(DimStyle& s, std::string_view key, const json& v) {
#define QUODRA_DIM_SET(type, field, k, standard) \
  if (key == k) return from_json(v, s.field);
  QUODRA_DIM_STYLE_FIELDS(QUODRA_DIM_SET)
#undef QUODRA_DIM_SET
  return std::unexpected(fmt::format("unknown field `{}`", key));
}

std::expected<DimStyle, std::string> dim_style_from_value(const json& v) {
  // Only the object form reads; a member of the wrong kind fails the whole record, so the
  // refusal says what was found and that a style was expected.
  constexpr std::string_view kWanted = "struct DimStyle";
  if (!v.is_object()) return rr::invalid_type(v, kWanted);
  // The standard style is passed in as the starting value, which is where fields absent from the
  // object get their contents. kFieldKeys and field_from_json must agree on order, as a key's
  // position is the index of the field to be read.
  auto read = rr::read_record(v, kFieldKeys, kWanted, standard_dim_style(), field_from_json);
  if (!read) {
    std::string& refusal = read.error();
    constexpr std::string_view kExpected = ", expected ";
    // The last ", expected " is searched for, so the same words earlier in the message are kept. A
    // refusal ending in ", expected a number" then ends in ", expected struct DimStyle"; one
    // without the phrase is left unchanged.
    if (const std::size_t at = refusal.rfind(kExpected); at != std::string::npos)
      refusal.replace(at + kExpected.size(), std::string::npos, kWanted);
  }
  return read;
}

}  // namespace quodra::doc
