// Paper-size table, name keys and sheet measures.
#include "render/paper_sizes.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/header_vars.h"

namespace quodra::render {

namespace {

using namespace std::string_view_literals;

// Finds standard papers by loosely written names and works out a layout's sheet in paper units.
// The alias arrays need static storage, because the table rows keep only spans into them. A lookup
// reduces the wanted name and the table's names to the same kind of key and takes the first match.
// Sheet measures start as millimetres in the page setup and are divided by the millimetres in one
// paper unit, 1 or 25.4, which the page setup or else MEASUREMENT decides.
constexpr std::array a0{"A0"sv, "ISO A0"sv}, a1{"A1"sv, "ISO A1"sv}, a2{"A2"sv, "ISO A2"sv}, a3{"A3"sv, "ISO A3"sv},
    a4{"A4"sv, "ISO A4"sv}, a5{"A5"sv, "ISO A5"sv}, a6{"A6"sv, "ISO A6"sv}, b0{"B0"sv, "ISO B0"sv},
    b1{"B1"sv, "ISO B1"sv}, b2{"B2"sv, "ISO B2"sv}, b3{"B3"sv, "ISO B3"sv}, b4{"B4"sv, "ISO B4"sv},
    b5{"B5"sv, "ISO B5"sv};
constexpr std::array ansi_a{"ANSI A"sv, "Letter"sv, "A-size"sv};
constexpr std::array legal{"Legal"sv};
constexpr std::array ansi_b{"ANSI B"sv, "Tabloid"sv, "Ledger"sv, "B-size"sv};
constexpr std::array ansi_c{"ANSI C"sv, "C-size"sv}, ansi_d{"ANSI D"sv, "D-size"sv}, ansi_e{"ANSI E"sv, "E-size"sv};
constexpr std::array arch_a{"ARCH A"sv}, arch_b{"ARCH B"sv}, arch_c{"ARCH C"sv}, arch_d{"ARCH D"sv},
    arch_e1{"ARCH E1"sv}, arch_e{"ARCH E"sv};

}  // namespace

// Sides are in millimetres even where the name gives inches: 8.5 * 25.4 is 215.9. Keep the row
// order, since the table is also read by index.
const std::array<PaperSize, 25> PAPER_SIZES{{
    {"ISO A0 (841.00 x 1189.00 MM)", a0, 841, 1189, false},
    {"ISO A1 (594.00 x 841.00 MM)", a1, 594, 841, false},
    {"ISO A2 (420.00 x 594.00 MM)", a2, 420, 594, false},
    {"ISO A3 (297.00 x 420.00 MM)", a3, 297, 420, false},
    {"ISO A4 (210.00 x 297.00 MM)", a4, 210, 297, false},
    {"ISO A5 (148.00 x 210.00 MM)", a5, 148, 210, false},
    {"ISO A6 (105.00 x 148.00 MM)", a6, 105, 148, false},
    {"ISO B0 (1000.00 x 1414.00 MM)", b0, 1000, 1414, false},
    {"ISO B1 (707.00 x 1000.00 MM)", b1, 707, 1000, false},
    {"ISO B2 (500.00 x 707.00 MM)", b2, 500, 707, false},
    {"ISO B3 (353.00 x 500.00 MM)", b3, 353, 500, false},
    {"ISO B4 (250.00 x 353.00 MM)", b4, 250, 353, false},
    {"ISO B5 (176.00 x 250.00 MM)", b5, 176, 250, false},
    {"ANSI A (8.50 x 11.00 Inches)", ansi_a, 8.5 * 25.4, 11.0 * 25.4, true},
    {"Legal (8.50 x 14.00 Inches)", legal, 8.5 * 25.4, 14.0 * 25.4, true},
    {"ANSI B (11.00 x 17.00 Inches)", ansi_b, 11.0 * 25.4, 17.0 * 25.4, true},
    {"ANSI C (17.00 x 22.00 Inches)", ansi_c, 17.0 * 25.4, 22.0 * 25.4, true},
    {"ANSI D (22.00 x 34.00 Inches)", ansi_d, 22.0 * 25.4, 34.0 * 25.4, true},
    {"ANSI E (34.00 x 44.00 Inches)", ansi_e, 34.0 * 25.4, 44.0 * 25.4, true},
    {"ARCH A (9.00 x 12.00 Inches)", arch_a, 9.0 * 25.4, 12.0 * 25.4, true},
    {"ARCH B (12.00 x 18.00 Inches)", arch_b, 12.0 * 25.4, 18.0 * 25.4, true},
    {"ARCH C (18.00 x 24.00 Inches)", arch_c, 18.0 * 25.4, 24.0 * 25.4, true},
    {"ARCH D (24.00 x 36.00 Inches)", arch_d, 24.0 * 25.4, 36.0 * 25.4, true},
    {"ARCH E1 (30.00 x 42.00 Inches)", arch_e1, 30.0 * 25.4, 42.0 * 25.4, true},
    {"ARCH E (36.00 x 48.00 Inches)", arch_e, 36.0 * 25.4, 48.0 * 25.4, true},
}};

namespace {

// Only a value that reads as 1 gives millimetres; a missing, unreadable or other value gives
// inches.
double measurement_units(const doc::Drawing& d) {
  const doc::HeaderValue* v = doc::header_var(d.header, "MEASUREMENT");
  return v && doc::header_value_as_int(*v) == 1 ? 1.0 : 25.4;
}

}  // namespace

std::string normalize_paper_name(std::string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size();) {
    // next_code_point moves i on, so the start is kept to copy a non-ASCII character's bytes
    // unchanged.
    const std::size_t start = i;
    const char32_t c = base::next_code_point(name, i);
    if (!base::is_unicode_space(c) && c != '-' && c != '_') {
      if (c < 0x80) out += base::ascii_lower(static_cast<char>(c));
      else out.append(name.substr(start, i - start));
    }
  }
  return out;
}

std::optional<PaperSize> paper_size_by_name(std::string_view name) {
  const std::string key = normalize_paper_name(name);
  if (key.empty()) return std::nullopt;
  // The returned row is a copy, but its views point at static data and stay valid after the call.
  for (const PaperSize& p : PAPER_SIZES) {
    if (normalize_paper_name(p.name) == key) return p;
    for (std::string_view a : p.aliases)
      if (normalize_paper_name(a) == key) return p;
  }
  return std::nullopt;
}

std::optional<SheetInfo> layout_sheet_size(const doc::Drawing& drawing, std::string_view layout) {
  const doc::DrawingLayout* l = nullptr;
  // An exact match anywhere in the list beats an earlier one that differs in case, so layouts
  // "plan" and "PLAN" can both be reached.
  for (const auto& c : drawing.layouts)
    if (c.name == layout) { l = &c; break; }
  if (!l)
    for (const auto& c : drawing.layouts)
      if (base::ascii_iequal(c.name, layout)) { l = &c; break; }
  if (!l) return std::nullopt;
  const doc::PlotSettings& ps = l->plot_settings;
  const double u = ps.paper_mm ? 1.0 : measurement_units(drawing);
  // Width and height fall back separately, so one bad side does not discard the other.
  auto side = [](double v, double fallback) { return std::isfinite(v) && v > 0 ? std::min(v, 100000.0) : fallback; };
  double w = side(ps.width_mm, 215.9), h = side(ps.height_mm, 279.4);
  // The landscape flag alone decides orientation, not the stored order: 297 by 210 without it
  // becomes 210 wide and 297 high.
  double sw = ps.landscape ? std::max(w, h) : std::min(w, h), sh = ps.landscape ? std::min(w, h) : std::max(w, h);
  auto margin = [](double m) { return std::isfinite(m) && m >= 0 ? m : 0.0; };
  double ml = margin(ps.margins_mm[0]), mb = margin(ps.margins_mm[1]), mr = margin(ps.margins_mm[2]),
         mt = margin(ps.margins_mm[3]);
  SheetInfo s;
  s.mm_per_unit = u;
  s.size = {sw / u, sh / u};
  // These are still millimetres. Margins that meet or cross, such as 200 + 200 on a sheet 210
  // wide, leave no area, so the whole sheet is used.
  if (ml + mr < sw && mb + mt < sh) {
    s.area_min = {ml / u, mb / u};
    s.area_max = {s.size.x - mr / u, s.size.y - mt / u};
  } else {
    s.area_min = {0, 0};
    s.area_max = s.size;
  }
  return s;
}

double paper_mm_per_unit(const doc::Drawing& drawing, doc::Handle entity) {
  for (const auto& l : drawing.layouts)
    if (l.entities.indexes(entity)) return l.plot_settings.paper_mm ? 1.0 : measurement_units(drawing);
  // An entity that no layout holds is measured by MEASUREMENT alone.
  return measurement_units(drawing);
}

}  // namespace quodra::render
