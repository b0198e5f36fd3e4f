// Tests of the shared structured-argument readers and the "locked" result key.
#include "engine/args/arg_helpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"

namespace quodra::engine {
namespace {

using doc::Handle;
using Json = nlohmann::json;

// 7.0 is the fallback, so a case that wants 7.0 expects its argument to be refused. "Fuzz" is
// refused because keys are case-sensitive, and the text "3" because it is not converted.
TEST(ArgHelpers, NumberWithDefault) {
  struct Case { Json args; double want; };
  const Case cases[] = {
      {Json{{"fuzz", 3}}, 3.0},      {Json{{"fuzz", -2}}, -2.0},   {Json{{"fuzz", 2.5}}, 2.5},
      {Json{{"fuzz", "3"}}, 7.0},    {Json{{"Fuzz", 3}}, 7.0},     {Json::array({1}), 7.0},
      {Json(nullptr), 7.0},          {Json{{"fuzz", nullptr}}, 7.0},
      {Json{{"fuzz", std::numeric_limits<double>::infinity()}}, 7.0},
  };
  for (const Case& c : cases) EXPECT_EQ(json_arg_f64_or(c.args, "fuzz", 7.0), c.want) << c.args.dump();
}

TEST(ArgHelpers, HandleValue) {
  // Text is read as hexadecimal and a number by its value: 1A2 is 256 + 160 + 2 = 418. Both the
  // unsigned literal and the parsed number are stored as unsigned.
  for (const Json& ok : {Json("1A2"), Json("1a2"), Json("  1A2\t"), Json(418u), Json::parse("418")}) {
    auto h = handle_arg_value("handles", ok);
    ASSERT_TRUE(h.has_value()) << ok.dump();
    EXPECT_EQ(*h, Handle{0x1A2});
  }
  // The limit is on the value, not on the number of digits: leading zeros may take the text past
  // 16.
  EXPECT_EQ(handle_arg_value("h", Json("0000000000000001A")).value(), Handle{0x1A});  // 17 digits, fits
  EXPECT_FALSE(handle_arg_value("h", Json("10000000000000000")).has_value());          // 17 digits, too big
  // Prefixes and signs are refused even where the digits are valid, and a float is refused even
  // when it is whole.
  for (const Json& bad : {Json("0x1A2"), Json("+1A2"), Json("-5"), Json(""), Json(1.0), Json(-1), Json(true),
                          Json(nullptr), Json::array({1}), Json::object()})
    EXPECT_FALSE(handle_arg_value("handles", bad).has_value()) << bad.dump();
  // The message shows the value as JSON, so text keeps its quotes and true stands bare.
  EXPECT_EQ(handle_arg_value("handles", Json("0x1A2")).error().text(),
            "`handles`: \"0x1A2\" is not an object handle (a hex string such as \"1A2\")");
  EXPECT_EQ(handle_arg_value("handles", Json(true)).error().text(),
            "`handles`: true is not an object handle (a hex string such as \"1A2\")");
}

// A drawing with 2A on layer "0", 2B on the locked layer "Frozen" and 2C on "0".
Session locked_fixture() {
  // Returned by value; each test that calls it gets its own session and may change it freely.
  Session s = new_session();
  new_drawing_document(s, false);
  DocumentSlot& d = *s.current_document();
  // The drawing is copied, changed and then put into the slot, rather than changed in place.
  auto drawing = std::make_shared<doc::Drawing>(*d.drawing);
  doc::Layer frozen;
  frozen.name = "Frozen";
  frozen.locked = true;
  drawing->layers.push_back(frozen);
  for (std::uint64_t h : {0x2Au, 0x2Bu, 0x2Cu}) {
    doc::Entity e;
    e.handle = Handle{h};
    e.kind = doc::Line{{0, 0, 0}, {1, 1, 0}};
    if (h == 0x2B) e.common.layer = "FROZEN";  // layer names compare ignoring ASCII case
    drawing->model.upsert(std::move(e));
  }
  d.drawing = drawing;
  // 2C is selected so that a call without handles has something to fall back to.
  d.selection = {Handle{0x2C}};
  return s;
}

TEST(ArgHelpers, UnlockedHandles) {
  Session s = locked_fixture();
  // `kept` lists the handles in call order with duplicates, and `locked` is the number left out.
  struct Case { Json args; std::vector<Handle> kept; std::uint64_t locked; };
  const Case cases[] = {
      {Json{{"handles", {"2A", "2B", "2A"}}}, {Handle{0x2A}, Handle{0x2A}}, 1},
      {Json{{"handles", Json::array()}}, {}, 0},                  // an empty list is not the selection
      {Json{{"handles", nullptr}, {"handle", "2B"}}, {}, 1},      // null falls back to `handle`
      {Json::object(), {Handle{0x2C}}, 0},                        // then to the selection
      {Json{{"handles", {"FFFF"}}}, {Handle{0xFFFF}}, 0},        // unknown objects stay without a reference edit
  };
  for (const Case& c : cases) {
    auto r = selection_handles_unlocked(s, c.args);
    ASSERT_TRUE(r.has_value()) << c.args.dump();
    EXPECT_EQ(r->handles, c.kept) << c.args.dump();
    EXPECT_EQ(r->locked, c.locked) << c.args.dump();
  }
  // "2A" is valid, yet the one unreadable entry fails the call, and no partial list comes back.
  auto bad = selection_handles_unlocked(s, Json{{"handles", {"2A", "zz"}}});
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().text(), "`handles`: \"zz\" is not an object handle (a hex string such as \"1A2\")");

  // With a reference edit open only its working set may be edited.
  auto drawing = std::make_shared<doc::Drawing>(*s.current_document()->drawing);
  // The new reference edit is given a working set of 2C alone, so 2A, which was editable above, is
  // now refused.
  drawing->reference_edit = doc::ReferenceEdit{};
  drawing->reference_edit->working_set = {Handle{0x2C}};
  s.current_document()->drawing = drawing;
  auto r = selection_handles_unlocked(s, Json{{"handles", {"2A", "2C", "FFFF"}}});
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->handles, std::vector<Handle>{Handle{0x2C}});
  // 2A and FFFF are both counted. FFFF is no entity of the drawing and passed earlier, but an open
  // reference edit refuses it for being outside the set.
  EXPECT_EQ(r->locked, 2u);
  EXPECT_FALSE(entity_is_locked(new_session(), Handle{0x2A}));  // no document
}

TEST(ArgHelpers, LockedCountAndObjectEquality) {
  // A count of 0 must leave the result without the key, so its absence tells the reader that
  // nothing was locked.
  EXPECT_EQ(json_set_locked_count(Json{{"a", 1}}, 0), (Json{{"a", 1}}));
  // An existing "locked" is replaced whatever its type.
  EXPECT_EQ(json_set_locked_count(Json{{"locked", "x"}}, 3)["locked"], Json(3u));
  // The stored type matters because json_object_eq tells signed from unsigned.
  EXPECT_TRUE(json_set_locked_count(Json{{"a", 1}}, 2)["locked"].is_number_unsigned());
  // Arrays, null and text have no place for the key and must come back as they were, even with a
  // count of 4.
  for (const Json& v : {Json::array({1}), Json(nullptr), Json("s")}) EXPECT_EQ(json_set_locked_count(v, 4), v);

  // The same number in two forms: 1 is parsed as an unsigned integer and 1.0 as a float.
  EXPECT_FALSE(json_object_eq(Json::parse(R"({"a": 1})"), Json::parse(R"({"a": 1.0})")));
  EXPECT_TRUE(json_object_eq(Json::parse(R"({"a": [1, 2], "b": {"c": "x"}})"),
                             Json::parse(R"({"b": {"c": "x"}, "a": [1, 2]})")));
  // The shorter array is a prefix of the longer, so the size check has to tell them apart.
  EXPECT_FALSE(json_object_eq(Json::parse(R"({"a": [1, 2]})"), Json::parse(R"({"a": [1, 2, 3]})")));
  // NaN makes even an object built the same way unequal.
  EXPECT_FALSE(json_object_eq(Json{{"a", std::nan("")}}, Json{{"a", std::nan("")}}));
  // -1 is stored signed and 18446744073709551615 unsigned. Converted to 64 unsigned bits they are
  // the same number, so the type check is what keeps them apart.
  EXPECT_FALSE(json_object_eq(Json::parse(R"({"a": -1})"), Json::parse(R"({"a": 18446744073709551615})")));
}

}  // namespace
}  // namespace quodra::engine
