// Rows of single-line and multiline texts.
#include "engine/properties/text_rows.h"

#include <array>
#include <initializer_list>
#include <span>
#include <utility>

#include <fmt/format.h>

#include "engine/detail/numbers.h"
#include "engine/properties/row_builder.h"
#include "engine/properties/row_differs.h"

namespace quodra::engine {

using nlohmann::json;
using rows::row_from_values;
using rows::real;
using rows::row_of;

namespace {

using ChoiceText = std::pair<const char*, const char*>;  // value, label

// Builds the Text and Geometry groups for selections made up wholly of single-line texts or wholly
// of multiline texts. For some rows the entry points pass the first text's value with a check of
// the remaining texts; for others they hand row_from_values a callback that reads text i. Neither
// tests for an empty list and both dereference the record pointers, so the caller must supply at
// least one text and no nulls. Angles are converted from radians to degrees on the way into a row.
std::vector<PropertyChoice> choices(std::span<const ChoiceText> list) {
  std::vector<PropertyChoice> out;
  // The pair order is swapped here: {"TL", "Top left"} becomes the label "Top left" with the JSON
  // value "TL".
  for (auto [value, label] : list) out.push_back({label, base::JsonValue(json(value))});
  return out;
}

// Lets a call site write the pairs inline. The span refers to the list's temporary array, which
// outlives this call, and the other overload has built its vector by then.
std::vector<PropertyChoice> choices(std::initializer_list<ChoiceText> list) {
  return choices(std::span<const ChoiceText>(list.begin(), list.size()));
}

// The Justification row's options (value, label) in the order the list shows them.
constexpr std::array<ChoiceText, 15> JUSTIFY_CHOICES = {{{"Left", "Left"},
                                                         {"Center", "Center"},
                                                         {"Right", "Right"},
                                                         {"Align", "Align"},
                                                         {"Middle", "Middle"},
                                                         {"Fit", "Fit"},
                                                         {"TL", "Top left"},
                                                         {"TC", "Top center"},
                                                         {"TR", "Top right"},
                                                         {"ML", "Middle left"},
                                                         {"MC", "Middle center"},
                                                         {"MR", "Middle right"},
                                                         {"BL", "Bottom left"},
                                                         {"BC", "Bottom center"},
                                                         {"BR", "Bottom right"}}};

std::vector<PropertyChoice> justify_choices() { return choices(JUSTIFY_CHOICES); }

// Without a drawing in the context there are no style names to offer, so the list is empty.
std::vector<PropertyChoice> style_choices(const UnitContext& u) {
  return u.drawing ? rows::name_choices(u.drawing->text_styles) : std::vector<PropertyChoice>{};
}

// Calls point_of(i) anew for each coordinate, so the callback may return a point by value.
PropertyGroup geometry_group(const UnitContext& u, std::size_t n, auto&& point_of) {
  PropertyGroup g;
  g.name = "Geometry";
  g.rows.push_back(row_from_values(u, {"positionX", "Position X", RowKind::Distance}, n, [&](std::size_t i) { return real(point_of(i).x); }));
  g.rows.push_back(row_from_values(u, {"positionY", "Position Y", RowKind::Distance}, n, [&](std::size_t i) { return real(point_of(i).y); }));
  g.rows.push_back(row_from_values(u, {"positionZ", "Position Z", RowKind::Distance}, n, [&](std::size_t i) { return real(point_of(i).z); }));
  return g;
}

}  // namespace

// Three horizontal modes settle the justification alone and ignore v. The others are looked up by
// number, with h as the row and v as the column, which relies on the numeric values of both enums.
// Horizontal 1 with vertical 2 gives row 1, column 2, "MC".
std::string_view text_justify_code(doc::TextHAlign h, doc::TextVAlign v) {
  using H = doc::TextHAlign;
  switch (h) {
    case H::Aligned: return "Align";
    case H::Middle: return "Middle";
    case H::Fit: return "Fit";
    default: break;
  }
  // Column 0 holds the long names, which are codes of their own: "Left" and "BL" are separate
  // choices in the list.
  static constexpr std::array<std::array<std::string_view, 4>, 3> codes = {{
      {"Left", "BL", "ML", "TL"},
      {"Center", "BC", "MC", "TC"},
      {"Right", "BR", "MR", "TR"},
  }};
  // at() checks the index, so a value outside the table throws std::out_of_range instead of
  // reading past it.
  return codes.at(static_cast<std::size_t>(h)).at(static_cast<std::size_t>(v));
}

std::vector<PropertyGroup> text_rows(const UnitContext& u, std::span<const doc::Entity* const> entities,
                                     std::span<const doc::Text* const> texts) {
  const std::size_t n = texts.size();
  auto t = [&](std::size_t i) -> const doc::Text& { return *texts[i]; };
  const auto rest = texts.subspan(1);
  const doc::Text& first = t(0);
  PropertyGroup g;
  g.name = "Text";
  const base::JsonValue contents(json(first.value));
  g.rows.push_back(row_of(u, {"text", "Contents", RowKind::Text, true, true}, contents, text_contents_differs(rest, contents)));
  const base::JsonValue style(json(first.style));
  g.rows.push_back(row_of(u, {"style", "Style", RowKind::TextStyle, true, true, false, style_choices(u)}, style,
                          text_style_differs(rest, style)));
  g.rows.push_back(annotative_row(entities));
  // The horizontal and vertical fields merge into one code, which has to equal a value in
  // justify_choices: "BL" corresponds to "Bottom left".
  const base::JsonValue justify(json(std::string(text_justify_code(first.halign, first.valign))));
  g.rows.push_back(row_of(u, {"justify", "Justification", RowKind::Choice, true, true, false, justify_choices()}, justify,
                          text_justify_differs(rest, justify)));
  g.rows.push_back(row_from_values(u, {"height", "Height", RowKind::Distance, true, true}, n, [&](std::size_t i) { return real(t(i).height); }));
  // A stored rotation of pi / 2 becomes 90 here; the obliquing angle below is converted the same
  // way.
  g.rows.push_back(row_from_values(u, {"rotation", "Rotation", RowKind::Direction, true, true}, n,
                             [&](std::size_t i) { return real(t(i).rotation * kDegPerRad); }));
  g.rows.push_back(row_from_values(u, {"widthFactor", "Width factor", RowKind::Number}, n, [&](std::size_t i) { return real(t(i).width_factor); }));
  g.rows.push_back(row_from_values(u, {"oblique", "Obliquing", RowKind::Angle}, n,
                             [&](std::size_t i) { return real(t(i).oblique * kDegPerRad); }));
  // The alignment rows need every text to be Aligned or Fit and to have an align_pt. One Left
  // text, or one Fit text without the point, drops both rows for the whole selection.
  bool all_aligned = true;
  for (const doc::Text* x : texts)
    if (!((x->halign == doc::TextHAlign::Aligned || x->halign == doc::TextHAlign::Fit) && x->align_pt)) all_aligned = false;
  if (all_aligned) {
    // Dereferencing align_pt is valid because the loop above found it set in each text.
    g.rows.push_back(row_from_values(u, {"alignmentX", "Text alignment X", RowKind::Distance}, n,
                               [&](std::size_t i) { return real(t(i).align_pt->x); }));
    g.rows.push_back(row_from_values(u, {"alignmentY", "Text alignment Y", RowKind::Distance}, n,
                               [&](std::size_t i) { return real(t(i).align_pt->y); }));
  }
  std::vector<PropertyGroup> out;
  out.push_back(std::move(g));
  PropertyGroup geometry;
  geometry.name = "Geometry";
  // X and Y come from text_position_point, while Z below is read from insert directly.
  const doc::Vec3 at = text_position_point(first);
  const base::JsonValue x(real(at.x)), y(real(at.y));
  geometry.rows.push_back(row_of(u, {"positionX", "Position X", RowKind::Distance}, x, text_position_x_differs(rest, x)));
  geometry.rows.push_back(row_of(u, {"positionY", "Position Y", RowKind::Distance}, y, text_position_y_differs(rest, y)));
  geometry.rows.push_back(row_from_values(u, {"positionZ", "Position Z", RowKind::Distance}, n,
                                    [&](std::size_t i) { return real(t(i).insert.z); }));
  out.push_back(std::move(geometry));
  return out;
}

// Follows the pattern of text_rows, but the justification comes from attach through
// mtext_attachment_code, and all three coordinates are those of the insert point.
std::vector<PropertyGroup> mtext_property_rows(const UnitContext& u, std::span<const doc::Entity* const> entities,
                                               std::span<const doc::MText* const> texts) {
  const std::size_t n = texts.size();
  auto m = [&](std::size_t i) -> const doc::MText& { return *texts[i]; };
  // The nine attachments are the justifications that name a corner, side or middle.
  auto attach_choices = choices(std::span<const ChoiceText>(JUSTIFY_CHOICES).subspan(6));
  const auto rest = texts.subspan(1);
  const doc::MText& first = m(0);
  PropertyGroup g;
  g.name = "Text";
  const base::JsonValue contents(json(first.contents));
  g.rows.push_back(
      row_of(u, {"text", "Contents", RowKind::Contents, true, true}, contents, mtext_contents_differs(rest, contents)));
  const base::JsonValue style(json(first.style));
  g.rows.push_back(row_of(u, {"style", "Style", RowKind::TextStyle, true, true, false, style_choices(u)}, style,
                          mtext_style_differs(rest, style)));
  g.rows.push_back(annotative_row(entities));
  const base::JsonValue attachment(json(std::string(mtext_attachment_code(first.attach))));
  // attach_choices holds the last nine of the fifteen pairs, TL to BR; skipping six drops Left,
  // Center, Right, Align, Middle and Fit.
  g.rows.push_back(row_of(u, {"justify", "Justification", RowKind::Choice, true, true, false, attach_choices}, attachment,
                          mtext_attachment_differs(rest, attachment)));
  g.rows.push_back(row_from_values(u, {"height", "Text height", RowKind::Distance, true, true}, n, [&](std::size_t i) { return real(m(i).height); }));
  g.rows.push_back(row_from_values(u, {"rotation", "Rotation", RowKind::Direction, true, true}, n,
                             [&](std::size_t i) { return real(m(i).rotation * kDegPerRad); }));
  g.rows.push_back(row_from_values(u, {"lineSpacing", "Line space factor", RowKind::Number}, n,
                             [&](std::size_t i) { return real(m(i).line_spacing); }));
  // Derived from two fields: a factor of 1 at height 0.12 gives 0.12 * 5 / 3 = 0.2. Texts with
  // different factors can still agree here, for example 1 at height 0.2 and 2 at height 0.1.
  g.rows.push_back(row_from_values(u, {"lineSpacingDistance", "Line space distance", RowKind::Distance}, n,
                             [&](std::size_t i) { return real(m(i).line_spacing * m(i).height * 5.0 / 3.0); }));
  // The stored flag becomes one of the two values in the choice list. Both places must use the
  // same strings, or the value would match no choice.
  g.rows.push_back(row_from_values(u,
                             {"lineSpacingStyle", "Line space style", RowKind::Choice, true, false, false,
                              choices({{"atLeast", "At least"}, {"exactly", "Exactly"}})},
                             n, [&](std::size_t i) { return json(m(i).line_spacing_exact ? "exactly" : "atLeast"); }));
  g.rows.push_back(row_from_values(u, {"width", "Defined width", RowKind::Distance}, n, [&](std::size_t i) { return real(m(i).width); }));
  const base::JsonValue columns(json(mtext_columns_text(first)));
  g.rows.push_back(row_of(u, {"columns", "Columns", RowKind::Text, false}, columns, mtext_columns_differs(rest, columns)));
  std::vector<PropertyGroup> out;
  out.push_back(std::move(g));
  out.push_back(geometry_group(u, n, [&](std::size_t i) { return m(i).insert; }));
  return out;
}

}  // namespace quodra::engine
