// The per-document file state and the shared path helpers of the file commands.
#include "engine/cmd/file/document_files.h"

#include <filesystem>
#include <mutex>
#include <set>
#include <vector>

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

namespace {

// A path's components as written: repeated separators, a trailing one and "." after the
// first component do not count. ".." is kept, as the way past a link may lead elsewhere.
std::vector<std::string_view> written_components(std::string_view path) {
  std::vector<std::string_view> parts;
  if (path.starts_with('/')) parts.push_back("/");
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(start, end - start);
    if (!part.empty() && (part != "." || start == 0)) parts.push_back(part);
    start = end + 1;
  }
  return parts;
}

}  // namespace

bool paths_refer_to_same_file(std::string_view a, std::string_view b) {
  if (written_components(a) == written_components(b)) return true;
  // During an assistant turn the file system is not asked.
  if (assistant_file_flag()) return false;
  std::error_code ea, eb;
  const std::filesystem::path ca = std::filesystem::canonical(std::filesystem::path{std::string(a)}, ea);
  const std::filesystem::path cb = std::filesystem::canonical(std::filesystem::path{std::string(b)}, eb);
  if (ea || eb) return false;
  return written_components(ca.native()) == written_components(cb.native());
}

std::expected<void, CommandError> end_command_before_document_change(Session& session) {
  if (auto finished = finish_text_edit(session); !finished) return finished;
  if (session.running) cancel_command(session);
  return {};
}

}  // namespace quodra::engine
