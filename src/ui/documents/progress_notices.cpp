/*
 * Shows what the program is busy with as small notices over the top of the work area: drawings
 * being opened, a file being saved, and a background call. For each, one function builds the text
 * from names and elapsed time, and another reads the clock and draws that text through a shared
 * frame. While the work lasts, each drawn frame asks for the next one, so the seconds keep
 * counting without user input. The save and background notices stay hidden for the first 0.3
 * seconds.
 */
#include "ui/documents/progress_notices.h"

#include <imgui.h>

#include <filesystem>

#include <fmt/format.h>

#include "base/utf8.h"
#include "ui/look/overlay_frames.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/small_rows.h"
#include "ui/look/theme.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {

namespace {

using Clock = std::chrono::steady_clock;

// "/a/plan.dxf" is shown as "plan.dxf". A path ending in a separator has no file name, so the
// whole path is shown.
std::string shown_file_name(const std::string& path) {
  const std::string name = base::utf8_lossy(std::filesystem::path(path).filename().string());
  return name.empty() ? base::utf8_lossy(path) : name;
}

// With a timer this gives about 20 frames a second at most; without one it asks for a repaint
// straight away.
void repaint_soon(AppState& app) {
  if (app.window.request_repaint_after) app.window.request_repaint_after(std::chrono::milliseconds(50));
  else request_repaint(app);
}

// The opening notice's one row: its text in the notice's colour.
void opening_notice_content(const std::string& text, const Rgba& colour) {
  ImGui::PushStyleColor(ImGuiCol_Text, packed(colour));
  ImGui::TextUnformatted(text.c_str());
  ImGui::PopStyleColor();
}

// A notice framed over the top of the work area in the theme's colours; a save also
// shows a turning spinner beside its text.
void floating_notice(AppState& app, std::string_view id, const std::string& text, float from_top, bool spinner) {
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  const Palette palette = theme_palette();
  const Rgba border = palette[46], fill = palette[40], colour = palette[palette_index::kText];
  // Centred on the work area's width. The callers pass 48, 84 and 120 from the top, so notices
  // shown together get separate rows.
  const OverlayPlacement at{id, vp->WorkPos.x + vp->WorkSize.x * 0.5f, vp->WorkPos.y + from_top, 0.5f, 0.0f};
  show_notice_area(at, border, fill, [&] {
    if (spinner) saving_notice_row(text, colour, ImGui::GetTextLineHeight());
    else opening_notice_content(text, colour);
    observe_last_item(app.control, text, "status");
  });
}

}  // namespace

// Time counts from the first read in the list, and a start later than `now` gives 0. Three reads
// after 12.4 s give "Opening a.dxf and 2 more... 12 s".
std::string opening_overlay_text(const PendingReads& reads, Clock::time_point now) {
  if (reads.empty()) return {};
  const PendingRead& first = reads.front();
  const float seconds = now > first.started ? std::chrono::duration<float>(now - first.started).count() : 0.0f;
  const std::string name = shown_file_name(first.path);
  if (reads.size() == 1) return fmt::format("Opening {}... {:.0f} s", name, seconds);
  return fmt::format("Opening {} and {} more... {:.0f} s", name, reads.size() - 1, seconds);
}

std::optional<std::string> saving_indicator_text(const std::string& file_name, double seconds) {
  // Written as a negation so that a NaN also gives no text. At exactly 0.3 the notice appears,
  // reading "0 s".
  if (!(seconds >= 0.3)) return std::nullopt;
  return fmt::format("Saving {}... {:.0f} s", file_name, seconds);
}

void show_opening_overlay(AppState& app, const PendingReads& reads) {
  if (reads.empty()) return;
  floating_notice(app, "cc_opening", opening_overlay_text(reads, Clock::now()), 48, false);
  repaint_soon(app);
}

void show_saving_indicator(AppState& app, const std::string& file_name, Clock::time_point started) {
  // Asked for before the threshold is tested: a save still under 0.3 s draws nothing now and needs
  // a later frame for its notice to appear.
  repaint_soon(app);
  const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
  if (auto text = saving_indicator_text(file_name, seconds)) floating_notice(app, "cc_saving", *text, 84, true);
}

std::optional<std::string> background_call_notice_text(const std::string& what, double seconds) {
  if (!(seconds >= 0.3)) return std::nullopt;
  return fmt::format("{}... {:.0f} s (Esc to stop)", what, seconds);
}

void show_background_call_notice(AppState& app) {
  const std::optional<engine::BackgroundCall>& call = app.session.background_call;
  if (!call) return;
  // As with saving, the repaint must not depend on the notice being visible yet.
  repaint_soon(app);
  const double seconds = std::chrono::duration<double>(Clock::now() - call->started).count();
  if (auto text = background_call_notice_text(call->what, seconds)) floating_notice(app, "cc_background", *text, 120, true);
}

}  // namespace quodra::ui
