#include "ui/frame/frame_logic.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/files/autosave_service.h"
#include "engine/session/operations.h"
#include "ui/control/control_dispatch.h"
#include "ui/control/screenshot_files.h"
#include "ui/shell/app_state.h"

namespace quodra::ui {

namespace {

bool background_save_running(const AppState& app) {
  return app.services.background_save_running && app.services.background_save_running(app);
}

bool closing(const AppState& app) { return app.close_retry || app.exit_after_close_flow; }

bool close_flow_running(const AppState& app) {
  return app.exit_after_close_flow || (app.services.close_flow_running && app.services.close_flow_running(app));
}

// A LISP run goes on in slices of 50,000 steps as long as this frame's share of time
// lasts; the rest of it waits for the next frame.
constexpr std::uint64_t kLispFrameSlice = 50000;
constexpr int kLispFrameSlices = 10000;

void lisp_frame(AppState& app) {
  engine::Session& session = app.session;
  const bool hidden = app.window.minimized_or_hidden && app.window.minimized_or_hidden();
  const auto until = std::chrono::steady_clock::now() + lisp_frame_budget(hidden, app.ui_build_ms);
  for (int i = 0; i <= kLispFrameSlices; ++i) {
    session.step_slice_override = kLispFrameSlice;
    engine::lisp_frame_pump(session);
    session.step_slice_override.reset();
    if (!session.lisp_yielded || std::chrono::steady_clock::now() >= until) break;
  }
}

// Refusals of the assistant's calls once its turn is over or its drawing is not current.
bool assistant_stopped(const AppState& app) {
  const std::optional<AssistantTurn>& turn = app.assistant_turn;
  if (!turn || turn->stop_requested) return true;
  const engine::DocumentSlot* doc = app.session.current_document();
  // Without the turn's own record in the drawing a change could not be taken back with
  // the turn.
  return !doc || doc->id != turn->document_id || !doc->assistant_turn;
}

bool must_wait(const AppState& app, std::uint64_t batch) {
  return app.waiting_control_request || control_session_busy(app.session) || background_save_running(app) ||
         app.held_input_released || (!app.held_input.empty() && app.held_input.front().first <= batch);
}

void run_now(AppState& app, UiRequest request) {
  if (!request.take()) return;
  if (!app.waiting_control_request && !control_session_busy(app.session)) app.session.first_error.reset();
  // What a request brings is script input: LISP it starts is held to the step limit, as
  // nobody sits at the keyboard to stop a loop that never ends.
  const bool inside = app.inside_control_request;
  const bool script_input = app.session.script_input;
  app.inside_control_request = true;
  app.session.script_input = true;
  const auto restore = [&] {
    app.inside_control_request = inside;
    app.session.script_input = script_input;
  };
  ControlOutcome outcome;
  try {
    outcome = run_control_request(app, request);
  } catch (...) {
    restore();
    request.reply.send(nlohmann::json{
        {"error", "Quodra hit an internal error while it ran this request"}, {"ok", false}, {"state", "may-have-run"}});
    throw;
  }
  restore();
  if (auto* now = std::get_if<ReplyNow>(&outcome)) {
    request.reply.send(std::move(now->answer));
  } else if (auto* shot = std::get_if<TakeScreenshot>(&outcome)) {
    request_screenshot(app, std::move(shot->path), std::move(request.reply), std::chrono::steady_clock::now());
  } else {
    // A newer pending reply replaces an older one, which is released unanswered.
    app.waiting_control_request = WaitingControlRequest{std::nullopt, std::move(std::get<ReplyWhenIdle>(outcome).finish),
                                                        std::move(request.reply)};
  }
  request_repaint(app);
}

void control_requests(AppState& app) {
  finish_waiting_control_request(app);
  std::vector<std::pair<std::uint64_t, UiRequest>> looking = std::move(app.deferred_control_requests);
  app.deferred_control_requests.clear();
  const std::uint64_t batch = app.input_batch;
  while (std::optional<UiRequest> r = app.ui_request_queue->try_receive()) looking.emplace_back(batch, std::move(*r));

  std::vector<std::pair<std::uint64_t, UiRequest>> deferred;
  // A fault inside one request must not lose the ones behind it: they go back first.
  struct PutBack {
    AppState& app;
    std::vector<std::pair<std::uint64_t, UiRequest>>& deferred;
    std::vector<std::pair<std::uint64_t, UiRequest>>& looking;
    std::size_t next = 0;
    ~PutBack() {
      for (auto& entry : deferred)
        if (!entry.second.abandoned()) app.deferred_control_requests.push_back(std::move(entry));
      for (std::size_t i = next; i < looking.size(); ++i)
        if (!looking[i].second.abandoned()) app.deferred_control_requests.push_back(std::move(looking[i]));
    }
  } put_back{app, deferred, looking};

  for (std::size_t i = 0; i < looking.size(); ++i) {
    put_back.next = i + 1;
    auto& [req_batch, request] = looking[i];
    if (request.from_assistant && assistant_stopped(app)) {
      if (request.take()) request.reply.send(nlohmann::json{{"error", "Stopped by the user"}, {"ok", false}});
      continue;
    }
    const bool changes = control_request_mutates(request.method, request.params);
    if (closing(app) && changes) {
      if (request.take())
        request.reply.send(nlohmann::json{{"error", "the window is closing"}, {"ok", false}, {"state", "not-run"}});
      continue;
    }
    if (changes && must_wait(app, req_batch)) {
      deferred.emplace_back(req_batch, std::move(request));
      continue;
    }
    run_now(app, std::move(request));
  }
}

}  // namespace

std::chrono::microseconds lisp_frame_budget(bool window_hidden, double ui_build_ms) {
  // Nothing is drawn while the window is hidden, so the evaluation may take the frame;
  // otherwise it shares about 30 ms with the interface build.
  if (window_hidden) return std::chrono::milliseconds(200);
  const double ms = std::isfinite(ui_build_ms) ? std::clamp(30.0 - ui_build_ms, 4.0, 30.0) : 4.0;
  return std::chrono::microseconds(static_cast<std::int64_t>(ms * 1000.0));
}

void app_logic_frame(AppState& app) {
  refresh_capture_geometry(app);
  if (app.ui_request_queue) control_requests(app);
  if (app.services.finish_background_work) app.services.finish_background_work(app);
  if (!app.assistant_turn && !background_save_running(app) && app.services.add_loaded_drawings &&
      (close_flow_running(app) || (!session_busy(app.session) && !app.waiting_control_request)))
    app.services.add_loaded_drawings(app);
  if (app.services.autosave_hook) app.services.autosave_hook(app);
  if (app.pass_index != 0) return;

  if (app.replay_event) request_repaint(app);
  if (app.close_requested) {
    app.close_requested = false;
    bool stay = app.services.on_close_requested && app.services.on_close_requested(app);
    if (stay)
      app.cancel_close = true;
    else
      app.close_now = app.close_confirmed = true;
  }
  engine::background_call_step(app.session);
  lisp_frame(app);
  if (app.autosave)
    if (auto delay = engine::autosave_tick(*app.autosave, app.session.documents); delay && app.window.request_repaint_after)
      app.window.request_repaint_after(*delay);

  // The pictures the last presented frame delivered, and the screenshots that can no
  // longer be taken.
  poll_screenshots(app, std::chrono::steady_clock::now());

  const bool loaded_pending = app.services.loaded_drawings_pending && app.services.loaded_drawings_pending(app);
  // A command waiting for the user needs no frames of its own: the user's input brings
  // them. A running evaluation does.
  app.keep_painting = !app.menu_events.empty() || app.menu_events_fed || app.session.lisp_running ||
                      app.session.background_call.has_value() ||
                      app.waiting_control_request || !app.held_input.empty() || app.held_input_released ||
                      loaded_pending || background_save_running(app);
  if (app.keep_painting) request_repaint(app);

  if (app.close_retry && !background_save_running(app) &&
      ((!session_busy(app.session) && !app.waiting_control_request) || app.assistant_turn ||
       close_flow_running(app))) {
    app.close_retry = false;
    if (!(app.services.on_close_requested && app.services.on_close_requested(app)))
      app.close_now = app.close_confirmed = true;
  }
  if (app.close_now && app.assistant_turn) app.assistant_turn->stop_requested = true;
  keep_painting_for_captures(app);
}

}  // namespace quodra::ui
