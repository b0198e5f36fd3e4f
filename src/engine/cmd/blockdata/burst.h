// BURST: block references exploded with what their attributes show kept, each visible
// attribute value becoming a text (or a multiline text) in place of the block's
// attribute definitions.
#pragma once

#include <expected>
#include <vector>

#include "doc/handle.h"
#include "engine/selection/object_selection.h"
#include "engine/session/catalog.h"
#include "engine/session/command.h"
#include "engine/state/command_error.h"

namespace quodra::engine {

struct Session;

/// Bursts the block references among the handles (other objects, locked and unknown
/// ones are passed over; a block that forbids exploding is named on the command line).
/// Clears the selection; the new handles, the content of each reference before its
/// attribute texts.
std::expected<std::vector<doc::Handle>, CommandError> burst_references(Session& session,
                                                                       const std::vector<doc::Handle>& handles);

/// Structured handler of `burst`: {"handles": [...]}.
HandlerResult burst_api(Session& session, const Json& args);

/// BURST at the command line: select objects, then burst the block references.
class BurstCommand : public InteractiveCommand {
 public:
  explicit BurstCommand(Session& session) : selection_(new_object_selection(session)) {}
  std::string_view name() const override { return "BURST"; }
  StepResult start(Session& session) override;
  Prompt prompt(Session&) override { return object_selection_prompt(selection_); }
  StepResult input(Session& session, const CommandInput& input) override;

 private:
  StepResult burst(Session& session, const std::vector<doc::Handle>& handles);

  ObjectSelection selection_;
};

}  // namespace quodra::engine
