// Layouts and their page settings from LAYOUT objects; the current layout and the
// default target of paper-space entities.
#include "io/dxf_read/layouts.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <fmt/format.h>

#include "base/ascii.h"
#include "io/dxf_read/pair_values.h"
#include "io/payloads/program_xdata.h"

namespace quodra::io {

namespace {
// Where a record's subclass marker stands; none without it.
std::optional<std::size_t> marker_index(DxfPairs pairs, std::string_view marker) {
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const auto* s = std::get_if<dxf::DxfString>(&pairs[i].value);
    // Some writers pad the marker with blanks.
    if (pairs[i].code == 100 && s && base::trim_ascii(s->view()) == marker) return i;
  }
  return std::nullopt;
}

DxfPairs subclass_part(DxfPairs pairs, std::string_view marker) {
  const auto i = marker_index(pairs, marker);
  if (!i) return {};
  std::size_t end = *i + 1;
  while (end < pairs.size() && pairs[end].code != 100 && pairs[end].code < 1000) ++end;
  return pairs.subspan(*i + 1, end - *i - 1);
}

// The pairs that hold page settings: the AcDbPlotSettings part, or all the pairs
// given when a writer left that marker out.
DxfPairs settings_part(DxfPairs pairs) {
  return marker_index(pairs, "AcDbPlotSettings") ? subclass_part(pairs, "AcDbPlotSettings") : pairs;
}

bool is_model_layout_name(std::string_view name) { return name.size() == 5 && base::ascii_iequal(name, "model"); }

// The page settings a file gives its Model tab; none when they only repeat what any
// sheet starts with.
std::optional<doc::PlotSettings> read_model_layout_settings(DxfPairs pairs) {
  doc::PlotSettings s = read_plot_settings(pairs);
  const bool area_default = (s.plot_area == "extents" && s.scale_to_fit) ||
                            (s.plot_area == "layout" && !s.scale_to_fit && s.scale == 1.0);
  if (area_default && s.device == "None" && s.paper == doc::default_plot_settings().paper && !s.center &&
      !s.show_plot_styles && !s.scale_lineweights && s.plot_style_table.empty() && s.plot_with_plot_styles &&
      s.plot_offset_mm == std::array<double, 2>{0, 0})
    return std::nullopt;
  return adjust_model_plot_settings(pairs, std::move(s));
}

// A layout is known by its name: the file's layout dictionary is keyed by it, and
// other readers refuse a file with a layout without one or two of one name. Such a
// damaged layout keeps its content under a name of its own: "Model" for the layout of
// model space's block, else the first free "LayoutN".
void name_layouts_apart(std::vector<ParsedLayout>& layouts, const DxfReadContext& ctx,
                        std::vector<std::string>& warnings) {
  std::set<std::string> taken;
  std::vector<ParsedLayout*> unnamed;
  for (ParsedLayout& l : layouts) {
    if (l.name.empty()) {
      auto block = ctx.block_record_names.find(l.block_record);
      if (block != ctx.block_record_names.end() && base::ascii_iequal(block->second, "*Model_Space") &&
          taken.insert("MODEL").second) {
        l.name = "Model";
        continue;
      }
    }
    // A second model layout stays what it was: its page setup is the model's.
    if (is_model_layout_name(l.name)) {
      taken.insert("MODEL");
      continue;
    }
    if (l.name.empty() || !taken.insert(base::ascii_to_upper(l.name)).second) unnamed.push_back(&l);
  }
  std::uint64_t n = 1;
  for (ParsedLayout* l : unnamed) {
    while (taken.contains(fmt::format("LAYOUT{}", n))) ++n;
    std::string name = fmt::format("Layout{}", n);
    taken.insert(base::ascii_to_upper(name));
    warnings.push_back(l->name.empty()
                           ? fmt::format("DXF: a layout without a name was named \"{}\"", name)
                           : fmt::format("DXF: a second layout named \"{}\" was named \"{}\"", l->name, name));
    l->name = std::move(name);
  }
}

}  // namespace

DxfPairs plot_settings_pairs(DxfPairs pairs) { return subclass_part(pairs, "AcDbPlotSettings"); }

doc::PlotSettings read_plot_settings(DxfPairs all) {
  doc::PlotSettings s = doc::default_plot_settings();
  DxfPairs p = settings_part(all);
  if (p.empty()) return s;
  std::string dev = std::string(base::trim_ascii(pair_text_or(p, 2, "")));
  s.device = dev.empty() || base::ascii_iequal(dev, "none_device") ? "None" : dev;
  // Paper names are written with '_' for each blank.
  if (auto paper = pair_text_opt(p, 4); paper && !paper->empty()) {
    std::replace(paper->begin(), paper->end(), '_', ' ');
    s.paper = *paper;
  }
  // Sizes and margins out of any paper's range are not taken.
  auto on_paper = [](double v) { return std::isfinite(v) && v >= 0 && v <= 100000; };
  const double w = pair_real_or(p, 44, 0.0), h = pair_real_or(p, 45, 0.0);
  const bool sized = on_paper(w) && on_paper(h) && w > 0 && h > 0;
  // The sheet is held upright (width the shorter side); the file gives it as the
  // device takes it, turned by 90 or 270 degrees when its 73 says so.
  if (sized) {
    s.width_mm = std::min(w, h);
    s.height_mm = std::max(w, h);
  }
  for (int i = 0; i < 4; ++i)
    if (auto m = pair_real_opt(p, 40 + i); m && on_paper(*m)) s.margins_mm[std::size_t(i)] = *m;
  const auto rot = pair_int_opt(p, 73);
  const bool turned = rot && (*rot == 1 || *rot == 3);
  if (sized) s.landscape = (w > h) != turned;
  else if (rot) s.landscape = turned;
  switch (pair_int_or(p, 74, 3)) {
    case 0: s.plot_area = "display"; break;
    case 1: s.plot_area = "extents"; break;
    case 2: s.plot_area = "limits"; break;
    case 4: s.plot_area = "window"; break;
    default: s.plot_area = "layout"; break;
  }
  s.plot_window = {pair_real_or(p, 48, 0.0), pair_real_or(p, 49, 0.0), pair_real_or(p, 140, 0.0), pair_real_or(p, 141, 0.0)};
  auto positive = [](std::optional<double> v) { return v && std::isfinite(*v) && *v > 0; };
  const auto num = pair_real_opt(p, 142), den = pair_real_opt(p, 143), unit = pair_real_opt(p, 147);
  if (positive(num) && positive(den) && positive(*num / *den)) s.scale = *num / *den;
  else if (positive(unit)) s.scale = *unit;
  s.plot_style_table = pair_text_or(p, 7, "");
  // Without flags the switches keep their defaults.
  if (auto f = pair_int_opt(p, 70)) {
    const std::int64_t flags = *f;
    s.scale_to_fit = (flags & 16) && pair_int_opt(p, 75) == std::optional<std::int64_t>(0);
    s.center = flags & 4;
    s.show_plot_styles = flags & 2;
    s.plot_with_plot_styles = flags & 32;
    s.scale_lineweights = flags & 64;
    s.lineweights = flags & 128;
    // The writer keeps it in 2048; 32768 is taken as well, as files read before did.
    s.plot_transparency = flags & (2048 | 32768);
  }
  auto offset = [&](std::int32_t code) {
    const double v = pair_real_or(p, code, 0.0);
    return std::isfinite(v) && std::fabs(v) <= 100000 ? v : 0.0;
  };
  s.plot_offset_mm = {offset(46), offset(47)};
  s.paper_mm = pair_int_or(p, 72, 0) == 1;
  return s;
}

doc::PlotSettings adjust_model_plot_settings(DxfPairs pairs, doc::PlotSettings s) {
  // Model space plots its extents, display, limits or a window, never a sheet.
  DxfPairs p = settings_part(pairs);
  const auto flags = pair_int_opt(p, 70);
  if (s.plot_area == "layout") {
    s.plot_area = "extents";
    s.scale_to_fit = s.center = true;
  } else if (!flags) {
    s.scale_to_fit = s.center = true;
  } else if ((*flags & 16) && !pair_int_opt(p, 75)) {
    s.scale_to_fit = true;
  }
  return s;
}

ParsedLayout read_layout_object(DxfPairs pairs) {
  // The page settings stand before the AcDbLayout part. A record without that marker
  // is still a sheet: its settings are the defaults, its name and tab order the
  // record's own.
  const auto marker = marker_index(pairs, "AcDbLayout");
  DxfPairs settings = pairs.first(marker.value_or(0));
  DxfPairs lp = marker ? subclass_part(pairs, "AcDbLayout") : pairs;
  ParsedLayout l;
  l.name = pair_text_or(lp, 1, "");
  std::int64_t tab = pair_int_or(lp, 71, 0);
  l.tab_order = std::uint32_t(tab);
  if (is_model_layout_name(l.name)) l.settings = read_model_layout_settings(settings);
  else l.settings = read_plot_settings(settings);
  // The sheet's block record is the last pointer to one; the owner and the reactors
  // come first.
  for (const dxf::DxfPair& p : pairs)
    if (p.code == 330) l.block_record = handle_key(dxf::pair_value_to_string(p));
  l.page_setup_name = pair_text_or(settings_part(settings), 1, "");
  // The view the layout was last shown with, kept by this program in its own data.
  DxfPairs view = xdata_keyed_block(xdata_for_app(pairs, kProgramApp), "PSVIEW");
  auto finite = [&](std::int32_t code) -> std::optional<double> {
    const auto* p = first_pair(view, code);
    return p ? pair_finite_real(*p) : std::nullopt;
  };
  auto x = finite(1010), y = finite(1020), h = finite(1040);
  if (x && y && h) l.paper_view = doc::PaperView{*x, *y, *h};
  return l;
}

LayoutTargets build_layouts(doc::Drawing& d, std::vector<ParsedLayout> layouts, const DxfReadContext& ctx) {
  LayoutTargets t;
  std::stable_sort(layouts.begin(), layouts.end(),
                   [](const ParsedLayout& a, const ParsedLayout& b) { return a.tab_order < b.tab_order; });
  name_layouts_apart(layouts, ctx, d.warnings);
  for (auto& pl : layouts) {
    if (is_model_layout_name(pl.name)) {
      d.model_page_setup = pl.settings;
      d.model_page_setup_name = pl.page_setup_name;
      continue;
    }
    doc::DrawingLayout l = doc::new_layout(pl.name, std::int32_t(pl.tab_order));
    l.plot_settings = pl.settings ? *pl.settings : doc::default_plot_settings();
    l.page_setup_name = pl.page_setup_name;
    l.paper_view = pl.paper_view;
    d.layouts.push_back(std::move(l));
    if (auto it = ctx.block_record_names.find(pl.block_record); it != ctx.block_record_names.end())
      t.layout_of_block[base::ascii_to_upper(it->second)] = pl.name;
  }
  if (d.layouts.empty()) {
    d.layouts.push_back(doc::new_layout("Layout1", 1));
    t.layout_of_block["*PAPER_SPACE"] = "Layout1";
  }
  std::optional<std::string> active;
  if (auto it = t.layout_of_block.find("*PAPER_SPACE"); it != t.layout_of_block.end()) active = it->second;
  const doc::DrawingLayout* first = &d.layouts.front();
  for (const auto& l : d.layouts)
    if (std::uint32_t(l.tab_order) < std::uint32_t(first->tab_order)) first = &l;
  d.current_layout = (active && *active != first->name) ? active : std::nullopt;
  t.default_paper_layout = active ? *active : d.layouts.front().name;
  return t;
}

}  // namespace quodra::io
