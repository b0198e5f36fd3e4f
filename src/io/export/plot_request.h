// Plot requests: the one entry through which a request's JSON arguments become PDF, PNG
// or SVG output, and the PDF road with its page and layout lists.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "io/export/export.h"

namespace quodra::io {

struct PlotProgress;

/// Tests the plot offset, refuses model-space SVG plots that are not centred, applies a
/// layout margins override on a private copy, then picks the output by `output`. With
/// `progress`, a PDF counts its pages and stops at the flag; a PNG or SVG plot that the
/// flag stopped is dropped once rendered. Either way a stopped plot fails with
/// kPlotCancelled.
OutputBytes run_plot(const doc::Drawing& drawing, std::optional<std::string_view> layout, const nlohmann::json& args,
                     PlotProgress* progress = nullptr);
/// The same output handed to the sink as it is made; a failed or stopped plot may have
/// handed on part of it, which the caller drops.
OutputDone run_plot_to(base::ByteSink& sink, const doc::Drawing& drawing, std::optional<std::string_view> layout,
                       const nlohmann::json& args, PlotProgress* progress = nullptr);
/// The PDF road: a `pages` list, a `layouts` list (or "all"), else the one sheet.
OutputBytes plot_pdf(const doc::Drawing& drawing, std::optional<std::string_view> layout, const nlohmann::json& args,
                     PlotProgress* progress = nullptr);
OutputDone plot_pdf_to(base::ByteSink& sink, const doc::Drawing& drawing, std::optional<std::string_view> layout,
                       const nlohmann::json& args, PlotProgress* progress = nullptr);

/// Ascending tab order; layouts of equal tab order keep their order.
void sort_layouts_by_tab_order(std::vector<const doc::DrawingLayout*>& layouts);

}  // namespace quodra::io
