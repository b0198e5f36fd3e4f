// Standard cell styles and the resolution of a cell style by name.
#include "doc/table_style.h"

#include <algorithm>

#include "base/ascii.h"

namespace quodra::doc {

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
  auto same = std::find_if(t.cell_styles.begin(), t.cell_styles.end(),
                           [&](const CellStyle& c) { return base::ascii_iequal(c.name, s.name); });
  if (auto standard = standard_cell_style_of(t, s.name); standard && *standard == s) {
    if (same != t.cell_styles.end()) t.cell_styles.erase(same);
    return;
  }
  if (same != t.cell_styles.end()) *same = std::move(s);
  else if (t.cell_styles.size() < 64) t.cell_styles.push_back(std::move(s));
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

}  // namespace quodra::doc
