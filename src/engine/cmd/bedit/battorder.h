// BATTORDER: the order of the edited block's attribute definitions, which is the order
// in which references build their attributes. It is the draw order of the definitions in
// the Block Editor's working drawing; reordering permutes them among their own places.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/handle.h"
#include "engine/session/catalog.h"
#include "engine/session/command.h"

namespace quodra::doc {
class EntityStore;
}  // namespace quodra::doc

namespace quodra::engine {

std::optional<std::string> battorder_precondition(const Session& session);
/// (handle, tag) of each attribute definition of a store, in draw order; every other
/// entity is skipped and two definitions with one tag both appear.
using AttDefTags = std::vector<std::pair<doc::Handle, std::string>>;
AttDefTags block_attdef_tags(const doc::EntityStore& store);
/// The attribute definitions of the working model space, by `block_attdef_tags`.
std::expected<AttDefTags, CommandError> attribute_definition_order(const Session& session);
/// The definitions in the order the tags give (trimmed, any case; each entry once).
std::expected<std::vector<doc::Handle>, std::string> match_attribute_order(const Session& session,
                                                                           const std::vector<std::string>& tags);
/// The text split at every comma, empty pieces kept; the first `limit` pieces, each
/// trimmed. Pieces past the limit are dropped.
std::vector<std::string> split_tag_list(std::string_view text, std::size_t limit);
/// One element of the `order` array: a text as it stands, else "`order` must hold tags
/// (text)".
std::expected<std::string, CommandError> order_tags_arg(const Json& value);
/// Puts the definitions into the places the definitions held, in the given order.
std::expected<void, CommandError> apply_attribute_order(Session& session, const std::vector<doc::Handle>& order);

HandlerResult battorder_api(Session& session, const Json& args);

class BattorderCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "BATTORDER"; }
  Prompt prompt(Session& session) override;
  StepResult start(Session& session) override;
  StepResult input(Session& session, const CommandInput& input) override;
};

}  // namespace quodra::engine
