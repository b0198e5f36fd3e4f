// The described properties view of the properties palette: every group of rows the
// engine describes for the selection beyond General (a text's text, a dimension's lines
// and arrows), cached until the document or the selection changes; rows marked where a
// dimension overrides its style, with the reason a row is read-only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/json_value.h"
#include "engine/properties/property_row.h"
#include "engine/units/typed_angle.h"
#include "ui/palettes/properties/palette_records.h"

namespace quodra::engine {
struct Session;
}

namespace quodra::ui {

/// The described rows of the current document's selection, rebuilt only when the
/// document, its drawing or the selection (in order) changed since the last call on this
/// thread; none without a current document.
std::shared_ptr<const engine::PropertyRows> describe_selection_cached(const engine::Session& session);

/// Draws every group but "General" as a band and its rows; an edit replaces `edit`, text
/// that reads as no distance or angle replaces `pending`. False, drawing nothing, when the
/// rows have no other group. Needs a toolkit frame.
bool show_described_properties(const doc::Drawing& drawing, const engine::PropertyRows& rows,
                               std::span<const std::string> handles, std::optional<DescribedEdit>& edit,
                               std::optional<std::string>& pending);

// The rules of one row, apart from the toolkit.

/// The value text: the translated varies marker when the objects differ; yes/no, choice
/// and colour texts and a linetype's "ByBlock" translated; everything else as described.
std::string described_value_text(const engine::PropertyRow& row);

/// The hover text of a read-only row: "Read-only" without a reason; for the text height
/// the fixed-height style's sentence (naming `text_style` when the selection has one);
/// otherwise the translated reason.
std::string described_read_only_tip(const engine::PropertyRow& row, const std::optional<std::string>& text_style);

/// The selection's text style: the text of the first non-varying "textStyle" row of the
/// groups other than General.
std::optional<std::string> described_text_style(const engine::PropertyRows& rows);

/// What a committed text means for a typed row: a string for text rows, a number for
/// distances (none when it does not read), degrees in [0, 360) for angles (kind Angle
/// read in the drawing's angle unit, kind Direction from its zero direction and sense);
/// none for other kinds. Non-finite numbers are null.
std::optional<base::JsonValue> described_typed_value(const engine::PropertyRow& row, std::string_view text,
                                                     const engine::AngleSettings& angles);

/// The edit a new value makes: {"handles", key: value} unless the row does not vary and
/// the value equals the row's.
std::optional<DescribedEdit> described_edit(const engine::PropertyRow& row, const base::JsonValue& value,
                                            std::span<const std::string> handles);

}  // namespace quodra::ui
