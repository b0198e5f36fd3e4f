/*
 * Draws the Plot dialog frame by frame and carries a plot from its settings to its result.
 * show_plot_dialog lets the body fill a PlotRequests while the window is open and acts on it after
 * ImGui::End. The working settings, the device list, the thumbnail and the running plot share one
 * thread-local memory, which outlasts a closed dialog. A plot passes from plot_now, often through
 * the file dialog's callback, to start_plot_run; advance_plot_run then steps it once a frame until
 * conclude_plot_run takes the result. finish_plot_window_pick has to run on frames without the
 * dialog too, since it brings the dialog back after a pick and stops a plot left without one.
 */
#include "ui/dialogs/plot/plot_dialog.h"

#include <fmt/format.h>
#include <imgui.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <thread>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "doc/plotter_config.h"
#include "engine/args/sort_orders.h"
#include "engine/cmd/plot/plot_run.h"
#include "engine/plotting/plot_call.h"
#include "engine/plotting/plot_devices.h"
#include "engine/plotting/plot_style_warnings.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "ui/dialogs/dialog_host.h"
#include "ui/dialogs/exchange/exchange_front_ends.h"
#include "ui/dialogs/plotstyles/plot_style_manager.h"
#include "ui/dialogs/plot/plot_device_panel.h"
#include "ui/dialogs/plot/plot_form.h"
#include "ui/dialogs/plot/plot_preview.h"
#include "ui/gpu/rgba_texture.h"
#include "ui/documents/file_dialogs.h"
#include "ui/look/prompt_rows.h"
#include "ui/look/combo_box.h"
#include "ui/look/observed_widgets.h"
#include "ui/look/paint_helpers.h"
#include "ui/look/theme.h"
#include "ui/look/translation.h"
#include "ui/managers/linetypes/linetype_manager.h"
#include "ui/shell/page_command.h"
#include "ui/observe/observe_ui.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/app_state.h"
#include "ui/shell/run_commands.h"
#include "ui/menus/entry_lists.h"

namespace quodra::ui {

namespace {

using Json = nlohmann::json;

// The dialog's memory on the interface thread: the working copy, the PLOT request count
// it was made for, the window pick in progress, the device list with its age, and the
// plot rendering on a worker with the document and sheet it plots, and the last plot's
// refusal or cancellation.
struct PlotDialogMemory {
  // Empty until the dialog first draws with a drawing. It stays when the dialog closes, so the
  // settings are still there after a preview, a file dialog or a window pick.
  std::optional<PlotDialogState> state;
  // Compared with the state's generation: when they differ, the next frame builds a fresh state.
  std::uint32_t plot_requests = 0;
  bool picking_window = false;
  std::shared_ptr<const std::vector<doc::PlotterConfig>> devices;
  double devices_built_ms = 0;
  std::unique_ptr<engine::PlotRun> run;
  // The id of the document current at the start, 0 when there was none; show_plot_dialog stops the
  // run once another document is current.
  std::uint64_t run_document = 0;
  std::string run_target;
  std::string notice;
  // The sheet's small picture and what it was rendered from.
  std::string thumbnail_key;
  // Its texture has to be given to gpu::release_texture before the picture is dropped or replaced.
  std::optional<SheetPicture> thumbnail;
};

// Each calling thread gets a memory of its own, so code on a worker would find an empty one here,
// not the dialog's.
PlotDialogMemory& plot_memory() {
  thread_local PlotDialogMemory memory;
  return memory;
}

// Milliseconds since the first call, on the steady clock, so that setting the system time neither
// ages nor renews the device list.
double plot_clock_ms() {
  static const auto start = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// What the controls asked for in one frame. show_plot_dialog honours at most one of edit_table,
// pick, preview and plot_now, in that order; `apply` is handed on separately.
struct PlotRequests {
  bool close = false, plot_now = false, preview = false, pick = false;
  std::optional<std::string> edit_table;
  PageCommandSlot apply;
};

// `caption` and `tip` are untranslated texts. The observation must directly follow the button
// because it describes the last item drawn, and the hover flag lets a disabled button show its tip
// too.
bool plot_button(AppState& app, const char* caption, const char* tip, bool enabled = true) {
  ImGui::BeginDisabled(!enabled);
  const bool pressed = gui::Button(tr(caption));
  ImGui::EndDisabled();
  observe_last_item(app.control, tr_string(caption), "button", enabled);
  if (tip && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) ImGui::SetTooltip("%s", tr(tip));
  return pressed;
}

void plot_target_row(AppState& app, PlotDialogState& state, const doc::Drawing& drawing,
                     const std::vector<std::string>& targets, std::span<const doc::PlotterConfig> devices) {
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(tr("Layout"));
  ImGui::SameLine();
  // "Model" is the one target name that is translated; a layout's name is the drawing's own text
  // and is shown as it stands.
  auto shown = [](const std::string& t) { return t == "Model" ? tr_string("Model") : t; };
  if (begin_combo_box("##plot_layout", shown(state.target).c_str(), {.width = 190})) {
    for (const std::string& t : targets) {
      const bool current = t == state.target;
      // Picking the current target again is ignored, so the state is retargeted on a real change
      // alone.
      if (gui::Selectable(shown(t).c_str(), current) && !current) {
        retarget_plot_state(state, drawing, t);
        start_on_pdf_device(state, devices);
      }
      // Observed under the untranslated target name, so the entry for model space is "Model" in
      // whatever language the list shows.
      observe_last_item(app.control, t, "item", true, current);
    }
    end_combo_box();
  } else {
    observe_last_item(app.control, tr_string("Layout"), "combo");
  }
}

void window_corner_rows(AppState& app, PlotDialogState& state, PlotRequests& requests) {
  // `first` indexes the window's four values: 0 edits x1 and y1, 2 edits x2 and y2. The rows write
  // into state.window themselves, so their answers are not needed.
  for (const int first : {0, 2}) plot_window_corner_row(app, state.window, first);
  plot_grid_row("");
  requests.pick = plot_button(app, "Window <", "Pick the window's corners in the drawing");
}

// While a plot renders: how far it has come, and Cancel, which stops it.
void plot_progress_rows(AppState& app, engine::PlotRun& run) {
  // Read once, so that the text, the bar and its overlay agree even if the counts move on
  // meanwhile.
  const std::size_t done = run.done(), total = run.total();
  ImGui::TextUnformatted(tr_fill("Plotting: {done} of {total} page(s) done",
                                 {{"done", std::to_string(done)}, {"total", std::to_string(total)}})
                             .c_str());
  const std::string overlay = fmt::format("{} / {}", done, total);
  // An empty total would divide zero by zero; it shows an empty bar instead. 3 of 12 pages gives
  // 0.25.
  ImGui::ProgressBar(total == 0 ? 0.0f : float(done) / float(total), {-1, 0}, overlay.c_str());
  observe_last_item(app.control, tr_string("Plotting"), "progress");
  // This asks the run to stop but leaves m.run in place; the dialog goes back to its buttons after
  // step() answers false and conclude_plot_run has reported the cancellation.
  if (gui::Button(tr("Cancel"))) run.cancel();
  observe_last_item(app.control, tr_string("Cancel"), "button");
}

// The sheet as these settings plot it, small: rendered as the preview renders it, again
// whenever the settings or the drawing change. None when it cannot be rendered.
const SheetPicture* sheet_thumbnail(AppState& app, PlotDialogMemory& m, const PlotDialogState& state,
                                    const doc::Drawing& drawing, std::span<const doc::PlotterConfig> devices) {
  constexpr double kThumbnailResolution = 50;  // the least a plot renders at
  const Json params = plot_command_params(state, PlotMode::Preview, kThumbnailResolution, devices);
  // The parameters as text plus the drawing's address: a changed setting or a different Drawing
  // object makes another key, and with it a new render.
  std::string key = fmt::format("{}#{}", params.dump(), static_cast<const void*>(&drawing));
  if (key != m.thumbnail_key) {
    if (m.thumbnail) gpu::release_texture(m.thumbnail->texture);
    m.thumbnail.reset();
    // Stored before rendering, so a sheet that fails to render is not tried again on each frame;
    // it stays without a picture until the key changes.
    m.thumbnail_key = std::move(key);
    if (const engine::HandlerResult r = engine::run_command_handler(app.session, "plot", params))
      if (std::expected<SheetPicture, std::string> p = sheet_picture(*r); p && p->texture != 0) m.thumbnail = *p;
  }
  // Points into the dialog's memory and holds until a later call finds another key.
  return m.thumbnail ? &*m.thumbnail : nullptr;
}

// The settings and the sketch lie inside the disabled block, the progress rows after it, so Cancel
// still works while a plot renders. The early return then leaves out the buttons, and no second
// plot can be asked for.
void plot_dialog_body(AppState& app, PlotDialogState& state, const doc::Drawing& drawing,
                      const std::vector<std::string>& targets, const PlotDeviceChoices& choices,
                      PlotRequests& requests) {
  PlotDialogMemory& m = plot_memory();
  const bool is_model = state.target == "Model";
  // The settings stay as they are while a plot of them renders.
  ImGui::BeginDisabled(m.run != nullptr);
  plot_target_row(app, state, drawing, targets, choices.devices);
  ImGui::Separator();
  PlotPanelOptions options;
  options.plot_areas = is_model ? std::vector<std::string>{"extents", "display", "limits", "window"}
                                : std::vector<std::string>{"layout"};
  options.plot_with_plot_styles = state.plot_with_plot_styles;
  options.scale_lineweights = state.scale_lineweights;
  options.show_scale = is_model;
  std::optional<PlotOffsetBinding> offsets;
  if (is_model)
    offsets = PlotOffsetBinding{&state.model_center, &state.model_offset,
                                device_output(choices.devices, state.settings.device) != doc::PlotOutput::Svg
                                    ? OffsetMode::Supported
                                    : OffsetMode::Unsupported};
  // One grid for every plot target: the rows' own ids carry the target.
  plot_settings_grid("plot_grid", [&] {
    std::optional<PlotFormChange> change;
    plot_device_panel(app, "plot" + state.target, state.settings, options,
                      {choices.plot_style_tables, choices.devices}, offsets, change);
    // Applied after the panel has drawn, so its rows all show the same settings within a frame.
    // The corner rows below already see the result: choosing "window" brings them up in the same
    // frame.
    if (change)
      if (std::optional<std::string> table = apply_plot_form_change(state, *change))
        requests.edit_table = *table;
    if (is_model && state.settings.plot_area == "window") window_corner_rows(app, state, requests);
  });
  const std::array<double, 2> sheet = sheet_size_mm(state.settings);
  const SheetPicture* picture = sheet_thumbnail(app, m, state, drawing, choices.devices);
  // The group joins the sketch and its size text into one item, which is what gets observed as
  // "Sheet".
  ImGui::BeginGroup();
  paint_paper_sketch(sheet[0], sheet[1], state.settings.margins_mm, picture);
  ImGui::EndGroup();
  observe_last_item(app.control, tr_string("Sheet"), "image");
  ImGui::EndDisabled();
  ImGui::Separator();
  if (m.run) return plot_progress_rows(app, *m.run);
  if (!is_model && plot_button(app, "Apply to Layout", "Save these settings in the layout's page setup"))
    requests.apply = PageCommand{"pagesetup", apply_to_layout_params(state)};
  if (!is_model) ImGui::SameLine();
  requests.preview = plot_button(app, "Preview", "The sheet as these settings plot it");
  ImGui::SameLine();
  const std::optional<RowAnswer> answer = show_prompt_row(PromptRow::PlotOkCancel, {}, prompt_accent());
  requests.close = answer == RowAnswer::Cancel;
  // take_plot_now may have set plot_now before the body ran; a plain assignment would lose that
  // request whenever OK was not pressed.
  requests.plot_now = answer == RowAnswer::Accept || requests.plot_now;
  show_page_refusal("pagesetup");
  show_page_refusal("plot");
  if (!m.notice.empty()) {
    // The window sizes itself to its content, so without a wrap position a long message would
    // stretch it.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 420);
    ImGui::TextColored({0.9f, 0.35f, 0.3f, 1}, "%s", m.notice.c_str());
    ImGui::PopTextWrapPos();
    observe_last_item(app.control, m.notice, "refusal");
  }
}

// The file a plot writes, by its extension; none when the device prints on paper.
std::optional<std::string> plot_file_extension(const PlotDialogState& state, const PlotDeviceChoices& choices) {
  // A printer chosen by name is found among the printers, past a file device of that name.
  if (const doc::PlotterConfig* printer = find_printer_config(choices.devices, state.settings.device)) {
    // A printer the system does not report, or one that prints on paper, gives no extension, and
    // plot_now then plots without asking for a file.
    std::optional<doc::PrinterInfo> system = engine::find_system_printer(printer->name);
    if (system && system->writes_to_file) return std::string(doc::print_file_extension(system->name));
    return std::nullopt;
  }
  // A device name that matches no listed device counts as PDF output.
  const doc::PlotterConfig* device = device_named(choices.devices, state.settings.device);
  return std::string(doc::plot_output_name(device ? device->output : doc::PlotOutput::Pdf));
}

// Starts the plot on a worker; a refusal is echoed and kept for the dialog to show.
void start_plot_run(AppState& app, const std::string& target, const Json& params) {
  PlotDialogMemory& m = plot_memory();
  m.notice.clear();
  auto refuse = [&](std::string text) {
    m.notice = std::move(text);
    engine::session_echo(app.session, m.notice);
  };
  if (assistant_working(app)) return refuse(std::string(kAssistantWorking));
  auto run = engine::start_plot(app.session, params);
  if (!run) return refuse(run.error().text());
  m.run = std::move(*run);
  m.run_document = app.session.current_document() ? app.session.current_document()->id : 0;
  // Kept apart from the working copy, which a new PLOT request may replace while this plot still
  // runs.
  m.run_target = target;
  request_repaint(app);
}

// The plot has ended: a success is echoed and closes the dialog; a failure or a
// cancellation is reported and stays in the dialog.
void conclude_plot_run(AppState& app, bool& keep_open) {
  PlotDialogMemory& m = plot_memory();
  // Call this after step() has answered false, when there is a result to read. It is copied
  // because the next line destroys the run that holds it.
  const engine::HandlerResult r = *m.run->result();
  m.run.reset();
  request_repaint(app);
  if (!r) {
    m.notice = r.error().text();
    // keep_open is left alone, so the dialog stays and shows the notice under its buttons.
    return report_message(app, m.notice);
  }
  if (r->is_object() && r->contains("message") && (*r)["message"].is_string())
    engine::session_echo(app.session, (*r)["message"].get<std::string>());
  engine::session_echo(app.session, plotted_line(m.run_target, *r));
  keep_open = false;
}

// Once a frame while a plot renders: the window repaints to show its progress.
void advance_plot_run(AppState& app, bool& keep_open) {
  if (!plot_memory().run->step(app.session)) return conclude_plot_run(app, keep_open);
  // Without a request for another frame nothing would step the run again. Where the window can
  // delay a repaint, 30 ms gives about 33 steps a second.
  if (app.window.request_repaint_after) app.window.request_repaint_after(std::chrono::milliseconds(30));
  else request_repaint(app);
}

// A plot whose dialog closed, or whose drawing is no longer the current one, stops; what
// it wrote so far is never a file.
void stop_plot_run(AppState& app) {
  PlotDialogMemory& m = plot_memory();
  if (!m.run) return;
  // Cancelling is followed by stepping to the end, so this blocks the interface thread until the
  // run has finished and its result can be taken.
  m.run->cancel();
  while (m.run->step(app.session)) std::this_thread::yield();
  // conclude_plot_run clears this flag on success; here the caller has already settled whether the
  // dialog stays.
  bool ignored = true;
  conclude_plot_run(app, ignored);
}

}  // namespace

std::string default_plot_base_name() { return "Drawing"; }

// "/plans/site.v2.dwg" with "Sheet1" and "png" gives "site.v2-Sheet1.png": the stem loses its last
// extension alone. The document's title plays no part.
std::string plot_file_suggestion(const AppState& app, const std::string& target, const std::string& extension) {
  const engine::DocumentSlot* doc = app.session.current_document();
  const std::string base = doc && doc->path ? exchange_file_stem(doc->path) : default_plot_base_name();
  return fmt::format("{}-{}.{}", base, target, extension);
}

namespace {

void plot_now(AppState& app, UiState& ui, bool& keep_open, const PlotDialogState& state,
              const PlotDeviceChoices& choices) {
  Json params = plot_command_params(state, PlotMode::Plot, 0, choices.devices);
  const std::optional<std::string> extension = plot_file_extension(state, choices);
  // Output on paper, or a host without a file chooser, skips this branch and starts the plot at
  // once.
  if (extension && app.services.choose_file) {
    keep_open = false;
    const std::string name = plot_file_suggestion(app, state.target, *extension);
    const engine::DocumentSlot* doc = app.session.current_document();
    FileDialogRequest request = save_one_kind_dialog(
        {suggest_path_in_drawing_folder(doc ? doc->path : std::nullopt, name), tr_string("Plot to File"),
         base::ascii_to_upper(*extension), {*extension}});
    // The dialog opens again when the name comes back, and shows the plot running; the
    // file dialog given up, it is as it was. `ui` is the program's interface state, which
    // outlives the file dialog.
    UiState* shown = &ui;
    // `params` and the target are copied because `state` belongs to the frame that asked, and the
    // answer can come after that frame has ended.
    auto then = [params, target = state.target, shown](AppState& a, const std::optional<std::string>& path) {
      shown->dialog = "plot";
      if (!path) return;
      Json with_path = params;
      with_path["path"] = *path;
      start_plot_run(a, target, with_path);
    };
    const bool asked = app.services.choose_file(app, request, std::move(then));
    // No file dialog opened, so no answer will bring this one back; it has to stay open.
    if (!asked) keep_open = true;
    return;
  }
  start_plot_run(app, state.target, params);
}

}  // namespace

void note_plot_request() { ++plot_memory().plot_requests; }

PlotDeviceChoices plot_device_choices(const doc::Drawing& drawing, double now_ms) {
  PlotDialogMemory& m = plot_memory();
  // The list is reused for less than 2000 ms: built at 500, it serves 2499 and is rebuilt at 2500.
  // The negated comparison also rebuilds for a NaN time. The last test catches a clock that went
  // back: built at 1e12 and asked at 5, the difference is negative and would pass as fresh.
  if (!m.devices || !(now_ms - m.devices_built_ms < 2000) || now_ms < m.devices_built_ms) {
    std::vector<doc::PlotterConfig> devices = engine::list_plot_devices();
    // The printers are offered in name order, whatever order the spooler lists them in.
    auto first = std::find_if(devices.begin(), devices.end(),
                              [](const doc::PlotterConfig& c) { return c.output == doc::PlotOutput::Printer; });
    // The range is the first unbroken run of printers, so the other devices keep their places;
    // without printers it is empty.
    auto last = std::find_if(first, devices.end(),
                             [](const doc::PlotterConfig& c) { return c.output != doc::PlotOutput::Printer; });
    // Letter case is ignored: zeta, Office, alpha becomes alpha, Office, zeta. Names that differ
    // in case alone keep the order they were listed in.
    std::stable_sort(first, last, [](const doc::PlotterConfig& a, const doc::PlotterConfig& b) {
      return engine::lowercase_less(a.name, b.name);
    });
    m.devices = std::make_shared<const std::vector<doc::PlotterConfig>>(std::move(devices));
    m.devices_built_ms = now_ms;
  }
  // The devices are a span into m.devices, which a later call may replace; take new choices each
  // frame and do not store them.
  return {engine::plot_style_table_names(drawing), *m.devices};
}

void paint_paper_sketch(double width_mm, double height_mm, const std::array<double, 4>& margins,
                        const SheetPicture* picture) {
  constexpr float kSide = 120;
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  ImGui::Dummy({kSide, kSide});
  // At least 1, which keeps the division below away from zero; a NaN width ends up as 1 too.
  const double longest = std::max(1.0, std::isnan(height_mm) ? width_mm : std::max(width_mm, height_mm));
  // The longer side becomes 110 of the 120 points. A4 upright, 210 by 297 mm, has scale 0.370 and
  // is drawn about 78 by 110, with 21 points free at each side and 5 above and below.
  const double scale = 110 / longest;
  // A size that is not finite and positive leaves the square blank; the text below still gives the
  // numbers.
  if (std::isfinite(width_mm) && std::isfinite(height_mm) && width_mm > 0 && height_mm > 0) {
    const float w = static_cast<float>(width_mm * scale), h = static_cast<float>(height_mm * scale);
    const ImVec2 a{origin.x + (kSide - w) / 2, origin.y + (kSide - h) / 2}, b{a.x + w, a.y + h};
    const Palette& p = theme_palette();
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->AddRectFilled(a, b, packed(p[palette_index::kPaperBackground]));
    if (picture) draw->AddImage(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(picture->texture)), a, b);
    draw->AddRect(a, b, packed(p[palette_index::kText]));
    // The margins are left, bottom, right, top, while screen y grows downwards: the upper left
    // corner takes 0 and 3, the lower right one 2 and 1. Margins that meet or cross draw no inner
    // frame.
    const ImVec2 pa{a.x + static_cast<float>(margins[0] * scale), a.y + static_cast<float>(margins[3] * scale)};
    const ImVec2 pb{b.x - static_cast<float>(margins[2] * scale), b.y - static_cast<float>(margins[1] * scale)};
    if (pb.x > pa.x && pb.y > pa.y) draw->AddRect(pa, pb, packed(p[palette_index::kAccent]));
  }
  ImGui::TextDisabled("%.1f \u00d7 %.1f mm", width_mm, height_mm);
}

void show_plot_dialog(AppState& app, UiState& ui, bool& keep_open) {
  // ImGui takes the window's identity from the part after "###", so a translated title still names
  // the same window.
  const std::string title = std::string(tr("Plot")) + "###Plot";
  const engine::DocumentSlot* doc = app.session.current_document();
  ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, {0.5f, 0.5f});
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                                 ImGuiWindowFlags_AlwaysAutoResize;
  PlotDialogMemory& m = plot_memory();
  if (!doc || !doc->drawing) {
    stop_plot_run(app);
    if (gui::Begin(title.c_str(), &keep_open, flags)) open_a_drawing_first();
    ImGui::End();
    return;
  }
  if (m.run && m.run_document != doc->id) stop_plot_run(app);
  const doc::Drawing& drawing = *doc->drawing;
  const std::vector<std::string> targets = plot_target_list(drawing);
  const PlotDeviceChoices choices = plot_device_choices(drawing, plot_clock_ms());
  // The working copy is also rebuilt when its target is no longer in the list, as when its layout
  // was deleted.
  if (!m.state || m.state->generation != m.plot_requests ||
      std::find(targets.begin(), targets.end(), m.state->target) == targets.end()) {
    m.state = fresh_plot_state(drawing, doc->current_layout.value_or("Model"), m.plot_requests);
    start_on_pdf_device(*m.state, choices.devices);
    m.notice.clear();  // a new PLOT leaves the last one's refusal behind
  }
  PlotRequests requests;
  // take_plot_now comes first on purpose: reading clears the request, so one made during a running
  // plot is dropped and does not start another plot later.
  requests.plot_now = take_plot_now() && !m.run;
  if (gui::Begin(title.c_str(), &keep_open, flags)) {
    observe_current_window(app.control, "Plot", "dialog");
    plot_dialog_body(app, *m.state, drawing, targets, choices, requests);
  }
  ImGui::End();
  const PlotDialogState state = *m.state;
  if (requests.close) keep_open = false;
  // While a plot runs, the frame either stops it or steps it and returns, so the requests below
  // are not acted on.
  if (m.run) {
    if (!keep_open) return stop_plot_run(app);
    return advance_plot_run(app, keep_open);
  }
  if (requests.edit_table) {
    if (dialog_available("stylesmanager")) {
      open_plot_style_manager_at(ui, *requests.edit_table, "plot");
    } else {
      report_message(app, "The Plot Style Manager is not available yet.");
    }
  } else if (requests.pick) {
    m.picking_window = true;
    keep_open = false;
    start_command_from_ui(app, "plotwindow");
  } else if (requests.preview) {
    preview_from_plot(ui, plot_command_params(state, PlotMode::Preview, preview_resolution(state.settings),
                                              choices.devices),
                      preview_caption(state.target, state.settings));
  } else if (requests.plot_now) {
    plot_now(app, ui, keep_open, state, choices);
  }
  run_page_command(app, requests.apply);
}

void finish_plot_window_pick(AppState& app, UiState& ui) {
  PlotDialogMemory& m = plot_memory();
  // A plot outlives its dialog by no more than a frame.
  if (m.run && ui.dialog != "plot") stop_plot_run(app);
  // An early return leaves picking_window set: the pick waits until the command has ended and no
  // other dialog is open.
  if (!m.picking_window || app.session.running || ui.dialog) return;
  m.picking_window = false;
  // Taken out of the session, so a later pick cannot find it again. A cancelled pick leaves
  // nothing here, and the dialog returns with its settings unchanged.
  std::optional<geom::Extents> picked = std::exchange(app.session.plot_window, std::nullopt);
  if (picked && m.state) {
    m.state->window = {picked->min.x, picked->min.y, picked->max.x, picked->max.y};
    m.state->settings.plot_area = "window";
  }
  ui.dialog = "plot";
}

}  // namespace quodra::ui
