// A session with one new drawing and small builders, for the dimension family's tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"

namespace quodra::engine::testing {

// Gives a test its own session and drives it through handler calls, typed lines or point inputs,
// then reads the results back from the drawing. SetUp must have created the drawing before the
// accessors run, since they dereference the current document. Builders write through edit(), while
// checks read through drawing().
struct DimFixture : ::testing::Test {
  Session s = new_session();
  void SetUp() override { new_drawing_document(s, false); }
  DocumentSlot& doc() { return *s.current_document(); }
  const doc::Drawing& drawing() { return *doc().drawing; }
  doc::Drawing& edit() { return doc::drawing_make_mut(doc().drawing); }
  // Goes straight to model space with default properties, bypassing the commands; the result is
  // dereferenced unchecked, so pass geometry the drawing accepts.
  doc::Handle add(doc::EntityKind k) { return *doc::add_entity(edit(), doc::Space::model(), doc::default_common(), std::move(k)); }
  doc::Handle line(geom::Vec2 a, geom::Vec2 b) { return add(doc::Line{{a.x, a.y, 0}, {b.x, b.y, 0}}); }
  void header(std::string_view name, doc::HeaderValue v) { doc::set_header_var(edit().header, name, std::move(v)); }
  // Null when the handle is not found or names another kind of entity.
  const doc::Dimension* dim(doc::Handle h) {
    const doc::SharedEntity* e = doc::entity_by_handle(drawing(), h);
    return e && *e ? (*e)->kind.get_if<doc::Dimension>() : nullptr;
  }
  // Null for a failed call or an answer without "handle", which includes quick dimension's
  // "handles" list.
  const doc::Dimension* dim(const HandlerResult& r) {
    return r && r->contains("handle") ? dim(*doc::parse_hex_handle((*r)["handle"].get<std::string>())) : nullptr;
  }
  // Counts model space entities of every kind, not just dimensions.
  std::size_t count() {
    std::size_t n = 0;
    drawing().model.for_each([&](const doc::Entity&) { ++n; });
    return n;
  }
  HandlerResult call(std::string_view id, const Json& args) { return run_command_handler(s, id, args); }
  // The call fails with the text and leaves the drawing as it was.
  void expect_refused(std::string_view id, const Json& args, std::string_view text) {
    const doc::SharedDrawing before = doc().drawing;
    const std::optional<doc::Handle> last = s.last_dimension;
    HandlerResult r = call(id, args);
    // A fatal assertion, because reading the error of a call that succeeded would be undefined.
    ASSERT_FALSE(r) << args.dump();
    EXPECT_EQ(r.error().text(), text) << args.dump();
    EXPECT_EQ(doc().drawing, before) << args.dump();
    // A refused call must not move the last dimension either, as later commands may build on it.
    EXPECT_EQ(s.last_dimension, last);
  }
  std::string last_echo() { return s.history.empty() ? "" : s.history.back(); }
  void type(std::string_view line) { (void)submit_typed_line(s, line); }
  void point(double x, double y) { (void)submit_input(s, CommandInput::point(x, y)); }
  std::string running() { return s.running ? std::string(s.running->command->name()) : std::string(); }
  std::string prompt_line() {
    std::optional<Prompt> p = active_prompt(s);
    return p ? prompt_line_text(*p) : std::string();
  }
};

// Allows 1e-9 in x and y but demands a z of exactly 0.
inline void expect_near(geom::Vec3 p, geom::Vec2 q, const char* what = "") {
  EXPECT_NEAR(p.x, q.x, 1e-9) << what;
  EXPECT_NEAR(p.y, q.y, 1e-9) << what;
  EXPECT_EQ(p.z, 0.0) << what;
}

}  // namespace quodra::engine::testing
