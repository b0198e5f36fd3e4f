// The annotation scales of the drawing's list and of annotative objects, as the scale
// commands, the properties command and the scale pickers read them: names from call
// arguments, names resolved to the list's scales, the scales objects carry, objects
// whose annotative state no longer follows their style, and the list's text lines.
#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/drawing.h"
#include "engine/state/command_error.h"

namespace quodra::engine {

struct DocumentSlot;
struct Session;

/// Most names one argument, one object or the list holds.
inline constexpr std::size_t kScaleLimit = 1000;

/// Of a kind that takes annotation scales (doc::takes_anno_scales) and carrying one.
bool is_annotative_object(const doc::Entity& entity);

/// ANNOALLVISIBLE is off only when it holds an integer 0.
bool annotations_all_visible(const doc::Drawing& drawing);

/// The factor the entity is shown at under the current annotation scale of the slot's
/// working space (a floating viewport's own, the model's CANNOSCALE, 1 on a sheet);
/// always positive and finite.
double annotation_scale_factor(const DocumentSlot& slot, const doc::Entity& entity);
/// The factor a new object of this kind would be shown at with the current properties;
/// none without a drawing or when the properties cannot be had.
std::optional<double> new_entity_annotation_factor(Session& session, const doc::EntityKind& kind);

/// A copy without annotation scales for the kinds that carry them.
doc::Entity strip_annotation_scales(const doc::Entity& entity);
/// The entity as it shows at an annotation scale factor: a text's height (and a
/// multiline text's width) times the factor, without annotation scales of its own, so
/// that it is drawn at that size once. A factor that is not positive and finite, or 1,
/// leaves the size alone.
doc::Entity scale_for_annotation(const doc::Entity& entity, double factor);

std::vector<std::string> annotation_scale_names(std::span<const doc::AnnoScale> scales);

/// A JSON string trimmed; anything else "scale names must be strings" under `command`.
std::expected<std::string, CommandError> scale_name_string(std::string_view command, const nlohmann::json& value);
/// Absent or null: no names; a string: one; an array of at most 1000 strings: each;
/// anything else "expected a scale name or an array of scale names".
std::expected<std::vector<std::string>, CommandError> scale_name_list_arg(std::string_view command,
                                                                          const nlohmann::json* value);

/// A copy of the list's first scale of the trimmed name (ASCII case ignored); "`{name}`
/// is not in the scale list" under `command` otherwise, with the name as given.
std::expected<doc::AnnoScale, CommandError> find_anno_scale(std::string_view command, const doc::Drawing& drawing,
                                                            std::string_view name);
/// Each name resolved in order (the same scale named twice is copied twice); the first
/// one missing fails under "objectscale".
std::expected<std::vector<doc::AnnoScale>, CommandError> resolve_scale_names(const doc::Drawing& drawing,
                                                                             const std::vector<std::string>& names);

/// {"handle", "scales": [names]} for each handle found in model space or a layout.
nlohmann::json object_scale_entries(const doc::Drawing& drawing, std::span<const doc::Handle> handles);

/// (handle, wanted) for each text, multiline text, block reference, dimension or
/// multileader whose style (or block) asks for another annotative state than it has.
std::vector<std::pair<doc::Handle, bool>> annotative_state_mismatches(const doc::Drawing& drawing,
                                                                      std::span<const doc::Handle> handles);

/// "  {name}  ({paper} paper = {drawing} drawing)", numbers to six decimals.
std::vector<std::string> scale_list_lines(std::span<const doc::AnnoScale> scales);

/// Appends the scale to an annotative object of model space or a layout that carries
/// 1 to 999 scales and none of that name; false when nothing was added. An object
/// without scales is not made annotative here.
bool add_scale_to_entity(doc::Drawing& drawing, doc::Handle handle, const doc::AnnoScale& scale);

}  // namespace quodra::engine
