/*
 * Turns a working copy of a page setup into JSON arguments for the plot and pagesetup commands,
 * and folds single form edits back into that copy. A fresh state is seeded from the drawing, may
 * be moved onto the PDF device, then changes edit by edit until its arguments are built. The
 * plot-style and lineweight-scaling flags live in the state as well as in its settings, and the
 * argument builders read the state's. Model space's centre flag and offset are held apart from the
 * settings, so they survive a change of target.
 */
#include "ui/dialogs/plot/plot_form.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/extents/extents.h"
#include "engine/plotting/page_setup_args.h"
#include "render/paper_sizes.h"
#include "ui/look/style_forms.h"
#include "ui/look/translation.h"

namespace quodra::ui {

namespace {

using Json = nlohmann::json;

// JSON has no NaN or infinity, so a size that is not finite is sent as null.
Json plot_number_or_null(double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }

bool is_standard_paper(std::string_view name) { return render::paper_size_by_name(name).has_value(); }

// "None" for a blank name or any spelling of none, else the name as stored.
std::string table_param(const doc::PlotSettings& s) {
  const std::string_view t = base::trim_unicode(s.plot_style_table);
  return t.empty() || base::ascii_iequal(t, "none") ? std::string("None") : s.plot_style_table;
}

void shared_plot_flags(Json& out, const PlotDialogState& state) {
  const doc::PlotSettings& s = state.settings;
  out["landscape"] = s.landscape;
  // Plotting with plot styles implies lineweights, so true goes out even if a later edit cleared
  // the lineweights setting while plot styles stayed on.
  out["lineweights"] = s.lineweights || state.plot_with_plot_styles;
  out["plotTransparency"] = s.plot_transparency;
  out["plotStyleTable"] = table_param(s);
  out["plotWithPlotStyles"] = state.plot_with_plot_styles;
  out["scaleLineweights"] = state.scale_lineweights;
}

void custom_size(Json& out, const doc::PlotSettings& s) {
  out["width"] = plot_number_or_null(s.width_mm);
  out["height"] = plot_number_or_null(s.height_mm);
}

// Name, size and margins are taken together, so the printable area always belongs to the paper it
// is stored with.
void take_paper(doc::PlotSettings& s, const doc::DevicePaper& p) {
  s.paper = p.name;
  s.width_mm = p.width;
  s.height_mm = p.height;
  s.margins_mm = p.margins;
}

// The type is tested first because get<bool> throws on other types; a 1 or the text "true" counts
// as false.
bool flag_of(const Json& v) { return v.is_boolean() && v.get<bool>(); }

}  // namespace

std::string plot_area_label(std::string_view area) {
  for (std::string_view known : {"layout", "limits", "window", "extents", "display"})
    if (area == known) {
      std::string label(known);
      // The arithmetic relies on the known names all starting with a lower-case ASCII letter.
      label[0] = static_cast<char>(label[0] - 'a' + 'A');
      return tr_string(label);
    }
  return std::string(area);
}

doc::PlotSettings plot_settings_for_space(const doc::Drawing& drawing, std::string_view space) {
  for (const doc::DrawingLayout& l : drawing.layouts)
    if (l.name == space) {
      doc::PlotSettings s = l.plot_settings;
      // Only the copy is changed; the layout in the drawing keeps the area it was stored with.
      s.plot_area = "layout";
      return s;
    }
  // A name that matches no layout exactly also ends here, so "sheet b" gets model space's setup
  // even when "Sheet B" exists.
  doc::PlotSettings s = doc::model_page_setup(drawing);
  const std::string_view area = s.plot_area;
  if (area != "limits" && area != "window" && area != "extents" && area != "display") s.plot_area = "extents";
  return s;
}

std::vector<std::string> plot_target_list(const doc::Drawing& drawing) {
  std::vector<const doc::DrawingLayout*> layouts;
  for (const doc::DrawingLayout& l : drawing.layouts) layouts.push_back(&l);
  // The sort must be stable: layouts B, A, C with tab orders 2, 1, 2 come out as A, B, C, the tie
  // keeping the drawing's order.
  std::stable_sort(layouts.begin(), layouts.end(),
                   [](const doc::DrawingLayout* a, const doc::DrawingLayout* b) { return a->tab_order < b->tab_order; });
  std::vector<std::string> out{"Model"};
  for (const doc::DrawingLayout* l : layouts) out.push_back(l->name);
  return out;
}

void retarget_plot_state(PlotDialogState& state, const doc::Drawing& drawing, std::string target) {
  state.target = std::move(target);
  state.settings = plot_settings_for_space(drawing, state.target);
  // Both flags are derived from the serialized form of the new settings, so the settings have to
  // be replaced first.
  const nlohmann::json setup = engine::serialize_plot_settings(state.settings);
  state.plot_with_plot_styles = setup_plots_with_plot_styles(setup);
  state.scale_lineweights = setup_scales_lineweights(setup);
}

PlotDialogState fresh_plot_state(const doc::Drawing& drawing, std::string target, std::uint32_t generation) {
  PlotDialogState state;
  const geom::Extents box = doc::space_extents(drawing, std::nullopt);
  // An empty space has its maximum below its minimum and keeps the default window. Equal values
  // pass, so a flat or single-point box is still taken.
  if (box.max.x >= box.min.x && box.max.y >= box.min.y) state.window = {box.min.x, box.min.y, box.max.x, box.max.y};
  retarget_plot_state(state, drawing, std::move(target));
  // Read from model space even when the target is a layout, since switching to "Model" later does
  // not load these two again.
  const doc::PlotSettings model = doc::model_page_setup(drawing);
  state.model_center = model.center;
  state.model_offset = model.plot_offset_mm;
  state.generation = generation;
  return state;
}

void start_on_pdf_device(PlotDialogState& state, std::span<const doc::PlotterConfig> devices) {
  const std::string_view device = base::trim_unicode(state.settings.device);
  if (!device.empty() && !base::ascii_iequal(device, "none")) return;
  const doc::PlotterConfig* pdf = device_named(devices, "Quodra PDF");
  if (!pdf) return;
  doc::PlotSettings& s = state.settings;
  // Only the device name changes when the device has neither the sheet's paper nor a default one.
  s.device = pdf->name;
  // The device's own record of the paper: its printable area comes with it.
  if (const doc::DevicePaper* p = doc::find_device_paper(*pdf, s.paper)) take_paper(s, *p);
  else if (const doc::DevicePaper* q = doc::default_device_paper(*pdf)) take_paper(s, *q);
}

const doc::PlotterConfig* device_named(std::span<const doc::PlotterConfig> devices, std::string_view name) {
  auto it = std::find_if(devices.begin(), devices.end(),
                         [&](const doc::PlotterConfig& c) { return doc::same_plot_device(c.name, name); });
  // The pointer refers to an element of the caller's list and is valid only as long as that list
  // is neither destroyed nor reallocated.
  return it == devices.end() ? nullptr : &*it;
}

doc::PlotOutput device_output(std::span<const doc::PlotterConfig> devices, std::string_view name) {
  const doc::PlotterConfig* found = device_named(devices, name);
  return found ? found->output : doc::PlotOutput::Pdf;
}

std::optional<std::string> apply_plot_form_change(PlotDialogState& state, const PlotFormChange& change) {
  doc::PlotSettings& s = state.settings;
  const Json& v = change.value.get();
  const std::string_view key = change.key;
  // Null when the value is no text; the branches that need text then use their own fallback or
  // change nothing.
  const std::string* text = v.is_string() ? &v.get_ref<const std::string&>() : nullptr;
  if (key == "device") {
    // Read as the plot command reads it: the device's orientation and, when it has the
    // sheet's paper (by name or alias), that paper with its printable area; else its
    // default paper. A refused device leaves the copy as it was.
    doc::PlotSettings next = s;
    if (engine::plotter_from_args("plot", Json{{"device", v}}, next)) s = std::move(next);
  } else if (key == "paper") {
    doc::PlotSettings next = s;
    // Success alone is not enough here: the contained result must be true as well, otherwise the
    // edited copy is dropped and the standard sizes are tried. A name found in neither place
    // leaves the paper as it was.
    if (auto settled = engine::plotter_from_args("plot", Json{{"paper", v}}, next); settled && *settled) {
      s = std::move(next);
    } else if (text) {
      if (auto size = render::paper_size_by_name(*text)) {
        s.paper = std::string(size->name);
        s.width_mm = size->width_mm;
        s.height_mm = size->height_mm;
        // The size is stored in millimetres either way; this flag only records whether the paper
        // is defined in millimetres or inches.
        s.paper_mm = !size->inches;
      }
    }
  } else if (key == "scale") {
    // Zero, negative, infinite and non-numeric values are ignored and the previous scale stays.
    if (v.is_number() && std::isfinite(v.get<double>()) && v.get<double>() > 0) s.scale = v.get<double>();
  } else if (key == "plotArea") {
    s.plot_area = text ? *text : std::string("extents");
  } else if (key == "plotStyleTable") {
    // Cut to 260 characters; a value that is no text clears the table.
    s.plot_style_table = text ? std::string(base::first_chars(*text, 260)) : std::string();
  } else if (key == "landscape") {
    s.landscape = flag_of(v);
  } else if (key == "scaleToFit") {
    s.scale_to_fit = flag_of(v);
  } else if (key == "center") {
    s.center = flag_of(v);
  } else if (key == "lineweights") {
    s.lineweights = flag_of(v);
  } else if (key == "displayPlotStyles") {
    s.show_plot_styles = flag_of(v);
  } else if (key == "plotTransparency") {
    s.plot_transparency = flag_of(v);
  } else if (key == "scaleLineweights") {
    // The state and its settings each hold this flag, so both are set together.
    state.scale_lineweights = s.scale_lineweights = flag_of(v);
  } else if (key == "plotWithPlotStyles") {
    state.plot_with_plot_styles = s.plot_with_plot_styles = flag_of(v);
    // One way only: turning plot styles off again leaves lineweights on.
    if (state.plot_with_plot_styles) s.lineweights = true;
  } else if (key == "editPlotStyleTable") {
    // Edits nothing. Empty text is still a result here, distinct from the nullopt of the other
    // keys.
    return text ? *text : std::string();
  }
  return std::nullopt;
}

Json apply_to_layout_params(const PlotDialogState& state) {
  const doc::PlotSettings& s = state.settings;
  Json out{{"layout", state.target}};
  out["device"] = base::trim_unicode(s.device).empty() ? std::string("None") : s.device;
  out["scaleToFit"] = s.scale_to_fit;
  shared_plot_flags(out, state);
  // A custom size is sent only with no device and a non-standard name. With a device the name is
  // enough, because its papers can have names of their own.
  if ((s.device.empty() || s.device == "None") && !is_standard_paper(s.paper))
    custom_size(out, s);
  else
    out["paper"] = s.paper;
  return out;
}

Json plot_command_params(const PlotDialogState& state, PlotMode mode, double resolution,
                         std::span<const doc::PlotterConfig> devices) {
  const doc::PlotSettings& s = state.settings;
  Json out{{"layout", state.target}};
  shared_plot_flags(out, state);
  const bool has_device = !base::trim_unicode(s.device).empty() && s.device != "None";
  // A preview is rendered without the device, so the sheet's size and margins have to be spelled
  // out in the arguments.
  if (mode == PlotMode::Preview) {
    out["device"] = "None";
    out["output"] = "png";
    out["resolution"] = resolution;
    custom_size(out, s);
    Json margins = Json::array();
    for (double m : s.margins_mm) margins.push_back(plot_number_or_null(m));
    out["margins"] = std::move(margins);
  } else if (has_device) {
    out["device"] = s.device;
    out["paper"] = s.paper;
  } else {
    out["device"] = "None";
    if (is_standard_paper(s.paper))
      out["paper"] = s.paper;
    else
      custom_size(out, s);
  }
  // Area, placement, fit, scale and window apply to model space only; a layout's arguments are
  // complete here.
  if (state.target != "Model") return out;
  out["plotArea"] = s.plot_area;
  // An SVG plot of model space has no placement; its preview shows it as it will plot.
  const bool svg = has_device && device_output(devices, s.device) == doc::PlotOutput::Svg;
  if (!svg) {
    out["center"] = state.model_center;
    // An offset is sent only when the plot is not centred.
    if (!state.model_center) out["offset"] = Json::array({state.model_offset[0], state.model_offset[1]});
  }
  // The fit flag is sent either way: left out, the plot would take model space's own.
  out["fit"] = s.scale_to_fit;
  // A fitted plot computes its own scale, so none is sent with it.
  if (!s.scale_to_fit) out["scale"] = s.scale;
  if (s.plot_area == "window")
    out["window"] = Json::array({Json::array({state.window[0], state.window[1]}),
                                 Json::array({state.window[2], state.window[3]})});
  return out;
}

double preview_resolution(const doc::PlotSettings& settings) {
  // The sheet's long side gets about 1600 pixels, within what a plot renders at.
  double longest = std::isnan(settings.height_mm) ? settings.width_mm : std::fmax(settings.width_mm, settings.height_mm);
  // The negated test also catches NaN, which is passed on, while zero and sizes below 1 mm become
  // 1 and keep the division below finite.
  if (!(longest >= 1)) longest = std::isnan(longest) ? longest : 1.0;
  const double dpi = 1600 / (longest / 25.4);
  // NaN has to be caught before std::clamp, which would return it unchanged. For 210 x 297 the
  // result is 1600 / (297 / 25.4), about 137 dpi; a long side of 1189 gives about 34 and is raised
  // to 50.
  return std::isnan(dpi) ? 50 : std::clamp(dpi, 50.0, 300.0);
}

std::string preview_caption(std::string_view target, const doc::PlotSettings& settings) {
  std::string caption = fmt::format("{} \u00b7 {}", target, settings.paper);
  if (settings.landscape) caption += " \u00b7 landscape";
  return caption;
}

std::string plotted_line(std::string_view target, const Json& result) {
  // Gives null for a result that is no object, a missing key or a value that is no text. The
  // pointer refers into the result.
  auto text = [&](const char* key) -> const std::string* {
    if (!result.is_object()) return nullptr;
    auto it = result.find(key);
    return it != result.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
  };
  const std::string* path = text("path");
  const std::string* printer = text("printer");
  // Both keys together are tested first, since either single test below would match too and drop
  // the other name.
  if (path && printer) return fmt::format("Plotted {} on {} to {}", target, *printer, *path);
  if (path) return fmt::format("Plotted {} to {}", target, *path);
  if (printer) return fmt::format("Sent {} to {}", target, *printer);
  // The key is checked before indexing because operator[] on a const object requires it to exist;
  // without it the line reads "null bytes".
  const Json bytes = result.is_object() && result.contains("bytes") ? result["bytes"] : Json(nullptr);
  return fmt::format("Plotted {} ({} bytes of PDF; there is no file dialog here)", target, bytes.dump());
}

std::array<double, 2> sheet_size_mm(const doc::PlotSettings& settings) {
  // Landscape is only a flag and the stored size stays unswapped: 210 x 297 is returned as 297 x
  // 210.
  if (settings.landscape) return {settings.height_mm, settings.width_mm};
  return {settings.width_mm, settings.height_mm};
}

}  // namespace quodra::ui
