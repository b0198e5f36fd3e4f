// Test fixture of the hatch commands: a session with one drawing and builders of the
// small boundaries the tests hatch.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/entity_store.h"
#include "doc/header_vars.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"

namespace quodra::engine::hatch_test {

struct HatchFixture : ::testing::Test {
  Session s = new_session();
  void SetUp() override { new_drawing_document(s, false); }

  DocumentSlot& doc() { return *s.current_document(); }
  const doc::Drawing& drawing() { return *doc().drawing; }
  doc::Drawing& edit() { return doc::drawing_make_mut(doc().drawing); }

  doc::Handle add(doc::EntityKind k) { return *doc::add_entity(edit(), doc::Space::model(), doc::default_common(), std::move(k)); }
  doc::Handle rect(double x0, double y0, double x1, double y1) {
    doc::LwPolyline p;
    p.vertices = {{{x0, y0}, 0, 0, 0}, {{x1, y0}, 0, 0, 0}, {{x1, y1}, 0, 0, 0}, {{x0, y1}, 0, 0, 0}};
    p.closed = true;
    return add(p);
  }
  doc::Handle circle(double x, double y, double r) { return add(doc::Circle{{x, y, 0}, r}); }
  doc::Handle line(double x0, double y0, double x1, double y1) { return add(doc::Line{{x0, y0, 0}, {x1, y1, 0}}); }
  void set_var(std::string_view name, doc::HeaderValue v) { doc::set_header_var(edit().header, name, std::move(v)); }

  const doc::Entity* entity(doc::Handle h) {
    const doc::SharedEntity* e = doc::store_entity_by_handle(drawing().model, h);
    return e ? e->get() : nullptr;
  }
  const doc::Hatch* hatch(doc::Handle h) {
    const doc::Entity* e = entity(h);
    return e ? e->kind.get_if<doc::Hatch>() : nullptr;
  }
  std::size_t count() { return drawing().model.count(); }
  std::size_t hatch_count() {
    std::size_t n = 0;
    drawing().model.for_each([&](const doc::Entity& e) { n += e.kind.is<doc::Hatch>(); });
    return n;
  }
  HandlerResult call(std::string_view id, const Json& args) { return run_command_handler(s, id, args); }
  Outcome typed(std::string_view line) { return submit_typed_line(s, line); }
  bool echoed(std::string_view text) { return std::find(s.history.begin(), s.history.end(), text) != s.history.end(); }
};

inline doc::Handle handle_of(const Json& hex) { return *doc::parse_hex_handle(hex.get<std::string>()); }

}  // namespace quodra::engine::hatch_test
