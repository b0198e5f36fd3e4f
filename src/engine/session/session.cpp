// Session construction, document accessors, undo recording and the command-line echo.
#include "engine/session/session.h"
#include "engine/session/lisp_hooks.h"

#include <algorithm>
#include <atomic>
#include <unordered_set>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/drawing.h"
#include "engine/files/plot_style_folder.h"
#include "engine/log/engine_log.h"
#include "engine/session/document_views.h"

namespace quodra::engine {

namespace {
// Each thread has its own flag, starting false, so a scope opened on one thread doesn't mark work
// handed to another.
thread_local bool t_assistant_file_flag = false;
// Counting from 1 leaves 0, a slot's default id, for slots that were not made by
// new_document_slot.
std::atomic<std::uint64_t> g_next_document_id{1};
}  // namespace

bool assistant_file_flag() { return t_assistant_file_flag; }
// The old value is saved before the new one is set, so scopes nest: an inner scope with false
// lifts the flag, and its end brings the outer value back. Scopes must end in reverse order on the
// thread that opened them.
AssistantScope::AssistantScope(bool on) : previous_(t_assistant_file_flag) { t_assistant_file_flag = on; }
AssistantScope::~AssistantScope() { t_assistant_file_flag = previous_; }

namespace {
std::atomic<LispBridge*> g_default_lisp{nullptr};
std::atomic<CommandFunctionLookup> g_command_functions{nullptr};
}  // namespace

// Only the pointer is kept, so the bridge must outlive the sessions using it. A session copies it
// when made; a later change reaches new sessions only.
void set_default_lisp_bridge(LispBridge* bridge) { g_default_lisp.store(bridge, std::memory_order_release); }
void set_command_function_lookup(CommandFunctionLookup lookup) {
  g_command_functions.store(lookup, std::memory_order_release);
}
CommandFunctionLookup command_function_lookup() { return g_command_functions.load(std::memory_order_acquire); }

namespace {
LispWaitHooks g_lisp_wait;  // set once at start, before any session exists
}  // namespace
// A plain assignment, unlike the atomic stores above, so no other thread may be reading the hooks
// meanwhile.
void set_lisp_wait_hooks(LispWaitHooks hooks) { g_lisp_wait = hooks; }
const LispWaitHooks& lisp_wait_hooks() { return g_lisp_wait; }

namespace {
LispEnvHooks g_lisp_env;  // set once at start, before any session exists
}  // namespace
void set_lisp_env_hooks(LispEnvHooks hooks) { g_lisp_env = hooks; }
// Without a snapshot hook the copy is null, which restore_lisp_globals takes as nothing to put
// back.
LispEnvCopy lisp_globals_snapshot(Session& session, std::uint64_t document_id) {
  return g_lisp_env.snapshot ? g_lisp_env.snapshot(session, document_id) : nullptr;
}
void restore_lisp_globals(Session& session, std::uint64_t document_id, const LispEnvCopy& copy) {
  if (copy && g_lisp_env.restore) g_lisp_env.restore(session, document_id, copy);
}

Session new_session() {
  // Plot style tables named by drawings may live in the settings folder.
  static const bool registered = (register_plot_style_folder(), true);
  (void)registered;
  Session s;
  s.lisp = g_default_lisp.load(std::memory_order_acquire);
  return s;
}

DocumentSlot new_document_slot(DrawingPtr drawing, std::string title, std::optional<std::string> path) {
  DocumentSlot slot;
  // Both pointers share one object, so modified() starts false; this copy must come before the
  // move below.
  slot.saved_drawing = drawing;
  slot.drawing = std::move(drawing);
  slot.id = g_next_document_id.fetch_add(1, std::memory_order_relaxed);
  slot.title = std::move(title);
  // Reads both the drawing and the path, so it has to run before the path is moved away.
  if (slot.drawing) slot.unread_records_notice = left_out_memo(*slot.drawing, path);
  slot.path = std::move(path);
  return slot;
}

std::optional<std::string> current_space(const Session& session) {
  const DocumentSlot* doc = session.current_document();
  // With a floating viewport active, new objects go to model space although a layout is current.
  if (!doc || !doc->current_layout || doc->active_viewport_handle) return std::nullopt;
  return doc->current_layout;
}

AngleSettings current_angle_settings(const Session& session) {
  const DocumentSlot* doc = session.current_document();
  return doc && doc->drawing ? angle_settings(doc->drawing->header) : AngleSettings{};
}

const std::optional<Session::ViewportSnap>& current_viewport_snap(const Session& session) {
  return session.viewport_snap;
}

std::optional<double> current_point_z(const Session& session) {
  if (session.snapped_z) return session.snapped_z;
  // A point typed without a z gives none rather than 0, so callers can tell the two apart.
  if (session.point_context && session.point_context->z_typed) return session.point_context->z;
  return std::nullopt;
}

std::vector<doc::Handle> selection_handles(const Session& session) {
  const DocumentSlot* doc = session.current_document();
  return doc ? doc->selection : std::vector<doc::Handle>{};
}

void set_selection(Session& session, std::vector<doc::Handle> handles) {
  DocumentSlot* doc = session.current_document();
  if (!doc) return;
  std::unordered_set<doc::Handle> seen;
  // insert reports false for a handle already seen, so the first of each stays in its place: 7, 3,
  // 7, 9 becomes 7, 3, 9.
  std::erase_if(handles, [&](doc::Handle h) { return !seen.insert(h).second; });
  doc->selection = std::move(handles);
}

void push_undo_step(DocumentSlot& slot, UndoStep step) { record_undo_step(slot.undo, std::move(step)); }

// The history holds at most 5000 lines after an echo. Single lines trim it to the newest
// 4000; a block of up to 5000 lines echoed at once survives whole.
namespace {

// One echo into the history. A text without a line feed is one line, taken from `owned`
// without a copy when the caller gave it away; any other is split at its line feeds,
// and only the lines that can stay are copied.
void echo_into_history(Session& session, std::string_view text, std::string* owned) {
  // Logged first, because text may view the string that is moved from below.
  if (log_enabled(LogLevel::Debug)) log_record(LogLevel::Debug, "vantel_engine", text);
  constexpr std::size_t kMax = 5000, kKeep = 4000;
  auto& h = session.history;
  std::size_t keep = kKeep;
  if (text.find('\n') == std::string_view::npos) {
    if (owned)
      h.push_back(std::move(*owned));
    else
      h.emplace_back(text);
  } else {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // A closing line feed adds no empty line: "a\r\nb\n" gives "a" and "b", while "\n" alone gives
    // one empty line.
    while (start < text.size()) {
      std::size_t lf = text.find('\n', start);
      std::size_t end = lf == std::string_view::npos ? text.size() : lf;
      std::string_view line = text.substr(start, end - start);
      // A CR at the end of an unterminated last line is kept.
      if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
      lines.push_back(line);
      if (lf == std::string_view::npos) break;
      start = lf + 1;
    }
    std::size_t n = lines.size();
    std::size_t skip = n > kMax ? n - kMax : 0;
    h.reserve(h.size() + (n - skip));
    for (std::size_t i = skip; i < n; ++i) h.emplace_back(lines[i]);
    // A block of 3 lines keeps 4000, one of 4500 keeps 4500, and one of 7000, already cut to its
    // last 5000, keeps 5000.
    keep = std::clamp(n, kKeep, kMax);
  }
  // Erasing at the front shifts all the remaining lines, so single lines trim in bulk: the 5001st
  // drops 1001, and the next 1000 cost no shift. keep never exceeds kMax, so the subtraction can't
  // wrap.
  if (h.size() > kMax) h.erase(h.begin(), h.begin() + std::ptrdiff_t(h.size() - keep));
}

}  // namespace

void session_echo_string(Session& session, std::string text) {
  const std::string_view view = text;
  echo_into_history(session, view, &text);
}

void session_echo(Session& session, std::string_view text) { echo_into_history(session, text, nullptr); }

std::vector<std::string> recent_command_ids(const Session& session, std::size_t limit) {
  std::vector<std::string> ids;
  // Walks back from the newest line, so a repeated command keeps its latest place; commands whose
  // lines were trimmed from the history are not found.
  for (auto it = session.history.rbegin(); it != session.history.rend() && ids.size() < limit; ++it) {
    std::string_view line = *it;
    if (!line.starts_with("Command: ")) continue;
    std::string_view word = base::trim_unicode(line.substr(9));
    // Text after the prompt that names no catalog command is passed over and doesn't count towards
    // the limit.
    const CommandSpec* entry = find_command(*session.catalog, word);
    if (!entry) continue;
    // The catalog id is compared, not the typed word, so different spellings that find the same
    // entry give one id.
    if (std::find(ids.begin(), ids.end(), entry->id) == ids.end()) ids.emplace_back(entry->id);
  }
  return ids;
}

}  // namespace quodra::engine
