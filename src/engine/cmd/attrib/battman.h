// The block attribute manager: the attribute definitions of one block listed, edited,
// removed, moved and put in a new order, with the block's references brought in line.
#pragma once

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/block_definition.h"
#include "engine/session/catalog.h"
#include "engine/state/command_error.h"

namespace quodra::engine {

struct Session;

/// One attribute definition of a block: its record, its entity's handle and the layer
/// that entity is on.
struct AttDefEntry {
  const doc::AttDef* def;
  doc::Handle handle;
  std::string_view layer;
};
/// The block's attribute definitions in its drawing order.
std::vector<AttDefEntry> attdef_entries(const doc::BlockDefinition& block);
/// The first entry whose tag equals `tag` ignoring ASCII case.
const AttDefEntry* find_attdef_by_tag_ci(const std::vector<AttDefEntry>& entries, std::string_view tag);

/// The changes of one edit; absent fields stay as they are.
struct AttributeEdit {
  std::optional<std::string> tag;
  std::optional<std::string> prompt;
  std::optional<std::string> default_value;
  std::optional<bool> invisible;
  std::optional<bool> constant;
  std::optional<double> height;
  std::optional<std::string> layer;
};

/// {block, attributes: [{tag, prompt, default, invisible, constant, height, layer}], references}
HandlerResult battman_list(const Session& session, std::string_view block);
/// The List echo of the block's attribute definitions, one line each in drawing order.
std::expected<std::vector<std::string>, CommandError> battman_list_lines(const Session& session,
                                                                         std::string_view block);
/// The definition's tag after the edit.
std::expected<std::string, CommandError> battman_edit(Session& session, std::string_view block, std::string_view tag,
                                                      const AttributeEdit& edit);
std::expected<void, CommandError> battman_remove(Session& session, std::string_view block, std::string_view tag);
/// step -1 moves up, +1 down; the first up or the last down changes nothing.
std::expected<void, CommandError> battman_move(Session& session, std::string_view block, std::string_view tag, int step);
std::expected<void, CommandError> battman_order(Session& session, std::string_view block,
                                                const std::vector<std::string>& tags);
/// Renames the attributes of a renamed definition first, then rebuilds the references;
/// the number of references visited.
std::expected<std::size_t, CommandError> battman_sync(Session& session, std::string_view block,
                                                      const std::optional<std::pair<std::string, std::string>>& renamed);

HandlerResult battman_api(Session& session, const Json& args);

}  // namespace quodra::engine
