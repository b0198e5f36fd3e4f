// The modify fixture with polyline builders and readers, for the PEDIT tests.
#pragma once

#include <cmath>
#include <string_view>
#include <vector>

#include "doc/header_vars.h"
#include "engine/cmd/modify/modify_test_support.h"
#include "engine/session/session.h"

namespace quodra::engine::testing {

struct PeditFixture : ModifyFixture {
  doc::Handle poly(std::vector<geom::Vec2> pts, bool closed = false, std::vector<double> bulges = {},
                   std::string layer = "0") {
    doc::LwPolyline pl;
    for (std::size_t i = 0; i < pts.size(); ++i) pl.vertices.push_back({pts[i], i < bulges.size() ? bulges[i] : 0});
    pl.closed = closed;
    return add(pl, std::move(layer));
  }
  doc::LwPolyline pl_of(doc::Handle h) {
    const doc::Entity* e = entity(h);
    EXPECT_TRUE(e && e->kind.is<doc::LwPolyline>());
    return e && e->kind.is<doc::LwPolyline>() ? *e->kind.get_if<doc::LwPolyline>() : doc::LwPolyline{};
  }
  std::vector<geom::Vec2> points_of(doc::Handle h) {
    std::vector<geom::Vec2> out;
    for (const geom::PolyVertex& v : pl_of(h).vertices) out.push_back(v.p);
    return out;
  }
  HandlerResult pedit(doc::Handle h, std::string_view option, Json more = Json::object()) {
    more["handle"] = hex(h);
    more["option"] = std::string(option);
    return call("pedit", more);
  }
  /// The call fails with a text holding the message and leaves the drawing as it was.
  void expect_refused(const Json& args, std::string_view message) {
    const DrawingPtr before = doc().drawing;
    auto r = call("pedit", args);
    ASSERT_FALSE(r) << args.dump();
    EXPECT_NE(r.error().text().find(message), std::string::npos) << r.error().text();
    EXPECT_EQ(doc().drawing, before) << args.dump();
  }
  void set_var(std::string_view name, doc::HeaderValue v) {
    doc::set_header_var(doc::drawing_make_mut(doc().drawing).header, name, std::move(v));
  }
  void type(std::string_view line) { (void)submit_typed_line(s, line); }
  void enter() { (void)submit_input(s, CommandInput::enter()); }
  void click(double x, double y) { (void)submit_input(s, CommandInput::point(x, y)); }
  std::string prompt() {
    std::optional<Prompt> p = active_prompt(s);
    return p ? p->text : "";
  }
};

/// The unit directions in which the segment from a to b with that bulge leaves a and
/// arrives at b.
inline std::pair<geom::Vec2, geom::Vec2> bulge_tangents(geom::Vec2 a, geom::Vec2 b, double bulge) {
  const double half = 2 * std::atan(bulge);  // half the included angle
  const geom::Vec2 c = geom::unit_or_zero(b - a);
  auto turn = [](geom::Vec2 v, double t) {
    return geom::Vec2{v.x * std::cos(t) - v.y * std::sin(t), v.x * std::sin(t) + v.y * std::cos(t)};
  };
  return {turn(c, -half), turn(c, half)};
}

}  // namespace quodra::engine::testing
