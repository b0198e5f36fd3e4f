// A session with one new drawing and small builders, for the modify command tests.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/cmd/testing/session_fixture.h"
#include "engine/session/operations.h"

namespace quodra::engine::testing {

using V3 = geom::Vec3;

struct ModifyFixture : SessionFixture {
  doc::Line line_of(doc::Handle h) { return *entity(h)->kind.get_if<doc::Line>(); }
};

}  // namespace quodra::engine::testing
