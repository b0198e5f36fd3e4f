// The safe replacement against every kind of target: what is replaced, what is refused
// and left as it was, whose file it stays, and what a termination signal leaves behind.
#include "engine/files/atomic_write.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "base/byte_sink.h"
#include "engine/files/temp_dir_for_tests.h"

namespace quodra::engine {
namespace {

namespace fs = std::filesystem;

enum class Kind { Missing, Regular, ReadOnly, Fifo, Device, Socket, Folder };

void put_text(const fs::path& p, std::string_view text) { std::ofstream(p, std::ios::binary) << text; }
std::string text_of(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Makes a target of the kind; false when this process may not (a device node needs
// privilege). The device has the null device's numbers, so a wrong write harms nothing.
bool make_target(Kind kind, const fs::path& p) {
  switch (kind) {
    case Kind::Missing: return true;
    case Kind::Regular:
      put_text(p, "old");
      return ::chmod(p.c_str(), 0640) == 0;
    case Kind::ReadOnly:
      put_text(p, "old");
      return ::chmod(p.c_str(), 0444) == 0;
    case Kind::Fifo: return ::mkfifo(p.c_str(), 0600) == 0;
    case Kind::Device: return ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    case Kind::Socket: {
      const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
      sockaddr_un addr{};
      addr.sun_family = AF_UNIX;
      if (fd < 0 || p.native().size() >= sizeof addr.sun_path) return false;
      std::memcpy(addr.sun_path, p.c_str(), p.native().size() + 1);
      const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
      ::close(fd);
      return bound;
    }
    case Kind::Folder: return fs::create_directory(p);
  }
  return false;
}

std::string target_kind_at(const fs::path& p) {
  struct stat st{};
  if (::lstat(p.c_str(), &st) != 0) return "missing";
  if (S_ISREG(st.st_mode)) return "regular";
  if (S_ISFIFO(st.st_mode)) return "fifo";
  if (S_ISCHR(st.st_mode)) return "device";
  if (S_ISSOCK(st.st_mode)) return "socket";
  if (S_ISDIR(st.st_mode)) return "folder";
  if (S_ISLNK(st.st_mode)) return "link";
  return "other";
}

unsigned mode_bits_of(const fs::path& p) {
  struct stat st{};
  return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

std::vector<std::string> temp_files_left_in(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().starts_with(".quodra-tmp-")) out.push_back(e.path().filename().string());
  return out;
}

TEST(AtomicWrite, ReplacesRegularFilesOnlyDirectlyOrThroughALink) {
  TempDir dir;
  struct Case {
    Kind kind;
    const char* name;
    const char* refusal;  // empty: the write replaces (or creates) the file
  } cases[] = {
      {Kind::Missing, "missing", ""},
      {Kind::Regular, "regular", ""},
      {Kind::ReadOnly, "read-only", "the file is read-only"},
      {Kind::Fifo, "fifo", "not a regular file"},
      {Kind::Device, "device", "not a regular file"},
      {Kind::Socket, "socket", "not a regular file"},
      {Kind::Folder, "folder", "not a regular file"},
  };
  int made = 0;
  for (const Case& c : cases) {
    for (bool via_link : {false, true}) {
      const fs::path folder = dir.path / (std::string(c.name) + (via_link ? "-link" : ""));
      fs::create_directory(folder);
      const fs::path target = folder / "t.dxf";
      if (!make_target(c.kind, target)) continue;  // a device node without the privilege to make one
      ++made;
      // A relative link, as users make them: resolved against the link's own folder.
      const fs::path path = via_link ? folder / "l.dxf" : target;
      if (via_link) fs::create_symlink("t.dxf", path);
      const std::string kind_before = target_kind_at(target);
      const std::string label = std::string(c.name) + (via_link ? " through a link" : "");

      auto r = write_file_atomic(path, "new");
      if (*c.refusal) {
        ASSERT_FALSE(r.has_value()) << label;
        EXPECT_EQ(r.error().message, c.refusal) << label;
        EXPECT_EQ(target_kind_at(target), kind_before) << label;
        if (kind_before == "regular") {
          EXPECT_EQ(text_of(target), "old") << label;
        }
      } else {
        ASSERT_TRUE(r.has_value()) << label << ": " << r.error().message;
        EXPECT_EQ(target_kind_at(target), "regular") << label;
        EXPECT_EQ(text_of(target), "new") << label;
        if (c.kind == Kind::Regular) {
          EXPECT_EQ(mode_bits_of(target), 0640u) << label;
        }
      }
      if (via_link) {
        EXPECT_EQ(target_kind_at(path), "link") << label;
      }
      EXPECT_EQ(temp_files_left_in(folder), std::vector<std::string>{}) << label;
    }
  }
  EXPECT_GE(made, 12);
}

TEST(AtomicWrite, APathWithAControlCharacterOrNotInUtf8IsRefusedBeforeAnythingIsMade) {
  TempDir dir;
  put_text(dir.path / "evil.lsp", "(princ)");
  const struct {
    std::string name;
    std::string_view message;
  } cases[] = {
      {std::string("evil.lsp\0.dxf", 13), kControlCharacterInPath}, {"a\nb.dxf", kControlCharacterInPath},
      {"tab\t.dxf", kControlCharacterInPath},                        {"del\x7f.dxf", kControlCharacterInPath},
      {"\x1b[2Jesc.dxf", kControlCharacterInPath},                   {"plan-\xff.dxf", kNotUnicodeName},
      {"pl\xc3.dxf", kNotUnicodeName},
  };
  for (const auto& c : cases) {
    auto r = write_file_atomic(dir.path / c.name, "0\nEOF\n");
    ASSERT_FALSE(r.has_value()) << c.name;
    EXPECT_EQ(r.error().message, c.message);
    EXPECT_EQ(r.error().code, std::make_error_code(std::errc::invalid_argument));
  }
  // The NUL did not cut the name to the file before it, and nothing else was made.
  EXPECT_EQ(text_of(dir.path / "evil.lsp"), "(princ)");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
  // Names outside ASCII are names like any other.
  EXPECT_TRUE(write_file_atomic(dir.path / "pl\xc3\xa4n.dxf", "x").has_value());
}

TEST(AtomicWrite, ALinkAnotherUserMadeInAFolderOthersMayWriteIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "links of another owner need the superuser to make";
  constexpr uid_t kNobody = 65534;
  TempDir dir;
  struct Case {
    const char* what;
    mode_t folder_mode;
    uid_t folder_owner, link_owner;
    bool folder_link;  // the link is a folder on the way, not the file
    bool followed;
  } cases[] = {
      {"another user's link in a sticky shared folder", 01777, 0, kNobody, false, false},
      {"another user's folder link in a sticky shared folder", 01777, 0, kNobody, true, false},
      {"the user's own link there", 01777, 0, 0, false, true},
      {"the folder owner's link there", 01777, kNobody, kNobody, false, true},
      {"another user's link in a folder anyone may write", 0777, 0, kNobody, false, false},
      {"another user's folder link in a folder anyone may write", 0777, 0, kNobody, true, false},
      {"another user's link in a folder its group may write", 0770, 0, kNobody, false, false},
      {"the folder owner's link in a folder anyone may write", 0777, kNobody, kNobody, false, true},
      {"another user's link in a sticky folder only its owner writes", 01755, 0, kNobody, false, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    const fs::path at = dir.path / std::to_string(n++);
    fs::create_directories(at / "home");
    const fs::path plan = at / "home" / "plan.dxf";
    put_text(plan, "old");
    const fs::path shared = at / "shared";
    fs::create_directory(shared);
    ASSERT_EQ(::chown(shared.c_str(), c.folder_owner, c.folder_owner), 0);
    ASSERT_EQ(::chmod(shared.c_str(), c.folder_mode), 0);
    const fs::path link = shared / (c.folder_link ? "home" : "out.dxf");
    fs::create_symlink(c.folder_link ? fs::path("../home") : fs::path("../home/plan.dxf"), link);
    ASSERT_EQ(::lchown(link.c_str(), c.link_owner, c.link_owner), 0);

    auto r = write_file_atomic(c.folder_link ? link / "plan.dxf" : link, "new");
    EXPECT_EQ(r.has_value(), c.followed) << c.what;
    EXPECT_EQ(text_of(plan), c.followed ? "new" : "old") << c.what;
    if (!c.followed && !r) {
      EXPECT_EQ(r.error().code, std::make_error_code(std::errc::permission_denied)) << c.what;
      EXPECT_EQ(r.error().message,
                "the link " + link.string() + " was made by another user in a shared folder; it is not followed");
    }
    EXPECT_EQ(temp_files_left_in(at / "home"), std::vector<std::string>{}) << c.what;
  }
}

// Runs `body` in a child process and gives its wait status.
template <class Body>
int status_of_child(Body body) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

// Another user swaps a link to the victim's private file in and out of a sticky shared
// folder while the victim writes there, replacing and appending: the victim's file is
// never reached. The victim is an unprivileged user too, as a real one would be.
TEST(AtomicWrite, ALinkSwappedInAndOutOfASharedFolderNeverTakesTheWrite) {
  if (::geteuid() != 0) GTEST_SKIP() << "two users need the superuser to set up";
  constexpr uid_t kVictim = 65534, kAttacker = 65533;
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path.c_str(), 0755), 0);
  const fs::path home = dir.path / "home", shared = dir.path / "shared";
  fs::create_directory(home);
  fs::create_directory(shared);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  const fs::path secret = home / "secret.dxf", out = shared / "out.dxf";
  put_text(secret, "secret");
  ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
  ASSERT_EQ(::chown(secret.c_str(), kVictim, kVictim), 0);
  ASSERT_EQ(::chown(home.c_str(), kVictim, kVictim), 0);
  ASSERT_EQ(::chmod(home.c_str(), 0700), 0);

  // Two swappers, so that the link comes and goes more often than one process could make it.
  pid_t swappers[2];
  for (int i = 0; i < 2; ++i) {
    swappers[i] = ::fork();
    if (swappers[i] != 0) continue;
    if (::setgid(kAttacker) != 0 || ::setuid(kAttacker) != 0) ::_exit(9);
    const fs::path staged = shared / (".staged" + std::to_string(i));
    for (;;) {
      (void)::symlink(secret.c_str(), staged.c_str());
      (void)::rename(staged.c_str(), out.c_str());
      (void)::unlink(out.c_str());
    }
  }
  const int status = status_of_child([&] {
    if (::setgid(kVictim) != 0 || ::setuid(kVictim) != 0) return 9;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (int attempt = 0; attempt < 20000 && std::chrono::steady_clock::now() < until; ++attempt) {
      if (attempt % 2 == 0) {
        (void)write_file_atomic(out, "drawing");
      } else if (auto place = reach_write_place(out)) {
        if (auto fd = open_in_place(*place, true)) (void)!::write(fd->get(), "line\n", 5);
      }
      // The victim's own file there would shut the swapper out for good.
      struct stat st{};
      if (::lstat(out.c_str(), &st) == 0 && st.st_uid == kVictim) ::unlink(out.c_str());
    }
    return 0;
  });
  for (pid_t swapper : swappers) {
    ::kill(swapper, SIGKILL);
    ::waitpid(swapper, nullptr, 0);
  }
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(text_of(secret), "secret");
}

TEST(AtomicWrite, AFileTheUserMayNotWriteStaysAndAReplacedOneKeepsItsOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "files of another owner need the superuser to make";
  TempDir dir;
  constexpr uid_t kNobody = 65534;
  // A folder anyone may write, holding a file only its owner may.
  const fs::path shared = dir.path / "shared";
  fs::create_directory(shared);
  ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
  const fs::path theirs = shared / "theirs.dxf";
  put_text(theirs, "old");
  ASSERT_EQ(::chmod(theirs.c_str(), 0644), 0);
  const int status = status_of_child([&] {
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) return 9;
    auto r = write_file_atomic(theirs, "new");
    if (r) return 1;
    return r.error().code == std::make_error_code(std::errc::permission_denied) ? 0 : 2;
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(text_of(theirs), "old");
  struct stat st{};
  ASSERT_EQ(::stat(theirs.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(temp_files_left_in(shared), std::vector<std::string>{});

  // The superuser replacing someone's file leaves it theirs, with its mode.
  const fs::path owned = dir.path / "owned.dxf";
  put_text(owned, "old");
  ASSERT_EQ(::chown(owned.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(::chmod(owned.c_str(), 0620), 0);
  ASSERT_TRUE(write_file_atomic(owned, "new").has_value());
  ASSERT_EQ(::stat(owned.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kNobody);
  EXPECT_EQ(st.st_gid, kNobody);
  EXPECT_EQ(st.st_mode & 07777, 0620u);
  EXPECT_EQ(text_of(owned), "new");
}

TEST(AtomicWrite, AKilledWriteLeavesNothingAndTheOldFileWhole) {
  TempDir dir;
  put_text(dir.path / "plan.dxf", "old");
  // A kill cannot be caught: the file being written never had a name.
  const int status = status_of_child([&] {
    set_atomic_write_fault(AtomicWriteFault::KilledBeforeRename);
    (void)write_file_atomic(dir.path / "plan.dxf", std::string(1 << 20, 'x'));
    return 1;
  });
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  EXPECT_EQ(text_of(dir.path / "plan.dxf"), "old");
  EXPECT_EQ(temp_files_left_in(dir.path), std::vector<std::string>{});
  // Where the file system has no unnamed files, a named one does the same work.
  set_atomic_write_fault(AtomicWriteFault::NoUnnamedFiles);
  auto r = write_file_atomic(dir.path / "plan.dxf", "new");
  set_atomic_write_fault(std::nullopt);
  ASSERT_TRUE(r.has_value()) << r.error().message;
  EXPECT_EQ(text_of(dir.path / "plan.dxf"), "new");
  EXPECT_EQ(temp_files_left_in(dir.path), std::vector<std::string>{});
}

TEST(AtomicWrite, ATerminationSignalRemovesTheTemporaryFileInFlight) {
  TempDir dir;
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
    const int status = status_of_child([&] {
      remove_temp_files_on_termination_signals();
      auto temp = create_unique_temp_file(dir.path);
      if (!temp || ::write(temp->fd.get(), "half", 4) != 4) return 2;
      ::raise(sig);
      return 1;
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << sig;
    EXPECT_EQ(WTERMSIG(status), sig);
    EXPECT_EQ(temp_files_left_in(dir.path), std::vector<std::string>{}) << sig;
  }
  // A finished write is no longer in flight: the signal leaves its file alone.
  int status = status_of_child([&] {
    remove_temp_files_on_termination_signals();
    if (!write_file_atomic(dir.path / "plan.dxf", "whole")) return 2;
    ::raise(SIGTERM);
    return 1;
  });
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(text_of(dir.path / "plan.dxf"), "whole");
  // A signal the process was told to ignore stays ignored.
  status = status_of_child([&] {
    ::signal(SIGHUP, SIG_IGN);
    remove_temp_files_on_termination_signals();
    auto temp = create_unique_temp_file(dir.path);
    ::raise(SIGHUP);
    return temp ? 3 : 2;
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(temp_files_left_in(dir.path).size(), 1u);
}

}  // namespace
}  // namespace quodra::engine

namespace quodra::engine {
namespace {

// A streamed write puts what its producer hands on, small pieces and large ones, into
// the file, and restarting drops what came before. A producer that fails or throws,
// or a disk that fills, leaves the old file whole and no temporary file, named or not.
TEST(AtomicWrite, AStreamedWriteKeepsTheOldFileUnlessItsOutputIsWhole) {
  enum class Producer { Whole, Restarts, Fails, Throws };
  const std::string small(100 << 10, 's'), large(3 << 20, 'L');
  struct Case {
    const char* what;
    Producer producer;
    std::optional<AtomicWriteFault> fault;
    std::optional<std::errc> error;  // none: written
  };
  const Case cases[] = {
      {"whole", Producer::Whole, std::nullopt, std::nullopt},
      {"whole, named temporary", Producer::Whole, AtomicWriteFault::NoUnnamedFiles, std::nullopt},
      {"restarted", Producer::Restarts, std::nullopt, std::nullopt},
      {"producer fails", Producer::Fails, std::nullopt, std::errc::operation_canceled},
      {"producer fails, named temporary", Producer::Fails, AtomicWriteFault::NoUnnamedFiles,
       std::errc::operation_canceled},
      {"producer throws, named temporary", Producer::Throws, AtomicWriteFault::NoUnnamedFiles, std::nullopt},
      {"disk fills", Producer::Whole, AtomicWriteFault::AfterPartialWrite, std::errc::no_space_on_device},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const fs::path plan = dir.path / "plan.svg";
    put_text(plan, "old");
    auto produce = [&](base::ByteSink& sink) {
      if (c.producer == Producer::Restarts && !(sink.write(large) && sink.restart())) return false;
      for (int i = 0; i < 20; ++i)
        if (!sink.write(small)) return false;
      if (c.producer == Producer::Throws) throw std::runtime_error("out of memory");
      return sink.write(large) && c.producer != Producer::Fails;
    };
    set_atomic_write_fault(c.fault);
    std::optional<std::expected<std::uint64_t, FileError>> r;
    try {
      r = write_file_atomic_streamed(plan, produce);
    } catch (const std::runtime_error&) {
    }
    set_atomic_write_fault(std::nullopt);
    const bool written = r && r->has_value();
    EXPECT_EQ(written, !c.error && c.producer != Producer::Throws) << c.what;
    if (written) {
      EXPECT_EQ(**r, 20 * small.size() + large.size()) << c.what;
      EXPECT_EQ(text_of(plan), std::string(20 * small.size(), 's') + large) << c.what;
    } else {
      EXPECT_EQ(text_of(plan), "old") << c.what;
      if (c.error) {
        ASSERT_TRUE(r) << c.what;
        EXPECT_EQ(r->error().code, std::make_error_code(*c.error)) << c.what;
      }
    }
    EXPECT_EQ(temp_files_left_in(dir.path), std::vector<std::string>{}) << c.what;
  }
}

}  // namespace
}  // namespace quodra::engine
