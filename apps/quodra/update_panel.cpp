// The update windows drawn in immediate mode over a dimmed backdrop, and the per-frame
// driving of the updater service.
#include "update_panel.h"

#include <imgui.h>

#include <string>

#include "engine/session/session.h"
#include "launch_args.h"
#include "ui/shell/app_state.h"
#include "update/app_descriptor.h"
#include "update/asset_checks.h"
#include "update/process.h"
#include "update/updater.h"
#include "update_helper.h"

namespace quodra::app {
namespace {

constexpr ImU32 kWarning = IM_COL32(225, 95, 30, 255);

// "1.0.12 (revision)" without the revision.
std::string release_version_text() {
  // Without a space, find returns npos and substr then yields the whole text.
  const std::string full = program_version_text();
  return full.substr(0, full.find(' '));
}

// True as well when no document is open. The frame hands the result to install_update, which can
// answer that the program should close.
bool work_saved(const ui::AppState& app) {
  for (const engine::DocumentSlot& d : app.session.documents)
    if (d.modified()) return false;
  return true;
}

// A dimmed backdrop over the whole screen that takes the pointer; true when clicked.
bool backdrop() {
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(vp->Pos);
  ImGui::SetNextWindowSize(vp->Size);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, IM_COL32(0, 0, 0, 150));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
  // NoBringToFrontOnFocus keeps a click on the backdrop from raising it over the update window.
  ImGui::Begin("velder_update_backdrop", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoBringToFrontOnFocus);
  const bool clicked = ImGui::InvisibleButton("##backdrop", vp->Size);
  ImGui::End();
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();
  return clicked;
}

// Places the window's middle on the viewport's middle by the 0.5 pivot: a 1280 × 720 viewport at
// the origin puts it at (640, 360). The width is fixed and the zero height lets the content
// decide. Two style variables stay pushed, so each call needs end_window afterwards, whatever it
// returns.
bool begin_window(const char* id) {
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(vp->Pos.x + vp->Size.x * 0.5f, vp->Pos.y + vp->Size.y * 0.5f), ImGuiCond_Always,
                          ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSize(ImVec2(440, 0));
  // Focus is requested on every frame, which keeps the window in front of the backdrop that was
  // begun just before it.
  ImGui::SetNextWindowFocus();
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(20, 18));
  return ImGui::Begin(id, nullptr,
                      ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                          ImGuiWindowFlags_AlwaysAutoResize);
}

void end_window() {
  // ImGui requires End even when Begin returned false, so callers run this outside their if. The
  // count of 2 matches the pushes in begin_window.
  ImGui::End();
  ImGui::PopStyleVar(2);
}

// The header: app name, publisher, subtitle and the close cross; true when closed.
bool header(const update::AppDescriptor& app, const std::string& subtitle, bool badge) {
  ImGui::TextUnformatted(app.name.c_str());
  ImGui::SameLine();
  ImGui::TextDisabled("by %s", app.publisher.c_str());
  if (badge) {
    ImGui::SameLine();
    ImGui::TextUnformatted("UPDATE");
  }
  // Moves the cross to the right end of the title line, 18 pixels short of the content edge.
  ImGui::SameLine(ImGui::GetContentRegionMax().x - 18);
  const bool closed = ImGui::SmallButton("x");
  ImGui::TextDisabled("%s", subtitle.c_str());
  ImGui::Dummy(ImVec2(0, 8));
  return closed;
}

// The false argument turns key repeat off, so holding Escape counts as one press.
bool escape_pressed() { return ImGui::IsKeyPressed(ImGuiKey_Escape, false); }

// Draws the prompt for one frame and returns the choice made in it, or none while the user hasn't
// decided. A click on the backdrop is deliberately dropped, unlike in show_check_result, so the
// prompt can't be dismissed by a stray click beside it.
std::optional<update::PromptAnswer> show_startup_prompt(update::UpdateOffer& offer, const update::AppDescriptor& app) {
  using update::PromptAnswer;
  // A prompt that was put off keeps answering Later on each following frame, without drawing
  // anything.
  if (!offer.prompt_open) return PromptAnswer::Later;
  std::optional<PromptAnswer> choice;
  (void)backdrop();
  if (escape_pressed()) choice = PromptAnswer::Later;
  const std::string version = update::release_version_label(offer.release);
  if (begin_window("velder_update.startup_prompt")) {
    if (header(app, "v" + offer.current_version + " to " + version, true)) choice = PromptAnswer::Later;
    if (offer.note) {
      ImGui::PushStyleColor(ImGuiCol_Text, kWarning);
      ImGui::TextWrapped("%s", offer.note->c_str());
      ImGui::PopStyleColor();
    }
    if (offer.installing)
      ImGui::TextUnformatted("Downloading and installing update\u2026");
    else
      ImGui::TextWrapped("%s %s is available with the latest features and bug fixes.", app.name.c_str(),
                         version.c_str());
    ImGui::Separator();
    // Opens the release page but sets no choice, so the prompt stays up.
    if (ImGui::SmallButton("What's new"))
      (void)update::start_in_background(update::ProcessCommand{"/usr/bin/xdg-open", {offer.release.html_url}, {}});
    ImGui::SameLine();
    if (offer.installing) {
      if (ImGui::Button("DISMISS", ImVec2(72, 26))) choice = PromptAnswer::Later;
    } else {
      if (ImGui::Button("LATER", ImVec2(65, 26))) choice = PromptAnswer::Later;
      ImGui::SameLine();
      // The same place holds one of two buttons: Install where the offer can be installed from
      // here, otherwise Download.
      if (offer.can_install) {
        if (ImGui::Button("UPDATE AND RESTART", ImVec2(140, 26))) choice = PromptAnswer::Install;
      } else if (ImGui::Button("DOWNLOAD", ImVec2(90, 26))) {
        choice = PromptAnswer::Download;
      }
    }
  }
  end_window();
  // Only Later closes the prompt. Install and Download leave it open, so an installation can go on
  // showing its progress text here.
  if (choice == PromptAnswer::Later) offer.prompt_open = false;
  return choice;
}

enum class CheckResultChoice { None, Close, CheckAgain };

// Draws the result window for any status but idle and reports the user's choice. It changes
// nothing in the updater; frame acts on the choice.
CheckResultChoice show_check_result(const update::Updater& u) {
  if (std::holds_alternative<update::StatusIdle>(u.status)) return CheckResultChoice::None;
  CheckResultChoice choice = CheckResultChoice::None;
  // backdrop() must stand first: with the operands swapped, a frame with Escape pressed would skip
  // drawing it.
  if (backdrop() || escape_pressed()) choice = CheckResultChoice::Close;
  if (begin_window("velder_update.check_result")) {
    if (header(u.app, "v" + u.current_version, false)) choice = CheckResultChoice::Close;
    const bool checking = std::holds_alternative<update::StatusChecking>(u.status);
    if (checking) {
      ImGui::TextUnformatted("Checking for updates\u2026");
    } else if (std::holds_alternative<update::StatusUpToDate>(u.status)) {
      ImGui::TextWrapped("%s %s is the newest version available.", u.app.name.c_str(), u.current_version.c_str());
    } else if (const auto* failed = std::get_if<update::StatusFailed>(&u.status)) {
      ImGui::PushStyleColor(ImGuiCol_Text, kWarning);
      ImGui::TextUnformatted("Could not check for updates.");
      ImGui::PopStyleColor();
      ImGui::TextWrapped("%s", failed->message.c_str());
      ImGui::TextWrapped("All releases are listed at %s/%s/releases", u.app.web_base.c_str(), u.app.repository.c_str());
    }
    // While a check runs there are no buttons, but the cross, the backdrop and Escape still close
    // the window.
    if (!checking) {
      ImGui::Separator();
      if (std::holds_alternative<update::StatusFailed>(u.status)) {
        if (ImGui::Button("CHECK AGAIN", ImVec2(100, 26))) choice = CheckResultChoice::CheckAgain;
        ImGui::SameLine();
      }
      if (ImGui::Button("OK", ImVec2(65, 26))) choice = CheckResultChoice::Close;
    }
  }
  end_window();
  return choice;
}

}  // namespace

// Holds the updater and drives it from the interface's frames. A command only leaves a request;
// the next frame starts the check, collects the workers' results, draws the windows and then acts
// on what install_update returns.
class UpdatePanel {
 public:
  UpdatePanel() : updater_(desktop_update_app(), release_version_text()) {}

  // Returns true only for the panel's own command, which tells the caller not to pass it on.
  bool command(std::string_view id) {
    if (id != "ui.updates.check") return false;
    check_requested_ = true;
    return true;
  }

  void frame(ui::AppState& app) {
    // The window link is captured by value, so the callback can outlive this frame without
    // referring to `app`.
    const update::RepaintRequest repaint = [link = app.window](std::chrono::milliseconds after) {
      // A zero delay uses the immediate request if there is one and otherwise falls back to the
      // delayed one; with neither set, nothing happens.
      if (after.count() == 0 && link.request_repaint) link.request_repaint();
      else if (link.request_repaint_after) link.request_repaint_after(after);
    };
    // The exchange clears the flag while reading it, so several commands before one frame start a
    // single check.
    if (std::exchange(check_requested_, false)) {
      updater_.check_started = true;
      updater_.start_update_check(repaint, true);
    }
    // Polled before the windows are drawn, so they show the status and offer as they stand in this
    // frame.
    updater_.poll_update_workers(repaint);
    switch (show_check_result(updater_)) {
      case CheckResultChoice::Close:
        // The idle status is what keeps the result window from being drawn again on the next
        // frame.
        updater_.status = update::StatusIdle{};
        updater_.user_asked = false;
        break;
      case CheckResultChoice::CheckAgain: updater_.start_update_check(repaint, true); break;
      case CheckResultChoice::None: break;
    }
    std::optional<update::PromptAnswer> answer;
    if (updater_.offer) answer = show_startup_prompt(*updater_.offer, updater_.app);
    // Called on every frame, also without an offer or an answer; the answer is then empty.
    update::InstallAction action = updater_.install_update(repaint, answer, work_saved(app));
    if (const auto* page = std::get_if<update::ActOpenPage>(&action))
      (void)update::start_in_background(update::ProcessCommand{"/usr/bin/xdg-open", {page->address}, {}});
    else if (std::holds_alternative<update::ActCloseProgram>(action))
      app.close_requested = true;
  }

 private:
  update::Updater updater_;
  bool check_requested_ = false;
};

// Both handlers share ownership of the panel, so it lives until the last of them is gone. Each one
// wraps the handler it replaces; a second call would therefore add a second panel with its own
// updater around the first.
void install_update_panel(ui::AppState& app) {
  auto panel = std::make_shared<UpdatePanel>();
  app.services.ui_command = [panel, next = std::move(app.services.ui_command)](
                                ui::AppState& a, std::string_view id, const base::JsonValue& params) {
    // Other commands go to the earlier handler; without one, a default answer is returned.
    if (panel->command(id)) return ui::UiCommandAnswer{ui::UiCommandAnswer::Kind::Done, {}};
    return next ? next(a, id, params) : ui::UiCommandAnswer{};
  };
  app.services.prompts = [panel, next = std::move(app.services.prompts)](ui::AppState& a) {
    // The earlier prompts run first, so the update windows are begun after them.
    if (next) next(a);
    panel->frame(a);
  };
}

}  // namespace quodra::app
