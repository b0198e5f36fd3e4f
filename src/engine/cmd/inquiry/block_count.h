// COUNT, `count` and `countlist`: block references (with nesting) per space, one
// named block, or the objects shaped like a given one, in a scope.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "doc/entity/entity.h"
#include "doc/handle.h"
#include "engine/session/catalog.h"

namespace quodra::doc {
struct Drawing;
}

namespace quodra::engine {

struct Session;

/// Where a count looks: a space (model when no layout name), all spaces, or objects.
struct CountScope {
  struct Space {
    std::optional<std::string> layout;
  };
  struct All {};
  struct Selection {
    std::vector<doc::Handle> handles;
  };
  std::variant<Space, All, Selection> v;
};

std::expected<CountScope, CommandError> count_scope_from_args(const Session& session, std::string_view command,
                                                              const Json& args, bool default_all);
/// "model space", "layout …", "all spaces" or "the selection".
std::string count_scope_label(const CountScope& scope);

/// The (space name, entity) pairs a count looks at, in scan order: a space's entities in
/// draw order, every space (model first, then the layouts in order), or the selected
/// objects in selection order with the handles no space holds left out.
std::vector<std::pair<std::string, doc::SharedEntity>> count_scan_items(const CountScope& scope,
                                                                        const doc::Drawing& drawing);

struct BlockCountResult {
  std::vector<doc::Handle> handles;  // references that are or hold the requested block
  std::map<std::string, std::uint64_t> counts, nested;
  std::map<std::string, std::map<std::string, std::uint64_t>> per_space;
  std::uint64_t examined = 0, block_refs = 0;
  std::map<std::string, std::uint64_t> other_kinds;
  bool work_limit_hit = false, handles_capped = false, depth_limit_hit = false;
};

BlockCountResult count_block_references(const doc::Drawing& drawing, const CountScope& scope, bool nested,
                                        const std::optional<std::string>& block);

/// The "selfCheck" of a block count: what was examined, the references among it, the
/// other kinds skipped, and the limits hit.
Json count_self_check(const BlockCountResult& r);

/// The compact JSON of the geometry moved so its first grip point is at the origin,
/// numbers to 6 decimals; none for geometry without grip points.
std::optional<std::string> shape_signature(const doc::EntityKind& geometry);

HandlerResult count_api(Session& session, const Json& args);
HandlerResult countlist_api(Session& session, const Json& args);

CommandSpec count_entry();
CommandSpec countlist_entry();

}  // namespace quodra::engine
