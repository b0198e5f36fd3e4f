// Test fixture of the hatch commands: a session with one drawing and builders of the
// small boundaries the tests hatch and of their loops.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/entity_store.h"
#include "doc/header_vars.h"
#include "engine/cmd/testing/session_fixture.h"
#include "engine/cmd/hatch/hatch_create.h"
#include "engine/cmd/hatch/hatch_settings.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"

namespace quodra::engine::hatch_test {

/// The hatch that build_hatch_entity makes of the group under the settings.
inline doc::Hatch built_hatch(const HatchSettings& settings, HatchGroup group) {
  return *build_hatch_entity(settings, std::move(group)).get_if<doc::Hatch>();
}

/// The corners of the rectangle (x0, y0)–(x1, y1) as a loop of straight pieces.
inline std::vector<geom::PolyVertex> square(double x0, double y0, double x1, double y1) {
  return {{{x0, y0}, 0, 0, 0}, {{x1, y0}, 0, 0, 0}, {{x1, y1}, 0, 0, 0}, {{x0, y1}, 0, 0, 0}};
}

struct HatchFixture : testing::SessionFixture {
  doc::Handle rect(double x0, double y0, double x1, double y1) {
    doc::LwPolyline p;
    p.vertices = square(x0, y0, x1, y1);
    p.closed = true;
    return add(p);
  }
  doc::Handle circle(double x, double y, double r) { return add(doc::Circle{{x, y, 0}, r}); }

  const doc::Hatch* hatch(doc::Handle h) {
    const doc::Entity* e = entity(h);
    return e ? e->kind.get_if<doc::Hatch>() : nullptr;
  }
  std::size_t count() { return drawing().model.count(); }
  std::size_t hatch_count() {
    std::size_t n = 0;
    drawing().model.for_each([&](const doc::Entity& e) { n += e.kind.is<doc::Hatch>(); });
    return n;
  }
  Outcome typed(std::string_view line) { return submit_typed_line(s, line); }
  bool echoed(std::string_view text) { return std::find(s.history.begin(), s.history.end(), text) != s.history.end(); }
};

inline doc::Handle handle_of(const Json& hex) { return *doc::parse_hex_handle(hex.get<std::string>()); }

}  // namespace quodra::engine::hatch_test
