// The select-then-run command and the similar-object test.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/selection/object_selection_command.h"
#include "engine/selection/select_similar.h"
#include "engine/session/operations.h"

namespace quodra::engine {
namespace {

using doc::Handle;

// Arguments of every handler call, in order. It is global because the handlers are plain
// functions; SetUp empties it so that no test sees the calls of another.
std::vector<Json> calls;
HandlerResult record(Session&, const Json& args) {
  calls.push_back(args);
  // Three handles are the failing case. The call is recorded before the refusal.
  if (args["handles"].size() == 3) return std::unexpected(CommandError::message("Too many."));
  return Json{{"message", fmt::format("{} done", args["handles"].size())}};
}
// Returns a number under "message", to show that only a string is echoed.
HandlerResult quiet(Session&, const Json& args) {
  calls.push_back(args);
  return Json{{"message", 7}};
}

struct SelectThenRun : ::testing::Test {
  // Declared before the session, which keeps a pointer to it, so the catalog is destroyed after
  // the session.
  Catalog catalog{{CommandSpec{.id = "probe", .handler = record}, CommandSpec{.id = "quiet", .handler = quiet}}};
  Session s = new_session();
  void SetUp() override {
    calls.clear();
    s.catalog = &catalog;
    new_drawing_document(s, false);
  }
  DocumentSlot& doc() { return *s.current_document(); }
  // The last line echoed, or an empty text when there is none.
  std::string echo() { return s.history.empty() ? "" : s.history.back(); }
};

TEST_F(SelectThenRun, PreselectedObjectsRunAtOnce) {
  s.settings.pickfirst = true;
  // Written straight into the document, so start() finds the objects as if they had been selected
  // before the command.
  doc().selection = {Handle{0x2F}, Handle{0x30}};
  ObjectSelectionCommand c("probe", "PROBE");
  // With objects already selected, start() both runs the handler and ends the command; no input is
  // needed.
  EXPECT_EQ(c.start(s), Step::Done);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], (Json{{"handles", {"2F", "30"}}}));
  EXPECT_EQ(echo(), "2 done");
}

TEST_F(SelectThenRun, PromptsAndSinglePick) {
  ObjectSelectionCommand plain("probe", "PROBE");
  ASSERT_EQ(plain.start(s), Step::Continue);
  EXPECT_EQ(plain.prompt(s).text, "Select objects");
  // The word only switches the mode. This command has no text of its own, so the prompt changes
  // with it.
  ASSERT_EQ(plain.input(s, CommandInput::text("r")), Step::Continue);
  EXPECT_EQ(plain.prompt(s).text, "Remove objects");

  ObjectSelectionCommand own("probe", "LAYFRZ", "Select an object on the layer to be frozen");
  ASSERT_EQ(own.start(s), Step::Continue);
  EXPECT_TRUE(own.selection().one_pick);
  EXPECT_EQ(own.prompt(s).text, "Select an object on the layer to be frozen");
  // Its own prompt text makes this a one-pick command: the first pick runs the handler, without
  // Enter.
  EXPECT_EQ(own.input(s, CommandInput::handles({Handle{5}})), Step::Done);
  EXPECT_EQ(calls.back(), (Json{{"handles", {"5"}}}));
  // The selection is cleared once the handler has succeeded.
  EXPECT_TRUE(doc().selection.empty());

  // A failure of the handler keeps the command waiting, with its message.
  ObjectSelectionCommand many("probe", "PROBE");
  ASSERT_EQ(many.start(s), Step::Continue);
  // Picks are only gathered here; the handler is not called until Enter.
  many.input(s, CommandInput::handles({Handle{1}, Handle{2}, Handle{3}}));
  auto r = many.input(s, CommandInput::enter());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text(), "Too many.");
}

TEST_F(SelectThenRun, ActOnEachPick) {
  // The last argument turns on acting on each pick, which also keeps one_pick off although the
  // command has its own text.
  ObjectSelectionCommand c("quiet", "LAYOFF", "Select an object on the layer to be turned off", true);
  ASSERT_EQ(c.start(s), Step::Continue);
  EXPECT_FALSE(c.selection().one_pick);
  ASSERT_EQ(c.input(s, CommandInput::text("r")), Step::Continue);
  EXPECT_EQ(c.prompt(s).text, "Select an object on the layer to be turned off");  // its own text stays
  // Compares the number of lines, since an echo with the same text as the last line would go
  // unnoticed otherwise.
  const std::size_t echoes = s.history.size();
  EXPECT_EQ(c.input(s, CommandInput::handles({Handle{9}})), Step::Continue);
  EXPECT_EQ(s.history.size(), echoes);  // a "message" that is not a text shows nothing
  EXPECT_EQ(calls.size(), 1u);
  EXPECT_EQ(c.input(s, CommandInput{CommandInput::Pick{{Handle{4}, {0, 0}}}}), Step::Continue);  // a single pick too
  EXPECT_EQ(calls.back(), (Json{{"handles", {"4"}}}));
  // An empty list is answered by the command itself; the call count below stays at 2.
  EXPECT_EQ(c.input(s, CommandInput::handles({})), Step::Continue);
  EXPECT_EQ(echo(), "0 found");
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_EQ(c.input(s, CommandInput::enter()), Step::Done);

  // The id is not checked by the constructor, by start() with nothing selected or by a pick. It is
  // first looked up when Enter runs the call.
  ObjectSelectionCommand unknown("nope", "NOPE");
  unknown.start(s);
  unknown.input(s, CommandInput::handles({Handle{9}}));
  auto r = unknown.input(s, CommandInput::enter());
  ASSERT_FALSE(r);
  EXPECT_TRUE(std::holds_alternative<CommandError::UnknownCommand>(r.error().v));
}

// Every entity built here gets the same handle, 0x100, so the cases can differ only in kind and
// properties.
doc::Entity entity_on_layer(doc::EntityKind k, std::string layer = "0") {
  doc::Entity e;
  e.handle = Handle{0x100};
  e.common.layer = std::move(layer);
  e.kind = std::move(k);
  return e;
}
doc::Entity insert_entity(std::string block, std::string layer) {
  doc::Insert i;
  i.block = std::move(block);
  return entity_on_layer(i, std::move(layer));
}
doc::Entity image(std::string name, std::string path) {
  doc::Image i;
  i.name = std::move(name);
  i.path = std::move(path);
  return entity_on_layer(i);
}
// A line whose linetype scale is the only property set apart from the layer.
doc::Entity with_ltscale(double s) {
  doc::Entity e = entity_on_layer(doc::Line{});
  e.common.set_ltscale(s);
  return e;
}
doc::Entity unknown(std::string type) {
  doc::Unknown u;
  u.dxf_type = std::move(type);
  return entity_on_layer(u);
}

TEST(SelectSimilar, MatchesByTypeAndTheModeProperties) {
  doc::Drawing d;
  d.layers.push_back(doc::Layer{});
  doc::Layer a, b, frozen;
  // Two layer names that differ only in case, for the layer comparison, and a frozen layer to make
  // a candidate unselectable.
  a.name = "Walls", b.name = "WALLS", frozen.name = "F", frozen.frozen = true;
  d.layers.insert(d.layers.end(), {a, b, frozen});
  struct Case {
    const char* what;
    doc::Entity reference, candidate;
    std::uint32_t mode;
    bool match;
  };
  // Modes are sums of SelectSimilarBits: 130 is kSimilarName plus kSimilarLayer, 8 is
  // kSimilarLtscale alone, and 0 compares nothing but the type.
  const Case cases[] = {
      {"mode 0: any line", entity_on_layer(doc::Line{}, "Walls"), entity_on_layer(doc::Line{{1, 1, 0}, {2, 2, 0}}), 0,
       true},
      {"type differs", entity_on_layer(doc::Line{}), entity_on_layer(doc::Circle{}), 0, false},
      {"same block, layers by case", insert_entity("B", "Walls"), insert_entity("b", "WALLS"), 130, true},
      {"other block", insert_entity("B", "Walls"), insert_entity("C", "Walls"), 130, false},
      {"lines have no name", entity_on_layer(doc::Line{}, "Walls"), entity_on_layer(doc::Line{}, "walls"), 130, true},
      {"ltscale within 1e-9", with_ltscale(1), with_ltscale(1 + 5e-10), 8, true},
      {"ltscale apart", with_ltscale(1), with_ltscale(1.00001), 8, false},
      {"unknown types by case", unknown("ACME_THING"), unknown("acme_thing"), 0, true},
      {"images by path", image("", "a.png"), image("", "A.PNG"), 128, true},
      {"name against path", image("a.png", ""), image("", "a.png"), 128, true},
      {"frozen layer never", entity_on_layer(doc::Line{}, "F"), entity_on_layer(doc::Line{}, "F"), 0, false},
  };
  for (const Case& c : cases) {
    // The leading XLine matches no candidate in the table, so a true result proves that the search
    // goes on past the first reference.
    const doc::Entity refs[] = {entity_on_layer(doc::XLine{}), c.reference};
    EXPECT_EQ(select_similar_matches(d, refs, c.mode, c.candidate), c.match) << c.what;
  }
  // The entity serves as its own reference, so type and properties are bound to match and only its
  // hidden handle can make the test fail.
  doc::Entity hidden = entity_on_layer(doc::Line{});
  const doc::Entity refs[] = {hidden};
  d.hidden_handles.insert(hidden.handle.value);
  EXPECT_FALSE(select_similar_matches(d, refs, 0, hidden));
}

}  // namespace
}  // namespace quodra::engine
