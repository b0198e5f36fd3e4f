// The publish window: the sheets of the drawing to publish, ticked one by one, written as
// one PDF a sheet or as the pages of one PDF. A publish in progress shows how far it has
// come and can be cancelled, which leaves no file behind.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace quodra::doc {
struct Drawing;
}

namespace quodra::ui {

struct AppState;
struct UiState;

struct PublishSheetTick {
  std::string name;  ///< "Model" or a layout's name
  bool ticked = true;
};

/// "Model", then the layouts in tab order, ticked as publish picks them by itself (model
/// space only when it holds anything); a sheet that was listed before keeps its tick.
std::vector<PublishSheetTick> publish_sheet_ticks(const doc::Drawing& drawing,
                                                  const std::vector<PublishSheetTick>& before);

/// The `publish` arguments for the ticked sheets, to `path`, as one PDF or one a sheet.
nlohmann::json publish_window_params(const std::vector<PublishSheetTick>& sheets, const std::string& path,
                                     bool one_file);

/// The "publish" dialog.
void show_publish_window(AppState& app, UiState& ui, bool& keep_open);

}  // namespace quodra::ui
