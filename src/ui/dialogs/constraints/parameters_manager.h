// The Parameters Manager: the drawing's parameters (those behind dimensional constraints
// and the user's own) listed from the engine every frame, filtered by name, and edited
// through the "parameters" command: a new expression re-solves the drawing, a name is
// changed in place by a double click, user parameters are added and deleted. A value the
// command refuses shows its message beside the row and leaves the drawing as it was.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "ui/look/engine_readers.h"

namespace quodra::ui {

struct AppState;
struct UiState;

/// "user" followed by the smallest number from 1 that no row's name is.
std::string next_user_parameter_name(const std::vector<engine_records::Row>& rows);

/// The rows of one section ("dimensional" or "user") whose lower-cased name holds the filter.
std::vector<const engine_records::Row*> parameter_section_rows(const std::vector<engine_records::Row>& rows,
                                                               std::string_view kind, std::string_view filter);

/// What the window keeps between frames.
struct ParametersManagerMemory {
  std::string filter;
  std::optional<std::string> renaming;  ///< the old name while a row gets a new one
  std::string rename_buffer;
};

/// One frame of the window's content: toolbar, filter and grid; an edit sets `pending`
/// to the arguments of one "parameters" call.
void parameters_manager_body(AppState& app, const std::vector<engine_records::Row>& rows,
                             ParametersManagerMemory& memory, std::optional<nlohmann::json>& pending);

/// One frame of the window while the dialog "parameters" is open.
void show_parameters_manager(AppState& app, UiState& ui, bool& keep_open);

}  // namespace quodra::ui
