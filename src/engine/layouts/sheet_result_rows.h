// The rows of the layout, page setup, viewport and sheet lists that structured results
// carry, and the handle lists they report. Pure reads of the drawing.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/drawing.h"

namespace quodra::engine {

/// {name, tabOrder, current, page, viewports} per layout, in the order given; current
/// when the name equals the current layout byte for byte.
nlohmann::json layout_list_rows(std::span<const doc::DrawingLayout* const> layouts,
                                const std::optional<std::string>& current_layout);
/// {name, page, pageSetup} per layout.
nlohmann::json layout_page_rows(std::span<const doc::DrawingLayout* const> layouts);
/// {name, pageSetup} per layout.
nlohmann::json layout_page_setup_rows(std::span<const doc::DrawingLayout* const> layouts);
/// {name, model} per named page setup.
nlohmann::json page_setup_rows(std::span<const doc::PageSetup> setups);
/// {layer, color} per override, the colour as its display text.
nlohmann::json viewport_color_rows(std::span<const std::pair<std::string, doc::Color>> overrides);
/// {layer, plotStyle} per override.
nlohmann::json viewport_plot_style_rows(std::span<const std::pair<std::string, std::string>> overrides);

/// One sheet of a PDF book: paper, plot window corners, orientation.
struct BookSheet {
  std::string paper;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool landscape = false;
};
/// {window: [[x1, y1], [x2, y2]], paper, landscape} per sheet; a coordinate that is not
/// finite is null.
nlohmann::json pdfbook_sheet_rows(std::span<const BookSheet> sheets);

/// The handles as upper-case hexadecimal texts, in order.
nlohmann::json handles_as_hex_json(std::span<const doc::Handle> handles);
/// The floating viewports (id other than 1) of one paper space, in draw order.
std::vector<doc::Handle> floating_viewports_of(const doc::EntityStore& paper);
/// The floating viewports of every layout, layouts in stored order.
std::vector<doc::Handle> floating_viewport_handles(const doc::Drawing& drawing);
/// The `path` texts of the per-sheet results that have one.
std::vector<std::string> published_paths(const nlohmann::json& results);

}  // namespace quodra::engine
