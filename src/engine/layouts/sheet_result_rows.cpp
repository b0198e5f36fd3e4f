// Result rows of layouts, page setups, viewports and sheets.
#include "engine/layouts/sheet_result_rows.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "doc/color_names.h"
#include "engine/plotting/page_setup_args.h"

namespace quodra::engine {

using Json = nlohmann::json;

namespace {

// JSON has no NaN or infinity. An explicit null also keeps the value comparable in memory, where a
// NaN would not equal even itself.
Json number_or_null(double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }

// Tab orders are unsigned on file; the record keeps them in a signed field.
std::uint32_t tab_order(const doc::DrawingLayout& l) { return std::uint32_t(l.tab_order); }

}  // namespace

// The layout pointers are followed unchecked, so none may be null. Without a current layout every
// row has current false.
Json layout_list_rows(std::span<const doc::DrawingLayout* const> layouts, const std::optional<std::string>& current) {
  // Starting from an array makes an empty list come out as [], where a default Json value would be
  // null. The other row builders do the same.
  Json rows = Json::array();
  for (const doc::DrawingLayout* l : layouts)
    rows.push_back({{"name", l->name},
                    {"tabOrder", tab_order(*l)},
                    {"current", current && *current == l->name},
                    {"page", serialize_plot_settings(l->plot_settings)},
                    {"viewports", handles_as_hex_json(floating_viewports_of(l->entities))}});
  return rows;
}

Json layout_page_rows(std::span<const doc::DrawingLayout* const> layouts) {
  Json rows = Json::array();
  for (const doc::DrawingLayout* l : layouts)
    rows.push_back(
        {{"name", l->name}, {"page", serialize_plot_settings(l->plot_settings)}, {"pageSetup", l->page_setup_name}});
  return rows;
}

// The lightest of the three layout lists: it leaves the plot settings unserialized and gives just
// the page setup's name.
Json layout_page_setup_rows(std::span<const doc::DrawingLayout* const> layouts) {
  Json rows = Json::array();
  for (const doc::DrawingLayout* l : layouts) rows.push_back({{"name", l->name}, {"pageSetup", l->page_setup_name}});
  return rows;
}

Json page_setup_rows(std::span<const doc::PageSetup> setups) {
  Json rows = Json::array();
  for (const doc::PageSetup& p : setups) rows.push_back({{"name", p.name}, {"model", p.model}});
  return rows;
}

// Each pair becomes a row of its own, in the order given; a layer listed twice is not merged.
// Index colour 1 reads "Red", a true colour reads like "255,128,0".
Json viewport_color_rows(std::span<const std::pair<std::string, doc::Color>> overrides) {
  Json rows = Json::array();
  for (const auto& [layer, color] : overrides)
    rows.push_back({{"layer", layer}, {"color", doc::color_display_name(color)}});
  return rows;
}

Json viewport_plot_style_rows(std::span<const std::pair<std::string, std::string>> overrides) {
  Json rows = Json::array();
  for (const auto& [layer, style] : overrides) rows.push_back({{"layer", layer}, {"plotStyle", style}});
  return rows;
}

// Only the coordinate at fault turns null, so the window keeps its two-by-two shape: a NaN y1 with
// corners (0, y1) and (10, 20) gives [[0, null], [10, 20]].
Json pdfbook_sheet_rows(std::span<const BookSheet> sheets) {
  Json rows = Json::array();
  for (const BookSheet& s : sheets)
    rows.push_back({{"window", Json::array({Json::array({number_or_null(s.x1), number_or_null(s.y1)}),
                                            Json::array({number_or_null(s.x2), number_or_null(s.y2)})})},
                    {"paper", s.paper},
                    {"landscape", s.landscape}});
  return rows;
}

Json handles_as_hex_json(std::span<const doc::Handle> handles) {
  Json out = Json::array();
  for (doc::Handle h : handles) out.push_back(doc::handle_hex(h));
  return out;
}

std::vector<doc::Handle> floating_viewports_of(const doc::EntityStore& paper) {
  std::vector<doc::Handle> out;
  paper.for_each([&](const doc::Entity& e) {
    // Entities of other kinds give a null pointer, which has to be tested before the id is read.
    // Id 1 marks the sheet's own viewport.
    if (const doc::Viewport* v = e.kind.get_if<doc::Viewport>(); v && v->id != 1) out.push_back(e.handle);
  });
  return out;
}

// The result is one flat list: it does not tell which layout a handle came from, and a layout
// without floating viewports leaves no trace.
std::vector<doc::Handle> floating_viewport_handles(const doc::Drawing& drawing) {
  std::vector<doc::Handle> out;
  for (const doc::DrawingLayout& l : drawing.layouts)
    for (doc::Handle h : floating_viewports_of(l.entities)) out.push_back(h);
  return out;
}

std::vector<std::string> published_paths(const Json& results) {
  std::vector<std::string> out;
  // Without this test an object would be walked through its member values as if they were results.
  if (!results.is_array()) return out;
  // Entries that are no object, or whose path is absent or not a text, are skipped. The list can
  // thus be shorter than the results, and its indexes need not match theirs.
  for (const Json& r : results)
    if (r.is_object())
      if (auto it = r.find("path"); it != r.end() && it->is_string()) out.push_back(it->get<std::string>());
  return out;
}

}  // namespace quodra::engine
