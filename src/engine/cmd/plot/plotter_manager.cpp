/*
 * Lists, shows, creates, edits, deletes, imports and exports plotter configurations, with one
 * handler choosing the action from the JSON arguments. Actions that name an existing device look
 * it up as a local value, and edits go through apply_plotter_fields before anything is saved, so a
 * rejected argument leaves the stored configuration alone. Built-in devices and system printers
 * can be read and copied, but not edited or deleted. Replies come from two JSON builders, a short
 * summary and a full configuration.
 */
#include "engine/cmd/plot/plotter_manager.h"

#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/layout.h"
#include "engine/files/guarded_files.h"
#include "engine/files/settings_files.h"
#include "engine/plotting/plot_args.h"
#include "engine/plotting/plot_devices.h"
#include "engine/plotting/plot_style_manager_args.h"

namespace quodra::engine {

namespace {

constexpr std::string_view kPlotterManagerCmd = "plottermanager";

CommandError plotter_error(std::string message) {
  return CommandError::invalid_params(std::string(kPlotterManagerCmd), std::move(message));
}

// Messages about built-in devices use this because the name is refused before any lookup, while it
// is still spelled as the caller gave it.
std::string display(std::string_view name) { return doc::canonical_plot_device_name(name); }

// Gives null for a configuration that doesn't print to a system printer, even if its name equals a
// printer's. The result points into `printers`, which has to outlive it.
const doc::PrinterInfo* listed_printer(const doc::PlotterConfig& c, std::span<const doc::PrinterInfo> printers) {
  if (c.output != doc::PlotOutput::Printer) return nullptr;
  return find_printer_ci(printers, base::trim_unicode(c.name));
}

// Leaves both keys out, instead of setting them to false, when the device is no listed printer.
// Callers that pass an empty list therefore get no flags.
void add_printer_flags(Json& out, const doc::PlotterConfig& c, std::span<const doc::PrinterInfo> printers) {
  if (!out.is_object()) return;
  if (const doc::PrinterInfo* p = listed_printer(c, printers)) {
    out["default"] = p->is_default;
    out["toFile"] = p->writes_to_file;
  }
}

std::expected<doc::PlotOutput, CommandError> output_arg(const Json& v) {
  std::optional<doc::PlotOutput> o = v.is_string() ? doc::plot_output_from_name(v.get_ref<const std::string&>()) : std::nullopt;
  if (!o) return std::unexpected(plotter_error("`output` must be pdf, png or svg"));
  return *o;
}

// Has three outcomes: an empty optional for a missing key, a size for a number above 0 and up to
// 5080, and an error for anything else. A JSON null counts as present and is an error.
std::expected<std::optional<double>, CommandError> paper_size_field(const Json& paper, std::string_view key) {
  auto it = paper.find(key);
  if (it == paper.end()) return std::nullopt;
  if (it->is_number()) {
    double v = it->get<double>();
    if (v > 0 && v <= 5080) return v;
  }
  return std::unexpected(plotter_error(fmt::format("`{}` must be a size in mm, up to 5080", key)));
}

// Updates the paper of that name or appends a new one. The new values are built in a separate `p`
// and checked first, so `c` is unchanged when this fails.
std::expected<void, CommandError> apply_paper(doc::PlotterConfig& c, const Json& paper) {
  auto name_it = paper.is_object() ? paper.find("name") : paper.end();
  if (!paper.is_object() || name_it == paper.end() || !name_it->is_string() ||
      base::trim_unicode(name_it->get_ref<const std::string&>()).empty())
    return std::unexpected(plotter_error("`paper.name` is required"));
  const std::string name(base::trim_unicode(name_it->get_ref<const std::string&>()));
  // Points into c.papers, so nothing may be added to or removed from that vector while it is in
  // use. The push_back below is reached only when it is null.
  const doc::DevicePaper* existing = doc::find_device_paper(c, name);
  auto width = paper_size_field(paper, "width");
  if (!width) return std::unexpected(width.error());
  auto height = paper_size_field(paper, "height");
  if (!height) return std::unexpected(height.error());
  doc::DevicePaper p{name, 0, 0, {}};
  // Sizes come as a pair or not at all. For an existing 210 x 297 paper, leaving out both keeps
  // 210 x 297, while giving only a width is an error, as is leaving out both for a new paper.
  if (*width && *height) {
    p.width = **width;
    p.height = **height;
  } else if (!*width && !*height && existing) {
    p.width = existing->width;
    p.height = existing->height;
  } else {
    return std::unexpected(plotter_error("`paper.width` and `paper.height` (mm) are both required"));
  }
  if (auto m = paper.find("margins"); m != paper.end()) {
    auto fail = [] {
      return std::unexpected(
          plotter_error("`paper.margins` must be [left, bottom, right, top] in mm, leaving a printable area"));
    };
    if (!m->is_array()) return fail();
    std::vector<double> numbers;
    for (const Json& v : *m)
      if (v.is_number()) numbers.push_back(v.get<double>());
    if (numbers.size() != 4) return fail();
    for (double& v : numbers) {
      if (!(std::isfinite(v) && v >= 0 && v <= 1000)) return fail();
      // A negative zero passes the `v >= 0` test above, so it is replaced here before it can be
      // stored.
      v = v == 0 ? 0.0 : v;  // -0 counts as 0
    }
    // Left and right are measured against the shorter side and bottom and top against the longer
    // one, whichever way round the size was given. For 297 x 210, left 100 and right 110 add up to
    // 210, which is not below 210, so they are refused.
    const double small = std::min(p.width, p.height), large = std::max(p.width, p.height);
    if (!(numbers[0] + numbers[2] < small) || !(numbers[1] + numbers[3] < large)) return fail();
    p.margins = {numbers[0], numbers[1], numbers[2], numbers[3]};
  } else if (existing) {
    // An update without margins keeps the stored ones, so a caller can change the size alone.
    p.margins = existing->margins;
  }
  if (existing) {
    // `existing` is a pointer to const, so the entry is found again by address to be written.
    // Replacing it in place keeps its position in the list.
    for (doc::DevicePaper& q : c.papers)
      if (&q == existing) q = p;
    return {};
  }
  // The limit concerns additions only: a plotter that is already full can still have its papers
  // changed.
  if (c.papers.size() >= doc::kMaxPlotterPapers)
    return std::unexpected(plotter_error("the plotter has too many papers"));
  c.papers.push_back(std::move(p));
  return {};
}

std::expected<doc::PlotterConfig, CommandError> device_or_error(std::string_view name) {
  auto found = find_plot_device(name);
  if (!found) return std::unexpected(unknown_plotter_error(kPlotterManagerCmd, name));
  return std::move(*found);
}

HandlerResult plotter_list_action() {
  // Queried once and shared by all rows, so they agree on which printer is the default.
  const std::vector<doc::PrinterInfo> printers = system_printers();
  Json devices = Json::array();
  for (const doc::PlotterConfig& c : list_plot_devices()) devices.push_back(plotter_summary_json(c, printers));
  return Json{{"devices", std::move(devices)}};
}

HandlerResult plotter_get_action(const Json& args) {
  auto name = plotter_name_arg(args);
  if (!name) return std::unexpected(name.error());
  auto device = device_or_error(*name);
  if (!device) return std::unexpected(device.error());
  Json out = plotter_config_json(*device);
  out["builtin"] = is_builtin_plot_device(device->name);
  out["system"] = device->output == doc::PlotOutput::Printer;
  const std::vector<doc::PrinterInfo> printers = system_printers();
  add_printer_flags(out, *device, printers);
  return out;
}

// Starts from a copy of `from` or from a built-in device, then puts the new identity and the
// caller's fields on top. Nothing is written until all the checks have passed.
HandlerResult plotter_new_action(const Json& args) {
  auto name = plotter_name_arg(args);
  if (!name) return std::unexpected(name.error());
  if (find_plot_device(*name)) return std::unexpected(plotter_error(fmt::format("plotter `{}` already exists", *name)));
  auto file = doc::plotter_file_name(*name);
  if (!file) return std::unexpected(plotter_error("`name` is empty"));
  // A free plotter name is not enough, since the file name derived from it may already be taken.
  // The comparison ignores ASCII case, so names differing only in case collide.
  if (auto files = list_plotter_files())
    for (const std::string& f : *files)
      if (base::ascii_iequal(f, *file))
        return std::unexpected(plotter_error(fmt::format("a plotter file `{}` already exists", *file)));
  doc::PlotterConfig config;
  // A `from` that isn't a string is treated as absent, and the configuration then starts from a
  // built-in device.
  const bool copied = args.contains("from") && args.at("from").is_string();
  if (copied) {
    const std::string& from = args.at("from").get_ref<const std::string&>();
    auto source = find_plot_device(from);
    if (!source) return std::unexpected(unknown_plotter_error(kPlotterManagerCmd, from));
    config = std::move(*source);
    // The set and delete actions refuse printer output, so a copy that kept it could not be
    // managed here afterwards. PDF is the starting value, and an `output` argument can still
    // change it below.
    if (config.output == doc::PlotOutput::Printer) config.output = doc::PlotOutput::Pdf;
  } else {
    doc::PlotOutput output = doc::PlotOutput::Pdf;
    if (args.contains("output")) {
      auto o = output_arg(args.at("output"));
      if (!o) return std::unexpected(o.error());
      output = *o;
    }
    // The three names must match existing built-in devices, because the lookup result is
    // dereferenced directly on the next line.
    const std::string_view builtin = output == doc::PlotOutput::Png ? "Vantel PNG" : output == doc::PlotOutput::Svg ? "Vantel SVG" : "Vantel PDF";
    config = *find_plot_device(builtin);
  }
  // The copied name has to be replaced before saving, or the result would carry the source's name.
  // Clearing the description before the fields are applied drops the source's text but lets a
  // `description` argument stand.
  config.name = *name;
  config.description.clear();
  if (auto r = apply_plotter_fields(config, args); !r) return std::unexpected(r.error());
  if (copied && config.papers.empty()) return std::unexpected(plotter_error("a plotter needs at least one paper"));
  doc::normalize_plotter_config(config);
  if (auto saved = save_plotter_config(config); !saved) return std::unexpected(saved.error());
  return plotter_summary_json(config, {});
}

// Edits a looked-up value and saves it under the name it already has; apply_plotter_fields doesn't
// touch the name, so this action can't rename.
HandlerResult plotter_set_action(const Json& args) {
  auto name = plotter_name_arg(args);
  if (!name) return std::unexpected(name.error());
  if (is_builtin_plot_device(*name))
    return std::unexpected(
        plotter_error(fmt::format("`{0}` is built in: make a copy with action new, from `{0}`", display(*name))));
  auto device = device_or_error(*name);
  if (!device) return std::unexpected(device.error());
  if (device->output == doc::PlotOutput::Printer)
    return std::unexpected(
        plotter_error(fmt::format("`{0}` is a system printer: make a copy with action new, from `{0}`", device->name)));
  if (auto r = apply_plotter_fields(*device, args); !r) return std::unexpected(r.error());
  // Tested after all fields are applied, so one call may remove the last paper and add another.
  if (device->papers.empty()) return std::unexpected(plotter_error("a plotter needs at least one paper"));
  doc::normalize_plotter_config(*device);
  if (auto saved = save_plotter_config(*device); !saved) return std::unexpected(saved.error());
  return plotter_config_json(*device);
}

HandlerResult plotter_delete_action(const Json& args) {
  auto name = plotter_name_arg(args);
  if (!name) return std::unexpected(name.error());
  if (is_builtin_plot_device(*name))
    return std::unexpected(plotter_error(fmt::format("`{}` is built in and can't be deleted", display(*name))));
  auto device = device_or_error(*name);
  if (!device) return std::unexpected(device.error());
  if (device->output == doc::PlotOutput::Printer)
    return std::unexpected(
        plotter_error(fmt::format("`{}` is a system printer and can't be deleted here", device->name)));
  // Derived from the name found in the configuration, not from the spelling in the arguments.
  auto file = doc::plotter_file_name(device->name);
  if (!file) return std::unexpected(plotter_error("the plotter has no name"));
  if (auto removed = delete_plotter_file(*file); !removed) return std::unexpected(plotter_error(removed.error()));
  return Json{{"deleted", device->name}};
}

HandlerResult plotter_load_action(const Json& args) {
  auto text = args.find("text");
  if (text == args.end() || !text->is_string())
    return std::unexpected(plotter_error("`text` (the file's contents) is required"));
  auto config = doc::parse_plotter_config(text->get_ref<const std::string&>());
  if (!config) return std::unexpected(plotter_error(config.error()));
  // A non-blank `name` replaces the one in the text, cut by first_chars with a limit of 100. It
  // has to happen before the built-in check: text exported from a built-in device carries a
  // reserved name and can be loaded only under another one.
  if (auto n = args.find("name"); n != args.end() && n->is_string() && !base::trim_unicode(n->get_ref<const std::string&>()).empty())
    config->name = std::string(base::first_chars(base::trim_unicode(n->get_ref<const std::string&>()), 100));
  if (is_builtin_plot_device(config->name))
    return std::unexpected(
        plotter_error(fmt::format("`{}` is a built-in plotter's name: pass another `name`", display(config->name))));
  if (config->papers.empty()) return std::unexpected(plotter_error("the plotter configuration has no papers"));
  if (auto saved = save_plotter_config(*config); !saved) return std::unexpected(saved.error());
  return plotter_summary_json(*config, {});
}

// Exports a device without changing the stored one. With a string `path` the text goes to that
// file and the reply holds the path; otherwise the reply holds the text itself.
HandlerResult plotter_save_action(const Json& args) {
  auto name = plotter_name_arg(args);
  if (!name) return std::unexpected(name.error());
  auto device = device_or_error(*name);
  if (!device) return std::unexpected(device.error());
  // Changes only the local value, so the exported text describes a PDF plotter instead of a system
  // printer.
  if (device->output == doc::PlotOutput::Printer) device->output = doc::PlotOutput::Pdf;
  const std::string text = doc::plotter_config_to_json(*device);
  if (auto p = args.find("path"); p != args.end() && p->is_string()) {
    const std::string& path = p->get_ref<const std::string&>();
    if (auto w = write_file_unless_assistant(path, text); !w)
      return std::unexpected(plotter_error(fmt::format("{}: {}", path, w.error().message)));
    return Json{{"name", *name}, {"path", path}};
  }
  return Json{{"name", *name}, {"text", text}};
}

}  // namespace

// Applies the fields that are present and leaves the others as they were. It stops at the first
// error with earlier fields already changed, so callers must discard `c` on failure. Papers are
// handled in the order remove, add or change, default: one call can remove X, add Y with its sizes
// and make Y the default.
std::expected<void, CommandError> apply_plotter_fields(doc::PlotterConfig& c, const Json& args) {
  if (!args.is_object()) return {};
  // A description of another type is ignored, as are `removePaper` and `defaultPaper` below,
  // whereas a wrong type in `output`, `resolution` or `orientation` is an error.
  if (auto d = args.find("description"); d != args.end() && d->is_string())
    c.description = std::string(base::first_chars(d->get_ref<const std::string&>(), 1000));
  if (auto o = args.find("output"); o != args.end()) {
    auto output = output_arg(*o);
    if (!output) return std::unexpected(output.error());
    c.output = *output;
  }
  if (auto r = args.find("resolution"); r != args.end()) {
    // Checked in 64 bits before the cast: 4294967346 would become 50 in 32 bits and slip into the
    // range. The integer test comes first, so 300.5 is refused, not truncated.
    if (!r->is_number_integer() || r->get<std::int64_t>() < 50 || r->get<std::int64_t>() > 2400)
      return std::unexpected(plotter_error("`resolution` must be 50-2400 dpi"));
    c.resolution = static_cast<std::uint32_t>(r->get<std::int64_t>());
  }
  if (auto o = args.find("orientation"); o != args.end()) {
    // Anything but a string turns into an empty text, which then fails the same test as an unknown
    // word.
    std::string v = o->is_string() ? base::ascii_to_lower(base::trim_unicode(o->get_ref<const std::string&>())) : "";
    if (v != "portrait" && v != "landscape")
      return std::unexpected(plotter_error("`orientation` must be portrait or landscape"));
    c.landscape = v == "landscape";
  }
  if (auto r = args.find("removePaper"); r != args.end() && r->is_string()) {
    const doc::DevicePaper* found = doc::find_device_paper(c, r->get_ref<const std::string&>());
    if (!found)
      return std::unexpected(paper_not_found_error(kPlotterManagerCmd, c.name, r->get_ref<const std::string&>()));
    // Copied because `found` points into c.papers, whose elements erase_if moves while the name is
    // still being compared.
    const std::string gone = found->name;
    std::erase_if(c.papers, [&](const doc::DevicePaper& p) { return p.name == gone; });
  }
  if (auto p = args.find("paper"); p != args.end())
    if (auto r = apply_paper(c, *p); !r) return r;
  // Runs after the paper change so that a paper added by this call can be chosen. The paper's own
  // spelling is stored, not the caller's.
  if (auto d = args.find("defaultPaper"); d != args.end() && d->is_string()) {
    const doc::DevicePaper* found = doc::find_device_paper(c, d->get_ref<const std::string&>());
    if (!found)
      return std::unexpected(paper_not_found_error(kPlotterManagerCmd, c.name, d->get_ref<const std::string&>()));
    c.default_paper = found->name;
  }
  return {};
}

// Here `papers` is a count, while plotter_config_json gives the papers themselves under the same
// key.
Json plotter_summary_json(const doc::PlotterConfig& c, std::span<const doc::PrinterInfo> printers) {
  Json out{{"name", c.name},
           {"description", c.description},
           {"output", std::string(doc::plot_output_name(c.output))},
           {"builtin", is_builtin_plot_device(c.name)},
           {"system", c.output == doc::PlotOutput::Printer},
           {"papers", c.papers.size()},
           {"defaultPaper", c.default_paper}};
  add_printer_flags(out, c, printers);
  return out;
}

Json plotter_config_json(const doc::PlotterConfig& c) {
  Json papers = Json::array();
  // JSON has no notation for NaN or infinity, so such sizes and margins appear as null.
  auto number = [](double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); };
  for (const doc::DevicePaper& p : c.papers)
    papers.push_back({{"name", p.name},
                      {"width", number(p.width)},
                      {"height", number(p.height)},
                      {"margins", {number(p.margins[0]), number(p.margins[1]), number(p.margins[2]), number(p.margins[3])}}});
  return Json{{"name", c.name},
              {"description", c.description},
              {"output", std::string(doc::plot_output_name(c.output))},
              {"resolution", c.resolution},
              {"orientation", c.landscape ? "landscape" : "portrait"},
              {"defaultPaper", c.default_paper},
              {"papers", std::move(papers)}};
}

// Keeps the message of a parameter error but drops the command it was raised for, so other callers
// can show it without that name. Errors of other kinds pass through unchanged.
CommandError invalid_params_to_message(const CommandError& error) {
  if (const auto* p = std::get_if<CommandError::InvalidParams>(&error.v)) return CommandError::message(p->message);
  return error;
}

// A missing or non-string action means list, and so do arguments that aren't an object. Case and
// surrounding blanks don't matter, so ` GET ` is get, but a blank string is an unknown action.
HandlerResult plottermanager_handler(Session&, const Json& args) {
  std::string action = "list";
  if (args.is_object())
    if (auto a = args.find("action"); a != args.end() && a->is_string())
      action = base::ascii_to_lower(base::trim_unicode(a->get_ref<const std::string&>()));
  if (action == "list") return plotter_list_action();
  if (action == "get") return plotter_get_action(args);
  if (action == "new") return plotter_new_action(args);
  if (action == "set") return plotter_set_action(args);
  if (action == "delete") return plotter_delete_action(args);
  if (action == "load") return plotter_load_action(args);
  if (action == "save") return plotter_save_action(args);
  return std::unexpected(
      plotter_error(fmt::format("unknown action `{}` (list, get, new, set, delete, load, save)", action)));
}

}  // namespace quodra::engine
