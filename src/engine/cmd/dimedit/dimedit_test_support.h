// A session with one new drawing and builders of dimensions and plain objects, for the
// dimension-edit family's tests, and the half turn they measure angles in.
#pragma once

#include <numbers>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/entity_edits.h"
#include "doc/header_vars.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"

namespace quodra::engine::testing {

// Gives each test a session holding one new drawing, opened by SetUp before the test body runs.
// The builders write straight into that drawing rather than through a command, and hand back the
// handle by which the test later names the object. A test then acts either through call, which
// runs a handler on JSON arguments, or through type, input, pick and point, which feed a command
// as a user would. The outcome is read back from the drawing, the echoed history and the undo
// list.
inline constexpr double kPi = std::numbers::pi;

struct DimeditFixture : ::testing::Test {
  Session s = new_session();
  void SetUp() override { new_drawing_document(s, false); }
  DocumentSlot& doc() { return *s.current_document(); }
  const doc::Drawing& drawing() { return *doc().drawing; }
  // The layer is created before the entity that names it, and `layer` is moved only after that
  // use. The new handle is dereferenced unchecked, so a failed add is not reported as a test
  // failure here.
  doc::Handle add(doc::EntityKind k, std::string layer = "0") {
    doc::Drawing& d = doc::drawing_make_mut(doc().drawing);
    doc::ensure_layer(d, layer);
    doc::Common c = doc::default_common();
    c.layer = std::move(layer);
    return *doc::add_entity(d, doc::Space::model(), c, std::move(k));
  }
  /// A horizontal linear dimension of p13–p14 with its line at height `line_y`.
  doc::Handle linear(geom::Vec2 p13, geom::Vec2 p14, double line_y, std::string layer = "0", double rotation = 0) {
    // With p13 (0,0), p14 (10,0) and line_y 5, defpt becomes (10,5), text_mid (5,5) and
    // measurement 10. The measurement is the distance along x whatever `rotation` says.
    doc::Dimension d;
    d.kind = doc::DimKind{doc::DimKind::Linear{rotation}};
    d.p13 = {p13.x, p13.y, 0};
    d.p14 = {p14.x, p14.y, 0};
    d.defpt = {p14.x, line_y, 0};
    d.text_mid = {(p13.x + p14.x) / 2, line_y, 0};
    d.measurement = std::fabs(p14.x - p13.x);
    d.block = "*D1";
    return add(std::move(d), std::move(layer));
  }
  // The point on the circle lies at angle zero and the text halfway to it: center (2,3) with r 4
  // gives p15 (6,3) and text_mid (4,3).
  doc::Handle radius_dim(geom::Vec2 center, double r) {
    doc::Dimension d;
    d.kind = doc::DimKind{doc::DimKind::Radius{}};
    d.defpt = {center.x, center.y, 0};
    d.p15 = {center.x + r, center.y, 0};
    d.text_mid = {center.x + r / 2, center.y, 0};
    d.measurement = r;
    return add(std::move(d));
  }
  doc::Handle line(geom::Vec2 a, geom::Vec2 b, std::string layer = "0") {
    return add(doc::Line{{a.x, a.y, 0}, {b.x, b.y, 0}}, std::move(layer));
  }
  // A name that matches no layer changes nothing, so build something on the layer first.
  void lock_layer(const std::string& name) {
    doc::Drawing& d = doc::drawing_make_mut(doc().drawing);
    for (doc::Layer& l : d.layers)
      if (l.name == name) l.locked = true;
  }
  // The handle must belong to a dimension of this drawing, since neither the lookup nor the kind
  // is checked.
  const doc::Dimension& dim(doc::Handle h) { return *(*doc::entity_by_handle(drawing(), h))->kind.get_if<doc::Dimension>(); }
  /// The stored dimension made writable, for setting up a case.
  doc::Dimension& edit_dim(doc::Handle h) {
    return *doc::entity_for_edit(doc::drawing_make_mut(doc().drawing), h).value()->kind.get_if<doc::Dimension>();
  }
  const doc::Entity* entity(doc::Handle h) {
    const doc::SharedEntity* e = doc::entity_by_handle(drawing(), h);
    return e ? e->get() : nullptr;
  }
  // Looks in model space only. The pointers lead into the stored entities, so read them before the
  // next edit.
  template <class K>
  std::vector<const K*> all_of() {
    std::vector<const K*> out;
    drawing().model.for_each([&](const doc::Entity& e) {
      if (const K* k = e.kind.get_if<K>()) out.push_back(k);
    });
    return out;
  }
  HandlerResult call(std::string_view id, const Json& args) { return run_command_handler(s, id, args); }
  // A call that succeeds yields its result behind "no error: ", so a failed comparison shows what
  // came back.
  std::string error_of(std::string_view id, const Json& args) {
    HandlerResult r = call(id, args);
    return r ? "no error: " + r->dump() : r.error().text();
  }
  std::string hex(doc::Handle h) { return doc::handle_hex(h); }
  Json hexes(std::initializer_list<doc::Handle> hs) {
    Json out = Json::array();
    for (doc::Handle h : hs) out.push_back(hex(h));
    return out;
  }
  doc::Handle handle_of(const Json& hexed) { return *doc::parse_hex_handle(hexed.get<std::string>()); }
  std::string last_echo() { return s.history.empty() ? "" : s.history.back(); }
  bool echoed(std::string_view text) {
    for (const std::string& line : s.history)
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
  // The step's result is dropped here and in input; check the history, running() or the drawing
  // instead.
  void type(std::string_view line) { (void)submit_typed_line(s, line); }
  void input(CommandInput in) { (void)submit_input(s, std::move(in)); }
  void pick(std::vector<doc::Handle> hs) { input(CommandInput::handles(std::move(hs))); }
  void point(double x, double y) { input(CommandInput::point(x, y)); }
  bool running() { return s.running.has_value(); }
  std::size_t undo_steps() { return doc().undo.steps.size(); }
};

}  // namespace quodra::engine::testing
