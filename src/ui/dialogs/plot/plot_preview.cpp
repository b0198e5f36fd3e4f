#include "ui/dialogs/plot/plot_preview.h"

#include <fmt/format.h>
#include <imgui.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "assistant/pictures.h"
#include "engine/files/base64_text.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "ui/dialogs/plot/plot_form.h"
#include "ui/gpu/rgba_texture.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {

namespace {

using Json = nlohmann::json;

constexpr float kRegionW = kPreviewRegionW, kRegionH = kPreviewRegionH;
constexpr int kPreviewWidth = 1600;  // pixels

struct PreviewPlotRequest {
  std::string caption;
  Json args;
};

// The rendered sheet of one request: a texture and its caption, or why there is none.
struct RenderedPreview {
  unsigned texture = 0;
  float width = 0, height = 0;
  std::string caption;
  std::string failure;
  std::uint64_t generation = 0;
  int detail = 1;
};

struct PreviewMemory {
  std::uint64_t generation = 0;
  std::optional<PreviewPlotRequest> request;
  std::optional<RenderedPreview> shown;
  PreviewView view;
  // The resolution the next render asks for, as a multiple of the one that fits the sheet
  // into the region.
  int detail = 1;
  bool plot_now = false;
};

PreviewMemory& preview_memory() {
  thread_local PreviewMemory memory;
  return memory;
}

void drop_shown(PreviewMemory& m) {
  if (m.shown) gpu::release_texture(m.shown->texture);
  m.shown.reset();
  m.view = {};
  m.detail = 1;
}

std::string preview_text_member(const Json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

RenderedPreview render_preview(AppState& app, const PreviewMemory& m) {
  RenderedPreview out;
  out.generation = m.generation;
  out.detail = m.detail;
  engine::HandlerResult r;
  if (m.request) {
    Json args = m.request->args;
    if (auto dpi = args.find("resolution"); dpi != args.end() && dpi->is_number()) *dpi = dpi->get<double>() * m.detail;
    r = engine::run_command_handler(app.session, "plot", args);
  } else {
    // Rendered well past the region's width, the sheet stays sharp until zoomed in.
    r = engine::run_command_handler(app.session, "preview", Json{{"width", kPreviewWidth * m.detail}});
  }
  if (!r) {
    out.failure = r.error().text();
    return out;
  }
  const Json& result = *r;
  if (m.request) {
    out.caption = m.request->caption;
  } else if (result.is_object()) {
    out.caption = fmt::format("{} \u00b7 {}", preview_text_member(result, "layout"), preview_text_member(result, "paper"));
    if (auto it = result.find("landscape"); it != result.end() && *it == true) out.caption += " \u00b7 landscape";
  }
  const std::expected<SheetPicture, std::string> picture = sheet_picture(result);
  if (!picture) {
    out.failure = picture.error();
    return out;
  }
  out.texture = picture->texture;
  out.width = picture->width;
  out.height = picture->height;
  return out;
}

// "Print..." and "Close" read the same in every interface language.
bool preview_button(AppState& app, const char* caption) {
  const bool pressed = gui::Button(caption);
  observe_last_item(app.control, caption, "button");
  return pressed;
}

// The picture in its region: the wheel zooms about the pointer, a drag pans.
void preview_picture(AppState& app, PreviewMemory& m, const RenderedPreview& p) {
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  ImGui::InvisibleButton("##preview_sheet", {kRegionW, kRegionH});
  observe_last_item(app.control, tr_string("Preview sheet"), "image");
  PreviewView& view = m.view;
  if (ImGui::IsItemHovered()) {
    const ImGuiIO& io = ImGui::GetIO();
    if (io.MouseWheel != 0)
      zoom_preview_at(view, io.MouseWheel, io.MousePos.x - origin.x, io.MousePos.y - origin.y, kRegionW, kRegionH);
    if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) view = {};
  }
  if (ImGui::IsItemActive() && ImGui::IsMouseDragging(ImGuiMouseButton_Left, 0)) {
    const ImVec2 d = ImGui::GetIO().MouseDelta;
    view.pan_x += d.x;
    view.pan_y += d.y;
  }
  const std::array<float, 4> r = preview_image_rect(view, kRegionW, kRegionH, p.width, p.height);
  // Zoomed in past the picture's pixels, the sheet is rendered again in more detail;
  // the view stays as it is, since the picture keeps its size in the region.
  m.detail = preview_detail(p.detail, p.width > 0 ? (r[2] - r[0]) / p.width : 0);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->PushClipRect(origin, {origin.x + kRegionW, origin.y + kRegionH}, true);
  draw->AddRectFilled(origin, {origin.x + kRegionW, origin.y + kRegionH}, IM_COL32(96, 96, 96, 255));
  draw->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(p.texture)),
                 {origin.x + r[0], origin.y + r[1]}, {origin.x + r[2], origin.y + r[3]});
  draw->PopClipRect();
}

}  // namespace

std::expected<SheetPicture, std::string> sheet_picture(const Json& result) {
  const std::string data = result.is_object() ? preview_text_member(result, "data") : std::string();
  std::optional<std::string> bytes = data.empty() ? std::nullopt : engine::decode_base64_lenient(data);
  if (!bytes) return std::unexpected("the preview has no image");
  auto picture = assistant::decode_picture_rgba(*bytes);
  if (!picture) return std::unexpected("the preview's image can't be read");
  return SheetPicture{gpu::upload_rgba_texture(picture->width, picture->height, picture->pixels.data()),
                      static_cast<float>(picture->width), static_cast<float>(picture->height)};
}

std::array<float, 4> preview_image_rect(const PreviewView& view, float region_w, float region_h, float image_w,
                                        float image_h) {
  if (!(image_w > 0) || !(image_h > 0)) return {0, 0, 0, 0};
  const float fit = std::min({1.0f, region_w / image_w, region_h / image_h});
  const float w = image_w * fit * view.zoom, h = image_h * fit * view.zoom;
  const float cx = region_w / 2 + view.pan_x, cy = region_h / 2 + view.pan_y;
  return {cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2};
}

int preview_detail(int detail, float magnification) {
  int out = std::max(detail, 1);
  while (out < kMaxPreviewDetail && magnification > 1.5f) {
    out *= 2;
    magnification /= 2;
  }
  return out;
}

void zoom_preview_at(PreviewView& view, float notches, float x, float y, float region_w, float region_h) {
  const float zoom = std::clamp(view.zoom * std::pow(1.25f, notches), 0.25f, 64.0f);
  const float k = zoom / view.zoom;
  // The picture's centre moves away from the pointer by the zoom's ratio.
  const float cx = region_w / 2 + view.pan_x, cy = region_h / 2 + view.pan_y;
  view.pan_x = x + (cx - x) * k - region_w / 2;
  view.pan_y = y + (cy - y) * k - region_h / 2;
  view.zoom = zoom;
}

void note_preview_request() {
  ++preview_memory().generation;
  preview_memory().request.reset();
}

void preview_from_plot(UiState& ui, const Json& plot_args, std::string caption) {
  PreviewMemory& m = preview_memory();
  ++m.generation;
  m.request = PreviewPlotRequest{std::move(caption), plot_args};
  ui.dialog = "preview";
}

bool take_plot_now() { return std::exchange(preview_memory().plot_now, false); }

void show_plot_preview(AppState& app, UiState& ui, bool& keep_open) {
  PreviewMemory& m = preview_memory();
  if (m.shown && m.shown->generation != m.generation) drop_shown(m);
  if (m.shown && m.shown->detail != m.detail) {
    gpu::release_texture(m.shown->texture);
    m.shown.reset();
  }
  if (!m.shown) m.shown = render_preview(app, m);
  const RenderedPreview& p = *m.shown;
  bool print = false, close = false, escape = false;
  ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, {0.5f, 0.5f});
  if (gui::Begin("Plot Preview###cc_plot_preview", &keep_open,
                 ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize)) {
    observe_current_window(app.control, "Plot Preview", "dialog");
    escape = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows) &&
             ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
    if (!p.failure.empty()) {
      ImGui::TextWrapped("%s", p.failure.c_str());
    } else {
      ImGui::TextUnformatted(p.caption.c_str());
      preview_picture(app, m, p);
      ImGui::TextDisabled("%s", tr("Wheel: zoom, drag: pan, double-click: whole sheet"));
    }
    print = preview_button(app, "Print...");
    ImGui::SameLine();
    close = preview_button(app, "Close");
  }
  ImGui::End();
  if (escape || close || print) keep_open = false;
  if (keep_open) return;
  drop_shown(m);
  const bool from_plot = m.request.has_value();
  m.request.reset();
  if (from_plot) {
    m.plot_now = print;
    ui.dialog = "plot";
  } else if (print) {
    start_command_from_ui(app, "plot");
  }
}

}  // namespace quodra::ui
