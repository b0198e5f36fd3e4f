// A session with one new drawing and small builders, for the array command tests.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"

namespace quodra::engine::testing {

struct ArrayFixture : ::testing::Test {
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
  doc::Handle line(double ax, double ay, double bx, double by, std::string layer = "0") {
    return add(doc::Line{{ax, ay, 0}, {bx, by, 0}}, std::move(layer));
  }
  doc::Handle point(double x, double y, std::string layer = "0") { return add(doc::Point{{x, y, 0}}, std::move(layer)); }
  void lock_layer(const std::string& name) {
    doc::Drawing& d = doc::drawing_make_mut(doc().drawing);
    doc::ensure_layer(d, name);
    for (doc::Layer& l : d.layers)
      if (l.name == name) l.locked = true;
  }
  const doc::Entity* entity(doc::Handle h) {
    const doc::SharedEntity* e = doc::entity_by_handle(drawing(), h);
    return e ? e->get() : nullptr;
  }
  HandlerResult call(std::string_view id, const Json& args) { return run_command_handler(s, id, args); }
  std::string hex(doc::Handle h) { return doc::handle_hex(h); }
  doc::Handle handle_of(const Json& hexed) { return *doc::parse_hex_handle(hexed.get<std::string>()); }
  std::string last_echo() { return s.history.empty() ? "" : s.history.back(); }
  std::size_t model_count() { return drawing().model.count(); }
};

}  // namespace quodra::engine::testing
