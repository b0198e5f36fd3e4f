// A session with one new drawing and table helpers, for the table command tests.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/cmd/testing/session_fixture.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"

namespace quodra::engine::testing {

struct TableFixture : SessionFixture {
  /// A table made by the "table" call; its handle as the call returned it.
  std::string make(const Json& args) {
    HandlerResult r = call("table", args);
    EXPECT_TRUE(r) << (r ? "" : r.error().text());
    return r ? (*r)["handle"].get<std::string>() : std::string();
  }
  /// A table of data rows only, texts "r,c".
  std::string grid(std::size_t rows, std::size_t cols) {
    Json cells = Json::array();
    for (std::size_t r = 0; r < rows; ++r) {
      Json row = Json::array();
      for (std::size_t c = 0; c < cols; ++c) row.push_back(std::to_string(r) + "," + std::to_string(c));
      cells.push_back(row);
    }
    return make({{"at", {0, 0}}, {"cells", cells}});
  }
  const doc::Table& table(const std::string& hex) {
    const doc::SharedEntity* e = doc::entity_by_handle(drawing(), *doc::parse_hex_handle(hex));
    EXPECT_TRUE(e);
    return *(*e)->kind.get_if<doc::Table>();
  }

  /// The call fails with that text and leaves the drawing and its history as they were.
  void expect_refused(std::string_view id, const Json& args, std::string_view text) {
    const DrawingPtr before = doc().drawing;
    const std::size_t steps = doc().undo.steps.size();
    HandlerResult r = call(id, args);
    ASSERT_FALSE(r) << id << " " << args.dump();
    EXPECT_EQ(r.error().text(), text) << args.dump();
    EXPECT_EQ(doc().drawing, before) << args.dump();
    EXPECT_EQ(doc().undo.steps.size(), steps);
  }
};

}  // namespace quodra::engine::testing
