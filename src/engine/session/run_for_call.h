// Scripts and structured commands run for a caller that answers each with one result
// (a control or MCP call), so that what the command line only echoes fails the call.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/session/operations.h"
#include "engine/session/script_watch.h"

namespace quodra::engine {

/// Watches one call on the session from its construction: input refused meanwhile (a
/// refused script line or prompt answer, a failed LISP run) fails the call, and a failed
/// call leaves no command half done behind it for the next call to feed.
class CallWatch {
 public:
  explicit CallWatch(Session& session);
  /// Ends the watch after the call: cancels the command that refused input, or one
  /// that a failed call started, and gives the refusal's text ("line 3: `…`: …" for a
  /// script line) when there was one.
  std::optional<std::string> finish(bool call_failed);

 private:
  Session& session_;
  bool was_running_;
  ScriptWatch watch_;
};

/// Runs a script as a call: a refused line fails it as a failed line does, and the
/// lines after it are not run.
Outcome run_script_for_call(Session& session, std::string_view text);

/// Runs a structured command as a call.
HandlerResult run_command_for_call(Session& session, std::string_view name, const Json& args);

}  // namespace quodra::engine
