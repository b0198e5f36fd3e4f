// The hatch dialog's live preview: one internal point picked inside a room whose outline
// has 10,000 segments, up to the display list the canvas paints for the preview.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "doc/drawing.h"
#include "engine/cmd/hatch/hatch_pick.h"
#include "engine/session/operations.h"
#include "render/render_options.h"
#include "ui/canvas/entity_lists.h"

namespace {

using namespace quodra;

// A closed polyline of n straight segments round a wavy circle of radius about 100.
engine::Session wavy_room_session(int n) {
  engine::Session s = engine::new_session();
  engine::new_drawing_document(s, false);
  doc::Drawing& d = doc::drawing_make_mut(s.current_document()->drawing);
  doc::LwPolyline room;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * i / n;
    const double r = 100 + 2 * std::sin(40 * a);
    room.vertices.push_back({{r * std::cos(a), r * std::sin(a)}, 0, 0, 0});
  }
  room.closed = true;
  (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), room);
  return s;
}

// The options the canvas paints a preview with, for a view 240 units high (the room
// with a margin) in a canvas 800 pixels high.
render::RenderOptions canvas_preview_options() {
  const double pixels_per_unit = 800.0 / 240.0;
  render::RenderOptions o;
  o.pixel_size = 0.5 / pixels_per_unit;
  o.curve_tolerance = 0.5 / pixels_per_unit;
  return o;
}

void BM_HatchPreviewOfPickedPoint(benchmark::State& state) {
  engine::Session s = wavy_room_session(static_cast<int>(state.range(0)));
  const render::RenderOptions options = canvas_preview_options();
  for (auto _ : state) {
    engine::HatchPickCommand pick;
    (void)pick.input(s, engine::CommandInput::keyword("Points"));
    (void)pick.input(s, engine::CommandInput::point(0, 0));
    const std::vector<doc::EntityKind> preview = pick.preview(s, {0, 0});
    if (preview.size() != 1) state.SkipWithError("no preview");
    std::vector<doc::Entity> entities(1);
    entities[0].kind = preview.front();
    benchmark::DoNotOptimize(ui::render_entity_slice(*s.current_document()->drawing, entities, options));
  }
}
BENCHMARK(BM_HatchPreviewOfPickedPoint)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
