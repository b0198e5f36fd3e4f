// Writing sheets as one PDF document, with the retry that draws text as outlines.
#include "io/export/pdf_document.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>
#include <thread>
#include <unordered_set>

#include <fmt/format.h>
#include <tbb/parallel_for.h>
#include <tbb/task_group.h>

#include "base/ascii.h"
#include "base/utf8.h"
#include "io/export/export_options.h"
#include "io/export/pdf_sheet.h"
#include "io/export/plot_progress.h"

namespace quodra::io {

namespace {

// Turns the sheets of one or more drawings into a single PDF. The public entry points lead to
// write_pdf_drawing_sheets_to, which checks the request and then runs write_pdf_document, a
// wrapper that turns exceptions from write_document into error values. An attempt that wrote text
// with fonts and failed on a font or internally is run once more with text as outlines, after the
// sink is restarted. Within an attempt, sheets are prepared in parallel but pages are written in
// order, sharing one document and one font cache, while links and layer groups are gathered per
// drawing.
constexpr std::size_t kMaxTitleChars = 1000;
constexpr std::size_t kMaxFailureChars = 1024;
constexpr std::size_t kMaxHyperlinkBytes = 2048;

// Besides cutting long messages, this sets the error kind that write_pdf_drawing_sheets_to accepts
// as a reason to retry with outlines.
PdfAttemptError internal(std::string_view what) {
  return PdfError{PdfInternalFailure{std::string(base::first_chars(what, kMaxFailureChars))}};
}

// A private copy with every layer that is off (and not frozen) switched on, or none
// when no layer needs it.
std::optional<doc::Drawing> with_off_layers_on(const doc::Drawing& drawing) {
  bool any = std::any_of(drawing.layers.begin(), drawing.layers.end(), [](const doc::Layer& l) { return !l.on && !l.frozen; });
  if (!any) return std::nullopt;
  doc::Drawing copy = drawing;
  for (doc::Layer& l : copy.layers)
    if (!l.frozen) l.on = true;
  return copy;
}

std::expected<void, PdfAttemptError> write_document(std::span<const DrawingSheets> parts, const ExportOptions& options,
                                                    bool outlines, base::ByteSink& sink, PlotProgress* progress) {
  std::string title = options.title;
  // An empty title falls back to the layout name of the first part's first sheet, and to "Model"
  // if that sheet is absent or names no layout.
  if (title.empty())
    title = parts.empty() || parts[0].sheets.empty() || !parts[0].sheets[0].layout ? "Model" : *parts[0].sheets[0].layout;
  title = std::string(base::first_chars(title, kMaxTitleChars));

  auto cancelled = [&] { return progress && progress->cancelled(); };
  if (progress) progress->pages_done.store(0, std::memory_order_relaxed);  // a retry counts again
  PdfDocument pdf(options.compress, title, "Quodra", "Quodra");
  PdfFontCache fonts;
  fonts.enabled = !outlines;
  bool any_layers = false;
  for (const DrawingSheets& part : parts) {
    std::optional<doc::Drawing> copy;
    if (options.layers && options.off_layers) copy = with_off_layers_on(*part.drawing);
    const doc::Drawing& render_from = copy ? *copy : *part.drawing;
    const std::vector<PdfLink> links = collect_pdf_links(render_from, options);
    // Layer indices are a drawing's own: each drawing gets its own PDF layers.
    LayerGroupMap layers;
    // Sheets are rendered side by side, a batch at a time so that only a few rendered
    // sheets are held at once; pages are written one after the other in sheet order,
    // and the next batch renders while the pages of this one are written.
    const std::size_t batch = std::max<std::size_t>(1, std::min<std::size_t>(8, std::thread::hardware_concurrency()));
    using Batch = std::vector<std::optional<std::expected<PreparedSheet, std::string>>>;
    // Prepares up to batch sheets starting at first, which must not exceed the sheet count because
    // the subtraction is unsigned. With 10 sheets and a batch of 4, the calls start at 0, 4 and 8,
    // and the last prepares 2.
    auto prepare_batch = [&](std::size_t first) {
      Batch prepared(std::min(batch, part.sheets.size() - first));
      // Tasks need no lock: the vector already has its full size and each task writes only its own
      // slot.
      tbb::parallel_for(std::size_t{0}, prepared.size(), [&](std::size_t i) {
        const PlotSheet& s = part.sheets[first + i];
        prepared[i] = prepare_pdf_sheet(render_from, s.layout, s.options, links, progress ? progress->stop : nullptr);
      });
      return prepared;
    };
    Batch current = part.sheets.empty() ? Batch{} : prepare_batch(0);
    for (std::size_t first = 0; first < part.sheets.size(); first += batch) {
      // The declaration order matters: locals are destroyed in reverse, so wait_ahead waits first,
      // then the group goes, and next, which the task writes to, goes last.
      Batch next;
      tbb::task_group ahead;
      // Whatever way this batch ends, the one rendering ahead is waited for before the
      // things it reads go away; a failure of its own shows when it is waited for below.
      struct WaitAhead {
        tbb::task_group& group;
        ~WaitAhead() {
          try {
            group.wait();
          } catch (...) {
          }
        }
      } wait_ahead{ahead};
      // The start index is copied into the task while the rest is captured by reference. After the
      // last batch nothing is started, so next stays empty.
      if (first + batch < part.sheets.size()) ahead.run([&, from = first + batch] { next = prepare_batch(from); });
      for (auto& p : current) {
        // A stopped render left its sheet short: it is never written.
        if (cancelled()) return std::unexpected(PdfAttemptError{std::string(kPlotCancelled)});
        // A sheet that could not be prepared yields plain text rather than a PdfError, so it does
        // not lead to the outline retry.
        if (!*p) return std::unexpected(PdfAttemptError{p->error()});
        // Groups are registered before the page that refers to them is written. The original
        // drawing is passed, not the copy, so a layer switched on just for rendering still enters
        // the PDF with its real off state; the copy keeps the layer order, so the indices fit
        // both.
        register_sheet_layers(layers, pdf, *part.drawing, (*p)->used_layers);
        if (auto r = write_pdf_page(pdf, **p, layers, fonts); !r) return std::unexpected(PdfAttemptError{r.error()});
        // Frees the rendered sheet as soon as its page is written, which keeps memory down while
        // the next batch renders.
        p.reset();
        if (progress) progress->pages_done.fetch_add(1, std::memory_order_relaxed);
      }
      // Must come before next is moved, since the task may still be filling it. An exception from
      // that task is rethrown here.
      ahead.wait();
      current = std::move(next);
    }
    // The layer map ends with this drawing, so the flag carries the result on to the check after
    // the loop.
    any_layers = any_layers || !layers.empty();
  }
  if (cancelled()) return std::unexpected(PdfAttemptError{std::string(kPlotCancelled)});
  if (pdf.page_count() == 1 && any_layers) pdf.open_with_layers_panel();
  try {
    if (auto done = pdf.finish_to(sink); !done) return std::unexpected(PdfAttemptError{PdfError{done.error()}});
    return {};
  } catch (const std::exception& e) {
    return std::unexpected(internal(e.what()));
  }
}

}  // namespace

// Nothing escapes: a broken invariant or exhausted memory anywhere in the document
// becomes an internal failure, and whatever was built is dropped.
std::expected<void, PdfAttemptError> write_pdf_document(std::span<const DrawingSheets> parts,
                                                        const ExportOptions& options, bool text_as_outlines,
                                                        base::ByteSink& sink, PlotProgress* progress) {
  try {
    return write_document(parts, options, text_as_outlines, sink, progress);
  } catch (const std::exception& e) {
    return std::unexpected(internal(e.what()));
  } catch (...) {
    return std::unexpected(internal("non-string panic payload"));
  }
}

std::string pdf_error_text(const PdfError& e) {
  if (const auto* w = std::get_if<PdfWriterError>(&e)) return w->description;
  return fmt::format("PDF export failed internally: {}", std::get<PdfInternalFailure>(e).message);
}

// Plain text errors, such as the cancellation message, pass through without a prefix.
std::string pdf_failure_message(const PdfAttemptError& e) {
  if (const auto* p = std::get_if<PdfError>(&e)) return fmt::format("PDF export failed: {}", pdf_error_text(*p));
  return std::get<std::string>(e);
}

OutputBytes write_pdf_drawing_sheets(std::span<const DrawingSheets> parts, const ExportOptions& options,
                                     PlotProgress* progress) {
  base::VectorSink sink;
  return gathered_bytes(write_pdf_drawing_sheets_to(sink, parts, options, progress), sink);
}

OutputDone write_pdf_drawing_sheets_to(base::ByteSink& sink, std::span<const DrawingSheets> parts,
                                       const ExportOptions& options, PlotProgress* progress) {
  auto fail = [](std::string text) { return std::unexpected(OutputError{OutputMessage{std::move(text)}}); };
  // The whole request is checked before the first attempt, so a refused one leaves the sink
  // untouched. Sheets are counted across all parts, and the limit applies to their sum.
  std::size_t count = 0;
  for (const DrawingSheets& part : parts) {
    count += part.sheets.size();
    for (const PlotSheet& s : part.sheets)
      if (s.options.offset_mm && !offset_is_valid(*s.options.offset_mm))
        return fail("plot offset must contain two finite values within ±100000 mm");
  }
  if (count == 0) return fail("there are no sheets to plot");
  if (count > kMaxPdfSheets) return fail(fmt::format("at most {} sheets fit in one PDF", kMaxPdfSheets));
  auto attempt = [&](bool outlines) { return write_pdf_document(parts, options, outlines, sink, progress); };
  const bool outlines = options.text_as_geometry;
  auto first = attempt(outlines);
  if (first) return {};
  bool retry = false;
  // If the first attempt already used outlines, a second would repeat it, so there is no retry.
  // The order of the two tests matters: std::get would throw if the error held an internal failure
  // instead of a writer error.
  if (!outlines)
    if (const auto* p = std::get_if<PdfError>(&first.error()))
      retry = std::holds_alternative<PdfInternalFailure>(*p) || std::get<PdfWriterError>(*p).font;
  if (retry) {
    // What the first attempt handed on (if anything) is dropped before the second.
    if (!sink.restart()) return fail(pdf_failure_message(PdfError{PdfWriterError{false, std::string(base::kOutputNotTaken)}}));
    // When this attempt fails too, its error is the one reported and the first is dropped.
    auto second = attempt(true);
    if (second) return {};
    return fail(pdf_failure_message(second.error()));
  }
  return fail(pdf_failure_message(first.error()));
}

OutputBytes write_pdf_pages(const doc::Drawing& drawing, std::span<const PlotSheet> sheets,
                            const ExportOptions& options, PlotProgress* progress) {
  // The part only points at the drawing and its sheets; it stays alive until the call returns.
  const DrawingSheets part{&drawing, sheets};
  return write_pdf_drawing_sheets(std::span(&part, 1), options, progress);
}

OutputDone write_pdf_pages_to(base::ByteSink& sink, const doc::Drawing& drawing, std::span<const PlotSheet> sheets,
                              const ExportOptions& options, PlotProgress* progress) {
  const DrawingSheets part{&drawing, sheets};
  return write_pdf_drawing_sheets_to(sink, std::span(&part, 1), options, progress);
}

std::optional<PdfLink> entity_hyperlink(const doc::Entity& e) {
  const auto& x = e.common.xdata();
  auto it = std::find_if(x.begin(), x.end(), [](const doc::RawTag& t) {
    return t.code == 1001 && base::ascii_iequal(base::trim_unicode(t.value), "PE_URL");
  });
  if (it == x.end()) return std::nullopt;
  // Looks no further than the next 1001 tag, where another application's data begins. The first
  // 1000 string decides: the tags 1001 PE_URL, 1070 1, 1000 page.html give page.html, while an
  // empty or overlong first string gives no link even if more strings follow.
  for (++it; it != x.end() && it->code != 1001; ++it) {
    if (it->code != 1000) continue;
    std::string_view url = base::trim_unicode(it->value);
    if (url.empty() || url.size() > kMaxHyperlinkBytes) return std::nullopt;
    return PdfLink{e.handle.value, std::string(url)};
  }
  return std::nullopt;
}

std::vector<PdfLink> collect_pdf_links(const doc::Drawing& drawing, const ExportOptions& options) {
  // Links from the options come first and are capped at the limit, so they take precedence over
  // those stored in the drawing.
  std::vector<PdfLink> out(options.links.begin(),
                           options.links.begin() + static_cast<std::ptrdiff_t>(std::min(options.links.size(), kMaxPdfLinks)));
  if (!options.hyperlinks || out.size() >= kMaxPdfLinks) return out;
  std::unordered_set<std::uint64_t> explicit_handles;
  for (const PdfLink& l : out) explicit_handles.insert(l.handle);
  std::vector<PdfLink> stored;
  auto visit = [&](const doc::Entity& e) {
    if (explicit_handles.count(e.handle.value)) return;
    if (e.common.xdata().empty()) return;
    if (auto l = entity_hyperlink(e)) stored.push_back(std::move(*l));
  };
  drawing.model.for_each(visit);
  for (const auto& l : drawing.layouts) l.entities.for_each(visit);
  for (const auto& [name, block] : drawing.blocks)
    if (block) block->entities.for_each(visit);
  // Sorting by handle makes duplicates adjacent for unique. Being stable, it keeps the first one
  // visited, so model entities win over layouts and layouts over blocks: handles 9, 4, 9 become 4
  // and the earlier 9.
  std::stable_sort(stored.begin(), stored.end(), [](const PdfLink& a, const PdfLink& b) { return a.handle < b.handle; });
  stored.erase(std::unique(stored.begin(), stored.end(), [](const PdfLink& a, const PdfLink& b) { return a.handle == b.handle; }),
               stored.end());
  // Cannot wrap below zero, because a full list has already returned above.
  const std::size_t room = kMaxPdfLinks - out.size();
  for (std::size_t i = 0; i < stored.size() && i < room; ++i) out.push_back(std::move(stored[i]));
  return out;
}

void register_sheet_layers(LayerGroupMap& map, PdfDocument& doc, const doc::Drawing& drawing,
                           std::span<const std::uint32_t> used) {
  // Called for sheet after sheet with the same map, so a layer already present is skipped and gets
  // one group per drawing. Once the map is full, further layers get no group; indices beyond the
  // layer table are passed over.
  for (std::uint32_t index : used) {
    if (map.size() >= kMaxPdfLayers) return;
    if (map.count(index) || index >= drawing.layers.size()) continue;
    const doc::Layer& l = drawing.layers[index];
    map.emplace(index, doc.add_layer(std::string(base::first_chars(l.name, 1000)), l.on));
  }
}

}  // namespace quodra::io
