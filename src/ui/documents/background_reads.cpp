/*
 * Runs drawing reads on detached threads and hands their results back through one-shot channels
 * that the caller polls. A read started early waits in a mutex-guarded list until an open of the
 * same path claims it. Claiming one still starts a worker, which waits on the early result so that
 * the caller does not have to. The queue has no lock of its own, so starting and collecting reads
 * must stay on one thread.
 */
#include "ui/documents/background_reads.h"

#include <pthread.h>

#include <algorithm>
#include <future>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/cmd/file/open_drawing.h"

namespace quodra::ui {

namespace {

struct ReadAhead {
  std::string path;
  std::shared_ptr<std::future<ReadOutcome>> outcome;
};

std::mutex& reads_ahead_mutex() {
  static std::mutex m;
  return m;
}
std::vector<ReadAhead>& reads_ahead() {
  static std::vector<ReadAhead> reads;
  return reads;
}

// Gives the oldest read ahead for this path, or null. The entry is erased in the same locked step
// because a future yields its result only once; a path read ahead twice leaves its second entry
// for another open.
std::shared_ptr<std::future<ReadOutcome>> take_read_ahead(const std::string& path) {
  std::lock_guard lock(reads_ahead_mutex());
  std::vector<ReadAhead>& reads = reads_ahead();
  const auto it = std::ranges::find(reads, path, &ReadAhead::path);
  if (it == reads.end()) return nullptr;
  auto outcome = std::move(it->outcome);
  reads.erase(it);
  return outcome;
}

}  // namespace

void read_ahead(const std::string& path, DrawingReader reader) {
  if (!reader) reader = engine::read_drawing_for_interface;
  // A promise's future does not wait for its thread when it is let go.
  auto promise = std::make_shared<std::promise<ReadOutcome>>();
  auto outcome = std::make_shared<std::future<ReadOutcome>>(promise->get_future());
  try {
    std::thread([promise, path, reader = std::move(reader)] {
      ::pthread_setname_np(::pthread_self(), "vantel-open");
      try {
        promise->set_value(reader(path));
      } catch (...) {
        promise->set_exception(std::current_exception());
      }
    }).detach();
  } catch (const std::system_error&) {
    return;  // the open reads the file itself
  }
  std::lock_guard lock(reads_ahead_mutex());
  reads_ahead().push_back(ReadAhead{path, std::move(outcome)});
}

void drop_reads_ahead() {
  std::vector<ReadAhead> dropped;
  {
    std::lock_guard lock(reads_ahead_mutex());
    // Swapped out under the lock and destroyed after it is released, so freeing large drawings
    // keeps no other thread waiting.
    dropped.swap(reads_ahead());
  }
}

void start_background_read(PendingReads& queue, const std::string& path, DrawingReader reader) {
  if (!reader) {
    if (auto early = take_read_ahead(path))
      reader = [early](const std::string&) { return early->get(); };
    else
      reader = engine::read_drawing_for_interface;
  }
  auto [sender, receiver] = OneShot<ReadOutcome>::make();
  auto shared_sender = std::make_shared<OneShot<ReadOutcome>::Sender>(std::move(sender));
  try {
    std::thread([shared_sender, path, reader = std::move(reader)]() mutable {
      ::pthread_setname_np(::pthread_self(), "vantel-open");
      try {
        shared_sender->send(reader(path));
      } catch (...) {
        // The receiver learns from the closed channel that nothing came.
      }
      shared_sender.reset();
    }).detach();
  } catch (const std::system_error&) {
    shared_sender->send(std::unexpected("open: " + path + ": could not start a reader thread"));
  }
  // Leaves the worker holding the last sender, so the channel closes when the worker ends.
  shared_sender.reset();
  queue.push_back(PendingRead{std::move(receiver), path, std::chrono::steady_clock::now()});
}

std::vector<FinishedRead> take_finished_reads(PendingReads& queue) {
  std::vector<FinishedRead> finished;
  PendingReads running;
  for (PendingRead& read : queue) {
    auto received = read.outcome.try_receive();
    // Index 2 is a delivered outcome, which may itself be a failure text; Closed means the reader
    // threw.
    if (auto* outcome = std::get_if<2>(&received)) {
      finished.push_back(FinishedRead{read.path, std::move(*outcome)});
    } else if (std::holds_alternative<OneShot<ReadOutcome>::Closed>(received)) {
      finished.push_back(FinishedRead{read.path, std::unexpected("open: " + read.path + ": the file could not be read")});
    } else {
      running.push_back(std::move(read));
    }
  }
  queue = std::move(running);
  return finished;
}

}  // namespace quodra::ui
