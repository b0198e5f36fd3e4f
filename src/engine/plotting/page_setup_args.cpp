/*
 * Reads the JSON arguments of page setup commands into doc::PlotSettings and writes such settings
 * back as JSON. plot_settings_from_args drives the reading: plotter_from_args settles the device
 * first and reports whether that also settled the paper, then the remaining keys are applied in a
 * fixed order in which later ones override earlier ones. Settings are changed in place as keys are
 * read, so an error can come back after some fields have already changed; a caller that needs all
 * or nothing should pass a copy.
 */
#include "engine/plotting/page_setup_args.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "engine/args/call_args.h"
#include "engine/forms/json_helpers.h"
#include "engine/plotting/plot_devices.h"
#include "engine/plotting/plot_style_warnings.h"
#include "engine/plotting/viewport_scale_text.h"
#include "render/paper_sizes.h"

namespace quodra::engine {

namespace {

using nlohmann::json;

// Limits in mm, themselves still accepted. The paper and offset limits are also spelled out in the
// error texts for `width`, `height` and `offset`, so change them together.
constexpr double kMaxPaperMm = 5080;
constexpr double kMaxMarginMm = 1000;
constexpr double kMaxOffsetMm = 100000;

template <std::size_t N>
json numbers(const std::array<double, N>& a) {
  json out = json::array();
  for (double v : a) out.push_back(json_number_or_null(v));
  return out;
}

template <typename Range, typename Fn>
std::string joined(const Range& items, Fn name) {
  std::string out;
  for (const auto& i : items) {
    if (!out.empty()) out += ", ";
    out += name(i);
  }
  return out;
}

// Shows the first alias of each size, so every entry of the table needs at least one alias.
std::string known_papers() {
  return joined(render::PAPER_SIZES, [](const render::PaperSize& p) { return std::string(p.aliases.front()); });
}

// Leaves the margins as they are, unlike take_device_paper, because these sizes carry none here.
void take_paper(doc::PlotSettings& s, const render::PaperSize& p) {
  s.paper = std::string(p.name);
  s.width_mm = p.width_mm;
  s.height_mm = p.height_mm;
}

// Lenient: a missing key or a value of another type leaves the field alone without an error.
// require_bool is the strict counterpart.
void set_bool(const json& args, std::string_view key, bool& field) {
  if (auto it = args.find(key); it != args.end() && it->is_boolean()) field = it->get<bool>();
}

std::expected<void, CommandError> require_bool(std::string_view command, const json& args, std::string_view key,
                                               bool& field) {
  auto it = args.find(key);
  if (it == args.end()) return {};
  if (!it->is_boolean())
    return std::unexpected(invalid_params(command, fmt::format("`{}` must be true or false", key)));
  field = it->get<bool>();
  return {};
}

// `out` is written even when the value is then refused, so callers pass a local and not a field of
// the settings.
bool paper_mm_value(const json& v, double& out) {
  if (!v.is_number()) return false;
  out = v.get<double>();
  return std::isfinite(out) && out > 0 && out <= kMaxPaperMm;
}

std::expected<void, CommandError> read_custom_size(std::string_view command, const json& args, doc::PlotSettings& s) {
  auto w = args.find("width"), h = args.find("height");
  if (w == args.end() && h == args.end()) return {};
  double wv = 0, hv = 0;
  if (w == args.end() || h == args.end() || !paper_mm_value(*w, wv) || !paper_mm_value(*h, hv))
    return std::unexpected(
        invalid_params(command, "`width` and `height` (mm, 0-5080) are both required for a custom size"));
  // The name keeps the order given while the stored sides are sorted. Width 420 and height 297
  // give "User (420.00 x 297.00 MM)" with width_mm 297 and height_mm 420. Orientation is kept in
  // `landscape`, which this function does not touch.
  s.paper = fmt::format("User ({:.2f} x {:.2f} MM)", wv, hv);
  s.width_mm = std::min(wv, hv);
  s.height_mm = std::max(wv, hv);
  return {};
}

std::expected<void, CommandError> read_margins(std::string_view command, const json& args, doc::PlotSettings& s) {
  auto it = args.find("margins");
  if (it == args.end()) return {};
  auto fail = [&] {
    return std::unexpected(invalid_params(command, "`margins` must be [left, bottom, right, top] in mm"));
  };
  if (!it->is_array()) return fail();
  std::vector<double> got;
  for (const json& e : *it) {
    // Elements that are not numbers are skipped and not counted: [5, null, 6, 7, 8] reads as 5, 6,
    // 7, 8.
    if (!e.is_number()) continue;
    double v = e.get<double>();
    if (!std::isfinite(v) || v < 0 || v > kMaxMarginMm) return fail();
    // Negative zero passes the range check, so it is turned into plain zero here.
    got.push_back(v == 0 ? 0.0 : v);
    if (got.size() > 4) return fail();
  }
  if (got.size() != 4) return fail();
  // Copied only once all four values have passed, so a refused list leaves the margins untouched.
  std::copy(got.begin(), got.end(), s.margins_mm.begin());
  return {};
}

std::expected<void, CommandError> read_plot_area(std::string_view command, const json& args, bool model,
                                                 doc::PlotSettings& s) {
  auto it = args.find("plotArea");
  if (it == args.end() || !it->is_string()) return {};
  std::string area = base::ascii_to_lower(it->get_ref<const std::string&>());
  static constexpr std::string_view kAreas[] = {"layout", "window", "limits", "extents", "display"};
  if (std::find(std::begin(kAreas), std::end(kAreas), area) == std::end(kAreas))
    return std::unexpected(invalid_params(command, "`plotArea` must be layout, extents, display, window or limits"));
  std::string_view plottable = model ? "extents" : "layout";
  // The value already stored is accepted as well, so a setup can be sent back unchanged: one that
  // holds `window` accepts `window` again but still refuses `limits`.
  if (area != plottable && area != s.plot_area)
    return std::unexpected(invalid_params(
        command,
        model ? fmt::format("plot area `{}` is not available yet; model space plots its extents (`extents`)", area)
              : fmt::format("plot area `{}` is not available yet; layouts plot the whole sheet (`layout`)", area)));
  s.plot_area = std::move(area);
  return {};
}

}  // namespace

// Several keys differ from those plot_settings_from_args reads: `widthMm` here but `width` there,
// `plotOffsetMm` but `offset`, `showPlotStyles` but `displayPlotStyles`. This output is therefore
// not a ready-made argument object.
json serialize_plot_settings(const doc::PlotSettings& s) {
  return json{{"device", s.device},
              {"paper", s.paper},
              {"widthMm", json_number_or_null(s.width_mm)},
              {"heightMm", json_number_or_null(s.height_mm)},
              {"marginsMm", numbers(s.margins_mm)},
              {"landscape", s.landscape},
              {"plotArea", s.plot_area},
              {"plotWindow", numbers(s.plot_window)},
              {"scaleToFit", s.scale_to_fit},
              {"scale", json_number_or_null(s.scale)},
              {"plotStyleTable", s.plot_style_table},
              {"center", s.center},
              {"lineweights", s.lineweights},
              {"showPlotStyles", s.show_plot_styles},
              {"plotTransparency", s.plot_transparency},
              {"plotWithPlotStyles", s.plot_with_plot_styles},
              {"scaleLineweights", s.scale_lineweights},
              {"plotOffsetMm", numbers(s.plot_offset_mm)},
              {"paperMm", s.paper_mm}};
}

// Stricter than the margins: exactly two elements, both finite numbers within the limit, otherwise
// nothing is returned.
std::optional<std::array<double, 2>> json_offset_pair(const json& value) {
  if (!value.is_array() || value.size() != 2) return std::nullopt;
  std::array<double, 2> out{};
  for (std::size_t i = 0; i < 2; ++i) {
    if (!value[i].is_number()) return std::nullopt;
    out[i] = value[i].get<double>();
    if (!std::isfinite(out[i]) || std::abs(out[i]) > kMaxOffsetMm) return std::nullopt;
  }
  return out;
}

bool plot_settings_eq(const doc::PlotSettings& a, const doc::PlotSettings& b) {
  // The defaulted == compares reals as IEEE values, which is the equality wanted here.
  return a == b;
}

// Listings name a built-in device by its device name, as lookups and saved page setups do;
// only messages show the display name.
std::vector<std::string> plot_device_names() {
  std::vector<std::string> out = builtin_device_names();
  for (doc::PlotterConfig& c : installed_plot_devices()) out.push_back(std::move(c.name));
  return out;
}

std::expected<const doc::DevicePaper*, CommandError> device_paper_arg(std::string_view command,
                                                                       const doc::PlotterConfig& device,
                                                                       std::string_view paper) {
  // The device's own names come first. Only if none matches is the text taken as an alias of a
  // known size, whose full name is then looked up in the same device. The result points to a paper
  // of `device` and must not outlive it.
  const doc::DevicePaper* found = doc::find_device_paper(device, paper);
  if (!found)
    if (auto alias = render::paper_size_by_name(paper)) found = doc::find_device_paper(device, alias->name);
  if (found) return found;
  std::string names;
  // At most 50 names are listed, to bound the message for a device with many papers.
  for (std::size_t i = 0; i < device.papers.size() && i < 50; ++i)
    names += (i ? ", " : "") + device.papers[i].name;
  return std::unexpected(
      invalid_params(command, fmt::format("plotter `{}` has no paper `{}` (papers: {})",
                                          doc::canonical_plot_device_name(device.name), paper, names)));
}

namespace {

void take_device_paper(doc::PlotSettings& s, const doc::DevicePaper& p) {
  s.paper = p.name;
  s.width_mm = p.width;
  s.height_mm = p.height;
  s.margins_mm = p.margins;
}

// A plot device: its own papers, with their margins.
std::expected<bool, CommandError> configured_device_from_args(std::string_view command, const json& args,
                                                              const doc::PlotterConfig& device, bool given,
                                                              doc::PlotSettings& s) {
  const bool object = args.is_object();
  // Must run before `s.device` is overwritten below, since it compares the old device with the
  // new. The device's default orientation is taken only when the device really changes and the
  // call does not mention `landscape`; a given value is applied later by plot_settings_from_args.
  if (!doc::same_plot_device(s.device, device.name) && !(object && args.contains("landscape")))
    s.landscape = device.landscape;
  s.device = device.name;
  if (auto p = object ? args.find("paper") : args.end(); object && p != args.end()) {
    if (!p->is_string()) return std::unexpected(invalid_params(command, "`paper` must be a paper name"));
    auto paper = device_paper_arg(command, device, p->get_ref<const std::string&>());
    if (!paper) {
      // When the device came from the settings and not from the call, a paper it lacks is no
      // error. Returning false lets plot_settings_from_args try the general paper sizes instead.
      if (!given) return false;
      return std::unexpected(paper.error());
    }
    take_device_paper(s, **paper);
    return true;
  }
  // Neither device nor paper was asked for, so the stored paper and margins stay.
  if (!given) return false;
  // The sheet's paper stays when the device has it, under its own name or an alias.
  auto kept = device_paper_arg(command, device, s.paper);
  // Falls back to the device's default paper when it lacks the current one. There may be no
  // default either, and then the stored paper is left as it is.
  const doc::DevicePaper* keep = kept ? *kept : doc::default_device_paper(device);
  if (keep) take_device_paper(s, *keep);
  return true;
}

}  // namespace

// True means the device has settled the paper, so the caller must not read `paper` again. False
// means no device did so, and `paper`, if given, is still to be handled.
std::expected<bool, CommandError> plotter_from_args(std::string_view command, const json& args,
                                                    doc::PlotSettings& s) {
  const bool object = args.is_object();
  auto dev = object ? args.find("device") : args.end();
  const bool given = object && dev != args.end();
  if (given && !dev->is_string()) return std::unexpected(invalid_params(command, "`device` must be a plotter name"));
  // Without a `device` argument this refers to `s.device` itself, so it must not be read after
  // that field is assigned.
  const std::string& name = given ? dev->get_ref<const std::string&>() : s.device;
  if (names_no_plot_device(name)) {
    // Whatever spelling was given for no device, the one stored is "None".
    if (given) s.device = "None";
    return false;
  }
  auto device = find_plot_device(name);
  if (!device) {
    // An unknown plotter is an error only if this call named it. Settings that already name a
    // device not found here can still have their other fields edited.
    if (given) return std::unexpected(unknown_plotter_error(command, base::trim_unicode(name)));
    return false;
  }
  return configured_device_from_args(command, args, *device, given, s);
}

std::expected<void, CommandError> plot_settings_from_args(std::string_view command, const json& args, bool model,
                                                          doc::PlotSettings& s) {
  // Runs before the check for empty arguments, so even a call without any still has the stored
  // device name replaced by the name of the device it finds.
  auto settled = plotter_from_args(command, args, s);
  if (!settled) return std::unexpected(settled.error());
  if (!args.is_object() || args.empty()) return {};
  if (auto p = args.find("paper"); !*settled && p != args.end()) {
    if (!p->is_string()) return std::unexpected(invalid_params(command, "`paper` must be a paper name"));
    const std::string& text = p->get_ref<const std::string&>();
    auto size = render::paper_size_by_name(text);
    if (!size)
      return std::unexpected(
          invalid_params(command, fmt::format("unknown paper size `{}` (known: {})", text, known_papers())));
    take_paper(s, *size);
  }
  // Comes after the paper name, so a custom size wins when both are given. It replaces only name
  // and sides; margins taken from a device paper stay.
  if (auto r = read_custom_size(command, args, s); !r) return r;
  set_bool(args, "landscape", s.landscape);
  // Also after the device step, so that explicit margins replace those of the device's paper.
  if (auto r = read_margins(command, args, s); !r) return r;
  set_bool(args, "lineweights", s.lineweights);
  set_bool(args, "scaleToFit", s.scale_to_fit);
  set_bool(args, "center", s.center);
  // Giving a scale does not switch off `scaleToFit`; the two are stored independently.
  if (auto it = args.find("scale"); it != args.end()) {
    auto v = parse_viewport_scale(*it);
    if (!v) return std::unexpected(invalid_params(command, "`scale` must be positive"));
    s.scale = *v;
  }
  if (auto r = read_plot_area(command, args, model, s); !r) return r;
  // A name that is too long is cut to the limit, not refused, and a value that is not a string is
  // ignored.
  if (auto it = args.find("plotStyleTable"); it != args.end() && it->is_string())
    s.plot_style_table = std::string(base::first_chars(it->get_ref<const std::string&>(), kMaxPlotStyleTableNameChars));
  set_bool(args, "displayPlotStyles", s.show_plot_styles);
  set_bool(args, "plotTransparency", s.plot_transparency);
  // Unlike the flags above, these two refuse a value of the wrong type instead of ignoring it.
  if (auto r = require_bool(command, args, "plotWithPlotStyles", s.plot_with_plot_styles); !r) return r;
  if (auto r = require_bool(command, args, "scaleLineweights", s.scale_lineweights); !r) return r;
  if (auto it = args.find("offset"); it != args.end()) {
    auto pair = json_offset_pair(*it);
    if (!pair) return std::unexpected(invalid_params(command, "`offset` must be [x, y] in mm, each within ±100000"));
    s.plot_offset_mm = *pair;
  }
  return {};
}

}  // namespace quodra::engine
