// Finding a drawing's records by name and its entities by handle, the store of each
// space, layouts in tab order and page setups.
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "doc/drawing.h"

namespace quodra::doc {

// Table look-ups: the first record whose name equals the given one ignoring ASCII case
// (A-Z and a-z fold; every other byte must match). Results point into the drawing and
// stay valid until it next changes.
const Layer* layer_by_name(const Drawing& d, std::string_view name);
const Linetype* linetype_by_name(const Drawing& d, std::string_view name);
const TextStyle* text_style_by_name(const Drawing& d, std::string_view name);
const DimStyle* dim_style_by_name(const Drawing& d, std::string_view name);
const MLeaderStyle* mleader_style_by_name(const Drawing& d, std::string_view name);
const TableStyle* table_style_by_name(const Drawing& d, std::string_view name);
const DrawingLayout* layout_by_name(const Drawing& d, std::string_view name);
/// The exact name first, then the first block in byte order equal ignoring ASCII case.
SharedBlock block_by_name(const Drawing& d, std::string_view name);
/// The stored name of the block `block_by_name` finds, or none.
std::optional<std::string> block_name_of(const Drawing& d, std::string_view name);
// The given name is trimmed of Unicode white space first.
const AnnoScale* anno_scale_by_name(const Drawing& d, std::string_view name);
const PageSetup* page_setup_by_name(const Drawing& d, std::string_view name);
const MLineStyle* find_mline_style(const Drawing& d, std::string_view name);

/// Model space (no name) or the paper space of the layout with exactly that name.
const EntityStore* space_entities(const Drawing& d, std::optional<std::string_view> layout);
/// The store of a space (layouts matched exactly), writable; null when none.
EntityStore* space_entities_mut(Drawing& d, const Space& space);

/// The stored entity, model space first, then the layouts in list order.
const SharedEntity* entity_by_handle(const Drawing& d, Handle h);
/// The space whose index holds the handle.
std::optional<Space> space_of_entity(const Drawing& d, Handle h);
/// Removes the block definition stored under exactly that key; false when the map holds
/// none, and then nothing changes.
bool remove_block_definition(std::map<std::string, SharedBlock>& blocks, std::string_view name);
/// Removes the entity from the one space that holds it.
SharedEntity remove_entity_by_handle(Drawing& d, Handle h);
/// Applies the edit to the stored entity, model space first, then the layouts in list
/// order; the shared part of its store is copied first. No such entity when no space
/// holds the handle.
std::expected<void, DocError> modify_entity_by_handle(Drawing& d, Handle h, const std::function<void(Entity&)>& edit);

/// All layouts by tab order (stable), the current layout moved to the front.
std::vector<const DrawingLayout*> layouts_in_tab_order(const Drawing& d);
/// The model-space page setup, or the default for the drawing's MEASUREMENT.
PlotSettings model_page_setup(const Drawing& d);
/// Model space (no name) or the page setup of a layout (ASCII case ignored).
std::optional<PlotSettings> page_setup_of(const Drawing& d, std::optional<std::string_view> layout);
/// Applies a named page setup to "model" or to a layout; nothing changes on failure.
std::expected<void, DocError> apply_named_page_setup(Drawing& d, std::string_view space, std::string_view page_setup);

}  // namespace quodra::doc
