// Drawings read on worker threads of their own, so that the window keeps drawing while
// a large file loads; the UI thread takes the finished reads once a frame and never
// waits for one.
#pragma once

#include <chrono>
#include <deque>
#include <expected>
#include <functional>
#include <string>
#include <vector>

#include "engine/cmd/file/file_formats.h"
#include "base/one_shot.h"

namespace quodra::ui {

using base::OneShot;

/// The drawing read from a file, ready to be added as a document, or the failure text.
using ReadOutcome = std::expected<engine::LoadedDrawing, std::string>;
using DrawingReader = std::function<ReadOutcome(const std::string& path)>;

/// One read still in the queue.
struct PendingRead {
  OneShot<ReadOutcome>::Receiver outcome;
  std::string path;
  std::chrono::steady_clock::time_point started;
};
using PendingReads = std::deque<PendingRead>;

struct FinishedRead {
  std::string path;
  ReadOutcome outcome;
};

/// Starts a worker thread "vantel-open" that reads the path with the reader (the file
/// commands' reader by default) and appends the read to the end of the queue. When no
/// thread can be started the failure arrives through the same queue.
void start_background_read(PendingReads& queue, const std::string& path, DrawingReader reader = {});

/// Starts reading `path` on a thread of its own before the interface exists to ask for
/// it (the files a program start names, read beside the window's creation). The next
/// `start_background_read` of the same path with the default reader takes that read
/// instead of reading the file again. The reader is the file commands' by default.
void read_ahead(const std::string& path, DrawingReader reader = {});
/// Lets go of the reads ahead that no open took; their threads finish on their own.
void drop_reads_ahead();

/// The reads that have finished, in queue order; those still running stay, in order.
/// A worker that ended without an outcome yields "open: {path}: the file could not be
/// read".
std::vector<FinishedRead> take_finished_reads(PendingReads& queue);

}  // namespace quodra::ui
