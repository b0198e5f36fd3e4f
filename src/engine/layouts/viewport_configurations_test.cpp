// The tiled viewport configurations as results list them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/layouts/viewport_configurations.h"

namespace quodra::engine {
namespace {

using Json = nlohmann::json;

TEST(ViewportConfigurations, ListedWithoutTheLiveTiling) {
  // Only the number of tiles reaches the result, so four equal ones will do.
  const std::vector<doc::VportTile> four(4, doc::VportTile{{0, 0}, {0.5, 0.5}, {3, 4}, 8, 1});
  // Two spellings of the live name check that letter case does not let one slip into the list.
  const std::vector<doc::ViewportConfig> configs = {{"*Active", four}, {"*active", four}, {"Two", {four[0], four[1]}}};
  EXPECT_EQ(viewport_configs_json(configs), Json::parse(R"([{"name": "Two", "viewports": 2}])"));
  // Picking the live record by hand keeps it: this list does not filter.
  const doc::ViewportConfig* picked[] = {&configs[0], &configs[2]};
  EXPECT_EQ(picked_viewport_configs_json(picked),
            Json::parse(R"([{"name": "*Active", "viewports": 4}, {"name": "Two", "viewports": 2}])"));
}

}  // namespace
}  // namespace quodra::engine
