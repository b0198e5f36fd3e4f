// A session with one new drawing and the small builders the command families' tests
// share: adding entities, locking layers, reading entities back, structured calls and
// typed input.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"

namespace quodra::engine::testing {

// Starts each test with a fresh session that holds one new drawing, and offers short forms for
// changing that drawing directly or driving commands through calls and typed input. Direct changes
// go through edit, which obtains a writable drawing, and they add no undo step of their own. A
// fixture that overrides SetUp has to call this one first, because the helpers dereference the
// current document without a test.
struct SessionFixture : ::testing::Test {
  Session s = new_session();
  void SetUp() override { new_drawing_document(s, false); }

  DocumentSlot& doc() { return *s.current_document(); }
  const doc::Drawing& drawing() { return *doc().drawing; }
  doc::Drawing& edit() { return doc::drawing_make_mut(doc().drawing); }

  doc::Handle add(doc::EntityKind k, std::string layer = "0", double thickness = 0) {
    doc::Drawing& d = edit();
    doc::ensure_layer(d, layer);
    doc::Common c = doc::default_common();
    c.layer = std::move(layer);
    c.set_thickness(thickness);
    return *doc::add_entity(d, doc::Space::model(), c, std::move(k));
  }
  doc::Handle line(double ax, double ay, double bx, double by, std::string layer = "0") {
    return add(doc::Line{{ax, ay, 0}, {bx, by, 0}}, std::move(layer));
  }
  void lock_layer(const std::string& name) {
    doc::Drawing& d = edit();
    // Makes the layer if it is missing, so that the loop below finds one to lock.
    doc::ensure_layer(d, name);
    for (doc::Layer& l : d.layers)
      if (l.name == name) l.locked = true;
  }
  void set_var(std::string_view name, doc::HeaderValue v) { doc::set_header_var(edit().header, name, std::move(v)); }

  // Null when the drawing has no entity with that handle. The drawing keeps ownership, so ask
  // again after an edit rather than hold on to the pointer.
  const doc::Entity* entity(doc::Handle h) {
    const doc::SharedEntity* e = doc::entity_by_handle(drawing(), h);
    return e ? e->get() : nullptr;
  }
  std::size_t model_count() { return drawing().model.count(); }
  std::size_t undo_steps() { return doc().undo.steps.size(); }

  HandlerResult call(std::string_view id, const Json& args) { return run_command_handler(s, id, args); }
  std::string hex(doc::Handle h) { return doc::handle_hex(h); }
  doc::Handle handle_of(const Json& hexed) { return *doc::parse_hex_handle(hexed.get<std::string>()); }
  std::string last_echo() { return s.history.empty() ? "" : s.history.back(); }

  void type(std::string_view line) { (void)submit_typed_line(s, line); }
  void input(CommandInput in) { (void)submit_input(s, std::move(in)); }
  void enter() { input(CommandInput::enter()); }
  void click(double x, double y) { input(CommandInput::point(x, y)); }
  void pick(doc::Handle h, geom::Vec2 at = {}) { input(CommandInput{CommandInput::Pick{PickRecord{h, at}}}); }
};

}  // namespace quodra::engine::testing
