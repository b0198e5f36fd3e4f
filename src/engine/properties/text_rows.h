// The "Text" and "Geometry" groups of a selection of single-line and multiline texts.
#pragma once

#include <span>
#include <vector>

#include "engine/properties/property_row.h"

namespace quodra::engine {

/// Justification code of a text: "Left", "BL", "MC", "Align", "Fit" …
std::string_view text_justify_code(doc::TextHAlign h, doc::TextVAlign v);

/// "Text" then "Geometry" for single-line texts; the lists are parallel and not empty.
std::vector<PropertyGroup> text_rows(const UnitContext& units, std::span<const doc::Entity* const> entities,
                                     std::span<const doc::Text* const> texts);

/// "Text" then "Geometry" for multiline texts; the lists are parallel and not empty.
std::vector<PropertyGroup> mtext_property_rows(const UnitContext& units, std::span<const doc::Entity* const> entities,
                                               std::span<const doc::MText* const> texts);

}  // namespace quodra::engine
