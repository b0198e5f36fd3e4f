// The dimension-style field table, its choice lists and its field values.
#include "engine/properties/dim_style_fields.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/color_names.h"

namespace quodra::engine {

using nlohmann::json;

namespace {

using T = DimFieldType;
// In these option tables the number is the value a choice carries and the text is its label. Rows
// appear to the user in table order, so reordering them changes the list but not the values.
constexpr DimFieldOption kArcSymbol[] = {{0, "Before text"}, {1, "Above text"}, {2, "None"}};
constexpr DimFieldOption kTextJust[] = {
    {0, "Centered"}, {1, "At Ext Line 1"}, {2, "At Ext Line 2"}, {3, "Over Ext Line 1"}, {4, "Over Ext Line 2"}};
constexpr DimFieldOption kTextAbove[] = {{0, "Centered"}, {1, "Above"}, {2, "Outside"}, {3, "JIS"}, {4, "Below"}};
constexpr DimFieldOption kFit[] = {{0, "Text and arrows"}, {1, "Arrows"}, {2, "Text"}, {3, "Best fit"}};
constexpr DimFieldOption kTextMove[] = {
    {0, "Keep dim line with text"}, {1, "Move text, add leader"}, {2, "Move text, no leader"}};
// Values start at 1, not 0. format_dim_linear formats 1 to 5 by their own unit and treats 6 as
// decimal.
constexpr DimFieldOption kLinearUnit[] = {{1, "Scientific"},    {2, "Decimal"},    {3, "Engineering"},
                                          {4, "Architectural"}, {5, "Fractional"}, {6, "Windows desktop"}};
constexpr DimFieldOption kFractionFormat[] = {{0, "Horizontal stacking"}, {1, "Diagonal stacking"}, {2, "Not stacked"}};
constexpr DimFieldOption kAngularUnit[] = {
    {0, "Decimal degrees"}, {1, "Degrees Minutes Seconds"}, {2, "Gradians"}, {3, "Radians"}};
// Numbered differently from kLinearUnit, so the two tables cannot be shared: 4 is the stacked
// architectural form here, and 6 is plain architectural where kLinearUnit has Windows desktop.
constexpr DimFieldOption kAltUnit[] = {{1, "Scientific"},           {2, "Decimal"},
                                       {3, "Engineering"},          {4, "Architectural stacked"},
                                       {5, "Fractional stacked"},   {6, "Architectural"},
                                       {7, "Fractional"},           {8, "Windows desktop"}};
constexpr DimFieldOption kTolJust[] = {{0, "Bottom"}, {1, "Middle"}, {2, "Top"}};

// These texts repeat the entries of kDimFieldSections and must stay equal to them, because a field
// names its section by text.
constexpr std::string_view LA = "Lines & Arrows", TX = "Text", FT = "Fit", PU = "Primary Units",
                           AU = "Alternate Units", TL = "Tolerances";

}  // namespace

// Each row gives type, key, section, label, whether the field is shown, and its own options. The
// key is also the member name style_field_value looks up in a style's JSON, so renaming one here
// cuts the field off from its value. The array size is fixed at 67: an extra row does not compile,
// but a missing one leaves an empty row at the end, so change the size here and in the header
// together with the rows.
const std::array<DimStyleField, 67> DIM_STYLE_FIELDS = {{
    {T::ArrowBlock, "arrowBlock1", LA, "Arrow 1", true, {}},
    {T::ArrowBlock, "arrowBlock2", LA, "Arrow 2", true, {}},
    {T::ArrowBlock, "arrowBlock", LA, "Arrowheads", false, {}},
    {T::Distance, "arrowSize", LA, "Arrow size", true, {}},
    {T::Distance, "tickSize", LA, "Tick size", true, {}},
    {T::Color, "dimLineColor", LA, "Dim line color", true, {}},
    {T::Linetype, "dimLinetype", LA, "Dim line linetype", true, {}},
    {T::Lineweight, "dimLineweight", LA, "Dim line lineweight", true, {}},
    {T::Distance, "dimLineExtend", LA, "Dim line ext", true, {}},
    {T::Flag, "suppressDim1", LA, "Hide dim line 1", true, {}},
    {T::Flag, "suppressDim2", LA, "Hide dim line 2", true, {}},
    {T::Color, "extLineColor", LA, "Ext line color", true, {}},
    {T::Linetype, "extLinetype1", LA, "Ext line 1 linetype", true, {}},
    {T::Linetype, "extLinetype2", LA, "Ext line 2 linetype", true, {}},
    {T::Lineweight, "extLineweight", LA, "Ext line lineweight", true, {}},
    {T::Distance, "extExtend", LA, "Ext line ext", true, {}},
    {T::Distance, "extOffset", LA, "Ext line offset", true, {}},
    {T::Flag, "fixedExt", LA, "Ext line fixed", true, {}},
    {T::Distance, "fixedExtLength", LA, "Ext line length", true, {}},
    {T::Flag, "suppressExt1", LA, "Hide ext line 1", true, {}},
    {T::Flag, "suppressExt2", LA, "Hide ext line 2", true, {}},
    {T::Distance, "centerMark", LA, "Center mark size", true, {}},
    {T::Angle, "jogAngle", LA, "Jog angle", true, {}},
    {T::OwnChoices, "arcSymbol", LA, "Arc length symbol", true, kArcSymbol},
    {T::ArrowBlock, "leaderArrowBlock", LA, "Leader arrow", false, {}},
    {T::Distance, "baselineSpacing", LA, "Baseline spacing", false, {}},
    {T::Color, "textColor", TX, "Text color", true, {}},
    {T::Distance, "textHeight", TX, "Text height", true, {}},
    {T::Distance, "textGap", TX, "Text offset", true, {}},
    {T::Flag, "textOutsideHorizontal", TX, "Text outside align", true, {}},
    {T::OwnChoices, "textJust", TX, "Text pos hor", true, kTextJust},
    {T::OwnChoices, "textAbove", TX, "Text pos vert", true, kTextAbove},
    {T::TextStyle, "textStyle", TX, "Text style", true, {}},
    {T::Flag, "textInsideHorizontal", TX, "Text inside align", true, {}},
    {T::Number, "textVerticalPos", TX, "Text vertical position", false, {}},
    {T::Flag, "forceLineInside", FT, "Dim line forced", true, {}},
    {T::Flag, "suppressOutsideArrows", FT, "Suppress arrows", true, {}},
    {T::Number, "scale", FT, "Dim scale overall", true, {}},
    {T::OwnChoices, "fit", FT, "Fit", true, kFit},
    {T::Flag, "textInside", FT, "Text inside", true, {}},
    {T::OwnChoices, "textMove", FT, "Text movement", true, kTextMove},
    {T::DecimalSeparator, "decimalSeparator", PU, "Decimal separator", true, {}},
    {T::Distance, "round", PU, "Dim roundoff", true, {}},
    {T::Number, "linearFactor", PU, "Dim scale linear", true, {}},
    {T::OwnChoices, "linearUnit", PU, "Dim units", true, kLinearUnit},
    {T::Precision, "decimals", PU, "Precision", true, {}},
    {T::OwnChoices, "fractionFormat", PU, "Fraction format", true, kFractionFormat},
    {T::OwnChoices, "angularUnit", PU, "Angle format", true, kAngularUnit},
    {T::Precision, "angularDecimals", PU, "Angle precision", true, {}},
    {T::Number, "post", PU, "Prefix and suffix", false, {}},
    {T::Number, "zeroSuppression", PU, "Zero suppression", false, {}},
    {T::Number, "angularZeroSuppression", PU, "Angular zero suppression", false, {}},
    {T::Flag, "alt", AU, "Alt enabled", true, {}},
    {T::OwnChoices, "altUnit", AU, "Alt format", true, kAltUnit},
    {T::Precision, "altDecimals", AU, "Alt precision", true, {}},
    {T::Number, "altFactor", AU, "Alt scale factor", true, {}},
    {T::Number, "altRound", AU, "Alt round", true, {}},
    {T::Number, "altPost", AU, "Alt prefix and suffix", false, {}},
    {T::Number, "altZeroSuppression", AU, "Alt zero suppression", false, {}},
    {T::Flag, "tolerance", TL, "Tolerances", true, {}},
    {T::Flag, "limits", TL, "Limits", true, {}},
    {T::Number, "tolPlus", TL, "Upper tolerance", true, {}},
    {T::Number, "tolMinus", TL, "Lower tolerance", true, {}},
    {T::Precision, "tolDecimals", TL, "Tolerance precision", true, {}},
    {T::Number, "tolScale", TL, "Tolerance height", true, {}},
    {T::OwnChoices, "tolJust", TL, "Tolerance pos vert", true, kTolJust},
    {T::Number, "tolZeroSuppression", TL, "Tolerance zero suppression", false, {}},
}};

// Block name first, label second. The row with the empty name must stay first, because
// style_field_value tests the label of row 0 as well as its name.
const std::array<TextChoice, 20> ARROWHEADS = {{
    {"", "Closed filled"},           {"_CLOSEDBLANK", "Closed blank"},
    {"_CLOSED", "Closed"},           {"_DOT", "Dot"},
    {"_ARCHTICK", "Architectural tick"}, {"_OBLIQUE", "Oblique"},
    {"_OPEN", "Open arrow"},         {"_ORIGIN", "Origin indicator"},
    {"_ORIGIN2", "Origin indicator 2"}, {"_OPEN90", "Right angle"},
    {"_OPEN30", "Open 30"},          {"_DOTSMALL", "Dot small"},
    {"_DOTBLANK", "Dot blank"},      {"_SMALL", "Small"},
    {"_BOXBLANK", "Box blank"},      {"_BOXFILLED", "Box filled"},
    {"_DATUMBLANK", "Datum triangle"}, {"_DATUMFILLED", "Datum triangle filled"},
    {"_INTEGRAL", "Integral"},       {"_NONE", "None"},
}};

// Hundredths of a millimetre in ascending order: 25 is 0.25 mm. The negative by-layer, by-block
// and default values are not listed here; field_choices puts them in front.
const std::array<std::uint16_t, 24> STANDARD_LINEWEIGHTS = {0,  5,  9,  13, 15,  18,  20,  25,  30,  35,  40,  50,
                                                            53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};

// Scans the table in order and returns a pointer into it, which stays valid for the whole run and
// must not be freed. An unknown key gives null, so check the result before using it.
const DimStyleField* dim_style_field_by_key(std::string_view key) {
  for (const auto& f : DIM_STYLE_FIELDS)
    if (base::ascii_iequal(f.key, key)) return &f;
  return nullptr;
}

RowKind dim_field_row_kind(DimFieldType type) {
  switch (type) {
    case T::Distance: return RowKind::Distance;
    case T::Number: return RowKind::Number;
    case T::Angle: return RowKind::Angle;
    case T::Flag: return RowKind::Bool;
    case T::Color: return RowKind::Color;
    case T::TextStyle: return RowKind::TextStyle;
    case T::Linetype: return RowKind::Linetype;
    // Own choices, precisions, lineweights, arrow blocks and decimal separators end here, the same
    // types for which field_choices builds a list. A new type added to the enum also becomes a
    // choice row unless it gets its own case.
    default: return RowKind::Choice;
  }
}

// Makes spellings comparable: "_CLOSEDBLANK" and "Closed blank" both become "closedblank". A text
// with no ASCII letter or digit gives an empty key, the same as the empty default arrow name. The
// key is for comparing only and is not a block name.
std::string arrow_block_key(std::string_view text) {
  std::string out;
  for (char c : text) {
    // Explicit ranges keep the test independent of the locale and drop the bytes of non-ASCII
    // characters, whether char is signed or not.
    bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (alnum) out += base::ascii_lower(c);
  }
  return out;
}

// Adds to what the list already holds and does not clear it, so several groups can be joined in
// one list. The label comes first in a PropertyChoice although the value comes first in a
// TextChoice.
void choices_from_text_pairs(std::span<const TextChoice> rows, std::vector<PropertyChoice>& out) {
  out.reserve(out.size() + rows.size());
  for (const TextChoice& r : rows) out.push_back({std::string(r.label), base::JsonValue(json(std::string(r.value)))});
}

void choices_from_int_pairs(std::span<const DimFieldOption> rows, std::vector<PropertyChoice>& out) {
  out.reserve(out.size() + rows.size());
  for (const DimFieldOption& r : rows) out.push_back({std::string(r.label), base::JsonValue(json(r.value))});
}

void lineweight_choices(std::span<const std::uint16_t> lineweights, std::vector<PropertyChoice>& out) {
  out.reserve(out.size() + lineweights.size());
  // Dividing by 100.0 keeps the fraction that integer division would lose: 13 is labelled "0.13
  // mm". The choice's value remains the integer 13, the form in which the weight is listed.
  for (std::uint16_t w : lineweights) out.push_back({fmt::format("{:.2f} mm", w / 100.0), base::JsonValue(json(w))});
}

void precision_choice(std::uint8_t n, std::vector<PropertyChoice>& out) {
  // Zero decimals has no point, so it needs its own case. For n = 3 the label is "0." followed by
  // three zeros, and the value is the number 3.
  out.push_back({n == 0 ? "0" : "0." + std::string(n, '0'), base::JsonValue(json(n))});
}

// Builds a fresh list on each call from the field's type; only own choices also read the field's
// options. Types whose values are typed in or picked elsewhere leave the list empty.
std::vector<PropertyChoice> field_choices(const DimStyleField& field) {
  static constexpr std::array<TextChoice, 3> kDecimalSeparators{{{".", "Period"}, {",", "Comma"}, {" ", "Space"}}};
  // The named lineweights are negative, so they cannot clash with a real weight, where 0 is a
  // valid value.
  static constexpr std::array<DimFieldOption, 3> kByLineweights{{{-2, "ByBlock"}, {-1, "ByLayer"}, {-3, "Default"}}};
  std::vector<PropertyChoice> out;
  switch (field.type) {
    case T::OwnChoices: choices_from_int_pairs(field.options, out); break;
    case T::Precision:
      // Both ends count, which gives nine choices. The upper end matches the limit of 8 decimals
      // that format_dim_angle applies.
      for (std::uint8_t n = 0; n <= 8; ++n) precision_choice(n, out);
      break;
    case T::Lineweight:
      // The order of these two calls is the order of the list: three named values, then the 24
      // weights, 27 in all.
      choices_from_int_pairs(kByLineweights, out);
      lineweight_choices(STANDARD_LINEWEIGHTS, out);
      break;
    case T::ArrowBlock: choices_from_text_pairs(ARROWHEADS, out); break;
    case T::DecimalSeparator: choices_from_text_pairs(kDecimalSeparators, out); break;
    default: break;
  }
  return out;
}

// Reads one field from a style's JSON and brings it to a single spelling, so that equal settings
// compare equal. The key is matched exactly here, unlike in dim_style_field_by_key. A style that
// is not an object, or lacks the key, starts as null, and each type then decides what null
// becomes.
base::JsonValue style_field_value(const DimStyleField& field, const base::JsonValue& style) {
  const json& s = style.get();
  json v = nullptr;
  if (s.is_object())
    if (auto it = s.find(std::string(field.key)); it != s.end()) v = *it;
  switch (field.type) {
    case T::Color:
      // Only the structured forms of a colour are turned into a name. A plain value, such as the
      // number 5, and a structure that cannot be read as a colour are returned unchanged.
      if (v.is_object() || v.is_array())
        if (auto c = doc::color_from_value(v)) return base::JsonValue(json(doc::color_display_name(*c)));
      return base::JsonValue(std::move(v));
    case T::Linetype:
      // Anything but a non-empty text counts as unset, including a missing key or a number.
      if (v.is_string() && !v.get_ref<const std::string&>().empty()) return base::JsonValue(std::move(v));
      return base::JsonValue(json("ByBlock"));
    case T::ArrowBlock: {
      std::string text;
      // A value that is no text falls back to the common "arrowBlock" entry for each arrow field.
      // An empty text does so only for the two separate arrows; in "arrowBlock" and
      // "leaderArrowBlock" it is a real choice, the default arrow.
      bool fallback = !v.is_string() ||
                      (v.get_ref<const std::string&>().empty() && (field.key == "arrowBlock1" || field.key == "arrowBlock2"));
      if (!fallback) {
        text = v.get<std::string>();
      } else if (s.is_object()) {
        // If the common entry is missing too, the text stays empty and the loop below resolves it
        // to the default arrow.
        if (auto it = s.find("arrowBlock"); it != s.end() && it->is_string()) text = it->get<std::string>();
      }
      const std::string key = arrow_block_key(text);
      for (std::size_t i = 0; i < ARROWHEADS.size(); ++i) {
        // Names are compared by key, so case, underscores and spaces do not matter: "dot" finds
        // "_DOT". The first row is also found by its label, since its empty name says nothing:
        // "closed_FILLED " becomes "closedfilled" and returns the empty name.
        if (arrow_block_key(ARROWHEADS[i].value) == key || (i == 0 && key == arrow_block_key(ARROWHEADS[0].label)))
          return base::JsonValue(json(std::string(ARROWHEADS[i].value)));
      }
      // A block that is not in the table, such as one defined by the user, keeps its own spelling.
      return base::JsonValue(json(text));
    }
    // The remaining types are passed through as they are, with null for a missing value.
    default: return base::JsonValue(std::move(v));
  }
}

}  // namespace quodra::engine
