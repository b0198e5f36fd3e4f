// Attribute synchronisation: every reference of a block gets its attributes rebuilt
// from the block's current attribute definitions, keeping the values it holds.
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/selection/object_selection.h"
#include "engine/session/catalog.h"
#include "engine/session/command.h"

namespace quodra::engine {

struct Session;

/// The block exists and holds an attribute definition that is not constant.
bool block_has_variable_attdefs(const Session& session, std::string_view name);
/// The names of the blocks with such definitions that match the pattern list, not
/// anonymous ones, in name order.
std::vector<std::string> block_names_with_attributes(const Session& session, std::string_view patterns);

/// Rebuilds the references of the block in every space and inside other blocks; the
/// block's stored name and the number of references rebuilt.
std::expected<std::pair<std::string, std::size_t>, CommandError> sync_block_references(Session& session,
                                                                                      std::string_view name);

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
