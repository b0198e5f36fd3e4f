#include "ui/documents/background_reads.h"

#include <pthread.h>

#include <system_error>
#include <thread>

#include "engine/cmd/file/open_drawing.h"

namespace quodra::ui {

void start_background_read(PendingReads& queue, const std::string& path, DrawingReader reader) {
  if (!reader) reader = engine::read_drawing_for_interface;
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
  shared_sender.reset();
  queue.push_back(PendingRead{std::move(receiver), path, std::chrono::steady_clock::now()});
}

std::vector<FinishedRead> take_finished_reads(PendingReads& queue) {
  std::vector<FinishedRead> finished;
  PendingReads running;
  for (PendingRead& read : queue) {
    auto received = read.outcome.try_receive();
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
