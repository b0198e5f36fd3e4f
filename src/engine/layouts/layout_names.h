// Names of paper layouts: the check a new or changed name passes, free names for new
// layouts and their copies, the page a new sheet starts on, the layouts in tab order,
// and the space that holds an object. Pure reads of the drawing.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/drawing.h"
#include "engine/state/command_error.h"

namespace quodra::engine {

/// The name to store: trimmed of white space, 1 to 255 characters, none of
/// " * , / : ; < = > ? \ ` | or control characters, not "Model", and not the name of
/// another layout (ASCII case ignored). `except` is the stored name of a layout being
/// renamed, which may keep its own name in another letter case. Failures are invalid
/// parameters of `command`.
std::expected<std::string, CommandError> validate_layout_name(std::string_view command,
                                                              const std::vector<doc::DrawingLayout>& layouts,
                                                              std::string_view name,
                                                              std::optional<std::string_view> except);

/// True when a layout of the drawing has the name (same length, ASCII case ignored).
bool layout_name_taken(const doc::Drawing& drawing, std::string_view name);
/// "Layout1", "Layout2" … the first free one; "Layout" once 10000 are taken.
std::string default_layout_name(const doc::Drawing& drawing);
/// "Plan (2)", "Plan (3)" … the first free one up to 10000; none when all are taken.
std::optional<std::string> copy_layout_name(const doc::Drawing& drawing, std::string_view source);
/// The page of a new sheet: the imperial default, or ISO A4 for a metric drawing.
doc::PlotSettings default_paper_for_drawing(const doc::Drawing& drawing);
/// One above the largest tab order (unsigned), 1 without layouts, saturating.
std::uint32_t next_tab_order(const doc::Drawing& drawing);
/// Stable order by tab order, compared unsigned.
std::vector<const doc::DrawingLayout*> sort_layouts_by_tab_order(std::vector<const doc::DrawingLayout*> layouts);
/// All layouts of the drawing, stable by tab order.
std::vector<const doc::DrawingLayout*> layouts_by_tab_order(const doc::Drawing& drawing);
/// The current paper layout, else the one with the lowest tab order; none without.
std::optional<std::string> current_or_first_layout_name(const doc::Drawing& drawing,
                                                        const std::optional<std::string>& current);

/// The file a layout is saved to as a template: "{layout}.dwt" in the folder of the
/// drawing's file, or the bare name for a drawing without one; not valid UTF-8 is
/// repaired with replacement characters.
std::string default_layout_template_path(const std::optional<std::string>& drawing_path, std::string_view layout);

/// One (space name, entity) pair per entity of the store in draw order, each with its
/// own copy of the name: "Model" when no layout is given.
std::vector<std::pair<std::string, doc::SharedEntity>> space_entity_pairs(const std::optional<std::string>& layout,
                                                                          const doc::EntityStore& store);

/// "Model" or the stored layout name with the entity of that handle; none for handles
/// of no entity of a space (block contents are not searched).
std::optional<std::pair<std::string, doc::SharedEntity>> space_entity_by_handle(const doc::Drawing& drawing,
                                                                                doc::Handle handle);

}  // namespace quodra::engine
