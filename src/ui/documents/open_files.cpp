// Opening paths from the interface: LISP files wait for consent, open drawings are
// switched to, drawings being read are not read twice, the rest is read in the
// background and added once a frame.
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "engine/cmd/file/document_files.h"
#include "engine/cmd/file/open_drawing.h"
#include "engine/files/file_access.h"
#include "engine/log/engine_log.h"
#include "engine/session/session.h"
#include "ui/documents/documents.h"
#include "ui/settings/prefs.h"

namespace quodra::ui {

namespace {

// A seventeenth waiting LISP file is refused with a line in the command log.
constexpr std::size_t kMaxLispWaiting = 16;
// Failures beyond the eighth are counted but their texts are not kept.
constexpr std::size_t kMaxOpenFailures = 8;

// The extension is compared in lower case, so "A.LSP" counts; a path without an extension does
// not.
bool is_lisp_path(const std::string& path) {
  auto ext = engine::path_extension(path);
  return ext && base::ascii_to_lower(*ext) == "lsp";
}

// Compares spelling only and never asks the disk. Comparing by component makes "/a//b.lsp" equal
// to "/a/b.lsp", while "/a/./b.lsp" remains different.
bool same_text_or_components(const std::string& a, const std::string& b) {
  return a == b || std::filesystem::path(a) == std::filesystem::path(b);
}

}  // namespace

bool DocumentsHost::work_running() {
  const engine::Session& s = session();
  return s.lisp_running || s.running.has_value();
}

// The spelling is compared first, so the file system is consulted only for paths that are written
// differently.
bool same_path_components(const std::string& a, const std::string& b) {
  return same_text_or_components(a, b) || engine::paths_refer_to_same_file(a, b);
}

// Moves the path to the front, and the oldest entry drops off past the limit. Only an identical
// text is removed first, so two spellings of one file can both be listed. `path` must not refer to
// an element of `recent`, because the erase shifts the elements before the insert reads it.
void push_recent_file(std::vector<std::string>& recent, const std::string& path) {
  std::erase(recent, path);
  recent.insert(recent.begin(), path);
  if (recent.size() > kRecentFilesLimit) recent.resize(kRecentFilesLimit);
}

// The checks run in order: LISP file, drawing already open, drawing being read. Only a path that
// passes all three starts a read, so asking again for the same drawing adds no second document.
void open_path_in_app(Documents& docs, DocumentsHost& host, const std::string& path, DrawingReader reader) {
  if (is_lisp_path(path)) {
    for (const auto& [waiting, flag] : docs.lisp_loads_waiting)
      if (same_text_or_components(waiting, path)) return;
    if (docs.lisp_loads_waiting.size() >= kMaxLispWaiting) {
      host.push_command_log(path + " was not loaded: too many LISP files are waiting for an answer.");
      return;
    }
    docs.lisp_loads_waiting.emplace_back(path, false);
    return;
  }
  engine::Session& session = host.session();
  for (std::size_t i = 0; i < session.documents.size(); ++i) {
    // A copy, because the switch command below runs before the path is used again. Documents
    // without a path are skipped.
    const std::optional<std::string> open_path = session.documents[i].path;
    if (!open_path || !same_path_components(*open_path, path)) continue;
    if (i != session.current) (void)host.run_command("document.switch", nlohmann::json{{"index", i}});
    host.hide_start_page();
    // Records the open document's own spelling, so that reaching the file by another path adds no
    // second entry.
    push_recent_file(host.recent_files(), *open_path);
    host.report_message(path + " is already open.");
    return;
  }
  for (const PendingRead& read : docs.loaded_drawings)
    if (same_path_components(read.path, path)) {
      host.push_command_log(path + " is already being opened.");
      return;
    }
  start_background_read(docs.loaded_drawings, path, std::move(reader));
}

// Answers the file that has waited longest. It leaves the queue before anything is done with it,
// so a refused or failed load is not asked about again.
void answer_lisp_load(Documents& docs, DocumentsHost& host, bool load) {
  if (docs.lisp_loads_waiting.empty()) return;
  const std::string path = std::move(docs.lisp_loads_waiting.front().first);
  docs.lisp_loads_waiting.erase(docs.lisp_loads_waiting.begin());
  if (!load) {
    host.push_command_log(base::utf8_lossy(path) + " was not loaded.");
    return;
  }
  std::error_code ec;
  // Opening alone is not enough, since a directory can be opened for reading on Linux. The error
  // code keeps the file type check from throwing.
  if (std::ifstream probe(path, std::ios::binary); !probe || !std::filesystem::is_regular_file(path, ec)) {
    const std::string text = "APPLOAD: can't read " + base::utf8_lossy(path);
    host.push_command_log(text);
    report_open_result(docs, host, std::unexpected(text));
    return;
  }
  if (auto loaded = host.run_command("appload", nlohmann::json{{"path", path}}); !loaded)
    host.push_command_log(loaded.error());
}

// With an empty list, ten failures in a row leave eight texts and an overflow of 2. The status
// line shows the latest failure in either case.
void report_open_result(Documents& docs, DocumentsHost& host, const std::expected<nlohmann::json, std::string>& outcome) {
  if (!outcome) {
    if (engine::log_enabled(engine::LogLevel::Warning))
      engine::log_record(engine::LogLevel::Warning, "vantel_ui", outcome.error());
    if (docs.open_failures.texts.size() < kMaxOpenFailures) docs.open_failures.texts.push_back(outcome.error());
    else ++docs.open_failures.overflow;
    host.set_status_message(outcome.error());
    return;
  }
  host.hide_start_page();
  host.zoom_extents_next_frame();
  const nlohmann::json& v = *outcome;
  if (!v.is_object()) return;
  const engine::Session& session = host.session();
  // A missing, negative or out-of-range index only skips the recent files; the drawing still
  // counts as opened.
  if (auto it = v.find("index"); it != v.end() && it->is_number_integer() && it->get<std::int64_t>() >= 0) {
    const auto index = it->get<std::uint64_t>();
    if (index < session.documents.size() && session.documents[index].path)
      push_recent_file(host.recent_files(), *session.documents[index].path);
  }
  // Only the first warning reaches the status line.
  if (auto it = v.find("warnings"); it != v.end() && it->is_array() && !it->empty() && (*it)[0].is_string())
    host.set_status_message((*it)[0].get<std::string>());
}

// Adds the finished reads to the session here, on the caller's side, and reports each one
// separately, so a failed read does not hold up the others. The returned count includes the
// failures.
std::size_t add_loaded_drawings(Documents& docs, DocumentsHost& host) {
  std::vector<FinishedRead> finished = take_finished_reads(docs.loaded_drawings);
  for (FinishedRead& read : finished) {
    // A placeholder that both branches below replace.
    std::expected<nlohmann::json, std::string> outcome = std::unexpected(std::string());
    if (read.outcome) {
      auto added = engine::apply_loaded_drawing(host.session(), std::move(*read.outcome));
      if (added) outcome = std::move(*added);
      else outcome = std::unexpected(added.error().text());
    } else {
      outcome = std::unexpected(std::move(read.outcome.error()));
    }
    // `report_open_result` does not write to the command log, so the failure is put there first.
    if (!outcome) host.push_command_log(outcome.error());
    report_open_result(docs, host, outcome);
  }
  return finished.size();
}

}  // namespace quodra::ui
