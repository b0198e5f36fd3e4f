// Page setups written as JSON.
#include "engine/helpers/plot_settings_json.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace quodra::engine {

namespace {

// JSON has no form for NaN or infinity. Storing null here means that code reading the value in
// memory sees the same thing as the written text shows.
nlohmann::json number(double v) { return std::isfinite(v) ? nlohmann::json(v) : nlohmann::json(nullptr); }

template <std::size_t N>
nlohmann::json numbers(const std::array<double, N>& values) {
  // Starting from an explicit array keeps the result an array even for N = 0. Values keep their
  // positions: {1, infinity} becomes [1, null], so a reader can still index by place.
  nlohmann::json out = nlohmann::json::array();
  for (double v : values) out.push_back(number(v));
  return out;
}

}  // namespace

nlohmann::json serialize_plot_settings(const doc::PlotSettings& s) {
  // nlohmann builds an object from this list because each inner pair starts with a string; one
  // entry of another shape would turn the whole result into an array.
  return {{"device", s.device},
          {"paper", s.paper},
          {"widthMm", number(s.width_mm)},
          {"heightMm", number(s.height_mm)},
          {"marginsMm", numbers(s.margins_mm)},
          {"landscape", s.landscape},
          {"plotArea", s.plot_area},
          {"plotWindow", numbers(s.plot_window)},
          {"scaleToFit", s.scale_to_fit},
          {"scale", number(s.scale)},
          {"plotStyleTable", s.plot_style_table},
          {"center", s.center},
          {"lineweights", s.lineweights},
          {"showPlotStyles", s.show_plot_styles},
          {"plotTransparency", s.plot_transparency},
          {"plotWithPlotStyles", s.plot_with_plot_styles},
          {"scaleLineweights", s.scale_lineweights},
          {"plotOffsetMm", numbers(s.plot_offset_mm)},
          {"paperMm", s.paper_mm}};
}

}  // namespace quodra::engine
