// Rows of single-line and multiline texts.
#include "engine/properties/text_rows.h"

#include <array>

#include <fmt/format.h>

#include "engine/detail/numbers.h"
#include "engine/properties/row_builder.h"

namespace quodra::engine {

using nlohmann::json;
using rows::build_row;
using rows::real;

namespace {

std::vector<PropertyChoice> choices(std::initializer_list<std::pair<const char*, const char*>> list) {
  std::vector<PropertyChoice> out;
  for (auto [value, label] : list) out.push_back({label, base::JsonValue(json(value))});
  return out;
}

std::vector<PropertyChoice> justify_choices() {
  return choices({{"Left", "Left"},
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
                  {"BR", "Bottom right"}});
}

std::vector<PropertyChoice> style_choices(const UnitContext& u) {
  return u.drawing ? rows::name_choices(u.drawing->text_styles) : std::vector<PropertyChoice>{};
}

// Where a text sits for the palette: the insertion point for left-baseline, aligned and
// fit texts, otherwise the alignment point when there is one.
doc::Vec3 text_position(const doc::Text& t) {
  using H = doc::TextHAlign;
  bool by_insert = (t.halign == H::Left && t.valign == doc::TextVAlign::Baseline) || t.halign == H::Aligned ||
                   t.halign == H::Fit;
  return by_insert || !t.align_pt ? t.insert : *t.align_pt;
}

PropertyGroup geometry_group(const UnitContext& u, std::size_t n, auto&& point_of) {
  PropertyGroup g;
  g.name = "Geometry";
  g.rows.push_back(build_row(u, {"positionX", "Position X", RowKind::Distance}, n, [&](std::size_t i) { return real(point_of(i).x); }));
  g.rows.push_back(build_row(u, {"positionY", "Position Y", RowKind::Distance}, n, [&](std::size_t i) { return real(point_of(i).y); }));
  g.rows.push_back(build_row(u, {"positionZ", "Position Z", RowKind::Distance}, n, [&](std::size_t i) { return real(point_of(i).z); }));
  return g;
}

}  // namespace

std::string_view text_justify_code(doc::TextHAlign h, doc::TextVAlign v) {
  using H = doc::TextHAlign;
  switch (h) {
    case H::Aligned: return "Align";
    case H::Middle: return "Middle";
    case H::Fit: return "Fit";
    default: break;
  }
  static constexpr std::array<std::array<std::string_view, 4>, 3> codes = {{
      {"Left", "BL", "ML", "TL"},
      {"Center", "BC", "MC", "TC"},
      {"Right", "BR", "MR", "TR"},
  }};
  return codes.at(static_cast<std::size_t>(h)).at(static_cast<std::size_t>(v));
}

std::vector<PropertyGroup> text_rows(const UnitContext& u, std::span<const doc::Entity* const> entities,
                                     std::span<const doc::Text* const> texts) {
  const std::size_t n = texts.size();
  auto t = [&](std::size_t i) -> const doc::Text& { return *texts[i]; };
  PropertyGroup g;
  g.name = "Text";
  g.rows.push_back(build_row(u, {"text", "Contents", RowKind::Text, true, true}, n, [&](std::size_t i) { return json(t(i).value); }));
  g.rows.push_back(build_row(u, {"style", "Style", RowKind::TextStyle, true, true, false, style_choices(u)}, n,
                             [&](std::size_t i) { return json(t(i).style); }));
  g.rows.push_back(annotative_row(entities));
  g.rows.push_back(build_row(u, {"justify", "Justification", RowKind::Choice, true, true, false, justify_choices()}, n,
                             [&](std::size_t i) { return json(std::string(text_justify_code(t(i).halign, t(i).valign))); }));
  g.rows.push_back(build_row(u, {"height", "Height", RowKind::Distance, true, true}, n, [&](std::size_t i) { return real(t(i).height); }));
  g.rows.push_back(build_row(u, {"rotation", "Rotation", RowKind::Direction, true, true}, n,
                             [&](std::size_t i) { return real(t(i).rotation * kDegPerRad); }));
  g.rows.push_back(build_row(u, {"widthFactor", "Width factor", RowKind::Number}, n, [&](std::size_t i) { return real(t(i).width_factor); }));
  g.rows.push_back(build_row(u, {"oblique", "Obliquing", RowKind::Angle}, n,
                             [&](std::size_t i) { return real(t(i).oblique * kDegPerRad); }));
  bool all_aligned = true;
  for (const doc::Text* x : texts)
    if (!((x->halign == doc::TextHAlign::Aligned || x->halign == doc::TextHAlign::Fit) && x->align_pt)) all_aligned = false;
  if (all_aligned) {
    g.rows.push_back(build_row(u, {"alignmentX", "Text alignment X", RowKind::Distance}, n,
                               [&](std::size_t i) { return real(t(i).align_pt->x); }));
    g.rows.push_back(build_row(u, {"alignmentY", "Text alignment Y", RowKind::Distance}, n,
                               [&](std::size_t i) { return real(t(i).align_pt->y); }));
  }
  std::vector<PropertyGroup> out;
  out.push_back(std::move(g));
  out.push_back(geometry_group(u, n, [&](std::size_t i) {
    doc::Vec3 p = text_position(t(i));
    p.z = t(i).insert.z;
    return p;
  }));
  return out;
}

std::vector<PropertyGroup> mtext_property_rows(const UnitContext& u, std::span<const doc::Entity* const> entities,
                                               std::span<const doc::MText* const> texts) {
  static constexpr std::array<const char*, 9> attach_codes = {"TL", "TC", "TR", "ML", "MC", "MR", "BL", "BC", "BR"};
  const std::size_t n = texts.size();
  auto m = [&](std::size_t i) -> const doc::MText& { return *texts[i]; };
  auto attach_choices = choices({{"TL", "Top left"},
                                 {"TC", "Top center"},
                                 {"TR", "Top right"},
                                 {"ML", "Middle left"},
                                 {"MC", "Middle center"},
                                 {"MR", "Middle right"},
                                 {"BL", "Bottom left"},
                                 {"BC", "Bottom center"},
                                 {"BR", "Bottom right"}});
  PropertyGroup g;
  g.name = "Text";
  g.rows.push_back(build_row(u, {"text", "Contents", RowKind::Contents, true, true}, n, [&](std::size_t i) { return json(m(i).contents); }));
  g.rows.push_back(build_row(u, {"style", "Style", RowKind::TextStyle, true, true, false, style_choices(u)}, n,
                             [&](std::size_t i) { return json(m(i).style); }));
  g.rows.push_back(annotative_row(entities));
  g.rows.push_back(build_row(u, {"justify", "Justification", RowKind::Choice, true, true, false, attach_choices}, n,
                             [&](std::size_t i) {
                               std::uint8_t a = m(i).attach;
                               return json(attach_codes[a >= 1 && a <= 9 ? a - 1 : 0]);
                             }));
  g.rows.push_back(build_row(u, {"height", "Text height", RowKind::Distance, true, true}, n, [&](std::size_t i) { return real(m(i).height); }));
  g.rows.push_back(build_row(u, {"rotation", "Rotation", RowKind::Direction, true, true}, n,
                             [&](std::size_t i) { return real(m(i).rotation * kDegPerRad); }));
  g.rows.push_back(build_row(u, {"lineSpacing", "Line space factor", RowKind::Number}, n,
                             [&](std::size_t i) { return real(m(i).line_spacing); }));
  g.rows.push_back(build_row(u, {"lineSpacingDistance", "Line space distance", RowKind::Distance}, n,
                             [&](std::size_t i) { return real(m(i).line_spacing * m(i).height * 5.0 / 3.0); }));
  g.rows.push_back(build_row(u,
                             {"lineSpacingStyle", "Line space style", RowKind::Choice, true, false, false,
                              choices({{"atLeast", "At least"}, {"exactly", "Exactly"}})},
                             n, [&](std::size_t i) { return json(m(i).line_spacing_exact ? "exactly" : "atLeast"); }));
  g.rows.push_back(build_row(u, {"width", "Defined width", RowKind::Distance}, n, [&](std::size_t i) { return real(m(i).width); }));
  g.rows.push_back(build_row(u, {"columns", "Columns", RowKind::Text, false}, n, [&](std::size_t i) {
    const auto& c = m(i).columns;
    if (!c) return json("None");
    if (c->kind == doc::MTextColumnKind::Dynamic) return json("Dynamic");
    return json(fmt::format("Static ({})", c->count == 0 ? 1 : c->count));
  }));
  std::vector<PropertyGroup> out;
  out.push_back(std::move(g));
  out.push_back(geometry_group(u, n, [&](std::size_t i) { return m(i).insert; }));
  return out;
}

}  // namespace quodra::engine
