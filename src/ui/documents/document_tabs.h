// The document tab bar above the canvas: a New Drawing button, the Start tab and one tab
// per open drawing; a tab switches to its drawing and its close button closes it. The bar
// reaches the drawings only through the commands the menus run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quodra::engine {
struct Session;
}

namespace quodra::ui {

struct AppState;

/// The bar's height in points.
inline constexpr float kDocumentTabsHeight = 26;

/// One open drawing as its tab shows it.
struct DocumentTabInfo {
  std::string title;
  std::size_t index = 0;
  bool unsaved = false;
  bool current = false;
  friend bool operator==(const DocumentTabInfo&, const DocumentTabInfo&) = default;
};

/// The open drawings in their order.
std::vector<DocumentTabInfo> document_tab_list(const engine::Session& session);

/// The width of a drawing's tab: 170 in the tool-sets workspace; in the ribbon workspace
/// the room right of `running_x` less 110 shared by the drawings, kept within 90 to 170.
float document_tab_width(bool ribbon_workspace, float right, float running_x, std::size_t drawings);

/// A title cut with "..." to fit `max_width` points at `size`; the whole title when it fits.
struct ElidedTitle {
  std::string text;
  bool cut = false;
};
ElidedTitle elide_single_line(const std::string& title, float max_width, float size);

/// What the user chose on the bar in one frame.
struct DocumentTabChoice {
  bool new_drawing = false;
  bool start_tab = false;
  std::optional<std::size_t> switch_to;
  std::optional<std::size_t> close;  ///< the last close click of the frame
};

/// Draws the bar into the current window, from (x, y) over `width`; `disabled` (a modal
/// dialog is open) dims it and keeps every control from reacting.
DocumentTabChoice show_document_tabs(AppState& app, float x, float y, float width, bool disabled);

/// Carries the choice out: New Drawing starts `new` and Start shows the start page;
/// a tab's click switches to its drawing through `document.switch`; a close asks
/// `request_close` to close that drawing, or says that there is none.
void carry_out_tab_choice(AppState& app, const DocumentTabChoice& choice,
                          const std::function<void(std::uint64_t document_id)>& request_close);

}  // namespace quodra::ui
