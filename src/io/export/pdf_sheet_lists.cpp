// Reading `pages` and `layouts` entries of a PDF request.
#include "io/export/pdf_sheet_lists.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "io/export/export_options.h"

namespace quodra::io {

using nlohmann::json;

std::expected<PlotSheet, std::string> page_sheet(const json& entry, const json& request, bool compress) {
  // Stays null when the entry is not an object or has no `window`, so a missing and an unreadable
  // window end in the same error below.
  const json* w = nullptr;
  if (entry.is_object())
    if (auto it = entry.find("window"); it != entry.end()) w = &*it;
  auto window = parse_export_window(w);
  if (!window) return std::unexpected(std::string("each page needs a `window` with two corners"));
  // The page keys and the request keys are two separate sets, so neither can override the other.
  // Keys outside both lists do not reach parse_export_options.
  json keys = json::object();
  for (const char* k : {"paper", "landscape", "scale"})
    if (auto it = entry.find(k); it != entry.end()) keys[k] = *it;
  if (request.is_object())
    for (const char* k : {"plotStyleTable", "lineweights", "plotWithPlotStyles", "offsetFromPaper", "margins", "text"})
      if (auto it = request.find(k); it != request.end()) keys[k] = *it;
  PlotSheet s;
  s.options = parse_export_options(keys);
  // Set after parsing, so these four win over whatever the parsed keys gave.
  s.options.window = window;
  s.options.fit = true;
  s.options.center = true;
  s.options.compress = compress;
  return s;
}

std::expected<std::optional<std::string>, std::string> layout_sheet_name(const json& entry,
                                                                         const doc::Drawing& drawing) {
  if (!entry.is_string()) return std::unexpected(std::string("`layouts` must be a list of layout names"));
  const auto& name = entry.get_ref<const std::string&>();
  // An empty optional is a success that stands for model space. Callers must tell it apart from
  // the error, and a stored layout called "Model" is not looked up.
  if (base::ascii_iequal(name, "model")) return std::optional<std::string>{};
  for (const auto& l : drawing.layouts)
    if (base::ascii_iequal(l.name, name)) return std::optional<std::string>{l.name};
  return std::unexpected(fmt::format("no layout `{}`", name));
}

std::vector<PlotSheet> sheets_from_layouts(std::span<const std::optional<std::string>> layouts,
                                           const ExportOptions& options) {
  std::vector<PlotSheet> out;
  // With `<=` one sheet past kMaxPdfSheets is kept, since cutting at the limit itself would make a
  // longer list look acceptable.
  for (std::size_t i = 0; i < layouts.size() && i <= kMaxPdfSheets; ++i) out.push_back(PlotSheet{layouts[i], options});
  return out;
}

}  // namespace quodra::io
