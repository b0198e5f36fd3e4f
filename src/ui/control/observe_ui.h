// How the interface build records the controls it draws for the control channel's
// element listing: the frame's record is started before the first control, and each
// control is recorded from the toolkit's last item (or a rectangle of its own) as it is
// drawn.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quodra::ui {

struct AppState;

/// Drops the last frame's controls and notes which control holds keyboard focus (the
/// text field being typed into; none otherwise).
void observe_frame_start(AppState& app);

/// The toolkit's last item: its id and rectangle, visible when the window is drawn and
/// the rectangle meets the window's clip rectangle (edges touching count).
void observe_last_item(AppState& app, std::string label, std::string role, bool enabled = true,
                       std::optional<bool> selected = std::nullopt);

/// The toolkit's last item, listed for the application whose frame is being observed:
/// for widgets that are drawn without the application at hand (the colour picker).
void observe_item_here(std::string label, std::string role, bool enabled = true,
                       std::optional<bool> selected = std::nullopt);
/// Called when `app` goes away: nothing is listed for it any more.
void stop_observing(const AppState& app);

/// The last item's rectangle under `id`: for a group, which has no id of its own, so that
/// groups drawn one after another are listed each.
void observe_last_item_as(AppState& app, std::uint64_t id, std::string label, std::string role);

/// The current window as one control (a bar, a panel).
void observe_current_window(AppState& app, std::string label, std::string role);
/// The same for the application whose frame is being observed.
void observe_current_window_here(std::string label, std::string role);

/// A control drawn by hand rather than as a toolkit item, under an id made from `key`
/// alone; `left`, `top`, `right`, `bottom` in window points.
void observe_area(AppState& app, std::string_view key, std::string label, std::string role, float left, float top,
                  float right, float bottom);

}  // namespace quodra::ui
