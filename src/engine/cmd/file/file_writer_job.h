// Writing a drawing file's bytes on a worker thread, so that encoding a large drawing
// does not stop the window. The job works from the shared drawing it was handed, which
// the model never changes in place: the user may go on editing meanwhile, every edit
// making a new drawing. The job's result comes back to the caller's thread through a
// one-value channel that the caller looks at without waiting.
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>

#include "base/one_shot.h"
#include "engine/cmd/file/file_ops.h"
#include "engine/cmd/file/proxy_data.h"
#include "engine/session/session.h"
#include "engine/state/drawing_ptr.h"

namespace quodra::engine {

/// What to write: the drawing (shared), the target path and the format options.
struct FileWriterJob {
  DrawingPtr drawing;
  std::string path;
  FormatOptions options;
  /// The document's drawing the written one was made from (the drawing itself when
  /// empty): what a save later compares to tell whether the bytes are still its own.
  DrawingPtr source = {};
};

/// The file's bytes or the message of a failed write, with the job's path, drawing and
/// options, so that the caller can tell which save they belong to.
struct FileWriterResult {
  std::expected<std::string, std::string> outcome;
  std::string path;
  DrawingPtr drawing;
  FormatOptions options;
  DrawingPtr source;  // as in the job
  /// What a DWG writer left out of the bytes, by type (noted on the job's own thread).
  TypeCounts writer_left_out;
};

/// The writer a job runs: the drawing's bytes for the path, or a message.
using FileWriter =
    std::function<std::expected<std::string, std::string>(const doc::Drawing&, const std::string&, FormatOptions)>;

/// The prefix of the result of a writer that failed by throwing.
inline constexpr std::string_view kFileWriterInternalError = "the file writer stopped with an internal error: ";

/// Runs the job on the calling thread through `writer` (the installed file formats when
/// none is given). A writer that throws ends in the internal-error message with the
/// failure's own text; a job without a drawing fails with a message.
FileWriterResult run_file_writer_job(FileWriterJob job, const FileWriter& writer = {});

using FileWriterChannel = base::OneShot<FileWriterResult>;

/// Starts the job on a thread of its own ("vantel-save"), which is not joined: its result
/// arrives on the returned channel, and a channel that closes without one means the job
/// ended without a result. None when no thread could be started.
std::optional<FileWriterChannel::Receiver> start_file_writer_job(FileWriterJob job, FileWriter writer = {});

/// The result as the session's encoding made ahead, for the save it was made for.
PreparedSave prepared_save_from(FileWriterResult result);

}  // namespace quodra::engine
