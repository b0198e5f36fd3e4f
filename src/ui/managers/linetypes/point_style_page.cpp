/*
 * Shows and edits the point mode and point size as one pair. prepare_point_style_page splits
 * PDSIZE into an unsigned size and a relative flag, the widgets work on those, and
 * point_style_request joins them again, so a change to either sends both. What a frame draws comes
 * from a const page; a change becomes a ddptype command in the slot, which runs after the window
 * has ended, and the next frame reads the drawing again.
 */
#include "ui/managers/linetypes/point_style_page.h"

#include <fmt/format.h>
#include <imgui.h>
#include <nlohmann/json.hpp>

#include <cmath>

#include "doc/drawing.h"
#include "doc/header_vars.h"
#include "engine/session/session.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/translation.h"
#include "ui/managers/linetypes/linetype_manager.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {

namespace {

// The arms reach 9 from the centre and the ring 6.3, so a cross still sticks out of a circle or
// square drawn around it.
constexpr float kTileWidth = 44, kTileHeight = 36, kArm = 9, kRing = 6.3f;

void paint_tile(ImDrawList* draw, const PointStylePage& page, std::int64_t mode, ImVec2 min, ImVec2 max, bool hovered) {
  const Rgba fill = mode == page.pdmode ? page.tile_current : hovered ? page.tile_hovered : page.tile;
  draw->AddRectFilled(min, max, packed(fill), 3);
  const ImU32 ink = packed(page.symbol);
  for (const TileStroke& s : point_tile_strokes(mode, (min.x + max.x) / 2, (min.y + max.y) / 2)) {
    switch (s.kind) {
      // x1 is a radius for Dot and Circle, but a coordinate for Line and Square.
      case TileStroke::Kind::Dot: draw->AddCircleFilled({s.x0, s.y0}, s.x1, ink); break;
      case TileStroke::Kind::Line: draw->AddLine({s.x0, s.y0}, {s.x1, s.y1}, ink, 1.5f); break;
      case TileStroke::Kind::Circle: draw->AddCircle({s.x0, s.y0}, s.x1, ink, 0, 1.5f); break;
      case TileStroke::Kind::Square: draw->AddRect({s.x0, s.y0}, {s.x1, s.y1}, ink, 0, 0, 1.5f); break;
    }
  }
}

}  // namespace

PointStylePage prepare_point_style_page(const doc::Drawing& drawing) {
  PointStylePage page;
  page.pdmode = doc::header_int_or(drawing.header, "PDMODE", 0);
  const double pdsize = doc::header_real_or(drawing.header, "PDSIZE", 0.0);
  // The sign of PDSIZE tells the unit: 3 is 3 drawing units, -3 is 3 percent of the screen, and 0
  // stands for 5 percent, so it shows as 5 with the relative flag set.
  page.size = pdsize == 0 ? 5.0 : std::fabs(pdsize);
  page.relative = pdsize <= 0;
  const Palette& p = theme_palette();
  page.tile = p[9];
  page.tile_hovered = p[48];
  page.tile_current = p[50];
  page.symbol = p[palette_index::kText];
  return page;
}

PageCommand point_style_request(std::int64_t pdmode, double size, bool relative) {
  nlohmann::json pdsize = nullptr;
  // Inverse of the split above: 5 relative goes out as -5, 5 absolute as 5. A size that is not
  // finite is sent as null.
  if (std::isfinite(size)) pdsize = relative ? -size : size;
  return {"ddptype", nlohmann::json{{"pdmode", pdmode}, {"pdsize", pdsize}}};
}

std::vector<TileStroke> point_tile_strokes(std::int64_t mode, float cx, float cy) {
  using K = TileStroke::Kind;
  std::vector<TileStroke> strokes;
  // A mode is a symbol in the low three bits plus flags: 98 is 64 + 32 + 2, a plus with both a
  // circle and a square.
  switch (mode & 7) {
    case 0: strokes.push_back({K::Dot, cx, cy, 1.5f, 0}); break;
    case 2:
      strokes.push_back({K::Line, cx - kArm, cy, cx + kArm, cy});
      strokes.push_back({K::Line, cx, cy - kArm, cx, cy + kArm});
      break;
    case 3:
      strokes.push_back({K::Line, cx - kArm, cy - kArm, cx + kArm, cy + kArm});
      strokes.push_back({K::Line, cx - kArm, cy + kArm, cx + kArm, cy - kArm});
      break;
    case 4: strokes.push_back({K::Line, cx, cy, cx, cy - kArm}); break;
    default: break;  // 1 draws nothing; 5 to 7 are no symbol of the table
  }
  if (mode & 32) strokes.push_back({K::Circle, cx, cy, kRing, 0});
  if (mode & 64) strokes.push_back({K::Square, cx - kRing, cy - kRing, cx + kRing, cy + kRing});
  return strokes;
}

void point_style_tiles(AppState& app, const PointStylePage& page, PageCommandSlot& slot) {
  ImDrawList* draw = ImGui::GetWindowDrawList();
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, {6, 6});
  for (std::size_t i = 0; i < kPointModeTiles.size(); ++i) {
    const std::int64_t mode = kPointModeTiles[i];
    // Five tiles to a row: indexes 0, 5, 10 and so on skip SameLine and start a new line.
    if (i % 5 != 0) ImGui::SameLine();
    // The buttons share the name "tile", so the index keeps their ids apart.
    ImGui::PushID(static_cast<int>(i));
    const bool clicked = ImGui::InvisibleButton("tile", {kTileWidth, kTileHeight});
    ImGui::PopID();
    const bool hovered = ImGui::IsItemHovered();
    const std::string label = fmt::format("PDMODE {}", mode);
    observe_last_item(app.control, label, "tile", true, mode == page.pdmode);
    paint_tile(draw, page, mode, ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), hovered);
    if (hovered) ImGui::SetTooltip("%s", label.c_str());
    // A click on the mode already set leaves no command. For another mode the size goes along, so
    // with PDSIZE 0 the request carries -5.
    if (clicked && mode != page.pdmode) slot = point_style_request(mode, page.size, page.relative);
  }
  ImGui::PopStyleVar();
}

void point_size_row(AppState& app, const PointStylePage& page, PageCommandSlot& slot) {
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(tr("Point Size"));
  ImGui::SameLine();
  const NumberEntry entry = number_field("##ptype_size", page.size, 90);
  observe_last_item(app.control, tr_string("Point Size"), "field");
  // Zero and negative entries are ignored: the sign is reserved for the unit, which the radio
  // buttons choose.
  if (entry.kind == NumberEntry::Kind::Value && entry.value > 0)
    slot = point_style_request(page.pdmode, entry.value, page.relative);
  ImGui::SameLine();
  ImGui::TextUnformatted(page.relative ? "%" : tr("units"));
}

void point_style_page(AppState& app, const PointStylePage& page, PageCommandSlot& slot) {
  point_style_tiles(app, page, slot);
  ImGui::Dummy({0, 6});
  point_size_row(app, page, slot);
  show_page_refusal("ddptype");
  // Switching the unit keeps the number: 5 units becomes 5 percent, sent as -5, with no
  // conversion. The second test makes a click on the button already chosen do nothing.
  if (gui::RadioButton(tr("Set Size Relative to Screen"), page.relative) && !page.relative)
    slot = point_style_request(page.pdmode, page.size, true);
  observe_last_item(app.control, tr_string("Set Size Relative to Screen"), "radio", true, page.relative);
  if (gui::RadioButton(tr("Set Size in Absolute Units"), !page.relative) && page.relative)
    slot = point_style_request(page.pdmode, page.size, false);
  observe_last_item(app.control, tr_string("Set Size in Absolute Units"), "radio", true, !page.relative);
}

void show_point_style_page(AppState& app, UiState&, bool& keep_open) {
  const std::string title = std::string(tr("Point Style")) + "###Point Style";
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize;
  const engine::DocumentSlot* doc = app.session.current_document();
  PageCommandSlot slot;
  if (gui::Begin(title.c_str(), &keep_open, flags)) {
    observe_current_window(app.control, tr_string("Point Style"), "dialog");
    if (doc && doc->drawing)
      point_style_page(app, prepare_point_style_page(*doc->drawing), slot);
    else
      open_a_drawing_first();
  }
  ImGui::End();
  run_page_command(app, slot);
}

}  // namespace quodra::ui
