// Plot requests: the output choice, the PDF sheet lists and the public entries.
#include "io/export/plot_request.h"

#include <algorithm>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/json_text.h"
#include "io/export/export_options.h"
#include "io/export/pdf_document.h"
#include "io/export/pdf_sheet_lists.h"
#include "io/export/plot_progress.h"
#include "io/export/raster_export.h"
#include "io/export/sheet_geometry.h"
#include "io/export/svg_output.h"

namespace quodra::io {

using nlohmann::json;

namespace {

OutputError message(std::string text) { return OutputError{OutputMessage{std::move(text)}}; }

// A missing or non-numeric `resolution` is no error: it gives none, and plot_resolution then
// settles on 300 dots per inch.
std::optional<double> resolution_of(const json& args) {
  const json* r = json_member(args, "resolution");
  if (r && r->is_number()) return r->get<double>();
  return std::nullopt;
}

}  // namespace

// Only the pointers are moved; the drawing's own list of layouts keeps its order.
void sort_layouts_by_tab_order(std::vector<const doc::DrawingLayout*>& layouts) {
  std::stable_sort(layouts.begin(), layouts.end(),
                   [](const doc::DrawingLayout* a, const doc::DrawingLayout* b) { return a->tab_order < b->tab_order; });
}

namespace {

// A single sheet travels as a list of one, so it takes the same page writer as the `pages` and
// `layouts` lists. sheet_of first turns the name into the layout's stored spelling, or into none
// for model space.
OutputDone one_pdf_sheet(base::ByteSink& sink, const doc::Drawing& drawing, std::optional<std::string_view> layout,
                         const ExportOptions& options, PlotProgress* progress) {
  std::vector<PlotSheet> sheets{PlotSheet{sheet_of(drawing, layout), options}};
  return write_pdf_pages_to(sink, drawing, sheets, options, progress);
}


}  // namespace

OutputBytes export_pdf_bytes(const doc::Drawing& drawing, std::optional<std::string_view> layout,
                             const ExportOptions& options) {
  base::VectorSink sink;
  return gathered_bytes(export_pdf_to(sink, drawing, layout, options), sink);
}

OutputDone export_pdf_to(base::ByteSink& sink, const doc::Drawing& drawing, std::optional<std::string_view> layout,
                         const ExportOptions& options) {
  // No progress is passed, so nobody can stop this plot or watch its page count.
  return one_pdf_sheet(sink, drawing, layout, options, nullptr);
}

OutputBytes export_pdf_sheets(const doc::Drawing& drawing, std::span<const std::optional<std::string>> layouts,
                              const ExportOptions& options) {
  std::vector<std::optional<std::string>> names;
  // One name past the limit is let through on purpose of the bound `<=`: a list that is too long
  // reaches the writer with kMaxPdfSheets + 1 sheets, still recognisable as too long, rather than
  // cut down to a full but incomplete document.
  for (std::size_t i = 0; i < layouts.size() && i <= kMaxPdfSheets; ++i) {
    std::optional<std::string_view> l;
    if (layouts[i]) l = *layouts[i];
    names.push_back(sheet_of(drawing, l));
  }
  std::vector<PlotSheet> sheets = sheets_from_layouts(names, options);
  return write_pdf_pages(drawing, sheets, options);
}

OutputBytes plot_pdf(const doc::Drawing& drawing, std::optional<std::string_view> layout, const json& args,
                     PlotProgress* progress) {
  base::VectorSink sink;
  return gathered_bytes(plot_pdf_to(sink, drawing, layout, args, progress), sink);
}

// `pages` goes before `layouts`, and either one makes the `layout` argument irrelevant. Lists are
// checked and turned into sheets completely before the writer is called, so a request refused here
// has put nothing into the sink.
OutputDone plot_pdf_to(base::ByteSink& sink, const doc::Drawing& drawing, std::optional<std::string_view> layout,
                       const json& args, PlotProgress* progress) {
  // run_plot_to makes the same test, but this function is also called directly, and then it is the
  // first to see the arguments.
  if (auto r = parse_plot_offset(args); !r) return std::unexpected(message(r.error()));
  const ExportOptions options = parse_export_options(args);
  if (const json* pages = json_member(args, "pages")) {
    if (!pages->is_array()) return std::unexpected(message("`pages` must be a list of {window, paper?, landscape?}"));
    // The count is tested before any entry is read, so an oversized list costs no parsing. An
    // empty list passes and goes to the writer with no sheets.
    if (pages->size() > kMaxPdfSheets)
      return std::unexpected(message(fmt::format("at most {} sheets fit in one PDF", kMaxPdfSheets)));
    std::vector<PlotSheet> sheets;
    for (const json& entry : *pages) {
      auto s = page_sheet(entry, args, options.compress);
      // The first bad entry fails the whole request; pages before it are not plotted on their own.
      if (!s) return std::unexpected(message(s.error()));
      sheets.push_back(std::move(*s));
    }
    return write_pdf_pages_to(sink, drawing, sheets, options, progress);
  }
  if (const json* layouts = json_member(args, "layouts")) {
    std::vector<std::optional<std::string>> names;
    // "all" is matched in any letter case. Any other plain string, even the name of a layout, ends
    // in the error below, since single names have to come inside a list.
    if (layouts->is_string() && layouts->get_ref<const std::string&>().size() == 3 &&
        base::ascii_iequal(layouts->get_ref<const std::string&>(), "all")) {
      // An optional without a value stands for model space. It becomes the first page, and is left
      // out when the model holds nothing, so no blank page leads the document.
      if (drawing.model.count() > 0) names.emplace_back();
      std::vector<const doc::DrawingLayout*> order;
      for (const auto& l : drawing.layouts) order.push_back(&l);
      sort_layouts_by_tab_order(order);
      for (const auto* l : order) {
        // The test comes before the insertion, so the list can grow to kMaxPdfSheets + 1 names,
        // model space included, and no further. As in export_pdf_sheets, the surplus name keeps an
        // overlong request visible to the writer.
        if (names.size() > kMaxPdfSheets) break;
        names.emplace_back(l->name);
      }
    } else if (layouts->is_array()) {
      if (layouts->size() > kMaxPdfSheets)
        return std::unexpected(message(fmt::format("at most {} sheets fit in one PDF", kMaxPdfSheets)));
      for (const json& entry : *layouts) {
        auto n = layout_sheet_name(entry, drawing);
        if (!n) return std::unexpected(message(n.error()));
        names.push_back(std::move(*n));
      }
    } else {
      return std::unexpected(message("`layouts` must be a list of layout names"));
    }
    std::vector<PlotSheet> sheets = sheets_from_layouts(names, options);
    return write_pdf_pages_to(sink, drawing, sheets, options, progress);
  }
  return one_pdf_sheet(sink, drawing, layout, options, progress);
}

OutputBytes run_plot(const doc::Drawing& drawing, std::optional<std::string_view> layout, const json& args,
                     PlotProgress* progress) {
  base::VectorSink sink;
  return gathered_bytes(run_plot_to(sink, drawing, layout, args, progress), sink);
}

// The sheet is settled first because model space and layouts differ in what follows: the SVG
// refusal concerns the former, the margins copy the latter. Only then does `output` pick the
// writer.
OutputDone run_plot_to(base::ByteSink& sink, const doc::Drawing& drawing, std::optional<std::string_view> layout,
                       const json& args, PlotProgress* progress) {
  if (auto r = parse_plot_offset(args); !r) return std::unexpected(message(r.error()));
  const std::optional<std::string> sheet = sheet_of(drawing, layout);
  std::optional<std::string> output;
  // An `output` that is not a string counts as missing and so means PDF. Lower case lets "PNG"
  // match the names below.
  if (const json* o = json_member(args, "output"); o && o->is_string())
    output = base::ascii_to_lower(o->get<std::string>());
  // An empty `output` compares unequal to "svg". Only a literal `center: false` is refused; a
  // missing or non-boolean `center` goes on.
  if (!sheet && output == "svg")
    if (const json* c = json_member(args, "center"); c && c->is_boolean() && !c->get<bool>())
      return std::unexpected(
          message("model-space plot offsets are not supported for SVG; choose PDF/PNG or center the plot"));

  // A margins override changes the page setup of a private copy only; the caller's
  // drawing is never touched.
  std::optional<doc::Drawing> copy;
  if (sheet)
    if (auto m = parse_export_margins(json_member(args, "margins"))) {
      // The whole drawing is copied, which is costly, so it happens only for a layout with margins
      // that parse. Model space needs no copy: effective_page_setup takes its margins from the
      // options.
      copy = drawing;
      for (auto& l : copy->layouts)
        if (base::ascii_iequal(l.name, *sheet)) {
          // The order is left, bottom, right, top, as sheet_frame reads it back.
          l.plot_settings.margins_mm = {m->left, m->bottom, m->right, m->top};
          break;
        }
    }
  // The reference may point into `copy`, which therefore has to live until the writers return.
  const doc::Drawing& d = copy ? *copy : drawing;
  // The view looks into `sheet`, not into the caller's text, so the writers get the stored
  // spelling of the name.
  std::optional<std::string_view> sv;
  if (sheet) sv = *sheet;
  // The PDF writer handles the progress itself, page by page, and so bypasses `stopped`.
  if (!output || *output == "pdf") return plot_pdf_to(sink, d, sv, args, progress);
  // The image writers render in one go: the flag is looked at once they are done (what
  // they handed on is then dropped by the caller, as on any failure).
  auto stopped = [&](OutputDone done) -> OutputDone {
    // The writer has already run as the argument of this call. A raised flag outranks its result,
    // be it success or another error.
    if (progress && progress->cancelled()) return std::unexpected(message(std::string(kPlotCancelled)));
    // An image counts as one page, and a failed one leaves the count alone.
    if (done && progress) progress->pages_done.store(1, std::memory_order_relaxed);
    return done;
  };
  if (*output == "png") return stopped(plot_png_to(sink, d, sv, parse_export_options(args), resolution_of(args)));
  if (*output == "svg") return stopped(plot_svg_to(sink, d, sv, parse_export_options(args)));
  return std::unexpected(OutputError{UnsupportedFileType{*output}});
}

OutputBytes run_plot(const doc::Drawing& drawing, std::optional<std::string_view> layout, std::string_view args_json) {
  base::VectorSink sink;
  return gathered_bytes(run_plot_to(sink, drawing, layout, args_json), sink);
}

OutputDone run_plot_to(base::ByteSink& sink, const doc::Drawing& drawing, std::optional<std::string_view> layout,
                       std::string_view args_json) {
  auto args = doc::parse_json_text(args_json);
  if (!args) return std::unexpected(message(fmt::format("the plot request is not JSON: {}", args.error())));
  return run_plot_to(sink, drawing, layout, *args);
}

// These options did not pass through parse_plot_offset, so the offset is tested here. Without the
// test resolve_sheet_options would quietly replace a bad offset with that of the page setup.
OutputBytes plot_png_bytes(const doc::Drawing& drawing, std::optional<std::string_view> layout,
                           const ExportOptions& options, std::optional<double> resolution_dpi) {
  if (options.offset_mm && !offset_is_valid(*options.offset_mm))
    return std::unexpected(message("plot offset must contain two finite values within ±100000 mm"));
  return plot_png(drawing, layout, options, resolution_dpi);
}

std::expected<std::string, OutputError> plot_svg_text(const doc::Drawing& drawing,
                                                      std::optional<std::string_view> layout,
                                                      const ExportOptions& options) {
  return plot_svg(drawing, layout, options);
}

}  // namespace quodra::io
