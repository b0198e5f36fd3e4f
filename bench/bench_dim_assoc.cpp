// Associative dimensions following their lines: a MOVE of 10,000 lines, each measured
// by a dimension attached to both its ends, through the structured call, with the
// after-change update that moves every dimension.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/session/operations.h"

namespace {

using namespace quodra;

// Holds a session with n lines and n dimensions, along with what is needed to rewind it between
// runs. The lines are selected but the dimensions are not, so a dimension can follow only through
// its association.
struct AssocSetup {
  engine::Session s = engine::new_session();
  engine::DrawingPtr original;
  doc::Handle first_dimension{};

  explicit AssocSetup(int n) {
    engine::new_drawing_document(s, false);
    engine::DocumentSlot& doc = *s.current_document();
    doc::Drawing& d = doc::drawing_make_mut(doc.drawing);
    std::vector<doc::Handle> lines;
    lines.reserve(n);
    for (int i = 0; i < n; ++i) {
      const double x = (i % 100) * 20.0, y = (i / 100) * 20.0;
      const doc::Handle line =
          *doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Line{{x, y, 0}, {x + 10, y, 0}});
      lines.push_back(line);
      doc::Dimension dim;
      dim.kind.v = doc::DimKind::Linear{};
      // The measured points lie exactly on the line's start and end, the same two snaps the
      // associations below name, so every dimension agrees with its line before the move.
      dim.p13 = {x, y, 0};
      dim.p14 = {x + 10, y, 0};
      dim.defpt = {x + 10, y + 5, 0};
      dim.text_mid = {x + 5, y + 5, 0};
      dim.measurement = 10;
      dim.assoc = {doc::DimAssoc{"p13", line, doc::DimSnap{doc::DimSnap::Start{}}},
                   doc::DimAssoc{"p14", line, doc::DimSnap{doc::DimSnap::End{}}}};
      const doc::Handle h = *doc::add_entity(d, doc::Space::model(), doc::default_common(), std::move(dim));
      if (i == 0) first_dimension = h;
    }
    // The move's arguments carry only a delta, so the selection is what names the lines. It is set
    // once here, and reset() does not touch it.
    doc.selection = std::move(lines);
    // Taken after the last entity is added, so that reset() brings back the full drawing without
    // rebuilding it.
    original = doc.drawing;
  }

  // Without this the moves would add up from run to run, with the first dimension at 3.5, then 7,
  // then 10.5, and undo data would carry over as well.
  void reset() {
    engine::DocumentSlot& doc = *s.current_document();
    doc.drawing = original;
    doc.undo = {};
  }
};

void BM_MoveLinesOfAssociativeDimensions(benchmark::State& state) {
  AssocSetup setup(static_cast<int>(state.range(0)));
  const nlohmann::json args = {{"delta", {3.5, -2.25}}};
  double followed_x = 0;
  for (auto _ : state) {
    state.PauseTiming();
    setup.reset();
    state.ResumeTiming();
    auto r = engine::run_command_handler(setup.s, "move", args);
    benchmark::DoNotOptimize(r);
    state.PauseTiming();
    // Looked up while the clock is stopped. The first line starts at x = 0, so p13.x equals the
    // delta's x after one move, and would stay 0 if the dimension were left behind.
    const doc::SharedEntity* e = doc::entity_by_handle(*setup.s.current_document()->drawing, setup.first_dimension);
    followed_x = (*e)->kind.get_if<doc::Dimension>()->p13.x;
    state.ResumeTiming();
  }
  // 3.5 when the dimension followed its line.
  state.counters["p13_x"] = followed_x;
}
BENCHMARK(BM_MoveLinesOfAssociativeDimensions)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
