// Attribute synchronisation: every reference of a block gets its attributes rebuilt
// from the block's current attribute definitions, keeping the values it holds.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/drawing.h"
#include "engine/selection/object_selection.h"
#include "engine/session/catalog.h"
#include "engine/session/command.h"

namespace quodra::engine {

struct Session;

/// The block exists and holds an attribute definition that is not constant.
bool block_has_variable_attdefs(const Session& session, std::string_view name);
/// The block name of the first handle that names, in the current drawing, a block
/// reference whose block holds an attribute definition that is not constant.
std::optional<std::string> first_reference_with_editable_attributes(const Session& session,
                                                                    std::span<const doc::Handle> handles);
/// A block ATTSYNC offers: not anonymous, its name matching a piece of the comma list,
/// and holding such definitions (the Block Editor's copy while it is being edited).
bool attsync_block_filter(const std::pair<const std::string, doc::SharedBlock>& entry, std::string_view patterns,
                          const Session& session);
/// The names of the drawing's blocks that pass the filter, in name order; none without a drawing.
std::vector<std::string> attsync_candidate_names(const doc::Drawing* drawing, std::string_view patterns,
                                                 const Session& session);

/// Rebuilds the references of the block in every space and inside other blocks; the
/// block's stored name and the number of references rebuilt.
std::expected<std::pair<std::string, std::size_t>, CommandError> sync_block_attributes(Session& session,
                                                                                      std::string_view name);

/// References of the block in every space and inside other blocks.
std::size_t count_block_references(const doc::Drawing& drawing, std::string_view name);

/// The attributes tagged `old_tag` (ASCII case ignored) of every reference of the block
/// take `new_tag`, so their values survive a renamed definition.
std::expected<void, CommandError> rename_attribute_tag_in_references(Session& session, std::string_view block,
                                                                     std::string_view old_tag, std::string_view new_tag);

HandlerResult attsync_api(Session& session, const Json& args);

class AttsyncCommand : public InteractiveCommand {
 public:
  explicit AttsyncCommand(const Session&) {}
  std::string_view name() const override { return "ATTSYNC"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;

 private:
  StepResult sync_named(Session& session, std::string_view name);
  ObjectSelection selection_;
  std::string block_;
  int step_ = 0;
  int return_step_ = 0;
};

}  // namespace quodra::engine
