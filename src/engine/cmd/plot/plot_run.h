// A plot rendered on a worker thread, so that the window that started it repaints,
// shows how far it has come and can stop it. What the plot needs of the session is read
// when it starts; what is left needs no session.
#pragma once

#include <atomic>
#include <cstddef>
#include <expected>
#include <memory>
#include <optional>

#include "engine/session/catalog.h"

namespace quodra::engine {

struct PlotJob;

class PlotRun {
 public:
  struct State;
  explicit PlotRun(std::unique_ptr<State> state);
  ~PlotRun();  ///< a plot still rendering is stopped and waited for
  PlotRun(const PlotRun&) = delete;
  PlotRun& operator=(const PlotRun&) = delete;

  /// Looks in on the worker; false once the plot has ended and `result` holds its answer:
  /// the `plot` answer, its failure, or kPlotCancelledMessage. The warnings of a success
  /// are echoed here, on the session's thread.
  bool step(Session& session);
  /// Asks the plot to stop at its next entity, page or, printing, before the spooler.
  void cancel();
  std::size_t done() const;
  std::size_t total() const;
  const std::optional<HandlerResult>& result() const;

 private:
  std::unique_ptr<State> state_;
};

/// Starts rendering `job` on a worker thread. With `stop`, that flag stops it (a caller
/// that runs several plots in turn stops them all with one flag).
std::expected<std::unique_ptr<PlotRun>, CommandError> start_plot_job(std::shared_ptr<const PlotJob> job,
                                                                     std::shared_ptr<std::atomic<bool>> stop = {});
/// Checks the call as the `plot` command does and starts it: its refusals are plot's own.
std::expected<std::unique_ptr<PlotRun>, CommandError> start_plot(Session& session, const Json& args);

}  // namespace quodra::engine
