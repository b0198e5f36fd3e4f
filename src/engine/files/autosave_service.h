// The autosave service: a recovery copy of every open drawing with unsaved changes,
// written on worker threads into the autosave folder under this run's lock.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/files/atomic_write.h"

namespace quodra::doc {
struct Drawing;
}

namespace quodra::engine {

struct DocumentSlot;

/// What the service remembers of one document.
struct AutosaveDocState {
  std::optional<double> changed_at;  // service time the waiting change was first seen
  std::optional<std::string> file;
  std::weak_ptr<const doc::Drawing> autosaved_drawing;
  std::weak_ptr<const doc::Drawing> autosaved_base;
  bool has_snapshot = false;
};

/// A write job's end as the worker reports it.
struct AutosaveWorker {
  std::uint64_t uid = 0;
  std::thread thread;
  std::shared_ptr<std::atomic<int>> outcome;  // 0 running, 1 written, 2 failed
};

struct Autosaver {
  std::optional<double> last_heartbeat;
  std::string owner_id;
  std::vector<AutosaveWorker> pending;
  std::chrono::steady_clock::time_point started;
  std::map<std::uint64_t, AutosaveDocState> states;
  std::set<std::uint64_t> in_flight;
  std::map<std::filesystem::path, UniqueFd> locks;
  bool emergency = false;

  Autosaver();
  ~Autosaver();
  Autosaver(const Autosaver&) = delete;
  Autosaver& operator=(const Autosaver&) = delete;
};

/// The periodic step; the delay until the next autosave falls due, none when nothing
/// waits or SAVETIME is 0.
std::optional<std::chrono::nanoseconds> autosave_tick(Autosaver& service, const std::vector<DocumentSlot>& documents);
/// After a caught failure: writes every changed drawing now and waits. The number of
/// changed documents whose autosave file holds their current state.
std::size_t autosave_on_fault(Autosaver& service, const std::vector<DocumentSlot>& documents);
/// Starts a copy of every changed document without a current one (with SAVETIME as set)
/// and does not wait for the writes. The number of copies this call started.
std::size_t autosave_all_now(Autosaver& service, const std::vector<DocumentSlot>& documents);
/// Makes an opened recovery file the document's autosave file.
void adopt_autosave_file(Autosaver& service, const std::vector<DocumentSlot>& documents, std::uint64_t uid,
                         const std::filesystem::path& path);
/// Exit leaving the autosave files for the next run; exit removing them.
void autosave_exit_keep_files(Autosaver& service);
void autosave_exit_clean(Autosaver& service);

}  // namespace quodra::engine
