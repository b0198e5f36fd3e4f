// Plot style mode, current colour text and annotation scale of a drawing.
#include "engine/sysvars/drawing_helpers.h"

#include <cmath>

#include <fmt/format.h>

#include "base/ascii.h"
#include "doc/anno_scales.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"

namespace quodra::engine {

namespace {

// 1 named, 2 colour-dependent, 0 neither, by the table's file extension.
int table_file_kind(std::string_view table) {
  if (table.size() < 4) return 0;
  std::string_view ext = table.substr(table.size() - 4);
  if (base::ascii_iequal(ext, ".stb")) return 1;
  if (base::ascii_iequal(ext, ".ctb")) return 2;
  return 0;
}

}  // namespace

PlotStyleMode plot_style_mode(const doc::Drawing& d) {
  if (const doc::HeaderValue* v = doc::header_var(d.header, "PSTYLEMODE")) {
    auto i = doc::header_value_as_int(*v);
    if (i == 0) return PlotStyleMode::Named;
    if (i == 1) return PlotStyleMode::ColorDependent;
  }
  bool color = false;
  auto consider = [&](std::string_view table) {
    int k = table_file_kind(table);
    if (k == 2) color = true;
    return k == 1;
  };
  if (d.model_page_setup && consider(d.model_page_setup->plot_style_table)) return PlotStyleMode::Named;
  for (const doc::DrawingLayout& l : d.layouts)
    if (consider(l.plot_settings.plot_style_table)) return PlotStyleMode::Named;
  if (color) return PlotStyleMode::ColorDependent;
  if (!d.plot_style_names.empty()) return PlotStyleMode::Named;
  return PlotStyleMode::Undecided;
}

std::string current_color_text(const doc::Drawing& d) {
  if (const doc::HeaderValue* v = doc::header_var(d.header, "CECOLOR_RGB")) {
    auto rgb = doc::header_value_as_int(*v);
    if (rgb && *rgb >= 0 && *rgb <= 0xFFFFFF)
      return fmt::format("RGB:{},{},{}", (*rgb >> 16) & 0xFF, (*rgb >> 8) & 0xFF, *rgb & 0xFF);
  }
  std::int64_t c = doc::header_int_or(d.header, "CECOLOR", 256);
  if (c == 0) return "BYBLOCK";
  if (c >= 1 && c <= 255) return std::to_string(c);
  return "BYLAYER";
}

doc::AnnoScale current_anno_scale(const doc::Drawing& d) { return doc::current_anno_scale(d); }

}  // namespace quodra::engine
