// Catalog entries as JSON: every key, the refusal of a precondition, and the assistant's
// shorter list.
#include "mcp/command_info.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/session/operations.h"

namespace quodra::mcp {
namespace {

// Checks the JSON of two hand-built entries and of a new session's own catalog. The hand-built
// entries take a precondition that refuses every session and a handler that does nothing;
// comparing whole objects makes a missing or an extra key fail the test.
std::optional<std::string> refuse(const engine::Session&) { return "needs a selection"; }
engine::HandlerResult nothing(engine::Session&, const engine::Json&) { return engine::Json::object(); }

TEST(CommandInfo, EntryFieldsAndPrecondition) {
  engine::Session s = engine::new_session();
  engine::CommandSpec plain;
  plain.id = "thing";
  plain.title = "Thing";
  plain.handler = nothing;
  // Copying plain keeps the id, title and handler, so the two expected objects differ only through
  // the fields set below.
  engine::CommandSpec full = plain;
  full.shortcut = "Ctrl+T";
  full.menu_path = {"Tools", "Thing"};
  full.aliases = {"th"};
  full.argument_text = "{a?: n}";
  full.precondition = refuse;

  // Without a shortcut the key stays, as null, while disabledReason is left out entirely.
  EXPECT_EQ(command_info_json(plain, s),
            nlohmann::json::parse(R"({"aliases":[],"enabled":true,"id":"thing","interactive":false,"label":"Thing",
                                      "menu":[],"params":"","shortcut":null})"));
  EXPECT_EQ(command_info_json(full, s),
            nlohmann::json::parse(R"({"aliases":["th"],"disabledReason":"needs a selection","enabled":false,"id":"thing",
                                      "interactive":false,"label":"Thing","menu":["Tools","Thing"],"params":"{a?: n}",
                                      "shortcut":"Ctrl+T"})"));
}

TEST(CommandInfo, TheAssistantSeesOrdinaryCommandsOnly) {
  engine::Session s = engine::new_session();
  nlohmann::json all = command_catalog_json(s, false);
  nlohmann::json ordinary = command_catalog_json(s, true);
  ASSERT_EQ(all.size(), s.catalog->entries.size());
  // Holds only while the catalog has at least one entry outside the ordinary class.
  EXPECT_LT(ordinary.size(), all.size());
  for (const nlohmann::json& e : ordinary)
    EXPECT_EQ(engine::command_class(e["id"].get<std::string>()), engine::CommandClass::Ordinary) << e["id"];
}

}  // namespace
}  // namespace quodra::mcp
