/*
 * Renders a plot on a worker thread while the session's thread polls it. start_plot runs the
 * checks and reads the job from the session, start_plot_job launches the worker, and the owner
 * then calls step() until it returns false. The worker gets only the job and the progress object,
 * both held by shared pointers; the session is used again when step() finishes the job.
 */
#include "engine/cmd/plot/plot_run.h"

#include <chrono>
#include <future>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/plotting/plot_call.h"
#include "engine/session/block_editor_state.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "io/export/plot_progress.h"

namespace quodra::engine {

struct PlotRun::State {
  std::shared_ptr<const PlotJob> job;
  std::shared_ptr<io::PlotProgress> progress = std::make_shared<io::PlotProgress>();
  std::future<HandlerResult> rendered;
  // Empty until step() has collected the worker's answer; from then on step() just returns false.
  std::optional<HandlerResult> result;
};

PlotRun::PlotRun(std::unique_ptr<State> state) : state_(std::move(state)) {}

// get() in step() leaves the future invalid, so only a run that was not collected is cancelled
// here.
PlotRun::~PlotRun() {
  // The future of the worker waits for it as it goes.
  if (state_->rendered.valid()) state_->progress->cancel();
}

void PlotRun::cancel() { state_->progress->cancel(); }
// Relaxed order is enough for a progress count, because the answer itself crosses threads through
// the future.
std::size_t PlotRun::done() const { return state_->progress->pages_done.load(std::memory_order_relaxed); }
std::size_t PlotRun::total() const { return state_->progress->pages.load(std::memory_order_relaxed); }
const std::optional<HandlerResult>& PlotRun::result() const { return state_->result; }

bool PlotRun::step(Session& session) {
  State& st = *state_;
  if (st.result) return false;
  // A wait of zero only looks, so the calling thread is not held up by the render.
  if (st.rendered.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) return true;
  st.result = finish_plot_job(session, *st.job, st.rendered.get());
  return false;
}

std::expected<std::unique_ptr<PlotRun>, CommandError> start_plot_job(std::shared_ptr<const PlotJob> job,
                                                                     std::shared_ptr<std::atomic<bool>> stop) {
  auto state = std::make_unique<PlotRun::State>();
  // The caller's flag is put in place before the worker exists, so a flag that is already set
  // counts from the start.
  if (stop) state->progress->stop = std::move(stop);
  // Stored before the launch so that total() is right at once, and before `job` is moved from on
  // the next line.
  state->progress->pages.store(plot_job_pages(*job), std::memory_order_relaxed);
  state->job = std::move(job);
  try {
    // The lambda holds its own shared pointers to the job and the progress. std::launch::async
    // demands a real thread, and std::system_error reports that none could be started.
    state->rendered = std::async(std::launch::async, [job = state->job, progress = state->progress] {
      return render_plot_job(*job, progress.get());
    });
  } catch (const std::system_error&) {
    return std::unexpected(CommandError::message("No thread could be started to plot."));
  }
  return std::make_unique<PlotRun>(std::move(state));
}

std::expected<std::unique_ptr<PlotRun>, CommandError> start_plot(Session& session, const Json& args) {
  // The gates the catalog puts before the `plot` handler.
  if (const CommandSpec* entry = session.catalog ? find_command(*session.catalog, "plot") : nullptr)
    if (entry->precondition)
      if (auto reason = entry->precondition(session)) return std::unexpected(CommandError::not_available("plot", *reason));
  if (auto refusal = block_editor_refuses_command(session, "plot"))
    return std::unexpected(CommandError::not_available("plot", *refusal));
  auto job = read_plot_job(session, args);
  if (!job) return std::unexpected(job.error());
  return start_plot_job(std::move(*job));
}

}  // namespace quodra::engine
