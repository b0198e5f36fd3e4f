// PURGE: the named records that nothing references (blocks, styles, layers, linetypes,
// groups, plot styles), zero-length geometry and empty texts deleted, kind by kind or
// all at once, with a report of every deletion; -PURGE asks at the command line.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/names/purge_names.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

struct Session;

/// The lines of a purge run and the deleted names by kind key.
struct PurgeReport {
  std::vector<std::string> lines;
  nlohmann::json result = nlohmann::json::object();
};

/// "Deleting layer "Walls"." and the name under the kind's key.
void purge_report_add(PurgeReport& report, PurgeKind kind, std::string_view name);
/// "No unreferenced layers found.", "1 layer deleted." or "3 layers deleted.".
void purge_report_finish(PurgeReport& report, PurgeKind kind);

struct PurgeType {
  std::string_view keyword;  // the capitals are what to type
  std::vector<std::string_view> aliases;
  PurgeKind kind;
};
/// The purge types in prompt order.
extern const std::vector<PurgeType> PURGE_TYPES;
/// The type a word names (letters and digits only, any case); none for others.
const PurgeType* parse_purge_type(std::string_view word);
/// The type an answer at -PURGE's first prompt names: a keyword or one of its aliases,
/// ASCII case ignored and nothing else; none for others.
const PurgeType* parse_purge_keyword(std::string_view word);

/// One purge pass of a kind (All: the ten named kinds in turn).
std::expected<void, CommandError> purge_kind(Session& session, PurgeKind kind, std::string_view patterns,
                                             PurgeReport& report);

HandlerResult purge_api(Session& session, const Json& args);
CommandSpec purge_entry();

}  // namespace quodra::engine
