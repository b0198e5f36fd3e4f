// A session with one new drawing and builders for the fillet and chamfer tests.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "engine/session/operations.h"

namespace quodra::engine::testing {

struct FilletFixture : ::testing::Test {
  Session s = new_session();
  void SetUp() override { new_drawing_document(s, false); }
  DocumentSlot& doc() { return *s.current_document(); }
  doc::Handle add(doc::EntityKind k, std::string layer = "0") {
    doc::Drawing& d = doc::drawing_make_mut(doc().drawing);
    doc::ensure_layer(d, layer);
    doc::Common c = doc::default_common();
    c.layer = std::move(layer);
    return *doc::add_entity(d, doc::Space::model(), c, std::move(k));
  }
  doc::Handle line(double ax, double ay, double bx, double by, std::string layer = "0") {
    return add(doc::Line{{ax, ay, 0}, {bx, by, 0}}, std::move(layer));
  }
  doc::Handle polyline(std::vector<geom::Vec2> points, bool closed) {
    doc::LwPolyline pl;
    for (geom::Vec2 p : points) pl.vertices.push_back({p, 0, 0, 0});
    pl.closed = closed;
    return add(pl);
  }
  void set_var(std::string_view name, doc::HeaderValue v) {
    doc::set_header_var(doc::drawing_make_mut(doc().drawing).header, name, std::move(v));
  }
  void lock_layer(const std::string& name) {
    doc::Drawing& d = doc::drawing_make_mut(doc().drawing);
    doc::ensure_layer(d, name);
    for (doc::Layer& l : d.layers)
      if (l.name == name) l.locked = true;
  }
  const doc::Entity* entity(doc::Handle h) {
    const doc::SharedEntity* e = doc::entity_by_handle(*doc().drawing, h);
    return e ? e->get() : nullptr;
  }
  template <class T>
  T kind_of(doc::Handle h) {
    return *entity(h)->kind.get_if<T>();
  }
  HandlerResult call(std::string_view id, const Json& args) { return run_command_handler(s, id, args); }
  std::string hex(doc::Handle h) { return doc::handle_hex(h); }
  doc::Handle handle_of(const Json& hexed) { return *doc::parse_hex_handle(hexed.get<std::string>()); }
  std::string last_echo() { return s.history.empty() ? "" : s.history.back(); }
  void type(std::string_view line) { (void)submit_typed_line(s, line); }
  void enter() { (void)submit_input(s, CommandInput::enter()); }
  void click(double x, double y) { (void)submit_input(s, CommandInput::point(x, y)); }
};

}  // namespace quodra::engine::testing
