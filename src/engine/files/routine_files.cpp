// Loading and saving kept-routine files.
#include "engine/files/routine_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "base/ascii.h"
#include "base/utf8.h"
#include "engine/args/sort_orders.h"
#include "engine/files/atomic_write.h"
#include "engine/files/file_access.h"
#include "engine/files/file_errors.h"
#include "engine/files/own_code_files.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace fs = std::filesystem;

namespace {

// Used both for the early size test and for the checked read, so the two agree.
constexpr std::uint64_t kRoutineFileLimit = 262144;

}  // namespace

// Counts UTF-8 characters, not bytes: the inner loop takes continuation bytes along with their
// lead byte, so no character is split. "héllo" with n = 2 cuts at byte 3 and gives "hé...". The
// dots come on top of n, and a text of n characters or fewer is returned unchanged.
std::string truncate_with_ellipsis(std::string_view text, std::size_t n) {
  std::size_t cut = 0, chars = 0;
  while (cut < text.size() && chars < n) {
    ++cut;
    while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) ++cut;
    ++chars;
  }
  if (cut >= text.size()) return std::string(text);
  return std::string(text.substr(0, cut)) + "...";
}

// Works in passes: collect the .lsp names, sort them, read and check each file, then sort what was
// kept by the routine's own name. A folder that can't be listed gives an empty result.
KeptRoutineListing list_kept_routines(const fs::path& folder, const RoutineNameReader& read_name) {
  KeptRoutineListing out;
  auto listing = list_folder_unless_assistant(folder);
  if (!listing) return out;
  struct Entry {
    std::string name;
    fs::path path;
  };
  std::vector<Entry> entries;
  std::size_t seen = 0;
  std::error_code ec;
  // The bound counts every entry met, not just the .lsp ones, so a huge folder can't hold up the
  // listing.
  for (fs::directory_iterator it = std::move(*listing), end; it != end && seen < 10000; it.increment(ec)) {
    if (ec) {
      ec.clear();
      continue;
    }
    ++seen;
    const std::string name = base::utf8_lossy(it->path().filename().string());
    const std::size_t dot = name.rfind('.');
    // "A.LSP" is taken; ".lsp", with nothing before the dot, is not.
    if (dot == std::string::npos || dot == 0 || !base::ascii_iequal(std::string_view(name).substr(dot + 1), "lsp"))
      continue;
    entries.push_back({name, it->path()});
  }
  // Folder order is arbitrary. Sorting before the files are read settles which of two files that
  // define the same routine is kept: the first in this order.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return name_then_path_order(a.name, a.path, b.name, b.path); });
  auto problem = [&](const std::string& name) {
    if (out.problems.size() < 50) out.problems.push_back(truncate_with_ellipsis(name, 64));
  };
  for (const Entry& e : entries) {
    // Asked again for each file, as the flag may be set midway; the files left are then reported
    // as problems, unread.
    if (assistant_file_flag()) {
      problem(e.name);
      continue;
    }
    struct stat st{};
    // lstat: a symbolic link is skipped, not followed to whatever it names.
    if (::lstat(e.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::uint64_t>(st.st_size) > kRoutineFileLimit) {
      problem(e.name);
      continue;
    }
    // A routine runs as this user: one that someone else could have written is not kept.
    auto bytes = read_own_code_file(e.path, kRoutineFileLimit);
    if (!bytes) {
      problem(e.name);
      // The problem list has the file's name, this one the reason. A file that is merely missing
      // or unreadable, handled next, gives no reason.
      if (out.refused.size() < 50) out.refused.push_back(bytes.error());
      continue;
    }
    if (!*bytes) {
      problem(e.name);
      continue;
    }
    std::string text = base::utf8_lossy(**bytes);
    auto name = read_name(text);
    // A text in which the reader finds no name, or one whose name is already kept, is a problem
    // and not a routine.
    if (!name || std::any_of(out.routines.begin(), out.routines.end(),
                             [&](const RoutineFile& r) { return r.name == *name; })) {
      problem(e.name);
      continue;
    }
    // Beyond 200 routines the rest are only counted, and the count stops at its maximum instead of
    // wrapping to zero.
    if (out.routines.size() < 200) out.routines.push_back({std::move(*name), std::move(text), e.path});
    else if (out.skipped != ~0ull) ++out.skipped;
  }
  // The first sort went by file name, which need not be the routine's name, so the result is
  // sorted again.
  std::stable_sort(out.routines.begin(), out.routines.end(), [](const RoutineFile& a, const RoutineFile& b) {
    return name_then_path_order(a.name, a.path, b.name, b.path);
  });
  return out;
}

// `temp` should be on the same file system as `target`, since rename can't cross from one to
// another; the caller below puts both in one folder.
std::expected<void, FileError> replace_file_via_temp(const fs::path& target, const fs::path& temp,
                                                     std::string_view text) {
  if (assistant_file_flag()) return std::unexpected(assistant_refusal());
  // O_TRUNC empties what an interrupted save may have left, and O_NOFOLLOW keeps a link under the
  // temporary name from sending the text elsewhere.
  UniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666));
  if (fd.get() < 0) return std::unexpected(errno_error(errno));
  auto fail = [&](FileError e) -> std::expected<void, FileError> {
    fd.reset();
    if (!assistant_file_flag()) ::unlink(temp.c_str());
    return std::unexpected(std::move(e));
  };
  // The text is synced before the rename, so the target's name does not come to stand for data
  // that is not on the disk yet.
  if (auto w = write_all_and_sync(fd.get(), text); !w) return fail(w.error());
  // Ownership is given up before closing, so the guard does not close the same number again. A
  // close that fails still counts as a failed write.
  if (::close(fd.release()) != 0) return fail(errno_error(errno));
  // The flag may have been set during the write, so it is asked once more before the target
  // changes.
  if (assistant_file_flag()) return fail(assistant_refusal());
  if (::rename(temp.c_str(), target.c_str()) != 0) return fail(errno_error(errno));
  return {};
}

std::expected<fs::path, FileError> save_routine_file(const fs::path& folder, std::string_view name,
                                                     std::string_view text) {
  if (auto made = create_folder_unless_assistant(folder); !made) return std::unexpected(made.error());
  const std::string file = std::string(name) + ".lsp";
  const fs::path target = folder / file;
  if (assistant_file_flag()) return std::unexpected(assistant_refusal());
  struct stat st{};
  // lstat also finds a link that leads nowhere, so such a name counts as taken and is not replaced
  // by the rename.
  if (::lstat(target.c_str(), &st) == 0)
    return std::unexpected(FileError{std::make_error_code(std::errc::file_exists),
                                     "a file named " + file + " is already in the routines folder"});
  if (auto written = replace_file_via_temp(target, folder / (file + ".tmp"), text); !written)
    return std::unexpected(written.error());
  return target;
}

CommandError no_kept_routine_error(std::string_view name) {
  std::string upper(name);
  // Only ASCII letters are raised; the bytes of other characters stay as they are, which keeps the
  // UTF-8 whole for the cut below.
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return CommandError::message("No kept routine is called " + truncate_with_ellipsis(upper, 24) + ".");
}

CommandError routine_not_saved_error(const FileError& error) {
  return CommandError::message("The routine was not saved: " + error.message);
}

// The prefix test covers any command name: " C:BOX " is trimmed and matches, as does "c:" alone,
// while "cbox" does not. The other two must match in full.
bool is_special_lisp_name(std::string_view name) {
  const std::string_view t = base::trim_unicode(name);
  return (t.size() >= 2 && base::ascii_iequal(t.substr(0, 2), "c:")) || base::ascii_iequal(t, "S::STARTUP") ||
         base::ascii_iequal(t, "*error*");
}

}  // namespace quodra::engine
