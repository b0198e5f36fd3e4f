// Two small windows of the Help and Edit menus: the Command Reference, the catalog's
// commands filtered, whose names start a command when clicked, and the Interface
// Language choice.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quodra::engine {
struct Catalog;
}

namespace quodra::ui {

struct AppState;
struct UiState;

/// One row of the Command Reference: the id as typed, the translated title and the
/// aliases, upper case, joined with ", ".
struct CommandReferenceRow {
  std::string id;
  std::string name;
  std::string title;
  std::string aliases;
};

/// The catalog's entries in catalog order whose id contains `filter`, or whose title does
/// (ASCII lower-cased, or translated and lower-cased); every entry when it is empty. The
/// filter is compared as given.
std::vector<CommandReferenceRow> command_reference_rows(const engine::Catalog& catalog, std::string_view filter);

/// The dialog "commands": a filter kept for the run, and the grid; a clicked name closes
/// the window and starts that command.
void show_command_reference(AppState& app, UiState& ui, bool& keep_open);

/// The dialog "language": the interface languages by their own names; a choice switches
/// the interface at once through `ui.language`.
void show_interface_language(AppState& app, UiState& ui, bool& keep_open);

}  // namespace quodra::ui
