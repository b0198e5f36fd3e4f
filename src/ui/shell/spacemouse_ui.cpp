#include "ui/shell/spacemouse_ui.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/session/document_views.h"
#include "engine/session/operations.h"
#include "engine/state/command_error.h"
#include "engine/views/view_requests.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {

namespace {

using K = UiCommandResult::Kind;
using Json = nlohmann::json;

constexpr std::string_view kNavigateUsage = "Expected {pan: [x, y], zoom: factor}";
constexpr std::string_view kInvalidView = "3D mouse navigation would produce an invalid view";
constexpr std::string_view kOutsideLimits = "3D mouse navigation frame is outside its limits";
// One step pans at most a quarter of the view and zooms by at most two either way, so
// that a runaway caller cannot throw the view far off in one frame.
constexpr double kMaxPanStep = 0.25, kMinZoomStep = 0.5, kMaxZoomStep = 2.0;
// Steps stop at the smallest and largest view heights instead of failing there.
constexpr double kMinViewHeight = 1e-9, kMaxViewHeight = 1e12;

UiCommandResult error(std::string_view text) { return {K::Failed, std::string(text)}; }

UiCommandResult navigate_request(AppState& app, const SpaceMouseSettings& settings, const Json& p) {
  const Json* pan = p.is_object() && p.contains("pan") ? &p["pan"] : nullptr;
  if (!pan || !pan->is_array() || pan->size() != 2 || !p.contains("zoom")) return error(kNavigateUsage);
  const Json &jx = (*pan)[0], &jy = (*pan)[1], &jzoom = p["zoom"];
  if (!jx.is_number() || !jy.is_number() || !jzoom.is_number()) return error(kNavigateUsage);
  const double x = jx.get<double>(), y = jy.get<double>(), zoom = jzoom.get<double>();
  // Not-a-number fails these comparisons too. The limits hold whether or not the mouse
  // may navigate, so that a caller learns of a bad step at once.
  if (!(std::abs(x) <= kMaxPanStep && std::abs(y) <= kMaxPanStep && zoom >= kMinZoomStep && zoom <= kMaxZoomStep))
    return error(kOutsideLimits);
  if (!settings.enabled) return {K::Done, {}};
  engine::DocumentSlot* slot = app.session.current_document();
  if (!slot || !slot->drawing) return error(engine::CommandError::no_active_document().text());
  const engine::ViewState view = engine::current_working_view(*slot);
  // The pan is a fraction of the visible width and height, turned into the drawing the
  // way screen directions are; the content follows the device.
  const double a = engine::current_view_twist(*slot), c = std::cos(a), s = std::sin(a);
  const double dx = x * view.height * engine::canvas_aspect(app.session), dy = y * view.height;
  const geom::Vec2 center{view.center.x - (dx * c + dy * s), view.center.y - (dy * c - dx * s)};
  const double height = std::clamp(view.height / zoom, kMinViewHeight, kMaxViewHeight);
  if (!std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(height)) return error(kInvalidView);
  engine::set_view_unrecorded(*slot, engine::ViewState{center, height});
  request_repaint(app);
  return {K::Done, {}, base::JsonValue(Json{{"center", {center.x, center.y}}, {"height", height}})};
}

// What "ui.spacemouse" answers: the settings, the reader's status by name, the device
// and the detail of the last change (null when none is known).
UiCommandResult status_reply(const SpaceMouseUi& mouse, const SpaceMouseSettings& settings) {
  auto text_or_null = [](const std::optional<std::string>& t) { return t ? Json(*t) : Json(nullptr); };
  return {K::Done,
          {},
          base::JsonValue(Json{{"settings", spacemouse_settings_to_json(settings)},
                               {"status", spacemouse_status_name(mouse.status)},
                               {"device", text_or_null(mouse.device_name)},
                               {"detail", text_or_null(mouse.message)}})};
}

}  // namespace

std::string_view spacemouse_status_name(SpaceMouseStatus status) {
  switch (status) {
    case SpaceMouseStatus::Unavailable: return "unavailable";
    case SpaceMouseStatus::NotFound: return "searching";
    case SpaceMouseStatus::Calibrating: return "calibrating";
    case SpaceMouseStatus::Connected: return "connected";
    case SpaceMouseStatus::Busy: return "openFailed";
    case SpaceMouseStatus::Disconnected: return "disconnected";
    case SpaceMouseStatus::StartFailed: return "error";
  }
  return "";
}

std::string_view spacemouse_status_text(SpaceMouseStatus status) {
  switch (status) {
    case SpaceMouseStatus::Unavailable:
      return "3D mouse input is unavailable on this platform";
    case SpaceMouseStatus::NotFound:
      return "No supported 3D mouse found";
    case SpaceMouseStatus::Calibrating:
      return "Release the 3D mouse to calibrate its resting position";
    case SpaceMouseStatus::Connected:
      return "3D mouse connected";
    case SpaceMouseStatus::Busy:
      return "3D mouse busy, possibly 3DxWare or missing device permissions";
    case SpaceMouseStatus::Disconnected:
      return "3D mouse disconnected";
    case SpaceMouseStatus::StartFailed:
      return "3D mouse input could not be started";
  }
  return "";
}

UiCommandResult spacemouse_command(AppState& app, UiState& ui, SpaceMouseUi& mouse, SpaceMouseSettings& settings,
                                   std::string_view id, const base::JsonValue& params) {
  const Json& p = params.get();
  if (id == "ui.spacemouse") {
    // No arguments open the window; {"settings": …} replaces the settings as a whole
    // (keys left out take their defaults); anything else only asks for the status.
    if (p.is_null()) {
      ui.dialog = "spacemouse";
      request_repaint(app);
    } else if (p.is_object() && p.contains("settings")) {
      auto checked = checked_spacemouse_settings(p["settings"]);
      if (!checked) return error(checked.error());
      settings = *checked;
    }
    return status_reply(mouse, settings);
  }
  if (id == "ui.spacemouse.calibrate") {
    if (mouse.status != SpaceMouseStatus::Calibrating && mouse.status != SpaceMouseStatus::Connected)
      return error("Connect a 3D mouse before calibrating");
    mouse.calibrate_requested = true;
    request_repaint(app);
    return {K::Done, {}};
  }
  if (id == "ui.spacemouse.navigate") return navigate_request(app, settings, p);
  return {};
}

void spacemouse_settings_window(AppState& app, SpaceMouseUi& mouse, SpaceMouseSettings& settings, bool& open) {
  ImGui::SetNextWindowSize(ImVec2(340, 420), ImGuiCond_Appearing);
  const std::string title = fmt::format("{}###qz_spacemouse", tr("3D Mouse"));
  if (gui::Begin(title.c_str(), &open, ImGuiWindowFlags_NoCollapse)) {
    const std::string status(tr(spacemouse_status_text(mouse.status)));
    ImGui::TextWrapped("%s", status.c_str());
    // Texts have no id of their own: each is listed under one made from it.
    observe_last_item_as(app.control, ImGui::GetID(status.c_str()), status, "text");
    if (mouse.device_name) ImGui::TextDisabled("%s", mouse.device_name->c_str());
    if (mouse.message) ImGui::TextWrapped("%s", mouse.message->c_str());
    ImGui::Separator();
    // The controls edit a copy, which goes through the command as a caller's would.
    SpaceMouseSettings edited = settings;
    bool changed = gui::Checkbox(std::string(tr("Enable 3D mouse navigation")).c_str(), &edited.enabled);
    // The sliders keep to the range the settings accept and edit the stored reals
    // themselves, so a speed set to 0.8 is 0.8 and not its nearest float.
    changed = gui::SliderDouble(std::string(tr("Pan sensitivity")).c_str(), &edited.pan_speed, 0.1, 3.0, "%.2f",
                                ImGuiSliderFlags_AlwaysClamp) || changed;
    changed = gui::SliderDouble(std::string(tr("Zoom sensitivity")).c_str(), &edited.zoom_speed, 0.1, 3.0, "%.2f",
                                ImGuiSliderFlags_AlwaysClamp) || changed;
    changed = gui::Checkbox(std::string(tr("Reverse zoom direction")).c_str(), &edited.reverse_zoom) || changed;
    if (changed)
      (void)run_command_from_ui(app, "ui.spacemouse",
                                base::JsonValue(Json{{"settings", spacemouse_settings_to_json(edited)}}));
    const bool can_calibrate =
        mouse.status == SpaceMouseStatus::Calibrating || mouse.status == SpaceMouseStatus::Connected;
    ImGui::BeginDisabled(!can_calibrate);
    if (gui::Button(std::string(tr("Calibrate")).c_str()))
      (void)run_command_from_ui(app, "ui.spacemouse.calibrate", base::JsonValue(Json()));
    ImGui::EndDisabled();
    for (const char* hint :
         {"Move sideways to pan; push/pull or twist to zoom.", "Left device button: zoom extents. Right device button: calibrate."}) {
      const std::string shown(tr(hint));
      ImGui::TextWrapped("%s", shown.c_str());
      observe_last_item_as(app.control, ImGui::GetID(shown.c_str()), shown, "text");
    }
  }
  ImGui::End();
}

void show_spacemouse_settings(AppState& app, UiState&, bool& keep_open) {
  if (app.services.spacemouse_window)
    app.services.spacemouse_window(app, keep_open);
  else
    keep_open = false;
}

}  // namespace quodra::ui
