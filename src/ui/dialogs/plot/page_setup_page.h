// The Page Setup Manager: the drawing's layouts and named page setups side by side, the
// page setup of the picked one in the settings panel, the named setup actions (Set
// Current, Delete, New) and the import of named setups from another drawing. Every
// change is a `pagesetup`, `pagesetup.new`, `pagesetup.delete` or `psetupin` command.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/layout.h"
#include "ui/dialogs/plot/plot_form.h"

namespace quodra::doc {
struct Drawing;
}

namespace quodra::ui {

struct AppState;
struct UiState;

struct ImportableSetup {
  std::string name;
  bool model = false;
  bool ticked = true;
};

/// Named setups found in another drawing, waiting for the user's choice.
struct PageSetupImport {
  std::string path;
  std::string file;
  std::vector<ImportableSetup> setups;
  bool redefine = false;
};

/// One entry of a listing of layouts or page setups: its name and whether it is model space.
struct LayoutListEntry {
  std::string name;
  bool model = false;
};

/// An object with a text `name` gives its entry (`model` taken only when it is a boolean);
/// anything else gives none.
std::optional<LayoutListEntry> layout_list_entry(const nlohmann::json& value);

/// The setups a `psetupin` listing names: objects with a text `name`; others skipped.
std::vector<ImportableSetup> importable_setups(const nlohmann::json& listing);

/// The `psetupin` arguments that import the ticked setups; none when none is ticked.
std::optional<nlohmann::json> page_setup_import_params(const PageSetupImport& import);

/// Where a named setup is current: "Model" first, then layouts in order, names compared
/// ignoring ASCII case.
std::vector<std::string> page_setup_current_for(const doc::Drawing& drawing, std::string_view setup);

/// The `pagesetup` arguments one edit of the settings panel makes for a layout or a
/// named setup; plotting with plot styles turns object lineweights on too.
nlohmann::json page_setup_edit_params(bool named, std::string_view name, const PlotFormChange& change);

/// A new setup's name: trimmed, not empty and no named setup's ignoring ASCII case.
std::optional<std::string> acceptable_new_setup_name(const doc::Drawing& drawing, std::string_view typed);

/// Asks the engine which named setups the drawing at `path` holds and keeps them for the
/// import section; false (with a history line when there are none) otherwise.
bool list_importable_page_setups(AppState& app, const std::string& path);

/// Offers the named setups of the drawing at `path` for import, in place of any import
/// still waiting; nothing is redefined until the user asks.
void begin_page_setup_import(const std::string& path, std::string file, std::vector<ImportableSetup> setups);

/// A copy of the import waiting for the user's choice, if any.
std::optional<PageSetupImport> pending_page_setup_import();

/// Puts `import` in place of the one waiting; none empties the slot.
void set_pending_page_setup_import(std::optional<PageSetupImport> import);

/// PSETUPIN without arguments: the drawing to import from is asked for, then its named
/// setups are offered in the "psetupin" window. False without a drawing or file dialog
/// (the word is then the engine's, which asks at the command line).
bool open_page_setup_import(AppState& app, UiState& ui);

/// The "psetupin" dialog: the named setups of the chosen drawing, ticked to import.
void show_page_setup_import(AppState& app, UiState& ui, bool& keep_open);

/// The "pagesetup" dialog.
void show_page_setup_manager(AppState& app, UiState& ui, bool& keep_open);

}  // namespace quodra::ui
