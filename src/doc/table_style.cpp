// Standard cell styles and the resolution of a cell style by name.
#include "doc/table_style.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "base/ascii.h"
#include "base/utf8.h"

namespace quodra::doc {

namespace {
constexpr std::size_t kMaxCellStyles = 64;
constexpr double kMaxCellSize = 1e9;
constexpr std::size_t kMaxCellStyleName = 255;
}  // namespace

bool is_standard_cell_style_name(std::string_view name) {
  return base::ascii_iequal(name, "Data") || base::ascii_iequal(name, "Title") || base::ascii_iequal(name, "Header");
}

std::optional<CellStyle> standard_cell_style_of(const TableStyle& t, std::string_view name) {
  CellStyle s = standard_data_cell_style();
  s.text_height = t.text_height;
  s.margin_h = s.margin_v = t.margin;
  if (base::ascii_iequal(name, "Data")) return s;
  if (base::ascii_iequal(name, "Header")) {
    s.name = "Header";
    s.align = 5;
    return s;
  }
  if (base::ascii_iequal(name, "Title")) {
    s.name = "Title";
    s.text_height = 1.4 * t.text_height;
    s.merge = true;
    s.align = 5;
    return s;
  }
  return std::nullopt;
}

void table_style_put_cell_style(TableStyle& t, CellStyle s) {
  s = normalize_cell_style(std::move(s));
  std::erase_if(t.cell_styles, [&](const CellStyle& c) { return base::ascii_iequal(c.name, s.name); });
  // The standard values apply without a stored copy; only the exact spelling of the
  // name counts as standard, so "data" is kept as a style of its own.
  if (auto standard = standard_cell_style_of(t, s.name); standard && *standard == s) return;
  if (t.cell_styles.size() < kMaxCellStyles) t.cell_styles.push_back(std::move(s));
}

CellStyle table_cell_style(const TableStyle& t, std::string_view name) {
  for (const CellStyle& s : t.cell_styles)
    if (base::ascii_iequal(s.name, name)) return s;
  if (auto s = standard_cell_style_of(t, name)) return *s;
  for (const CellStyle& s : t.cell_styles)
    if (base::ascii_iequal(s.name, "Data")) return s;
  if (auto s = standard_cell_style_of(t, "Data")) return *s;
  return standard_data_cell_style();
}

bool table_has_cell_style(const TableStyle& t, std::string_view name) {
  return is_standard_cell_style_name(name) || std::any_of(t.cell_styles.begin(), t.cell_styles.end(), [&](const CellStyle& c) {
           return base::ascii_iequal(c.name, name);
         });
}

std::vector<std::string> table_cell_style_names(const TableStyle& t) {
  std::vector<std::string> names = {"Title", "Header", "Data"};
  for (const CellStyle& s : t.cell_styles)
    if (!is_standard_cell_style_name(s.name)) names.push_back(s.name);
  return names;
}

CellStyle normalize_cell_style(CellStyle s) {
  s.text_height = std::isfinite(s.text_height) && s.text_height > 0 ? std::min(s.text_height, kMaxCellSize) : 0.18;
  for (double* m : {&s.margin_h, &s.margin_v}) *m = std::isfinite(*m) && *m >= 0 ? std::min(*m, kMaxCellSize) : 0.0;
  if (s.align < 1 || s.align > 9) s.align = 4;
  s.precision = std::min<std::uint8_t>(s.precision, 8);
  s.name = std::string(base::first_chars(base::trim_unicode(s.name), kMaxCellStyleName));
  // A blank text style is the standard one; any other name is kept as it was given.
  if (base::trim_unicode(s.text_style).empty()) s.text_style = "Standard";
  return s;
}

std::string format_cell_number(const CellStyle& style, double value) {
  const int p = std::min<int>(style.precision, 8);
  if (style.format == CellFormat::Percent) value *= 100;
  // A value that overflows on the way to a percentage is no number either.
  if (!std::isfinite(value)) return "#NUM";
  std::string text = fmt::format("{:.{}f}", value, p);
  switch (style.format) {
    case CellFormat::Decimal: return text;
    case CellFormat::Percent: return text + "%";
    case CellFormat::General:
    case CellFormat::Text: break;
  }
  if (text.find('.') != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
  }
  if (text == "-0") text = "0";
  return text;
}

}  // namespace quodra::doc
