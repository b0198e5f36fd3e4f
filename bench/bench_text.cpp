// Text layout speed: many single-line texts and MText paragraphs, in the stroke font and in
// an outline font, with the glyph outline cache cold and warm.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "text/font_catalog.h"
#include "text/glyph_cache.h"
#include "text/mtext_layout.h"
#include "text/mtext_outlines.h"
#include "text/text_placement.h"

namespace {

using namespace quodra::text;

// At i = 260 the text is "Room 260 %%c10 AREA=12.5m%%d". The %%c and %%d codes stand for the
// diameter and degree signs, so each layout also has codes to translate. The strings all differ,
// but they draw on a small set of glyphs.
std::vector<std::string> single_line_texts() {
  std::vector<std::string> texts;
  texts.reserve(10000);
  for (int i = 0; i < 10000; ++i)
    texts.push_back("Room " + std::to_string(i) + " %%c" + std::to_string(i % 250) + " AREA=12.5m%%d");
  return texts;
}

// Mixes the MText codes that change layout: a braced group with its own font and height, paragraph
// breaks, a stacked fraction, colours, a non-breaking space and underlining. The Greek letters and
// the dash add characters beyond ASCII. At i = 45 it reads "Note 45" and "detail 5".
std::string paragraph(int i) {
  return "{\\fDejaVu Sans;\\H1.2x;Note " + std::to_string(i) +
         "}\\PThe wall is \\S1/2; thick; see \\C1;detail " + std::to_string(i % 40) +
         "\\C256; for the\\~joint.\\Pα β γ — \\Lunderlined\\l words wrap over several lines here.";
}

void layout_single_lines(benchmark::State& state, const std::optional<FontFace>& face, bool cold) {
  const auto texts = single_line_texts();
  TextParams params;
  params.height = 2.5;
  params.halign = 1;
  params.align_point = quodra::geom::Vec2{10, 10};
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      // Cleared once per pass, not per text, so even a cold pass reuses a glyph after its first
      // appearance. The pause keeps the clearing itself out of the time.
      glyph_cache().clear();
      state.ResumeTiming();
    }
    double sum = 0;
    // Summing the advances makes the result depend on every layout, so the compiler cannot drop
    // one.
    for (const std::string& t : texts) sum += text_outlines_with_box(face, t, params).advance;
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}

void BM_SingleLineStroke10k(benchmark::State& state) { layout_single_lines(state, std::nullopt, false); }
// The font is looked up while the arguments are evaluated, before the timed loop begins.
void BM_SingleLineOutlineCold10k(benchmark::State& state) { layout_single_lines(state, find_font("DejaVu Sans"), true); }
void BM_SingleLineOutlineWarm10k(benchmark::State& state) { layout_single_lines(state, find_font("DejaVu Sans"), false); }

void layout_paragraphs(benchmark::State& state, bool cold) {
  std::vector<std::string> contents;
  for (int i = 0; i < 1000; ++i) contents.push_back(paragraph(i));
  MTextLayoutInput in;
  in.height = 2.5;
  // The width is 24 times the text height, which is narrow enough for the longer paragraphs to
  // wrap.
  in.width = 60.0;
  in.attach = 1;
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      glyph_cache().clear();
      state.ResumeTiming();
    }
    std::size_t paths = 0;
    for (const std::string& c : contents) paths += layout_mtext_outlines(c, in).paths.size();
    benchmark::DoNotOptimize(paths);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_MTextParagraphsCold1k(benchmark::State& state) { layout_paragraphs(state, true); }
void BM_MTextParagraphsWarm1k(benchmark::State& state) { layout_paragraphs(state, false); }

}  // namespace

// Benchmarks run in the order registered, so each cold run leaves the glyph cache filled for the
// warm run after it. A warm run picked alone by a filter fills the cache in its own first pass.
BENCHMARK(BM_SingleLineStroke10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SingleLineOutlineCold10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SingleLineOutlineWarm10k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MTextParagraphsCold1k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MTextParagraphsWarm1k)->Unit(benchmark::kMillisecond);
