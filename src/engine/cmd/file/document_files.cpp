// The per-document file state and the shared path helpers of the file commands.
#include "engine/cmd/file/document_files.h"

#include <sys/stat.h>

#include <filesystem>
#include <mutex>
#include <set>

#include "base/utf8.h"
#include "engine/cmd/file/file_ops.h"
#include "engine/files/file_access.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace {

// Document ids are unique in the process, so one table serves every session.
std::mutex g_mutex;
std::set<std::uint64_t> g_binary_documents;

}  // namespace

void set_document_binary_flag(std::uint64_t document_id, bool binary) {
  std::lock_guard lock(g_mutex);
  if (binary) g_binary_documents.insert(document_id);
  else g_binary_documents.erase(document_id);
}

bool document_binary_flag(std::uint64_t document_id) {
  std::lock_guard lock(g_mutex);
  return g_binary_documents.contains(document_id);
}

void forget_document_files(std::uint64_t document_id) { set_document_binary_flag(document_id, false); }

std::string document_title_from_path(std::string_view path) {
  const std::filesystem::path p{std::string(path)};
  const std::string name = p.filename().string();
  return name.empty() ? base::utf8_lossy(path) : base::utf8_lossy(name);
}

bool paths_refer_to_same_file(std::string_view a, std::string_view b) {
  if (a == b) return true;
  std::filesystem::path pa{std::string(a)}, pb{std::string(b)};
  if (pa.lexically_normal() == pb.lexically_normal()) return true;
  // During an assistant turn the file system is not asked.
  if (assistant_flag()) return false;
  struct stat sa{}, sb{};
  if (::stat(pa.c_str(), &sa) != 0 || ::stat(pb.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::expected<void, CommandError> end_command_before_document_change(Session& session) {
  if (session.pending_edit_text && !session.lisp_running) {
    auto committed = commit_edited_text(session);
    if (!committed) return std::unexpected(committed.error());
  }
  if (session.running) cancel_command(session);
  return {};
}

}  // namespace quodra::engine
