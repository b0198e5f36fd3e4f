// In-place reference editing: opening a block reference for editing where it is shown
// (working, faded and context copies in its space), changing the working set, closing
// with saving back into the block or discarding, and the guard that keeps other
// commands off everything outside the working set while an edit is open.
//
// The open edit is the drawing's `reference_edit` record: `placed` holds one entry per
// working object (flag 1 with the block object it copies, flag 0 for an object that
// joined from the drawing), `working_set` their handles in order, `originals` the faded
// copies (with their block object) and the context copies (block object 0), and
// `saved_entities` the block-coordinate versions of objects taken out of the working set.
#pragma once

#include <expected>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/drawing.h"
#include "engine/blocks/nested_picks.h"
#include "engine/state/command_error.h"
#include "geom/types.h"

namespace quodra::engine {

struct Session;

/// One block along a nesting path, with the transform from its coordinates to the
/// space of the outermost reference.
struct EditLevel {
  doc::SharedBlock block;
  geom::Affine2 transform;
};

std::expected<EditLevel, CommandError> resolve_edit_level(const doc::Drawing& drawing, const doc::Insert& reference,
                                                          const geom::Affine2& parent);
/// The levels of a reference and the nested references below it (at most 16 followed).
std::expected<std::vector<EditLevel>, CommandError> resolve_edit_levels(const doc::Drawing& drawing,
                                                                        doc::Handle reference,
                                                                        const std::vector<doc::Handle>& path);

/// Opens the edit on the active document: every object of the last level's block is
/// copied into the reference's space (working, or faded when a filter leaves it out),
/// the blocks above give context copies, the reference is hidden and the working set
/// becomes the selection.
std::expected<doc::ReferenceEdit, CommandError> open_reference_edit(Session& session, doc::Handle reference,
                                                                    const std::vector<doc::Handle>& path,
                                                                    const std::vector<EditLevel>& levels,
                                                                    const std::optional<std::set<std::uint64_t>>& filter,
                                                                    bool attdefs);

/// The object of the level's block nearest to a point of the reference's space.
std::optional<doc::Handle> pick_in_edit_level(const doc::Drawing& drawing, const EditLevel& level, double x, double y,
                                              double aperture);

/// {working, added, removed}.
std::expected<nlohmann::json, CommandError> change_working_set(Session& session, const std::vector<doc::Handle>& add,
                                                               const std::vector<doc::Handle>& remove);
/// {working, added, removed, ignored}: handles outside the working set are counted.
std::expected<nlohmann::json, CommandError> remove_from_working_set(Session& session,
                                                                    const std::vector<doc::Handle>& handles);
/// {block, saved, objects}.
std::expected<nlohmann::json, CommandError> close_reference_edit(Session& session, bool save);

/// Run by the session after a drawing-changing command while an edit is open: a change
/// outside the working set puts `before` back and gives the message; new objects join
/// the working set.
std::optional<std::string> check_reference_edit_after_command(Session& session, const std::shared_ptr<const doc::Drawing>& before,
                                                              std::string_view command_id);

/// The working objects' handles in order.
std::vector<doc::Handle> working_handles(const doc::ReferenceEdit& edit);

}  // namespace quodra::engine
