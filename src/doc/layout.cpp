// Default page setups, new layouts and the built-in plot devices.
#include "doc/layout.h"

#include "base/ascii.h"
#include "base/utf8.h"

namespace quodra::doc {

// Builds default page setups and layouts, and matches plot device names against a small table of
// alias and canonical pairs. When not metric, the paper name and size keep the defaults of
// PlotSettings. The device functions all go through builtin_plot_device, whose views point at
// string literals and so outlive the name passed in.
PlotSettings default_model_plot_settings(bool metric) {
  PlotSettings p;
  p.plot_area = "extents";
  p.scale_to_fit = true;
  p.center = true;
  if (metric) {
    p.paper = "ISO A4 (210.00 x 297.00 MM)";
    p.width_mm = 210.0;
    p.height_mm = 297.0;
  }
  return p;
}

DrawingLayout new_layout(std::string name, std::int32_t tab_order) {
  DrawingLayout l;
  l.name = std::move(name);
  l.tab_order = tab_order;
  return l;
}

namespace {
struct Device {
  std::string_view alias;
  std::string_view canonical;
};
constexpr Device kDevices[] = {
    {"Vantel PDF", "Quodra PDF"}, {"Vantel PNG", "Quodra PNG"}, {"Vantel SVG", "Quodra SVG"}};
}  // namespace

std::optional<std::pair<std::string_view, std::string_view>> builtin_plot_device(std::string_view name) {
  std::string_view t = base::trim_unicode(name);
  for (const Device& d : kDevices)
    if (base::ascii_iequal(t, d.alias) || base::ascii_iequal(t, d.canonical)) return std::pair{d.alias, d.canonical};
  return std::nullopt;
}

std::string canonical_plot_device_name(std::string_view name) {
  if (auto d = builtin_plot_device(name)) return std::string(d->second);
  return std::string(name);
}

bool same_plot_device(std::string_view a, std::string_view b) {
  auto unify = [](std::string_view n) {
    if (auto d = builtin_plot_device(n)) return d->first;
    return n;
  };
  // Built-in names both become their alias, so an alias equals its canonical name. Other names
  // come back from unify untrimmed, hence the trim here.
  return base::ascii_iequal(base::trim_unicode(unify(a)), base::trim_unicode(unify(b)));
}

}  // namespace quodra::doc
