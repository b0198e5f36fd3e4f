// Autosave names, lock files and the recovery list.
#include "engine/files/autosave_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <map>
#include <mutex>

#include "base/private_folders.h"
#include "base/utf8.h"
#include "engine/files/autosave_log.h"
#include "engine/files/file_access.h"
#include "engine/files/file_errors.h"
#include "engine/files/guarded_files.h"
#include "engine/log/engine_log.h"
#include "engine/session/session.h"

namespace quodra::engine {

namespace fs = std::filesystem;

namespace {

fs::path lock_path(const fs::path& folder, std::string_view owner_id) {
  return folder / (std::string(owner_id) + ".lock");
}

// An open-file-description write lock over the whole file: held per open file, so two
// opens in one process exclude each other as two processes do.
int try_lock(int fd) {
  // Zeroed first because F_OFD_SETLK fails with EINVAL when l_pid is not 0.
  struct flock fl{};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 0;  // to the end, however long
  if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) return 0;
  return errno;
}
// The zeroed start and length again mean the whole file, matching the range try_lock took.
void unlock(int fd) {
  struct flock fl{};
  fl.l_type = F_UNLCK;
  fl.l_whence = SEEK_SET;
  (void)::fcntl(fd, F_OFD_SETLK, &fl);
}

// POSIX lets fcntl report a lock held elsewhere with either code; another error means that locking
// itself failed.
bool is_conflict(int err) { return err == EAGAIN || err == EACCES; }

[[maybe_unused]] std::string trim_ws(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r')) s.remove_suffix(1);
  return std::string(s);
}

}  // namespace

// Accepts 1 to 10 decimal digits, a dash, then 1 to 32 lowercase hex digits: "123-ab" passes,
// "123-AB" and "-ab" do not. No underscore, dot or slash can pass, which lets
// parse_autosave_file_name split at underscores.
bool is_owner_id(std::string_view text) {
  const std::size_t dash = text.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash > 10) return false;
  const std::string_view hex = text.substr(dash + 1);
  if (hex.empty() || hex.size() > 32) return false;
  return std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(dash), [](char c) { return c >= '0' && c <= '9'; }) &&
         std::all_of(hex.begin(), hex.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::string autosave_file_name(std::string_view title, std::string_view owner_id, std::uint64_t uid) {
  const std::string suffix = "_" + std::string(owner_id) + "_" + std::to_string(uid) + ".sv$";
  // Keeps the whole name within 255 bytes. For owner "123-ab" and uid 7 the suffix "_123-ab_7.sv$"
  // takes 13, leaving 242 for the title. The test stops the unsigned subtraction from wrapping.
  const std::size_t budget = suffix.size() >= 256 ? 0 : 255 - suffix.size();
  const std::string out = file_name_stem(title, 80, budget).stem;
  std::string_view t = out;
  auto ws = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!t.empty() && ws(t.front())) t.remove_prefix(1);
  while (!t.empty() && ws(t.back())) t.remove_suffix(1);
  while (!t.empty() && t.front() == '.') t.remove_prefix(1);
  while (!t.empty() && t.back() == '.') t.remove_suffix(1);
  // A title with nothing left after trimming still needs a name, since the parser refuses an empty
  // title.
  std::string name = t.empty() ? std::string("Drawing") : std::string(t);
  return name + suffix;
}

// Splits from the right, so the title may itself hold underscores: "Plan_A_123-ab_7.sv$" gives
// title "Plan_A", owner "123-ab" and uid 7.
std::optional<AutosaveNameParts> parse_autosave_file_name(std::string_view name) {
  if (!name.ends_with(".sv$")) return std::nullopt;
  const std::string_view stem = name.substr(0, name.size() - 4);
  const std::size_t last = stem.rfind('_');
  // An underscore at 0 leaves no room for an owner, and last - 1 below would wrap.
  if (last == std::string_view::npos || last == 0) return std::nullopt;
  const std::size_t before = stem.rfind('_', last - 1);
  if (before == std::string_view::npos || before == 0) return std::nullopt;
  std::string_view uid_text = stem.substr(last + 1);
  const std::string_view owner = stem.substr(before + 1, last - before - 1);
  if (!is_owner_id(owner)) return std::nullopt;
  // One leading plus is accepted here because from_chars would refuse it.
  if (uid_text.starts_with('+')) uid_text.remove_prefix(1);
  if (uid_text.empty() || !std::all_of(uid_text.begin(), uid_text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  std::uint64_t uid = 0;
  auto [ptr, ec] = std::from_chars(uid_text.data(), uid_text.data() + uid_text.size(), uid);
  // A number too large for 64 bits ends here as a name that does not parse, not as a wrapped uid.
  if (ec != std::errc() || ptr != uid_text.data() + uid_text.size()) return std::nullopt;
  return AutosaveNameParts{std::string(stem.substr(0, before)), std::string(owner), uid};
}

std::optional<std::string> parse_lock_file_name(std::string_view name) {
  if (!name.ends_with(".lock")) return std::nullopt;
  const std::string_view owner = name.substr(0, name.size() - 5);
  // A file such as "notes.lock" is thus not taken for one of these locks, and remove_orphan_locks
  // leaves it alone.
  if (!is_owner_id(owner)) return std::nullopt;
  return std::string(owner);
}

std::expected<UniqueFd, FileError> autosave_lock(const fs::path& folder, std::string_view owner_id) {
  if (assistant_file_flag()) return std::unexpected(assistant_refusal());
  std::error_code ec;
  // Must be asked before the folder is made, or a new folder could not be told from one that was
  // already there.
  const bool existed = fs::exists(folder, ec);
  if (std::error_code made = base::make_private_folders(folder)) return std::unexpected(FileError{made, made.message()});
  // A folder made here holds drawings: private to the user. One the user named stays as it is.
  if (!existed) ::chmod(folder.c_str(), 0700);
  const fs::path path = lock_path(folder, owner_id);
  // No O_TRUNC, since another app may hold this file. O_NOFOLLOW makes a link at this name fail,
  // and O_CLOEXEC keeps a program started later from inheriting the descriptor and holding the
  // lock on.
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (fd.get() < 0) return std::unexpected(errno_error(errno));
  if (int err = try_lock(fd.get()); err != 0) {
    if (is_conflict(err))
      return std::unexpected(FileError{std::make_error_code(std::errc::operation_would_block), "a running app holds this lock"});
    autosave_warn("autosave: can't lock files in " + folder.string() + ": " + errno_error(err).message);
  }
  // Emptied only past the conflict return, so a refused attempt leaves the holder's pid in place.
  // Without it, pid 678 written over 12345 would read 67845.
  if (::ftruncate(fd.get(), 0) == 0) {
    const std::string pid = std::to_string(::getpid());
    (void)!::pwrite(fd.get(), pid.data(), pid.size(), 0);
  }
  (void)::futimens(fd.get(), nullptr);
  // The lock lasts as long as this open file, so the caller must keep the descriptor for as long
  // as it wants to count as running.
  return fd;
}

std::optional<std::chrono::seconds> lock_file_age(const fs::path& folder, std::string_view owner_id) {
  if (assistant_file_flag()) return std::nullopt;
  struct stat st{};
  if (::stat(lock_path(folder, owner_id).c_str(), &st) != 0) return std::nullopt;
  const auto written = std::chrono::system_clock::time_point(std::chrono::seconds(st.st_mtim.tv_sec));
  const auto now = std::chrono::system_clock::now();
  // A time in the future, as after the clock is set back, counts as just written instead of giving
  // a negative age.
  if (written > now) return std::chrono::seconds(0);
  return std::chrono::duration_cast<std::chrono::seconds>(now - written);
}

bool lock_is_held(const fs::path& folder, std::string_view owner_id) {
  // The fallback where locking gives no answer: a lock file written 299 seconds ago counts as
  // held, one of 300 does not, nor does a missing one.
  auto age_test = [&] {
    auto age = lock_file_age(folder, owner_id);
    return age && *age < std::chrono::seconds(300);
  };
  if (assistant_file_flag()) return age_test();
  // Opened for writing because a write lock needs it, and without O_CREAT so that asking leaves no
  // lock file behind.
  UniqueFd fd(::open(lock_path(folder, owner_id).c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW));
  if (fd.get() < 0) return errno == ENOENT ? false : age_test();
  const int err = try_lock(fd.get());
  // Getting the lock proves that nobody else had it.
  if (err == 0) {
    unlock(fd.get());
    return false;
  }
  if (is_conflict(err)) return true;
  return age_test();
}

void remove_orphan_locks(const fs::path& folder) {
  auto listing = list_folder_unless_assistant(folder);
  if (!listing) return;
  // The names are gathered before anything is removed, so every lock is checked against the full
  // listing.
  const std::vector<std::string> names = folder_entry_names(std::move(*listing));
  for (const std::string& name : names) {
    auto owner = parse_lock_file_name(name);
    if (!owner) continue;
    // "123-ab.lock" stays while a file such as "Plan_123-ab_7.sv$" is there, even if its owner no
    // longer runs.
    const bool guards = std::any_of(names.begin(), names.end(), [&](const std::string& other) {
      auto parts = parse_autosave_file_name(other);
      return parts && parts->owner_id == *owner;
    });
    if (guards || lock_is_held(folder, *owner)) continue;
    (void)remove_file_unless_assistant(folder / name);
  }
}

void delete_autosave_file(const fs::path& path) {
  const std::string name = path.filename().string();
  if (base::utf8_lossy(name) != name || !parse_autosave_file_name(name)) {
    autosave_warn("autosave: not deleting " + path.string() + ": not an autosave file");
    return;
  }
  if (auto removed = remove_file_unless_assistant(path); !removed) {
    // A file already gone is the wanted result and brings no warning.
    if (removed.error().code != std::errc::no_such_file_or_directory)
      autosave_warn("autosave: can't delete " + path.string() + ": " + removed.error().message);
  }
  if (path.has_parent_path()) remove_orphan_locks(path.parent_path());
}

std::expected<std::vector<RecoverableAutosave>, std::string> list_recoverable_autosaves(const fs::path& folder,
                                                                                        std::string_view own_owner_id) {
  if (assistant_file_flag()) return std::unexpected(std::string(kAssistantFileRefusal));
  std::vector<RecoverableAutosave> out;
  auto listing = list_folder_unless_assistant(folder);
  // A folder that can't be listed gives an empty list, not an error.
  if (!listing) return out;
  // Remembers the answer per owner, so several autosaves of one owner cost a single lock probe.
  std::map<std::string, bool> running;
  std::size_t seen = 0;
  std::error_code ec;
  // The cap counts every entry seen, not just autosaves, which bounds the work in a huge folder.
  for (fs::directory_iterator it = std::move(*listing), end; it != end && seen < 10000; it.increment(ec)) {
    if (ec) {
      ec.clear();
      continue;
    }
    ++seen;
    const std::string name = base::utf8_lossy(it->path().filename().string());
    auto parts = parse_autosave_file_name(name);
    if (!parts || parts->owner_id == own_owner_id) continue;
    auto [entry, fresh] = running.try_emplace(parts->owner_id, false);
    if (fresh) entry->second = lock_is_held(folder, parts->owner_id);
    if (entry->second) continue;
    struct stat st{};
    // lstat looks at the entry itself, so a link is skipped whatever it points to, as is a file
    // that vanished since the listing.
    if (::lstat(it->path().c_str(), &st) != 0 || S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode)) continue;
    out.push_back(RecoverableAutosave{base::utf8_lossy(it->path().string()), parts->title,
                                      st.st_mtim.tv_sec > 0 ? static_cast<std::uint64_t>(st.st_mtim.tv_sec) : 0,
                                      static_cast<std::uint64_t>(st.st_size)});
  }
  std::sort(out.begin(), out.end(), [](const RecoverableAutosave& a, const RecoverableAutosave& b) {
    // Oldest first; the path settles equal times, so the order does not depend on how the folder
    // was read.
    if (a.modified != b.modified) return a.modified < b.modified;
    return a.path < b.path;
  });
  return out;
}

}  // namespace quodra::engine
