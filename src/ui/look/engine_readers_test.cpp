/*
 * Runs the record readers on literal JSON and compares what comes back: defaults from empty
 * objects, the message for a bad value, and records read by name, by position or by both in one
 * text. Messages are compared whole, so a change of wording in the shared message functions fails
 * here.
 */
#include "ui/look/engine_readers.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace quodra::ui::engine_records {
namespace {

using nlohmann::json;

// Pins that no member of these records is required; an engine result that leaves members out is
// still read.
TEST(EngineReaders, EmptyObjectsGiveTheDefaults) {
  const json empty = json::object();
  const auto g = read_glyph(empty);
  ASSERT_TRUE(g.has_value());
  EXPECT_EQ(g->id, 0u);
  EXPECT_TRUE(g->kind.empty() && g->handles.empty() && g->anchors.empty() && !g->value && !g->dimensional &&
              !g->satisfied);
  const auto r = read_row(empty);
  ASSERT_TRUE(r.has_value());
  EXPECT_TRUE(r->name.empty() && !r->value && !r->error);
  const auto d = read_dof(empty);
  ASSERT_TRUE(d.has_value());
  EXPECT_TRUE(!d->dof && d->status.empty() && d->objects.empty());
  ASSERT_TRUE(read_object_dof(empty).has_value());
}

TEST(EngineReaders, BadValuesAreRefusedWithTheReadersMessages) {
  struct Case { std::function<std::optional<std::string>(const json&)> read; const char* input; std::string error; };
  // Reduces a reader to its outcome: none on success, else the message. Readers of different
  // record types thus get one signature and fit in one table.
  auto err = [](auto reader) {
    return [reader](const json& v) -> std::optional<std::string> {
      auto r = reader(v);
      if (r) return std::nullopt;
      return r.error();
    };
  };
  // The id rows separate two kinds of refusal: -1 and 4294967296 are integers out of range and so
  // invalid values, while 2.0 is a floating point number and so an invalid type. The rows with
  // nested values show that the innermost message comes out unchanged.
  const Case cases[] = {
      {err(read_vec2), R"({"x": 1})", "missing field `y`"},
      {err(read_vec2), R"({"z": 1})", "missing field `x`"},
      {err(read_vec2), R"("1,2")", "invalid type: string \"1,2\", expected struct Vec2"},
      {err(read_vec2), R"([1])", "invalid length 1, expected struct Vec2 with 2 elements"},
      {err(read_vec2), R"([1, 2, 3])", "invalid length 3, expected fewer elements in array"},
      {err(read_glyph), R"({"id": -1})", "invalid value: integer `-1`, expected u32"},
      {err(read_glyph), R"({"id": 4294967296})", "invalid value: integer `4294967296`, expected u32"},
      {err(read_glyph), R"({"id": 2.0})", "invalid type: floating point `2.0`, expected u32"},
      {err(read_glyph), R"({"anchors": [{"x": 1, "y": 2}, 5]})", "invalid type: integer `5`, expected struct Vec2"},
      {err(read_glyph), R"({"handles": "1A"})", "invalid type: string \"1A\", expected a sequence"},
      {err(read_glyphs), R"({"id": 1})", "invalid type: map, expected a sequence"},
      {err(read_dof), R"({"objects": [{"dof": "x"}]})", "invalid type: string \"x\", expected usize"},
      {err(read_dof), R"({"dof": -1})", "invalid value: integer `-1`, expected usize"},
      {err(read_row), R"({"value": "3"})", "invalid type: string \"3\", expected f64"},
      {err(read_row), R"({"name": 3})", "invalid type: integer `3`, expected a string"},
  };
  for (const Case& c : cases) {
    const auto got = c.read(json::parse(c.input));
    if (c.error.empty()) {
      EXPECT_FALSE(got.has_value()) << c.input << ": " << *got;
    } else {
      // A read that wrongly succeeds shows up as "(read)" beside the message that was expected.
      EXPECT_EQ(got.value_or("(read)"), c.error) << c.input;
    }
  }
}

TEST(EngineReaders, RecordsReadByNameOrPosition) {
  // Unknown members stand at two levels, "z" in the anchor and "extra" in the glyph, and both must
  // be passed over without an error.
  const auto g = read_glyph(json::parse(
      R"({"id": 7, "kind": "parallel", "dimensional": true, "handles": ["1A", "2B"], "anchors": [{"x": 1, "y": 2.5, "z": 9}],
          "name": "d1", "expr": "2*w", "value": null, "satisfied": true, "extra": {"ignored": [1]}})"));
  ASSERT_TRUE(g.has_value()) << g.error();
  EXPECT_EQ(g->id, 7u);
  EXPECT_EQ(g->handles, (std::vector<std::string>{"1A", "2B"}));
  ASSERT_EQ(g->anchors.size(), 1u);
  EXPECT_EQ(g->anchors[0], (geom::Vec2{1.0, 2.5}));
  EXPECT_FALSE(g->value.has_value());
  EXPECT_TRUE(g->satisfied && g->dimensional);

  // An array inside an object: ["A", null, "fixed"] fills handle, dof and status by position, and
  // the null leaves dof empty.
  const auto d = read_dof(json::parse(R"({"dof": 3, "status": "under", "objects": [["A", null, "fixed"]]})"));
  ASSERT_TRUE(d.has_value()) << d.error();
  EXPECT_EQ(d->dof, 3u);
  ASSERT_EQ(d->objects.size(), 1u);
  EXPECT_EQ(d->objects[0].handle, "A");
  EXPECT_FALSE(d->objects[0].dof.has_value());
  EXPECT_EQ(read_dof(json::parse(R"({"dof": null})")).value().dof, std::nullopt);

  // Both forms may be mixed in one list. The second row gives four of its six members, which is
  // allowed because the rest are optional, and the integer 2 in the first is read as 2.0.
  const auto rows = read_rows(json::parse(R"([{"name": "w", "value": 2, "error": null}, ["h", "w*2", 4.0, "bad"]])"));
  ASSERT_TRUE(rows.has_value()) << rows.error();
  EXPECT_EQ((*rows)[0].value, 2.0);
  EXPECT_EQ((*rows)[1].expr, "w*2");
  EXPECT_EQ((*rows)[1].error, "bad");
}

}  // namespace
}  // namespace quodra::ui::engine_records
