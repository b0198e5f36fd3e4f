// A session with one new drawing and small builders, for the tests of the radial,
// angular, arc length and jogged dimensions.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"

namespace quodra::engine::testing {

struct DimRadialFixture : ::testing::Test {
  Session s = new_session();
  void SetUp() override { new_drawing_document(s, false); }
  DocumentSlot& doc() { return *s.current_document(); }
  const doc::Drawing& drawing() { return *doc().drawing; }
  doc::Handle add(doc::EntityKind k) {
    return *doc::add_entity(doc::drawing_make_mut(doc().drawing), doc::Space::model(), doc::default_common(),
                            std::move(k));
  }
  doc::Handle line(geom::Vec2 a, geom::Vec2 b) { return add(doc::Line{{a.x, a.y, 0}, {b.x, b.y, 0}}); }
  doc::Handle circle(geom::Vec2 c, double r) { return add(doc::Circle{{c.x, c.y, 0}, r}); }
  doc::Handle arc(geom::Vec2 c, double r, double start, double end) {
    return add(doc::Arc{{c.x, c.y, 0}, r, start, end});
  }
  void set_header(std::string_view name, doc::HeaderValue v) {
    doc::set_header_var(doc::drawing_make_mut(doc().drawing).header, name, std::move(v));
  }
  HandlerResult call(std::string_view id, const Json& args) { return run_command_handler(s, id, args); }
  std::string hex(doc::Handle h) { return doc::handle_hex(h); }
  /// The dimension a call answered with {"handle"}.
  const doc::Dimension& dim_of(const HandlerResult& r) {
    const doc::SharedEntity* e = doc::entity_by_handle(drawing(), *doc::parse_hex_handle(r->at("handle").get<std::string>()));
    return *(*e)->kind.get_if<doc::Dimension>();
  }
  std::size_t dimension_count() {
    std::size_t n = 0;
    drawing().model.for_each([&](const doc::Entity& e) { n += e.kind.is<doc::Dimension>(); });
    return n;
  }
  std::string last_echo() { return s.history.empty() ? "" : s.history.back(); }
  void type(std::string_view line) { (void)submit_typed_line(s, line); }
  void input(CommandInput in) { (void)submit_input(s, std::move(in)); }
  void point(geom::Vec2 p) { input(CommandInput::point(p.x, p.y)); }
  bool command_running() { return s.running.has_value(); }
};

inline void expect_near(geom::Vec3 got, geom::Vec2 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-9) << what;
  EXPECT_NEAR(got.y, want.y, 1e-9) << what;
}

}  // namespace quodra::engine::testing
