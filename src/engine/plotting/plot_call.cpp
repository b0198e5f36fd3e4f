/*
 * Turns a plot or PDF export call into a finished file, base64 data or a printer job. The call's
 * device is first rewritten into ordinary output options, then read_plot_api checks the arguments
 * against the session and packs a PlotJob, render_plot_job draws from that job alone, and
 * finish_plot_job echoes the warnings to the session. Only the rendering step does without the
 * session, so the job has to carry all it needs. Calls that name paper layouts are read against
 * the host drawing. An empty SheetName stands for model space throughout.
 */
#include "engine/plotting/plot_call.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/byte_sink.h"
#include "base/utf8.h"
#include "doc/drawing_lookup.h"
#include "doc/text_filters.h"
#include "engine/args/call_args.h"
#include "engine/args/list_arg_readers.h"
#include "engine/blocks/block_editor_session.h"
#include "engine/files/base64_text.h"
#include "engine/files/guarded_files.h"
#include "engine/plotting/page_setup_args.h"
#include "engine/plotting/plot_devices.h"
#include "engine/plotting/plot_style_warnings.h"
#include "engine/plotting/printer_hooks.h"
#include "engine/plotting/viewport_scale_text.h"
#include "engine/session/document_views.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "io/export/plot_progress.h"
#include "io/export/plot_request.h"
#include "render/render_view.h"

namespace quodra::engine {

namespace {

// The refusal in sheet_list spells this number out, so the two change together.
constexpr std::size_t kMaxSheets = 256;
constexpr std::string_view kLayoutsMessage = "`layouts` must be a list of layout names or \"all\"";

bool is_model_word(const Json& v) {
  return v.is_string() && v.get_ref<const std::string&>().size() == 5 && base::ascii_iequal(v.get_ref<const std::string&>(), "model");
}

// The view points into the text held by `sheet`, which therefore has to outlive it;
// render_plot_job passes the job's own sheet.
std::optional<std::string_view> as_space(const SheetName& sheet) {
  return sheet ? std::optional<std::string_view>(*sheet) : std::nullopt;
}

// Gives the sheets in plotting order, never an empty list on success. A list of names keeps the
// caller's order, while "all" puts model space first and the layouts after it in tab order.
std::expected<std::vector<SheetName>, CommandError> sheet_list(const doc::Drawing& d, const Json& layouts,
                                                               std::string_view command) {
  auto bad = [&](std::string m) { return std::unexpected(CommandError::invalid_params(std::string(command), std::move(m))); };
  std::vector<SheetName> out;
  if (layouts.is_string() && layouts.get_ref<const std::string&>().size() == 3 &&
      base::ascii_iequal(layouts.get_ref<const std::string&>(), "all")) {
    // Under "all" an empty model space is skipped, though a list that names Model keeps it. A
    // drawing with nothing in model space and two layouts gives two sheets.
    if (d.model.count() > 0) out.emplace_back();
    // Pointers are sorted rather than the layouts, so the drawing keeps its own order.
    std::vector<const doc::DrawingLayout*> order;
    for (const doc::DrawingLayout& l : d.layouts) order.push_back(&l);
    io::sort_layouts_by_tab_order(order);
    for (const doc::DrawingLayout* l : order) out.emplace_back(l->name);
  } else if (layouts.is_array()) {
    for (const Json& e : layouts) {
      auto name = plot_layout_element(command, e, d);
      if (!name) return std::unexpected(name.error());
      if (*name == "Model")
        out.emplace_back();
      else
        out.emplace_back(std::move(*name));
    }
  } else {
    return bad(std::string(kLayoutsMessage));
  }
  // Reached by an empty list, or by "all" on a drawing with no layouts and nothing in model space.
  if (out.empty()) return bad("there are no sheets to plot");
  if (out.size() > kMaxSheets) return bad("at most 256 sheets fit in one PDF");
  return out;
}

// The rectangle of model space that a display, limits or window plot area names.
std::expected<std::optional<geom::Extents>, CommandError> model_plot_window(const Session& session, const Json& args,
                                                                            const std::string& area,
                                                                            std::string_view command) {
  auto bad = [&](std::string_view m) { return std::unexpected(CommandError::invalid_params(std::string(command), std::string(m))); };
  // No rectangle is a success here, not a failure: the caller then drops any `window`.
  if (area == "extents") return std::nullopt;
  geom::Vec2 a, b;
  if (area == "display") {
    const DocumentSlot* slot = session.current_document();
    if (!slot) return std::unexpected(CommandError::no_active_document());
    // This centre and height stand in when the slot has no view without a layout.
    geom::Vec2 c{6.0, 4.5};
    double h = 10.0;
    for (const SpaceView& v : slot->views)
      if (!v.layout) {
        c = v.center;
        h = v.height;
      }
    double cw = session.canvas_width, ch = session.canvas_height;
    // The width follows the canvas proportions. With the fallback view and a 1600 by 800 canvas, w
    // is 10 * 1600 / 800 = 20, so the area runs from (-4, -0.5) to (16, 9.5). Without usable
    // canvas sizes the area is a square of side h.
    double w = std::isfinite(cw) && std::isfinite(ch) && cw > 0 && ch > 0 ? h * cw / ch : h;
    a = {c.x - w / 2, c.y - h / 2};
    b = {c.x + w / 2, c.y + h / 2};
  } else if (area == "limits") {
    auto box = drawing_limits(session);
    if (!box) return std::unexpected(box.error());
    a = {box->min.x, box->min.y};
    b = {box->max.x, box->max.y};
  } else if (area == "window") {
    auto w = args.find("window");
    std::optional<geom::Vec2> p, q;
    // Entries after the first two are ignored; a missing or unreadable corner leaves p or q empty
    // and is refused below.
    if (w != args.end() && w->is_array() && w->size() >= 2) {
      p = json_point2((*w)[0]);
      q = json_point2((*w)[1]);
    }
    if (!p || !q) return bad("`plotArea` window needs `window`: [[x1, y1], [x2, y2]]");
    a = *p;
    b = *q;
  } else {
    return bad("`plotArea` must be extents, display, limits or window (layouts: layout)");
  }
  geom::Extents box;
  // The corners may come in any order: (10, 0) and (0, 5) become min (0, 0) and max (10, 5).
  box.min = {std::min(a.x, b.x), std::min(a.y, b.y)};
  box.max = {std::max(a.x, b.x), std::max(a.y, b.y)};
  // A NaN in the first corner survives min and max and fails the finite test. One in the second
  // corner is dropped by them, which leaves a zero extent for the size test to refuse.
  bool finite = std::isfinite(box.min.x) && std::isfinite(box.min.y) && std::isfinite(box.max.x) && std::isfinite(box.max.y);
  if (!finite || !(box.max.x - box.min.x > 1e-9) || !(box.max.y - box.min.y > 1e-9)) return bad("the plot area is empty");
  return box;
}

// The plot device of a call, or of the sheet's page setup, becomes ordinary output
// options: its output format, its resolution and, when asked or when no page setup
// applies, its paper. Built-in devices and saved configurations are treated alike; a
// system printer named by the call keeps `device` so that the plot goes to the printer.
std::expected<Json, CommandError> expand_plot_device_args(Session& session, const Json& call_args,
                                                          std::string_view command) {
  const DocumentSlot* slot = session.current_document();
  if (!slot) return std::unexpected(CommandError::no_active_document());
  // Arguments that are not an object count as none: the page setup's device still applies.
  static const Json kNoArguments = Json::object();
  const Json& args = call_args.is_object() ? call_args : kNoArguments;
  std::string device;
  // A `device` that is not a text counts as not given, so the page setup's device is used.
  const bool given = args.contains("device") && args.at("device").is_string();
  std::optional<std::string_view> sheet;
  // Without a `layout` text the sheet is the current layout, unless a viewport is active in it:
  // the plot is then of model space. read_plot_api makes the same choice, and the two have to
  // agree for the page setup to belong to the sheet plotted.
  if (auto l = args.find("layout"); l != args.end() && l->is_string()) {
    if (!base::ascii_iequal(l->get_ref<const std::string&>(), "model")) sheet = l->get_ref<const std::string&>();
  } else if (slot->current_layout && !active_viewport(*slot)) {
    sheet = *slot->current_layout;
  }
  const std::optional<doc::PlotSettings> page = doc::page_setup_of(*slot->drawing, sheet);
  if (given) {
    device = std::string(base::trim_unicode(args.at("device").get_ref<const std::string&>()));
  } else if (page) {
    device = page->device;
  }
  // A device named for model space sets its page setup aside, so that the device's
  // paper and orientation apply.
  const bool page_applies = page && !(given && !sheet);
  // With no device the arguments pass through untouched. A "none" left in them is skipped again by
  // system_printer_of.
  if (device.empty() || base::ascii_iequal(base::trim_unicode(device), "none")) return args;
  std::optional<doc::PlotterConfig> config = find_plot_device(device);
  // Drawings from elsewhere name devices of their own machines, and a page setup's
  // printer may be gone: such a sheet still plots, to the file format the call asks for.
  if (!given && (!config || config->output == doc::PlotOutput::Printer)) return args;
  // Only a device named by the call can be unknown at this point, since the line above has let a
  // page setup's device go.
  if (!config) return std::unexpected(unknown_plotter_error(command, device));
  Json out = args;
  // Leaving `device` in place is what later makes system_printer_of choose the printer. In the
  // other branch it is erased, so that the plot goes to a file or data.
  if (config->output == doc::PlotOutput::Printer && command == "plot") {
    out["device"] = config->name;
    out.erase("output");
  } else {
    out.erase("device");
    // exportpdf gives PDF whatever the device's own format is. A device that makes PNG files thus
    // still lends its resolution and paper to a PDF.
    out["output"] = config->output == doc::PlotOutput::Printer ? std::string("pdf")
                    : command == "exportpdf"                    ? std::string("pdf")
                                                                : std::string(doc::plot_output_name(config->output));
  }
  out["resolution"] = config->resolution;
  // The paper belongs to the device, so `config` has to stay alive until the sizes are copied
  // below.
  const doc::DevicePaper* paper = nullptr;
  if (auto p = args.find("paper"); p != args.end() && p->is_string()) {
    auto found = device_paper_arg(command, *config, p->get_ref<const std::string&>());
    if (!found) return std::unexpected(found.error());
    paper = *found;
  } else if (!page_applies) {
    // Chosen only when no page setup applies. A device named for a layout that has a page setup
    // leaves `paper` null here, and the sheet keeps the size of its setup.
    paper = doc::default_device_paper(*config);
  }
  if (!paper) return out;
  // The paper's name gives way to its measurements, which replace any `width`, `height` and
  // `margins` of the call.
  out.erase("paper");
  auto number = [](double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); };
  out["width"] = number(paper->width);
  out["height"] = number(paper->height);
  out["margins"] = Json::array({paper->margins[0], paper->margins[1], paper->margins[2], paper->margins[3]});
  // The call's own `landscape` wins over the device's, and an applying page setup keeps its own
  // orientation.
  if (!page_applies && !args.contains("landscape")) out["landscape"] = config->landscape;
  return out;
}

// A plot whose device is a system printer goes to the printer instead of a file: the
// printer's name, once it is known to be there; none for a plot to a file or data.
std::optional<std::expected<std::string, CommandError>> system_printer_of(Session& session, const Json& args,
                                                                          std::string_view command) {
  // There are three outcomes: no value for a plot that is not for a printer, an error for a
  // printer plot that is refused, and the printer's name. exportpdf always takes the first.
  if (command != "plot" || !args.is_object()) return std::nullopt;
  auto d = args.find("device");
  if (d == args.end() || !d->is_string()) return std::nullopt;
  const std::string device(base::trim_unicode(d->get_ref<const std::string&>()));
  if (device.empty() || base::ascii_iequal(device, "none")) return std::nullopt;
  // Comes before the printer is looked up, so while the flag is set any named device is refused
  // here, present or not.
  if (assistant_file_flag()) return std::unexpected(CommandError::not_available("plot", "Scrivel can't do that; ask the user."));
  auto bad = [&](std::string m) { return std::unexpected(CommandError::invalid_params("plot", std::move(m))); };
  const PrinterHooks* hooks = printer_hooks();
  // Without a print hook the printer is not even looked for, and the call gets the same refusal as
  // for a printer that is gone.
  std::optional<doc::PrinterInfo> printer = hooks && hooks->print ? find_system_printer(device) : std::nullopt;
  if (!printer) return bad(fmt::format("printer `{}` is no longer available", device));
  auto path = args.find("path");
  const bool has_path = path != args.end() && path->is_string();
  if (printer->writes_to_file && !has_path)
    return bad(fmt::format("printer `{}` writes a file: give its `path`", printer->name));
  if (!session.current_document()) return std::unexpected(CommandError::no_active_document());
  // The name as the printer list has it, which can differ from what the call typed; the result
  // reports this one.
  return printer->name;
}

CommandError plot_cancelled() { return CommandError::message(std::string(kPlotCancelledMessage)); }

}  // namespace

// All that a render needs, gathered while the session is at hand. Callers receive it as a pointer
// to const, so it does not change once read_plot_api has returned it.
struct PlotJob {
  std::string command;
  doc::SharedDrawing drawing;
  // Empty for model space.
  SheetName sheet;
  // Set only when the call has `layouts`, and then with at least one entry, which render_plot_job
  // relies on when it reads front().
  std::optional<std::vector<SheetName>> sheets;
  Json request;  // what the renderer or the printer is given
  std::optional<std::string> path;
  // When set, render_plot_job prints and makes no file or data of its own.
  std::optional<std::string> printer;
  std::vector<std::string> warnings;
};

// The session setting can overrule the call: 0 forces transparency off, 2 forces it on, and any
// other value lets the call decide. No value means that neither spoke; a `plotTransparency` that
// is not a boolean counts as silence.
std::optional<bool> effective_plot_transparency(const Settings& settings, const Json& args) {
  switch (settings.plotTransparencyOverride) {
    case 0: return false;
    case 2: return true;
    default: break;
  }
  if (!args.is_object()) return std::nullopt;
  auto t = args.find("plotTransparency");
  if (t == args.end() || !t->is_boolean()) return std::nullopt;
  return t->get<bool>();
}

// Checks the call and builds its job without drawing anything. The request starts as a copy of the
// arguments, and checked values are written over it key by key. Arguments that need no drawing are
// checked before the document is asked for, so a bad `scale` can be reported with no drawing open.
std::expected<std::shared_ptr<const PlotJob>, CommandError> read_plot_api(Session& session, const Json& args,
                                                                          std::string_view command) {
  auto bad = [&](std::string m) { return std::unexpected(CommandError::invalid_params(std::string(command), std::move(m))); };
  const bool object = args.is_object();
  DocumentSlot* slot = session.current_document();
  std::optional<std::vector<SheetName>> sheets;
  if (object && args.contains("layouts")) {
    if (!slot) return std::unexpected(CommandError::no_active_document());
    auto list = sheet_list(*slot->drawing, args.at("layouts"), command);
    if (!list) return std::unexpected(list.error());
    sheets = std::move(*list);
  }
  SheetName sheet;
  // Any spelling of "model" leaves `sheet` empty; another name is replaced by the one that
  // resolve_layout_name finds in the drawing.
  if (auto l = object ? args.find("layout") : args.end(); object && l != args.end() && l->is_string()) {
    if (!is_model_word(*l)) {
      if (!slot) return std::unexpected(CommandError::no_active_document());
      auto name = resolve_layout_name(command, *slot->drawing, l->get_ref<const std::string&>());
      if (!name) return std::unexpected(name.error());
      sheet = std::move(*name);
    }
  } else if (slot && slot->current_layout && !active_viewport(*slot)) {
    sheet = *slot->current_layout;
  }
  Json options = object ? args : Json::object();
  // The pair is only checked here and goes on in the request as the call wrote it.
  if (object && args.contains("offset") && !json_offset_pair(args.at("offset")))
    return bad("`offset` must contain exactly two finite millimetre values within ±100000");
  // Refused only when `center` is explicitly false; an SVG call without `center` passes.
  if (!sheet) {
    auto o = options.find("output"), c = options.find("center");
    if (o != options.end() && o->is_string() && base::ascii_iequal(o->get_ref<const std::string&>(), "svg") &&
        c != options.end() && c->is_boolean() && !c->get<bool>())
      return bad("model-space plot offsets are not supported for SVG; choose PDF/PNG or center the plot");
  }
  // The request always carries the scale as a number, so "1:50" goes on as 0.02.
  if (object && args.contains("scale")) {
    auto scale = parse_viewport_scale(args.at("scale"));
    if (!scale) return bad("`scale` must be positive: paper units per drawing unit, or a ratio such as \"1:50\"");
    options["scale"] = *scale;
  }
  if (auto a = object ? args.find("plotArea") : args.end(); object && a != args.end() && a->is_string()) {
    std::string area = base::ascii_to_lower(a->get_ref<const std::string&>());
    // A layout accepts only the word layout, and that word is refused for model space by
    // model_plot_window.
    if (sheet) {
      if (area != "layout") return bad("a layout plots its whole sheet: `plotArea` must be layout");
    } else {
      // A display, limits or window area ends up as a `window` with sorted corners, replacing the
      // one in the call. Without a `plotArea` text the call's `window` stays as it is.
      auto window = model_plot_window(session, args, area, command);
      if (!window) return std::unexpected(window.error());
      if (*window)
        options["window"] = Json::array({Json::array({(*window)->min.x, (*window)->min.y}),
                                         Json::array({(*window)->max.x, (*window)->max.y})});
      else
        options.erase("window");  // extents: a window passed along would cut the plot down
    }
  }
  if (std::optional<bool> t = effective_plot_transparency(session.settings, args)) options["plotTransparency"] = *t;
  else options.erase("plotTransparency");  // the page setup's own value applies
  // This is only a default: an `offsetFromPaper` in the call stands, even when it is false.
  if (session.settings.plotoffset == 1 && !options.contains("offsetFromPaper")) options["offsetFromPaper"] = true;
  if (!slot) return std::unexpected(CommandError::no_active_document());
  auto job = std::make_shared<PlotJob>();
  job->command = std::string(command);
  // The job holds its own handle to the drawing, so that it can be rendered after the session has
  // moved on to another document.
  job->drawing = slot->drawing;
  job->warnings = plot_style_warnings(*job->drawing, sheet,
                                      sheets ? std::optional<std::span<const SheetName>>(*sheets) : std::nullopt, args);
  // The request gets the resolved list in place of what the call wrote, so "all" reaches the
  // renderer as names in plotting order, with model space as "Model".
  if (sheets) {
    Json names = Json::array();
    for (const SheetName& s : *sheets) names.push_back(s ? *s : std::string("Model"));
    options["layouts"] = std::move(names);
  }
  // The outer value says that a printer is meant and the inner one whether it may be used, hence
  // the two dereferences.
  if (auto printer = system_printer_of(session, args, command)) {
    if (!*printer) return std::unexpected(printer->error());
    job->printer = std::move(**printer);
  }
  if (auto p = object ? args.find("path") : args.end(); object && p != args.end() && p->is_string())
    job->path = p->get<std::string>();
  // The moves come last because the warnings and the list of names above still read `sheet` and
  // `sheets`.
  job->sheet = std::move(sheet);
  job->sheets = std::move(sheets);
  job->request = std::move(options);
  return job;
}

// `layouts` decides before `pages`: three layouts make 3 whatever `pages` holds. An empty `pages`
// list counts as one page.
std::size_t plot_job_pages(const PlotJob& job) {
  if (job.sheets) return job.sheets->size();
  // A list of PDF pages makes one page of each entry.
  if (auto p = job.request.find("pages"); p != job.request.end() && p->is_array() && !p->empty()) return p->size();
  return 1;
}

// Works from the job alone and leaves the session to finish_plot_job. `progress` may be null, in
// which case the plot cannot be cancelled.
HandlerResult render_plot_job(const PlotJob& job, io::PlotProgress* progress) {
  auto bad = [&](std::string m) { return std::unexpected(CommandError::invalid_params(job.command, std::move(m))); };
  auto cancelled = [&] { return progress && progress->cancelled(); };
  // The total is stored before any drawing starts, so that a reader of the progress has it from
  // the outset.
  if (progress) progress->pages.store(plot_job_pages(job), std::memory_order_relaxed);
  if (cancelled()) return std::unexpected(plot_cancelled());
  // A plot of several sheets is reported under the name of its first.
  const std::string layout =
      job.sheets ? (job.sheets->front() ? *job.sheets->front() : "Model") : job.sheet.value_or("Model");
  if (job.printer) {
    // The hook is used without a test because system_printer_of found it when the job was read; it
    // has to stay installed until the job has run.
    auto printed = printer_hooks()->print(*job.drawing, as_space(job.sheet), job.request, progress);
    // Cancelling matters only if printing failed. A print that went through is reported as done
    // even when the cancel came meanwhile, unlike the file and data plots below.
    if (!printed && cancelled()) return std::unexpected(plot_cancelled());
    if (!printed) return bad(printed.error());
    Json result{{"printer", *job.printer},
                {"layout", layout},
                {"pages", plot_job_pages(job)},
                {"message", doc::printable_prefix(*printed, 500)}};
    if (job.path) result["path"] = *job.path;
    if (!job.warnings.empty()) result["warnings"] = job.warnings;
    return result;
  }
  // Has to exist before either render below starts, since its total is read once the picture is
  // made.
  render::LeftOutWatch left_out;
  Json result{{"layout", layout}, {"pages", plot_job_pages(job)}};
  if (job.path) {
    // The plot goes into the file as it is made. A stopped render is short and a failed
    // one incomplete: neither replaces the file.
    std::optional<io::OutputError> failed;
    auto written = write_file_atomic_streamed(*job.path, [&](base::ByteSink& sink) {
      // The callback can only answer true or false, so the renderer's error is carried out through
      // `failed`.
      auto done = io::run_plot_to(sink, *job.drawing, as_space(job.sheet), job.request, progress);
      if (!done) failed = std::move(done.error());
      return done.has_value() && !cancelled();
    });
    // The order of these tests picks the message. A cancel also makes the write fail, so it is
    // asked first. A fault of the file comes before the renderer's error, which may only be its
    // consequence. The last test catches a write that failed in some other way.
    if (cancelled()) return std::unexpected(plot_cancelled());
    if (failed_in_file(written)) return std::unexpected(output_write_error(job.command, *job.path, written.error()));
    if (failed) return bad(failed->message());
    if (!written) return std::unexpected(output_write_error(job.command, *job.path, written.error()));
    result["bytes"] = *written;
    result["path"] = *job.path;
  } else {
    auto bytes = io::run_plot(*job.drawing, as_space(job.sheet), job.request, progress);
    // A stopped render is short: it is never written.
    if (cancelled()) return std::unexpected(plot_cancelled());
    if (!bytes) return bad(bytes.error().message());
    // Counts the plot itself and not its text form: 3000 bytes are reported as 3000, while `data`
    // holds 4000 characters.
    result["bytes"] = bytes->size();
    result["data"] = encode_base64(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
  }
  // The job's own warnings, then what the picture lacks because a limit of the renderer
  // stopped it.
  std::vector<std::string> warnings = job.warnings;
  for (std::string& n : render::left_out_notices(left_out.total())) warnings.push_back(std::move(n));
  if (!warnings.empty()) result["warnings"] = warnings;
  return result;
}

// The last step, apart from rendering because it needs the session. Warnings are echoed and also
// stay in the result; a failed render passes through with no echo.
HandlerResult finish_plot_job(Session& session, const PlotJob& /*job*/, HandlerResult rendered) {
  if (!rendered) return rendered;
  // The result lists the job's warnings, with what a rendered picture left out.
  if (!rendered->contains("warnings")) return rendered;
  for (const Json& w : (*rendered)["warnings"])
    if (w.is_string()) session_echo(session, w.get<std::string>());
  return rendered;
}

// Reads, renders and finishes in one go. There is no progress object, so this path cannot be
// cancelled.
HandlerResult plot_api(Session& session, const Json& args, std::string_view command) {
  auto job = read_plot_api(session, args, command);
  if (!job) return std::unexpected(job.error());
  return finish_plot_job(session, **job, render_plot_job(**job, nullptr));
}

namespace {

// `layouts` counts whatever its value, even a list of only Model, while `layout` counts only as a
// text other than "model". A call with neither key is plotted from the session as it stands.
bool names_layouts(const Json& args) {
  return args.is_object() && (args.contains("layouts") || (args.contains("layout") && args.at("layout").is_string() &&
                                                           !is_model_word(args.at("layout"))));
}

// A plot of paper layouts while the Block Editor is open plots the drawing outside the
// edited block, which is where the layouts live.
HandlerResult route_plot_call(Session& session, const Json& args, std::string_view command) {
  if (!names_layouts(args)) return plot_api(session, args, command);
  return run_on_host_drawing(session, [&](Session& s) { return plot_api(s, args, command); });
}

// The device is expanded first because the later steps know only output options, apart from a
// `device` kept for a printer.
HandlerResult plot_entry(Session& session, const Json& args, std::string_view command) {
  auto options = expand_plot_device_args(session, args, command);
  if (!options) return std::unexpected(options.error());
  return route_plot_call(session, *options, command);
}

}  // namespace

// Does the reading half of plot_entry, so that the caller can render the job separately with its
// own progress and then call finish_plot_job.
std::expected<std::shared_ptr<const PlotJob>, CommandError> read_plot_job(Session& session, const Json& args) {
  auto options = expand_plot_device_args(session, args, "plot");
  if (!options) return std::unexpected(options.error());
  if (!names_layouts(*options)) return read_plot_api(session, *options, "plot");
  // run_on_host_drawing hands back only a JSON result, so the job leaves the callback through this
  // variable.
  std::optional<std::expected<std::shared_ptr<const PlotJob>, CommandError>> job;
  HandlerResult read = run_on_host_drawing(session, [&](Session& s) -> HandlerResult {
    job = read_plot_api(s, *options, "plot");
    // The error is returned as well as kept in `job`, so that the host run also ends as failed.
    if (!*job) return std::unexpected(job->error());
    return Json();
  });
  // An empty `job` means that the callback never ran; the error then comes from the host run, or
  // is the missing document if that run reported success.
  if (!job) return std::unexpected(read ? CommandError::no_active_document() : read.error());
  return std::move(*job);
}

HandlerResult plot_entry_api(Session& session, const Json& args) { return plot_entry(session, args, "plot"); }
// The command name is the only difference from the entry above, yet it settles two things: the
// output is PDF for any device that gets expanded, and nothing goes to a printer.
HandlerResult exportpdf_entry_api(Session& session, const Json& args) { return plot_entry(session, args, "exportpdf"); }

}  // namespace quodra::engine
