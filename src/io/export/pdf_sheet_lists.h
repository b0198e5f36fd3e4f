// The list forms of a PDF request: `pages` (model-space windows, one a page) and
// `layouts` (layout names, one a page), read entry by entry into sheets.
#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "io/export/pdf_document.h"

namespace quodra::io {

/// One `pages` entry as a model-space sheet fitted and centred on its window.
std::expected<PlotSheet, std::string> page_sheet(const nlohmann::json& entry, const nlohmann::json& request,
                                                 bool compress);
/// One `layouts` entry: none for "model", else the layout's stored name.
std::expected<std::optional<std::string>, std::string> layout_sheet_name(const nlohmann::json& entry,
                                                                         const doc::Drawing& drawing);
/// One sheet per name (the first 257, so that a longer list meets the sheet limit).
std::vector<PlotSheet> sheets_from_layouts(std::span<const std::optional<std::string>> layouts,
                                           const ExportOptions& options);

}  // namespace quodra::io
