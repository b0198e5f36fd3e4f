// BLOCKREPLACE: every reference of one block pointed at another block (attributes
// rebuilt from the new block's definitions, values of equal tags kept), optionally
// removing the replaced block's definition once nothing refers to it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "doc/block_definition.h"
#include "doc/drawing.h"
#include "engine/selection/object_selection.h"
#include "engine/session/catalog.h"
#include "engine/session/command.h"

namespace quodra::engine {

struct Session;

/// Applies the action to every reference of `old_block` (ASCII case ignored) in model
/// space, the layouts and the other block definitions (not in the old block itself);
/// only the stores that hold such a reference are copied. The number changed.
std::uint64_t replace_block_references(doc::Drawing& drawing, std::string_view old_block,
                                       const std::function<void(doc::Entity&)>& retarget);

/// The stored name of an existing, named (not anonymous), non-xref block.
std::optional<std::string> resolve_user_block_name(const doc::Drawing& drawing, std::string_view typed);

/// True when the drawing still reaches the block (a dimension style's arrowhead included),
/// or an entity of model space, a layout or any block definition still uses it (a
/// reference, a dimension's block or arrowhead block).
bool block_still_referenced(const doc::Drawing& drawing, std::string_view name);

/// "Block "{replacement}" references "{block}", so it cannot replace it." when the
/// replacement reaches the block through its nested references.
std::optional<std::string> check_replacement_cycle(const doc::Drawing& drawing, std::string_view block,
                                                   std::string_view replacement);

struct BlockReplaceResult {
  std::uint64_t replaced = 0;
  bool purged = false;
};

/// The checks, then the replacement as one change of the drawing; on failure nothing
/// is changed.
std::expected<BlockReplaceResult, CommandError> block_replace_core(Session& session, std::string_view block,
                                                                   std::string_view with, bool purge);

/// Structured handler of `blockreplace`: {block, with, replaced, purged}.
HandlerResult blockreplace_api(Session& session, const Json& args);

class BlockReplaceCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "BLOCKREPLACE"; }
  Prompt prompt(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;

  int step() const { return step_; }

 private:
  StepResult name_step(Session& session, int step, std::string_view typed);
  StepResult finish(Session& session, bool purge);

  ObjectSelection selection_ = new_single_object_selection();
  std::string block_;
  std::string with_;
  int step_ = 0;
  int return_step_ = 0;
};

}  // namespace quodra::engine
