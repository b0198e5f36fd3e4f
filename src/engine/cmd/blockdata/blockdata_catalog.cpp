// Catalog list of the block data family: data extraction, BLOCKREPLACE and BURST.
#include <nlohmann/json.hpp>

#include "engine/cmd/blockdata/block_replace.h"
#include "engine/cmd/blockdata/blockdata_family.h"
#include "engine/cmd/blockdata/burst.h"
#include "engine/cmd/blockdata/data_extraction.h"
#include "engine/session/catalog.h"
#include "engine/session/command_factory.h"

namespace quodra::engine {

namespace {

// Shared by the dataextraction and eattext entries, which have the same factory and handler, so
// their argument help is written once. The parsing is done separately in dataextraction_api and
// extract_block_data: a key added, renamed or given another default there has to be changed here
// by hand.
constexpr std::string_view kExtractionArguments =
    "{blocks?: \"A*,B\" (block names, wildcards, default *), tags?: attribute tags to include (wildcards, default *), "
    "handles? (default: the block references in model space and every layout), combine?: bool (default true: "
    "identical rows once, with a Count column; false: one row per reference with handle, layer, position and "
    "rotation), file?: path (.csv; .txt is tab-separated), at?: [x,y] (insert a table there), title?: table title} "
    "→ {columns, rows, file?, table?}";

// BurstCommand is constructed from the session, because its object selection is built from it, so
// it has a factory of its own where the other entries use new_command<T>. The expected return type
// fits the factory field; this function itself returns no error value.
std::expected<CommandPtr, CommandError> new_burst_command(Session& session) {
  return CommandPtr(std::make_unique<BurstCommand>(session));
}

}  // namespace

// Each entry pairs a factory for the command line with a handler for the structured call, and for
// extraction and burst both routes end in one shared function (extract_block_data,
// burst_references), so a change there reaches both. The eattext entry repeats dataextraction
// without a menu path or alias, which keeps the menu item single; change the two together.
// Extraction is marked as editing the drawing because a call with `at` inserts a table, although a
// call without it only reads.
QUODRA_CATALOG_LIST std::vector<CommandSpec> blockdata_command_specs() {
  // The order written here is the order of the returned list.
  return {
      CommandSpec{.id = "dataextraction",
                  .title = "Data Extraction...",
                  .menu_path = {"Tools", "Data Extraction..."},
                  .aliases = {"dx"},
                  .argument_text = kExtractionArguments,
                  .factory = &new_command<DataExtractionCommand>,
                  .precondition = require_document,
                  .handler = dataextraction_api,
                  .edits_drawing = true},
      CommandSpec{.id = "eattext",
                  .title = "Data Extraction...",
                  .argument_text = kExtractionArguments,
                  .factory = &new_command<DataExtractionCommand>,
                  .precondition = require_document,
                  .handler = dataextraction_api,
                  .edits_drawing = true},
      CommandSpec{.id = "blockreplace",
                  .title = "Replace Block...",
                  .menu_path = {"Tools", "Express Tools", "Replace Block..."},
                  .aliases = {"-blockreplace"},
                  .argument_text = "{block (the block whose references are replaced), with (the replacement block), "
                                   "purge?: bool (default false: remove the replaced block's definition when nothing "
                                   "references it any more)} → {block, with, replaced, purged}",
                  .factory = &new_command<BlockReplaceCommand>,
                  .precondition = require_document,
                  .handler = blockreplace_api,
                  .edits_drawing = true},
      CommandSpec{.id = "burst",
                  .title = "Explode Attributes to Text",
                  .menu_path = {"Tools", "Express Tools", "Explode Attributes to Text"},
                  .argument_text = "{handles?} (block references; other objects are left alone) → {handles}",
                  .factory = &new_burst_command,
                  .precondition = require_document,
                  .handler = burst_api,
                  .edits_drawing = true},
  };
}

}  // namespace quodra::engine
