// A session with one new drawing and small builders, for the wipeout family's tests.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "engine/cmd/testing/session_fixture.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"

namespace quodra::engine::testing {

// Adds to the session fixture a builder for polylines and readers for the model's entities and for
// whole-number header variables, so that a test can set up a drawing and check it in a few lines.
struct WipeoutFixture : SessionFixture {
  doc::Handle polyline(std::vector<geom::Vec2> points, bool closed, double bulge = 0, std::string layer = "0") {
    doc::LwPolyline p;
    p.closed = closed;
    for (geom::Vec2 v : points) p.vertices.push_back(geom::PolyVertex{v});
    // The bulge goes to the last vertex, which on a closed polyline shapes the closing segment.
    // The list must hold at least one point, as back() has no meaning on an empty one.
    p.vertices.back().bulge = bulge;
    return add(std::move(p), std::move(layer));
  }
  std::vector<const doc::Entity*> all() {
    // The pointers lead into the drawing's own entities, so read them before the next edit.
    std::vector<const doc::Entity*> out;
    drawing().model.for_each([&](const doc::Entity& e) { out.push_back(&e); });
    return out;
  }
  // Gives nothing both when the variable is absent and when its value does not convert to a whole
  // number.
  std::optional<std::int64_t> header_int(std::string_view name) {
    const doc::HeaderValue* v = doc::header_var(drawing().header, name);
    return v ? doc::header_value_as_int(*v) : std::nullopt;
  }
};

}  // namespace quodra::engine::testing
