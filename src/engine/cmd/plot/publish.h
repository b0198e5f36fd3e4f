// PUBLISH by structured call: several sheets of the open drawing plotted in one call,
// one PDF a sheet, or all of them, with the sheets of other drawing files, as the pages
// of one PDF.
#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/session/catalog.h"

namespace quodra::engine {

HandlerResult publish_handler(Session& session, const Json& args);

inline constexpr std::string_view kPublishCancelled = "Publishing was cancelled; no file was left.";

/// A publish done in steps, so that the window that runs it repaints and can stop it.
/// What is plotted is read from the session on the session's thread and rendered on a
/// worker thread, which the steps look in on. One PDF a sheet: one sheet at a time, each
/// read as the `publish` call of that sheet would read it. One PDF of all sheets: the
/// sheets are read when the run starts. A cancelled run leaves no file of its own (the
/// sheet files written so far are removed, the sheet or book being rendered is never
/// written) and the drawing as it was.
class PublishRun {
 public:
  struct State;
  explicit PublishRun(std::unique_ptr<State> state);
  ~PublishRun();
  PublishRun(const PublishRun&) = delete;
  PublishRun& operator=(const PublishRun&) = delete;

  /// Does the next piece of work; false once the run has ended and `result` holds its
  /// answer: the `publish` result, or its failure, or kPublishCancelled.
  bool step(Session& session);
  /// Asks the run to stop: at the next entity of the sheet or book rendering.
  void cancel();
  std::size_t done() const;
  std::size_t total() const;
  const std::optional<HandlerResult>& result() const;

 private:
  std::unique_ptr<State> state_;
};

/// Checks the call as `publish` does and starts it; its failures are publish's own.
std::expected<std::unique_ptr<PublishRun>, CommandError> start_publish(Session& session, const Json& args);

/// The text with every character other than a letter or digit (any script), a blank,
/// '-', '.' or '_' replaced by '_', so that it can stand in a file name.
std::string file_name_safe(std::string_view text);

/// The PDF of one sheet beside `path`: "{stem}-{sheet}.pdf" in the path's folder, the
/// sheet name made `file_name_safe`.
std::string publish_sheet_path(std::string_view path, std::string_view sheet);

}  // namespace quodra::engine
