// The autosave planner, its workers and its lock heartbeat.
#include "engine/files/autosave_service.h"

#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>

#include "doc/drawing.h"
#include "engine/session/block_editor_state.h"
#include "engine/files/autosave.h"
#include "engine/files/autosave_files.h"
#include "engine/files/autosave_log.h"
#include "engine/files/drawing_for_save.h"
#include "engine/files/file_hooks.h"
#include "engine/log/engine_log.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace fs = std::filesystem;

namespace {

// Plans, starts and tidies up recovery copies of documents with unsaved changes. Each tick
// collects finished workers, then autosave_plan turns the document list into delete and write
// jobs, autosave_write runs the deletes at once and gives each write its own thread, and the
// heartbeat refreshes the lock files. The Autosaver is touched by the calling thread alone; a
// worker reports back through a shared atomic outcome. A document in in_flight is left alone until
// its worker is joined. The exit functions join workers before they release locks.
double service_time(const Autosaver& s) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - s.started).count();
}

// Process id, hyphen, start time in hex milliseconds: pid 4711 at 255 ms gives "4711-ff". The time
// part keeps runs apart when the system reuses a process id. A clock set before 1970 counts as 0.
std::string make_owner_id() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  char hex[40];
  std::snprintf(hex, sizeof hex, "%llx", static_cast<unsigned long long>(ms > 0 ? ms : 0));
  return std::to_string(::getpid()) + "-" + hex;
}

// Compares object identity, not content: an edit shows up as a different drawing pointer. The weak
// pointers keep no old drawing alive, and an expired one fails to lock, so a new drawing at a
// reused address can't pass for the saved one.
bool autosave_is_current(const AutosaveDocState& st, const DocumentSlot& d) {
  if (!st.has_snapshot) return false;
  auto drawing = st.autosaved_drawing.lock();
  auto base = st.autosaved_base.lock();
  return drawing && base && drawing == d.drawing && base == document_base_drawing(d);
}

void reset_state(AutosaveDocState& st) { st = AutosaveDocState{}; }

// A write of a document's autosave file (`write_path`, the drawing, the document), or
// the delete of one no longer wanted (`delete_path`).
struct AutosaveJob {
  std::optional<std::string> delete_path;
  std::string write_path;
  std::shared_ptr<const doc::Drawing> drawing;
  std::uint64_t uid = 0;
};

std::vector<AutosaveJob> autosave_plan(Autosaver& s, const std::vector<DocumentSlot>& docs, double now,
                                       std::uint32_t minutes, const std::string& folder, bool force) {
  std::vector<AutosaveJob> deletes, writes;
  std::set<std::uint64_t> open;
  for (const DocumentSlot& d : docs) open.insert(d.id);
  // Closed documents lose their state and file here. One whose worker still runs keeps its state
  // for a later pass, because the write could otherwise land after the delete and leave a file
  // nobody tracks.
  for (auto it = s.states.begin(); it != s.states.end();) {
    if (!open.contains(it->first) && !s.in_flight.contains(it->first)) {
      if (it->second.file) deletes.push_back(AutosaveJob{it->second.file, {}, nullptr, it->first});
      it = s.states.erase(it);
    } else {
      ++it;
    }
  }
  std::string trimmed = folder;
  while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.back()))) trimmed.pop_back();
  while (!trimmed.empty() && std::isspace(static_cast<unsigned char>(trimmed.front()))) trimmed.erase(trimmed.begin());
  for (const DocumentSlot& d : docs) {
    // One write per document at a time; a change made meanwhile is noticed after the worker has
    // been reaped.
    if (s.in_flight.contains(d.id)) continue;
    AutosaveDocState& st = s.states[d.id];
    // Saved or undone to the saved state: the recovery copy is no longer wanted, and the next
    // change starts from an empty state.
    if (!document_has_unsaved_changes(d)) {
      if (st.file) deletes.push_back(AutosaveJob{st.file, {}, nullptr, d.id});
      reset_state(st);
      continue;
    }
    if (autosave_is_current(st, d)) {
      st.changed_at.reset();
      continue;
    }
    // The wait runs from the first change seen, not the latest, so steady editing can't put the
    // copy off. With 10 minutes and a change seen at 100 s, the write falls due at 700 s. `force`
    // skips the wait but not the test for 0 minutes above it.
    if (!st.changed_at) st.changed_at = now;
    if (minutes == 0 || trimmed.empty()) continue;
    if (!force && double(minutes) * 60.0 > now - *st.changed_at) continue;
    // An edited block that can't be saved into its drawing has no whole drawing to keep:
    // the copy on disk stays as it is until the edits can be written.
    auto whole = drawing_for_save(d);
    if (!whole) continue;
    // The name is chosen once and kept while the state holds a file, so a later change of title
    // doesn't leave a second copy behind.
    if (!st.file) st.file = (fs::path(folder) / autosave_file_name(d.title, s.owner_id, d.id)).string();
    // Noted before the write has happened; finish_autosave_job takes it back if the worker fails.
    st.autosaved_drawing = d.drawing;
    st.autosaved_base = document_base_drawing(d);
    st.has_snapshot = true;
    st.changed_at.reset();
    writes.push_back(AutosaveJob{std::nullopt, *st.file, std::move(*whole), d.id});
  }
  // Deletes go in front, so they are done before the first worker of this batch starts.
  deletes.insert(deletes.end(), std::make_move_iterator(writes.begin()), std::make_move_iterator(writes.end()));
  return deletes;
}

// Takes each lock once and keeps its descriptor in s.locks, which is what holds the lock. False
// means it could not be taken, with a warning logged.
bool hold_autosave_lock(Autosaver& s, const fs::path& folder, std::string_view owner) {
  const fs::path path = folder / (std::string(owner) + ".lock");
  if (s.locks.contains(path)) return true;
  auto lock = autosave_lock(folder, owner);
  if (!lock) {
    autosave_warn("autosave: lock file " + path.string() + ": " + lock.error().message);
    return false;
  }
  s.locks[path] = std::move(*lock);
  return true;
}

std::expected<std::string, std::string> encode_autosave(const AutosaveState& drawing, std::string_view name) {
  const FileFormatHooks* hooks = file_hooks();
  if (!hooks || !hooks->write_drawing) return std::unexpected(std::string(kNoFileFormats));
  return hooks->write_drawing(*drawing, std::string(name));
}

// Deletes run on the calling thread, writes on workers. The lock is tried before the worker
// starts, so that other runs can see the file's owner is alive; failing to get it doesn't stop the
// write.
void autosave_write(Autosaver& s, std::vector<AutosaveJob> jobs) {
  for (AutosaveJob& job : jobs) {
    if (job.delete_path) {
      delete_autosave_file(*job.delete_path);
      continue;
    }
    if (!file_hooks()) {
      autosave_warn("autosave: file formats are not available in this build");
      continue;
    }
    const fs::path path(job.write_path);
    if (path.has_parent_path()) (void)hold_autosave_lock(s, path.parent_path(), s.owner_id);
    // Shared, because the AutosaveWorker moves between vectors while the thread runs; the thread
    // holds its own reference.
    auto outcome = std::make_shared<std::atomic<int>>(0);
    try {
      // The worker owns a reference to a const drawing, so the document can move on to a new one
      // while the old is being encoded.
      std::thread worker([path, drawing = std::move(job.drawing), outcome]() mutable {
        ::pthread_setname_np(::pthread_self(), "autosave");
        outcome->store(autosave_job(path, encode_autosave, std::move(drawing)) ? 1 : 2);
      });
      s.in_flight.insert(job.uid);
      s.pending.push_back(AutosaveWorker{job.uid, std::move(worker), outcome});
    } catch (const std::system_error& e) {
      autosave_warn(std::string("autosave: ") + e.what());
      // No thread could be started, so nothing was written: without this the document would count
      // as current and not be tried again.
      if (auto it = s.states.find(job.uid); it != s.states.end()) it->second.has_snapshot = false;
    }
  }
}

// Blocks until the thread ends. After a failure the snapshot is dropped but the file name kept;
// the next plan stamps changed_at afresh, so an unforced retry waits a full interval.
void finish_autosave_job(Autosaver& s, AutosaveWorker& w) {
  s.in_flight.erase(w.uid);
  if (w.thread.joinable()) w.thread.join();
  if (w.outcome->load() == 1) return;
  if (auto it = s.states.find(w.uid); it != s.states.end()) {
    it->second.has_snapshot = false;
    it->second.autosaved_drawing.reset();
  }
}

// Joins only workers that have stored an outcome, which is the last thing they do, so the caller
// hardly waits. The rest stay pending.
void reap_finished_autosaves(Autosaver& s) {
  std::vector<AutosaveWorker> running;
  for (AutosaveWorker& w : s.pending) {
    if (w.outcome->load() != 0) finish_autosave_job(s, w);
    else running.push_back(std::move(w));
  }
  s.pending = std::move(running);
}

void finish_all(Autosaver& s) {
  std::vector<AutosaveWorker> all = std::move(s.pending);
  s.pending.clear();
  for (AutosaveWorker& w : all) finish_autosave_job(s, w);
}

// Does nothing until some document has a file, and then at most once every 60 seconds. Where a
// lock can't be tested, lock_is_held goes by a heartbeat younger than 300 seconds, so a few missed
// beats do no harm.
void autosave_heartbeat(Autosaver& s, const std::string& folder, double now) {
  if (folder.empty()) return;
  bool any_file = false;
  for (const auto& [uid, st] : s.states) any_file = any_file || st.file.has_value();
  if (!any_file) return;
  if (s.last_heartbeat && now - *s.last_heartbeat < 60.0) return;
  s.last_heartbeat = now;
  (void)hold_autosave_lock(s, folder, s.owner_id);
  // A null time argument sets the files' times to now. Locks held for other owners after an
  // adoption are refreshed too.
  for (auto& [path, fd] : s.locks) (void)::futimens(fd.get(), nullptr);
}

void release_locks(Autosaver& s) {
  s.locks.clear();  // closing an open file description releases its lock
}

// Looks only in the folder SAVEFILEPATH names now. Called after release_locks, when this run no
// longer holds the file.
void delete_own_lock(const Autosaver& s) {
  const std::string folder = save_file_path();
  if (folder.empty() || !is_owner_id(s.owner_id)) return;
  (void)remove_file_unless_assistant(fs::path(folder) / (s.owner_id + ".lock"));
}

}  // namespace

Autosaver::Autosaver() : owner_id(make_owner_id()), started(std::chrono::steady_clock::now()) {}

// Destroying a std::thread that is still joinable ends the program, so the workers are waited for
// even if no exit function ran.
Autosaver::~Autosaver() {
  for (AutosaveWorker& w : pending)
    if (w.thread.joinable()) w.thread.join();
}

std::optional<std::chrono::nanoseconds> autosave_tick(Autosaver& s, const std::vector<DocumentSlot>& docs) {
  const double now = service_time(s);
  reap_finished_autosaves(s);
  const std::string folder = save_file_path();
  const std::uint32_t minutes = save_time_minutes();
  autosave_write(s, autosave_plan(s, docs, now, minutes, folder, false));
  autosave_heartbeat(s, folder, now);
  if (minutes == 0) return std::nullopt;
  // The earliest due time over all waiting documents. With 10 minutes, a change seen at 100 s and
  // now at 400 s, the delay is 600 + 100 - 400 = 300 s; an overdue one gives 0, not a negative
  // delay.
  std::optional<double> delay;
  for (const auto& [uid, st] : s.states)
    if (st.changed_at) {
      const double d = std::fmax(0.0, double(minutes) * 60.0 + *st.changed_at - now);
      delay = delay ? std::fmin(*delay, d) : d;
    }
  if (!delay) return std::nullopt;
  return std::chrono::nanoseconds(static_cast<std::int64_t>(std::llround(*delay * 1e9)));
}

std::size_t autosave_on_fault(Autosaver& s, const std::vector<DocumentSlot>& docs) {
  s.emergency = true;
  // Waiting first empties in_flight; otherwise the plan would pass over documents whose older
  // state is still being written.
  finish_all(s);
  const double now = service_time(s);
  const std::string folder = save_file_path();
  const std::uint32_t minutes = save_time_minutes();
  // The plan writes nothing at 0 minutes, so 1 stands in here: after a fault the copies are made
  // even with the timed autosave off.
  autosave_write(s, autosave_plan(s, docs, now, minutes == 0 ? 1 : minutes, folder, true));
  // Clears the 60-second limit so the heartbeat runs now.
  s.last_heartbeat.reset();
  autosave_heartbeat(s, folder, now);
  finish_all(s);
  std::size_t count = 0;
  // Counted after the wait, so a failed write has already lost its snapshot and doesn't count.
  for (const DocumentSlot& d : docs) {
    if (!document_has_unsaved_changes(d)) continue;
    auto it = s.states.find(d.id);
    if (it != s.states.end() && it->second.file && autosave_is_current(it->second, d)) ++count;
  }
  return count;
}

std::size_t autosave_all_now(Autosaver& s, const std::vector<DocumentSlot>& docs) {
  const double now = service_time(s);
  const std::string folder = save_file_path();
  // Minutes are passed unchanged, so SAVETIME 0 starts nothing. Documents with a write under way
  // are skipped and not counted.
  std::vector<AutosaveJob> jobs = autosave_plan(s, docs, now, save_time_minutes(), folder, true);
  // The caller runs on the interface thread, which must not wait on a failing disk: the
  // copies are started, not waited for, and the result says how many were started.
  const std::size_t before = s.pending.size();
  s.emergency = true;
  autosave_write(s, std::move(jobs));
  const std::size_t started = s.pending.size() - before;
  s.last_heartbeat.reset();
  autosave_heartbeat(s, folder, now);
  return started;
}

void adopt_autosave_file(Autosaver& s, const std::vector<DocumentSlot>& docs, std::uint64_t uid, const fs::path& path) {
  std::string title = "Drawing";
  std::shared_ptr<const doc::Drawing> drawing, base;
  for (const DocumentSlot& d : docs)
    if (d.id == uid) {
      title = d.title;
      drawing = d.drawing;
      base = document_base_drawing(d);
    }
  fs::path chosen = path;
  if (path.has_parent_path()) {
    const fs::path folder = path.parent_path();
    const fs::path preferred = folder / autosave_file_name(title, s.owner_id, uid);
    std::error_code ec;
    // The lock comes before the rename: once the file bears this run's owner id, only a held lock
    // keeps other runs from offering it for recovery. While an assistant turn runs the file isn't
    // renamed.
    if (hold_autosave_lock(s, folder, s.owner_id) && !assistant_file_flag() && (fs::rename(path, preferred, ec), !ec)) {
      chosen = preferred;
    } else if (auto parts = parse_autosave_file_name(path.filename().string())) {
      (void)hold_autosave_lock(s, folder, parts->owner_id);
    }
  }
  AutosaveDocState st;
  st.file = chosen.string();
  // The opened drawing is what the file holds, so it counts as already saved and no copy is
  // written until it changes. A uid not among the documents gets the file but no snapshot.
  if (drawing) {
    st.autosaved_drawing = drawing;
    st.autosaved_base = base;
    st.has_snapshot = true;
  }
  s.states[uid] = std::move(st);
}

// The files stay and their locks go, which is what lets the next run list them as left by an ended
// one.
void autosave_exit_keep_files(Autosaver& s) {
  std::vector<AutosaveWorker> all = std::move(s.pending);
  s.pending.clear();
  for (AutosaveWorker& w : all)
    if (w.thread.joinable()) w.thread.join();
  s.in_flight.clear();
  release_locks(s);
  delete_own_lock(s);
}

// Workers are joined first, or a late write could bring a deleted file back. Locks are released
// before the deletes, because delete_autosave_file also clears orphan locks and passes over held
// ones.
void autosave_exit_clean(Autosaver& s) {
  std::vector<AutosaveWorker> all = std::move(s.pending);
  s.pending.clear();
  for (AutosaveWorker& w : all)
    if (w.thread.joinable()) w.thread.join();
  s.in_flight.clear();
  std::vector<std::string> files;
  for (const auto& [uid, st] : s.states)
    if (st.file) files.push_back(*st.file);
  release_locks(s);
  for (const std::string& f : files) delete_autosave_file(f);
  s.states.clear();
  delete_own_lock(s);
}

}  // namespace quodra::engine
