// Typing into a multiline text of 5,000 characters edited in place: one keystroke is a
// canvas frame that inserts the character, hands the contents to the session, lays the
// text out again, paints it with its caret and draws the formatting strip. A keystroke
// must cost under 16 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "ui/shell/keys.h"
#include "ui/canvas/test_canvas_for_tests.h"
#include "ui/textedit/sheet_text.h"

namespace {

using namespace quodra;

void BM_TypeIntoLongMText(benchmark::State& state) {
  ui::testing::TestCanvas c;
  doc::MText m;
  m.height = 2;
  m.width = 100;
  std::string contents;
  // Paragraphs of words with some formatting, 5,000 characters in all.
  for (int i = 0; contents.size() < 5000; ++i)
    contents += i % 7 == 0 ? "{\\fArial|b1;Bold} words of the note \\P" : "the wall is thick and the joint is sealed ";
  m.contents = contents.substr(0, 5000);
  c.add(m);
  c.frame();
  c.double_click(504, 428);
  if (!ui::sheet_text_active(*c.app)) {
    state.SkipWithError("the text did not open in the editor");
    return;
  }
  const std::size_t chars = ui::sheet_text_state(*c.app).edit->size();
  c.key(ui::kKeyHome, ui::Modifiers{.ctrl = true});
  for (int i = 0; i < 200; ++i) c.key(ui::kKeyRight);  // typing into the middle of the first lines
  for (auto _ : state) c.type("x");
  state.counters["chars"] = double(chars);
}
BENCHMARK(BM_TypeIntoLongMText)->Unit(benchmark::kMillisecond)->Iterations(100);

}  // namespace
