// The Linetype Manager: the current linetype, the drawing's linetypes with their samples,
// the library linetypes to load, the button that makes the selected one current and the
// global linetype scale. Every change is a `linetype` or `ltscale` command its host runs
// after the frame.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ui/look/theme.h"
#include "ui/managers/list_rows.h"
#include "ui/shell/page_command.h"

namespace quodra::doc {
struct Drawing;
}

namespace quodra::ui {

struct AppState;
struct UiState;

/// Asks the user for a file and gives its path at once; none when cancelled or when the
/// answer comes later (the desktop's file dialog loads the chosen file itself).
using OpenFileHook = std::function<std::optional<std::string>()>;

/// What the page shows for one frame, read from the drawing by its host.
struct LinetypeManagerPage {
  std::vector<std::string> loadable;  ///< library linetypes the drawing does not have
  std::vector<LinetypeRow> rows;      ///< ByLayer, ByBlock, then the drawing's own
  std::string current;                ///< CELTYPE, "ByLayer" when unset
  double scale = 1.0;                 ///< LTSCALE, 1 when unset
  std::string selected;               ///< a name of `rows`
  OpenFileHook open_file;             ///< none: no "From File..." entry
  Rgba secondary, stroke;
};

/// The page of the drawing with a kept selection: the kept name when a row has it
/// (ASCII case ignored, the row's own spelling taken), else the current linetype.
LinetypeManagerPage prepare_linetype_page(const doc::Drawing& drawing, std::string_view kept_selection);

/// The "Load..." list and the "Current" button.
void linetype_manager_toolbar(AppState& app, LinetypeManagerPage& page, PageCommandSlot& slot);
/// "Global scale factor" and its field: a committed value above 0 leaves `ltscale`.
void linetype_scale_row(AppState& app, const LinetypeManagerPage& page, PageCommandSlot& slot);
/// The whole page in the current window.
void linetype_manager_frame(AppState& app, LinetypeManagerPage& page, PageCommandSlot& slot);

/// The dialog "linetype": the page over the current drawing, and the command it left.
void show_linetype_manager(AppState& app, UiState& ui, bool& keep_open);

/// The short message a page shows in place of its body without a drawing.
void open_a_drawing_first();

}  // namespace quodra::ui
