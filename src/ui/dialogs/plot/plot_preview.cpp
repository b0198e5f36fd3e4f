/*
 * Draws the sheet preview window and keeps, per thread, what it needs between frames. A request
 * for a preview only raises a generation counter and may store plot arguments; the next frame
 * drawn sees the mismatch, drops the old texture and runs the engine command. The JSON answer
 * carries the picture as base64 text, which is decoded and uploaded as a texture, while a failed
 * command or decode becomes text shown in place of the picture. When the window closes, a stored
 * plot request decides between going back to the Plot dialog and, after "Print...", starting a
 * plot.
 */
#include "ui/dialogs/plot/plot_preview.h"

#include <fmt/format.h>
#include <imgui.h>
#include <nlohmann/json.hpp>

#include <algorithm>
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
  // Empty means the render succeeded: the window tests this member, not the texture, to choose
  // between picture and text.
  std::string failure;
  // Copied from PreviewMemory when rendering starts; once the two differ, this render is stale.
  std::uint64_t generation = 0;
};

struct PreviewMemory {
  std::uint64_t generation = 0;
  // Stays set while the window is open, so a repeated render plots the same arguments, and its
  // presence at closing sends the user back to the Plot dialog.
  std::optional<PreviewPlotRequest> request;
  std::optional<RenderedPreview> shown;
  bool plot_now = false;
};

PreviewMemory& preview_memory() {
  // One memory per thread: requests reach the window only when made on the thread that draws it.
  thread_local PreviewMemory memory;
  return memory;
}

void drop_shown(PreviewMemory& m) {
  // The struct holds a bare texture number and has no destructor, so the release has to come
  // before the reset that forgets the number.
  if (m.shown) gpu::release_texture(m.shown->texture);
  m.shown.reset();
}

// A missing member or one of another type reads as empty, where a plain get would throw on the
// wrong type.
std::string preview_text_member(const Json& j, const char* key) {
  auto it = j.find(key);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

RenderedPreview render_preview(AppState& app, const PreviewMemory& m) {
  RenderedPreview out;
  // Set before anything can fail, so a failed render counts as current too and the command is not
  // run again on every frame.
  out.generation = m.generation;
  engine::HandlerResult r = m.request ? engine::run_command_handler(app.session, "plot", m.request->args)
                                      : engine::run_command_handler(app.session, "preview", Json{{"width", kPreviewWidth}});
  if (!r) {
    out.failure = r.error().text();
    return out;
  }
  const Json& result = *r;
  if (m.request) {
    out.caption = m.request->caption;
  } else if (result.is_object()) {
    out.caption = fmt::format("{} \u00b7 {}", preview_text_member(result, "layout"), preview_text_member(result, "paper"));
    // The comparison is with a JSON boolean, so a missing member or a value of another type adds
    // nothing to the caption.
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

// The picture in its region, fitted and never enlarged.
void preview_picture(AppState& app, const RenderedPreview& p) {
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  // Drawing into the draw list does not move the layout cursor; the dummy item reserves the
  // region, and the origin is read first because the dummy moves the cursor on.
  ImGui::Dummy({kRegionW, kRegionH});
  observe_last_item(app.control, tr_string("Preview sheet"), "image");
  const std::array<float, 4> r = preview_image_rect(kRegionW, kRegionH, p.width, p.height);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->AddRectFilled(origin, {origin.x + kRegionW, origin.y + kRegionH}, IM_COL32(96, 96, 96, 255));
  draw->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(p.texture)),
                 {origin.x + r[0], origin.y + r[1]}, {origin.x + r[2], origin.y + r[3]});
}

}  // namespace

std::expected<SheetPicture, std::string> sheet_picture(const Json& result) {
  const std::string data = result.is_object() ? preview_text_member(result, "data") : std::string();
  // Absent, empty and undecodable data all end in the same message; the texture is uploaded only
  // after both decodes succeed, so an error leaves none to release.
  std::optional<std::string> bytes = data.empty() ? std::nullopt : engine::decode_base64(data);
  if (!bytes) return std::unexpected("the preview has no image");
  auto picture = assistant::decode_picture_rgba(*bytes);
  if (!picture) return std::unexpected(std::string(assistant::picture_error_text(picture.error())));
  return SheetPicture{gpu::upload_rgba_texture(picture->width, picture->height, picture->pixels.data()),
                      static_cast<float>(picture->width), static_cast<float>(picture->height)};
}

std::array<float, 4> preview_image_rect(float region_w, float region_h, float image_w, float image_h) {
  // Written as a negated "greater than" so that NaN is caught along with zero and negative sizes,
  // before the divisions below.
  if (!(image_w > 0) || !(image_h > 0)) return {0, 0, 0, 0};
  // The smallest ratio wins and 1 caps it. In a 400 by 300 region a 1600 by 800 image gets 0.25,
  // becomes 400 by 200 and lands at {0, 50, 400, 250}; a 100 by 50 image keeps its size at {150,
  // 125, 250, 175}.
  const float fit = std::min({1.0f, region_w / image_w, region_h / image_h});
  const float w = image_w * fit, h = image_h * fit;
  return {(region_w - w) / 2, (region_h - h) / 2, (region_w + w) / 2, (region_h + h) / 2};
}

void note_preview_request(bool window_open) {
  PreviewMemory& m = preview_memory();
  // Nothing renders here: the changed number makes show_plot_preview discard its picture on the
  // next frame it draws.
  ++m.generation;
  if (!window_open) m.request.reset();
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
  // The stale picture has to go first, since the next line renders only when none is held.
  if (m.shown && m.shown->generation != m.generation) drop_shown(m);
  if (!m.shown) m.shown = render_preview(app, m);
  // Refers into the memory, so it must not be used after drop_shown below.
  const RenderedPreview& p = *m.shown;
  bool print = false, close = false, escape = false;
  ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, {0.5f, 0.5f});
  if (gui::Begin("Plot Preview###cc_plot_preview", &keep_open,
                 ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_AlwaysAutoResize)) {
    observe_current_window(app.control, "Plot Preview", "dialog");
    // Counts only while this window or a child of it has the focus, and the false argument ignores
    // the repeats of a held key.
    escape = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows) &&
             ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
    if (!p.failure.empty()) {
      ImGui::TextWrapped("%s", p.failure.c_str());
    } else {
      ImGui::TextUnformatted(p.caption.c_str());
      preview_picture(app, p);
    }
    print = preview_button(app, "Print...");
    ImGui::SameLine();
    close = preview_button(app, "Close");
  }
  // ImGui wants End after every Begin, even one that returned false.
  ImGui::End();
  if (escape || close || print) keep_open = false;
  if (keep_open) return;
  drop_shown(m);
  // Read before the reset, which would otherwise hide where the preview came from.
  const bool from_plot = m.request.has_value();
  m.request.reset();
  if (from_plot) {
    // Assigned on both outcomes, so closing without "Print..." also clears a flag left unread.
    m.plot_now = print;
    ui.dialog = "plot";
  } else if (print) {
    start_command_from_ui(app, "plot");
  }
}

}  // namespace quodra::ui
