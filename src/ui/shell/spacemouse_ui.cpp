#include "ui/shell/spacemouse_ui.h"

#include <imgui.h>

#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/session/document_views.h"
#include "engine/session/operations.h"
#include "engine/views/view_requests.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/translation.h"
#include "ui/observe/observe_ui.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {

namespace {

using K = UiCommandAnswer::Kind;
using Json = nlohmann::json;

constexpr std::string_view kNavigateUsage = "Expected {pan: [x, y], zoom: factor}";
constexpr std::string_view kInvalidView = "3D mouse navigation would produce an invalid view";
constexpr std::string_view kOutsideLimits = "3D mouse navigation frame is outside its limits";
// One step pans at most a quarter of the view and zooms by at most two either way, so
// that a runaway caller cannot throw the view far off in one frame.
constexpr double kMaxPanStep = 0.25, kMinZoomStep = 0.5, kMaxZoomStep = 2.0;

UiCommandAnswer error(std::string_view text) { return {K::Error, std::string(text)}; }

// A number of the navigation's arguments; null stands for a value that was not finite.
std::optional<double> number_or_nan(const Json& v) {
  if (v.is_number()) return v.get<double>();
  if (v.is_null()) return std::nan("");
  return std::nullopt;
}

UiCommandAnswer navigate_request(AppState& app, const SpaceMouseSettings& settings, const Json& p) {
  const Json* pan = p.is_object() && p.contains("pan") ? &p["pan"] : nullptr;
  if (!pan || !pan->is_array() || pan->size() != 2 || !p.contains("zoom")) return error(kNavigateUsage);
  const std::optional<double> x = number_or_nan((*pan)[0]), y = number_or_nan((*pan)[1]), zoom = number_or_nan(p["zoom"]);
  if (!x || !y || !zoom) return error(kNavigateUsage);
  // Not-a-number fails these comparisons too.
  if (!(std::abs(*x) <= kMaxPanStep && std::abs(*y) <= kMaxPanStep && *zoom >= kMinZoomStep && *zoom <= kMaxZoomStep))
    return error(kOutsideLimits);
  if (!settings.enabled) return error("3D mouse navigation is turned off");
  engine::DocumentSlot* slot = app.session.current_document();
  if (!slot || !slot->drawing) return error("No drawing is open");
  const engine::ViewState view = engine::current_working_view(*slot);
  // The pan is along the screen's axes: turned into the drawing the way screen points are.
  const double a = engine::current_view_twist(*slot), c = std::cos(a), s = std::sin(a);
  const double u = *x * view.height, v = *y * view.height;
  const geom::Vec2 center{view.center.x + u * c + v * s, view.center.y + v * c - u * s};
  const double height = view.height / *zoom;
  if (!std::isfinite(center.x) || !std::isfinite(center.y) || !std::isfinite(height) || !(height > 1e-12))
    return error(kInvalidView);
  if (!engine::set_current_view(*slot, center, height)) return error(kInvalidView);
  request_repaint(app);
  return {K::Done, {}};
}

// What "ui.spacemouse" answers: the settings, the reader's status by name, the device
// and the detail of the last change (null when none is known).
UiCommandAnswer status_reply(const SpaceMouseUi& mouse, const SpaceMouseSettings& settings) {
  auto text_or_null = [](const std::optional<std::string>& t) { return t ? Json(*t) : Json(nullptr); };
  return {K::Done,
          {},
          base::JsonValue(Json{{"settings", spacemouse_settings_to_json(settings)},
                               {"status", spacemouse_status_name(mouse.status)},
                               {"device", text_or_null(mouse.device_name)},
                               {"detail", text_or_null(mouse.message)}})};
}

// The settings named in a JSON object, over the current ones, checked as a whole.
UiCommandAnswer apply_settings(SpaceMouseSettings& settings, const Json& given) {
  if (!given.is_object()) return error("Expected {settings: {enabled, panSpeed, zoomSpeed, reverseZoom}}");
  Json merged = spacemouse_settings_to_json(settings);
  for (const auto& [key, value] : given.items()) merged[key] = value;
  auto checked = checked_spacemouse_settings(merged);
  if (!checked) return error(checked.error());
  settings = *checked;
  return {K::Done, {}};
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

UiCommandAnswer spacemouse_command(AppState& app, SpaceMouseUi& mouse, SpaceMouseSettings& settings,
                                   std::string_view id, const base::JsonValue& params) {
  const Json& p = params.get();
  if (id == "ui.spacemouse") {
    if (p.is_object() && p.contains("settings")) {
      if (UiCommandAnswer refused = apply_settings(settings, p["settings"]); refused.kind == K::Error) return refused;
    } else {
      mouse.settings_open = true;
      request_repaint(app);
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

void spacemouse_settings_window(AppState& app, SpaceMouseUi& mouse, SpaceMouseSettings& settings) {
  if (!mouse.settings_open) return;
  ImGui::SetNextWindowSize(ImVec2(420, 0), ImGuiCond_Appearing);
  const std::string title = fmt::format("{}###qz_spacemouse", tr("3D Mouse"));
  if (gui::Begin(title.c_str(), &mouse.settings_open, ImGuiWindowFlags_NoCollapse)) {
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
    // The sliders keep to the range the settings accept.
    float pan = float(edited.pan_speed), zoom = float(edited.zoom_speed);
    if (gui::SliderFloat(std::string(tr("Pan sensitivity")).c_str(), &pan, 0.1f, 3.0f, "%.2f",
                         ImGuiSliderFlags_AlwaysClamp))
      edited.pan_speed = pan, changed = true;
    if (gui::SliderFloat(std::string(tr("Zoom sensitivity")).c_str(), &zoom, 0.1f, 3.0f, "%.2f",
                         ImGuiSliderFlags_AlwaysClamp))
      edited.zoom_speed = zoom, changed = true;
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

}  // namespace quodra::ui
