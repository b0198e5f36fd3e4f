// What the palette knows about the selection in one frame: the selected objects found in
// the drawing, their kinds as groups, the header text, and the shared values of the
// General rows. Worked out once per drawing and selection, since a selection may hold
// a hundred thousand objects and the palette is drawn every frame.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "doc/drawing.h"
#include "ui/palettes/properties/common_values.h"
#include "ui/palettes/properties/palette_records.h"

namespace quodra::ui {

struct SelectionSummary {
  std::shared_ptr<const doc::Drawing> drawing;  ///< keeps `found` alive
  std::vector<doc::Handle> handles;             ///< the selection as asked
  std::vector<std::string> handle_texts;
  std::vector<const doc::Entity*> found;  ///< in selection order, unfound handles left out
  bool first_found = false;               ///< the first selected handle was found
  std::vector<SelectionGroup> groups;
  std::size_t total = 0;
  bool all_viewports = false;
  bool all_attdefs = false;
  // The General rows' shared texts ("*VARIES*" where the objects differ).
  CommonColor color;
  std::string layer, linetype, ltscale, plot_style, lineweight, transparency;
};

/// Looks the handles up (model space, then each layout's paper space) and works out the
/// groups in the order their kinds first occur and the shared values.
SelectionSummary summarise_selection(std::shared_ptr<const doc::Drawing> drawing, std::vector<doc::Handle> handles);

/// The summary of the last call when it was for the same drawing object and selection,
/// else a new one.
const SelectionSummary& cached_selection_summary(const std::shared_ptr<const doc::Drawing>& drawing,
                                                 std::span<const doc::Handle> handles);

/// "No selection" for none, the kind's name for one object, "Kind (n)" for one kind and
/// "All (n)" for several; the names translated, the pattern not.
std::string selection_header_text(const SelectionSummary& summary);

}  // namespace quodra::ui
