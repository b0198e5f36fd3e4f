// The family's test session with builders of circles and arcs and readers of the new
// dimension, for the tests of the radial, angular, arc length and jogged dimensions.
#pragma once

#include "engine/cmd/dim/dim_test_support.h"

namespace quodra::engine::testing {

struct DimRadialFixture : DimFixture {
  doc::Handle circle(geom::Vec2 c, double r) { return add(doc::Circle{{c.x, c.y, 0}, r}); }
  doc::Handle arc(geom::Vec2 c, double r, double start, double end) {
    return add(doc::Arc{{c.x, c.y, 0}, r, start, end});
  }
  std::string hex(doc::Handle h) { return doc::handle_hex(h); }
  /// The dimension a successful call answered with {"handle"}.
  const doc::Dimension& dim_of(const HandlerResult& r) { return *dim(r); }
  std::size_t dimension_count() {
    std::size_t n = 0;
    drawing().model.for_each([&](const doc::Entity& e) { n += e.kind.is<doc::Dimension>(); });
    return n;
  }
  void input(CommandInput in) { (void)submit_input(s, std::move(in)); }
  void point(geom::Vec2 p) { input(CommandInput::point(p.x, p.y)); }
  bool command_running() { return s.running.has_value(); }
};

}  // namespace quodra::engine::testing
