// A session with one new drawing and small builders, for the wipeout family's tests.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"

namespace quodra::engine::testing {

struct WipeoutFixture : ::testing::Test {
  Session s = new_session();
  void SetUp() override { new_drawing_document(s, false); }
  DocumentSlot& doc() { return *s.current_document(); }
  const doc::Drawing& drawing() { return *doc().drawing; }
  doc::Handle add(doc::EntityKind k, std::string layer = "0") {
    doc::Drawing& d = doc::drawing_make_mut(doc().drawing);
    doc::ensure_layer(d, layer);
    doc::Common c = doc::default_common();
    c.layer = std::move(layer);
    return *doc::add_entity(d, doc::Space::model(), c, std::move(k));
  }
  doc::Handle polyline(std::vector<geom::Vec2> points, bool closed, double bulge = 0, std::string layer = "0") {
    doc::LwPolyline p;
    p.closed = closed;
    for (geom::Vec2 v : points) p.vertices.push_back(geom::PolyVertex{v});
    p.vertices.back().bulge = bulge;
    return add(std::move(p), std::move(layer));
  }
  void lock_layer(const std::string& name) {
    doc::Drawing& d = doc::drawing_make_mut(doc().drawing);
    for (doc::Layer& l : d.layers)
      if (l.name == name) l.locked = true;
  }
  const doc::Entity* entity(doc::Handle h) {
    const doc::SharedEntity* e = doc::entity_by_handle(drawing(), h);
    return e ? e->get() : nullptr;
  }
  std::vector<const doc::Entity*> all() {
    std::vector<const doc::Entity*> out;
    drawing().model.for_each([&](const doc::Entity& e) { out.push_back(&e); });
    return out;
  }
  std::optional<std::int64_t> header_int(std::string_view name) {
    const doc::HeaderValue* v = doc::header_var(drawing().header, name);
    return v ? doc::header_value_as_int(*v) : std::nullopt;
  }
  HandlerResult call(std::string_view id, const Json& args) { return run_command_handler(s, id, args); }
  std::string hex(doc::Handle h) { return doc::handle_hex(h); }
  doc::Handle handle_of(const Json& hexed) { return *doc::parse_hex_handle(hexed.get<std::string>()); }
  std::string last_echo() { return s.history.empty() ? "" : s.history.back(); }
  void type(std::string_view line) { (void)submit_typed_line(s, line); }
  void input(CommandInput in) { (void)submit_input(s, std::move(in)); }
  void pick(doc::Handle h, geom::Vec2 at = {}) { input(CommandInput{CommandInput::Pick{PickRecord{h, at}}}); }
  std::size_t undo_steps() { return doc().undo.steps.size(); }
};

}  // namespace quodra::engine::testing
