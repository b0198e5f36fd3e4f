/*
 * Encodes one drawing into bytes, on the calling thread or on a detached one, and repacks the
 * result for a later save. The detached thread runs the same synchronous function and sends what
 * it returns through a one-value channel, so both ways report failures alike. A writer's refusal
 * and a thrown failure both end in the result's outcome, beside the path and drawing they belong
 * to.
 */
#include "engine/cmd/file/file_writer_job.h"

#include <pthread.h>

#include <exception>
#include <memory>
#include <system_error>
#include <thread>

#include "engine/cmd/file/file_formats.h"
#include "engine/cmd/file/lost_objects.h"
#include "engine/session/guarded_command.h"

namespace quodra::engine {

FileWriterResult run_file_writer_job(FileWriterJob job, const FileWriter& writer) {
  // Must come before the next statement, which moves the drawing out of the job; a fallback read
  // after that would be null.
  DrawingPtr source = job.source ? std::move(job.source) : job.drawing;
  FileWriterResult result{std::unexpected(std::string()), std::move(job.path), std::move(job.drawing), job.options,
                          std::move(source)};
  if (!result.drawing) {
    result.outcome = std::unexpected(std::string("there is no drawing to write"));
    return result;
  }
  (void)take_dwg_writer_left_out();
  try {
    result.outcome = writer ? writer(*result.drawing, result.path, result.options)
                            : encode_drawing(*result.drawing, result.path, result.options);
  } catch (...) {
    result.outcome = std::unexpected(std::string(kFileWriterInternalError) + panic_message(std::current_exception()));
  }
  // Taken on the thread that ran the writer, and after a throw as well.
  result.writer_left_out = take_dwg_writer_left_out();
  return result;
}

std::optional<FileWriterChannel::Receiver> start_file_writer_job(FileWriterJob job, FileWriter writer) {
  auto [sender, receiver] = FileWriterChannel::make();
  auto shared_sender = std::make_shared<FileWriterChannel::Sender>(std::move(sender));
  try {
    std::thread([shared_sender, job = std::move(job), writer = std::move(writer)]() mutable {
      ::pthread_setname_np(::pthread_self(), "vantel-save");
      try {
        shared_sender->send(run_file_writer_job(std::move(job), writer));
      } catch (...) {
        // Only building the result itself can fail here (out of memory); the receiver
        // then sees the channel close without a result.
      }
      shared_sender.reset();
    }).detach();
  } catch (const std::system_error&) {
    return std::nullopt;
  }
  // A structured binding is not moved implicitly on return, so the move is spelled out.
  return std::move(receiver);
}

PreparedSave prepared_save_from(FileWriterResult result) {
  return PreparedSave{std::move(result.outcome), std::move(result.path),          result.options.binary,
                      result.options.version,    std::move(result.source),       std::move(result.writer_left_out)};
}

}  // namespace quodra::engine
