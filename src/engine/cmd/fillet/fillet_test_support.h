// A session with one new drawing and builders for the fillet and chamfer tests.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "engine/cmd/testing/session_fixture.h"
#include "engine/session/operations.h"

namespace quodra::engine::testing {

struct FilletFixture : SessionFixture {
  doc::Handle polyline(std::vector<geom::Vec2> points, bool closed) {
    doc::LwPolyline pl;
    for (geom::Vec2 p : points) pl.vertices.push_back({p, 0, 0, 0});
    pl.closed = closed;
    return add(pl);
  }
  template <class T>
  T kind_of(doc::Handle h) {
    return *entity(h)->kind.get_if<T>();
  }
};

}  // namespace quodra::engine::testing
