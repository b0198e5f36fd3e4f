// A session with one new drawing and small builders, for the array command tests.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/cmd/testing/session_fixture.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"

namespace quodra::engine::testing {

struct ArrayFixture : SessionFixture {
  doc::Handle point(double x, double y, std::string layer = "0") { return add(doc::Point{{x, y, 0}}, std::move(layer)); }
};

}  // namespace quodra::engine::testing
