// Input a script's lines had refused. Typed input that a prompt refuses (an input step's
// error, an invalid point) and a failed LISP run are only echoed, so a script goes on past
// them; a caller that must not report such a script as done watches it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quodra::engine {

struct Session;

/// A line of a script (its number in the script text, from 1, and its text) and what
/// was refused while it ran.
struct ScriptRefusal {
  std::size_t line = 0;
  std::string text;
  std::string message;
};

/// Watches one session on this thread while it lives: it keeps the first refusal since it
/// was last asked (with the script line that had it, when a script ran), and with `stop` a
/// script ends at the line that had input refused, the lines after it not run. Without a
/// watch scripts run on.
class ScriptWatch {
 public:
  ScriptWatch(const Session& session, bool stop);
  ~ScriptWatch();
  ScriptWatch(const ScriptWatch&) = delete;
  ScriptWatch& operator=(const ScriptWatch&) = delete;

  /// The first refusal since the last take; taking it clears it.
  std::optional<ScriptRefusal> take_refusal();
  /// The line the last script was at when it ended (line 0: none ran); a refusal outside
  /// a script has line 0.
  const ScriptRefusal& last_line() const { return line_; }
  bool watches(const Session& session) const { return session_ == &session; }

  // Used by the script runner and by the places that refuse input.
  static void enter_line(const Session& session, std::size_t number, std::string_view text);
  static bool stops(const Session& session);
  static void refused(const Session& session, std::string_view message);
  /// The number of the script line running under a watch that ends scripts at refused
  /// input; none without one.
  static std::optional<std::size_t> stopping_line(const Session& session);
  /// Hands a refusal met under an inner watch on to this session's watch, when it has
  /// none yet.
  static void pass_on(const Session& session, ScriptRefusal refusal);

 private:
  const Session* session_;
  bool stop_;
  ScriptRefusal line_;
  std::optional<ScriptRefusal> refusal_;
  ScriptWatch* outer_;
};

/// "line 3: `circle 0,0 abc`: Requires numeric distance or second point."; the message
/// alone for a refusal outside a script.
std::string script_refusal_text(const ScriptRefusal& at);

/// "CIRCLE was waiting for Specify radius of circle or [Diameter]": the running command and
/// what its prompt asks; empty with no command running.
std::string waiting_command_text(Session& session);

/// Echoes a refusal of typed input and notes it for a watch.
void echo_refused_input(Session& session, std::string_view message);

}  // namespace quodra::engine
