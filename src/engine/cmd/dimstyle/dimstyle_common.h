// What the dimension-style commands share: the current style and settings, the name
// rule for new styles, the entities that use a style and their refresh.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/dim_style.h"
#include "doc/drawing.h"
#include "engine/state/command_error.h"

namespace quodra::engine {

struct Session;

// The family's own helpers, apart so that their plain names meet no other family's.
namespace dimstyles {

/// The current document's drawing, or null.
const doc::Drawing* current_drawing(const Session& session);
/// The current document's drawing made the session's own (copy on write); the caller
/// has checked that there is one.
doc::Drawing& writable_drawing(Session& session);

/// DIMSTYLE as the header holds it (an empty text included), "Standard" when it is
/// missing or no text.
std::string current_dim_style_name(const doc::Drawing& d);
/// The current style (else the "Standard" defaults) with the overrides the header
/// variables hold, named as DIMSTYLE spells it: what new dimensions take.
doc::DimStyle current_dim_settings(const doc::Drawing& d);
/// A copy of the style of that name (ASCII case ignored), else the "Standard" defaults.
doc::DimStyle stored_dim_style_or_standard(const doc::Drawing& d, std::string_view name);

/// Trimmed, 1 to 255 bytes, none of / < > \ : ; ? * | , = ~ " `.
bool is_valid_style_name(std::string_view name);
/// The trimmed name, or "bad style name" for the command `id`.
std::expected<std::string, CommandError> valid_dim_style_name(std::string_view name, std::string_view id);

/// Whether the entity is a dimension, leader or tolerance of that style (ASCII case
/// ignored).
bool uses_dim_style(const doc::EntityKind& kind, std::string_view style);
/// Whether anything in model space, a layout or a block definition uses the style.
bool dim_style_in_use(const doc::Drawing& d, std::string_view style);
/// Clears the generated block of every dimension of the style (model space, layouts,
/// then block definitions) so that it is built again from the style; how many.
std::size_t refresh_dimensions_of_style(doc::Drawing& d, std::string_view style);

/// {current, styles}: the current style's name and every style's name in list order.
nlohmann::json dim_styles_result(const doc::Drawing& d);

/// The dimension of a handle in model space or a layout (not in blocks), or null.
const doc::Dimension* dimension_in_spaces(const doc::Drawing& d, doc::Handle h);

/// The member when it is a JSON text, else null (also when the arguments are no object).
const std::string* text_member(const nlohmann::json& args, std::string_view key);
/// The names joined with ", ".
std::string joined_names(const std::vector<std::string>& names);

/// The invalid-parameters error of a command.
CommandError dimstyle_refusal(std::string_view id, std::string message);

}  // namespace dimstyles
}  // namespace quodra::engine
