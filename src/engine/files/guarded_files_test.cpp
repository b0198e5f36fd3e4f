// Tests of the guarded file operations, the file-name stem, the reload list and the
// autosave worker.
#include "engine/files/guarded_files.h"

#include <gtest/gtest.h>

#include "engine/files/temp_dir_for_tests.h"

#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include "doc/block_definition.h"
#include "doc/drawing.h"
#include "engine/files/atomic_write.h"
#include "engine/files/autosave.h"
#include "engine/files/xrefs_to_reload.h"
#include "engine/log/engine_log.h"
#include "engine/session/session.h"

namespace quodra::engine {
namespace {

namespace fs = std::filesystem;

// Makes a one-byte file; an existing one is overwritten and gets a new modification time.
void touch(const fs::path& p) { std::ofstream(p) << "x"; }

// The assistant flag belongs to a thread and holds for the life of an `AssistantScope`. Inside the
// scope the operations must fail and leave the disk as it was, which is why the files are looked
// at directly through `fs`; after it the same removal succeeds.
TEST(GuardedFiles, RefusedForTheAssistantOnItsThreadOnly) {
  TempDir dir;
  const fs::path file = dir.path / "a.txt";
  touch(file);
  {
    AssistantScope scope(true);
    auto removed = remove_file_unless_assistant(file);
    ASSERT_FALSE(removed.has_value());
    EXPECT_EQ(removed.error().message, "Scrivel can't open or save files; ask the user.");
    EXPECT_EQ(removed.error().code, std::make_error_code(std::errc::permission_denied));
    EXPECT_TRUE(fs::exists(file));
    EXPECT_FALSE(write_file_atomic(dir.path / "b.txt", "b").has_value());
    EXPECT_FALSE(read_bytes_unless_assistant(file).has_value());
    EXPECT_FALSE(list_folder_unless_assistant(dir.path).has_value());
    EXPECT_FALSE(create_folder_unless_assistant(dir.path / "new").has_value());
    EXPECT_FALSE(fs::exists(dir.path / "b.txt"));
    EXPECT_FALSE(fs::exists(dir.path / "new"));
    // Another thread starts with the flag clear.
    bool other_ok = false;
    // Joined at once, so the read happens while this thread's flag is still set. It succeeds
    // because the flag does not pass to a new thread.
    std::thread([&] { other_ok = read_bytes_unless_assistant(file).has_value(); }).join();
    EXPECT_TRUE(other_ok);
  }
  EXPECT_TRUE(remove_file_unless_assistant(file).has_value());
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(remove_file_unless_assistant(file).has_value());  // gone: the file error comes back
}

TEST(GuardedFiles, FoldersWritesAndListings) {
  TempDir dir;
  ASSERT_TRUE(create_folder_unless_assistant(dir.path).has_value());  // exists already
  ASSERT_TRUE(create_folder_unless_assistant(dir.path / "a" / "b" / "c").has_value());
  EXPECT_TRUE(fs::is_directory(dir.path / "a" / "b" / "c"));

  const fs::path f = dir.path / "f.bin";
  // The length is given because the text holds a NUL: built from the literal alone, the string
  // would end after "one". Reading back seven bytes shows that neither writing nor reading stops
  // there.
  ASSERT_TRUE(write_file_atomic(f, std::string("one\0two", 7)).has_value());
  EXPECT_EQ(read_file_unless_assistant(f).value(), std::string("one\0two", 7));
  // Shorter than the content it replaces, so a write that merely overlaid the old bytes would
  // leave some of them at the end.
  ASSERT_TRUE(write_file_atomic(f, "2").has_value());
  EXPECT_EQ(read_bytes_unless_assistant(f).value(), "2");
  EXPECT_FALSE(read_file_unless_assistant(dir.path / "a").has_value());  // not a regular file
  ASSERT_TRUE(rename_unless_assistant(f, dir.path / "g.bin").has_value());

  auto listing = list_folder_unless_assistant(dir.path);
  ASSERT_TRUE(listing.has_value());
  auto names = folder_entry_names(std::move(*listing));
  // Directory order is unspecified, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a", "g.bin"}));  // no temporary file left

  const fs::path many = dir.path / "many";
  fs::create_directories(many);
  // One file more than the limit of `folder_entry_names`.
  for (int i = 0; i < 10001; ++i) touch(many / std::to_string(i));
  EXPECT_EQ(folder_entry_names(*list_folder_unless_assistant(many)).size(), 10000u);
}

// A write also tidies its folder: it removes temporary files that an earlier save left there. One
// goes only when its process has ended, it is old enough and it belongs to this user. The kept
// files here each fail one of those conditions or do not have the full form of the name.
TEST(GuardedFiles, AWriteClearsWhatKilledSavesLeftInItsFolder) {
  TempDir dir;
  const fs::path drawing = dir.path / "plan.dxf";
  // A process that has ended, as a save killed part-way leaves it.
  const pid_t gone = ::fork();
  // The child leaves through `_exit`, so it runs none of the test program's exit handlers. Once
  // the parent has waited for it, its process id stands for a process that is gone.
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  // The temporary file a save of `target` by process `pid` would have made, last
  // touched `minutes` ago.
  auto leftover = [&](pid_t pid, int minutes) {
    // Made by the real function and then renamed, so the test follows the form of name that saves
    // use.
    auto temp = create_unique_temp_file(dir.path);
    const std::string name = temp.value().path.filename().string();  // ".quodra-tmp-{pid}-{counter}-{nanoseconds}"
    // The prefix ".quodra-tmp-" is 12 characters long, so the search starts at the process id and
    // finds the dash behind it. From ".quodra-tmp-4321-0-99" the part "-0-99" is kept and the
    // wanted id is put in front of it.
    const fs::path named = dir.path / fmt::format(".quodra-tmp-{}{}", pid, name.substr(name.find('-', 12)));
    fs::rename(temp->path, named);
    fs::last_write_time(named, fs::file_time_type::clock::now() - std::chrono::minutes(minutes));
    return named;
  };
  // One minute past the limit, so age alone does not protect the files made with it.
  const int old = kStaleTempMinutes + 1;
  const fs::path stale = leftover(gone, old);
  // Earlier builds added the hash of the target's name; what they left goes too.
  const fs::path tagged = dir.path / fmt::format(".quodra-tmp-{}-3-12345-3cfd469a", gone);
  touch(tagged);
  fs::last_write_time(tagged, fs::file_time_type::clock::now() - std::chrono::minutes(old));
  // Still written by a save this machine cannot see (another machine's, sharing the
  // folder), by one that runs, and files that are not ours.
  const fs::path recent = leftover(gone, 1);
  // The parent process is alive for as long as the test runs, so its file stays however old it is.
  const fs::path running = leftover(::getppid(), old);
  const fs::path not_ours = dir.path / ".quodra-tmp-notes.txt";
  touch(not_ours);
  std::vector<fs::path> kept = {recent, running, not_ours};
  // Giving a file to another user takes root's rights, so the case of someone else's leftover is
  // tried only then.
  if (::geteuid() == 0) {
    const fs::path theirs = leftover(gone, old);
    ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
    kept.push_back(theirs);
  }

  // The write that does the clearing. The name of its own target plays no part: the leftovers were
  // not made for plan.dxf.
  ASSERT_TRUE(write_file_atomic(drawing, "0\nEOF\n").has_value());
  for (const fs::path& p : {stale, tagged}) EXPECT_FALSE(fs::exists(p)) << p;
  for (const fs::path& p : kept) EXPECT_TRUE(fs::exists(p)) << p;
}

// The two limits are tried apart. A hundred letters stop at 80 characters with `cut` false; the é
// titles stop at 100 bytes with `cut` true. The literal "\xFF" "a" is in two parts because a hex
// escape would otherwise take the "a" as another digit.
TEST(GuardedFiles, FileNameStem) {
  struct Case { std::string title; std::size_t chars, bytes; std::string stem; bool cut; };
  const std::string hundred(100, 'a');
  // Sixty characters stay under the limit of 80 but take 120 bytes, so the byte limit of 100 is
  // the one that stops them, after exactly fifty.
  std::string sixty_two_byte;
  for (int i = 0; i < 60; ++i) sixty_two_byte += "\xC3\xA9";  // é
  std::string fifty_two_byte;
  for (int i = 0; i < 50; ++i) fifty_two_byte += "\xC3\xA9";
  const Case cases[] = {
      {"Plan a:b/c*d", 80, 255, "Plan a-b-c-d", false},
      {hundred, 80, 255, std::string(80, 'a'), false},
      {sixty_two_byte, 80, 100, fifty_two_byte, true},
      {"<>|", 80, 255, "---", false},
      {"", 80, 255, "", false},
      {"x (1)_v.2-\xC2\xA9", 80, 255, "x (1)_v.2--", false},  // © is not a letter
      {"\xFF" "a", 80, 255, "-a", false},                        // invalid UTF-8 becomes "-"
  };
  for (const Case& c : cases) {
    FileNameStem s = file_name_stem(c.title, c.chars, c.bytes);
    EXPECT_EQ(s.stem, c.stem) << c.title;
    EXPECT_EQ(s.cut, c.cut) << c.title;
  }
}

TEST(GuardedFiles, XrefsToReload) {
  doc::Drawing d = doc::new_drawing();
  // A block without a path is an ordinary one, whatever its status.
  auto add = [&](const char* name, std::optional<std::string> path, std::uint8_t status) {
    auto b = std::make_shared<doc::BlockDefinition>();
    b->name = name;
    b->xref_path = std::move(path);
    b->xref_status = status;
    d.blocks[name] = b;
  };
  add("Plain", std::nullopt, 0);
  add("Site", "site.dxf", 1);
  add("Gone", "gone.dxf", 3);
  add("Off", "off.dxf", 2);
  add("Site|Inner", "inner.dxf", 1);
  // Statuses 1 and 3 are reloaded and 2 is left alone. "Site|Inner" is left out for its name,
  // although its status is 1. The result is in name order, not in the order of adding.
  EXPECT_EQ(xrefs_to_reload(d), (std::vector<std::string>{"Gone", "Site"}));
}

// Runs three jobs one after another, each on a thread of its own: a good write, a writer that
// returns an error and a writer that throws. Each must log one line, and the joins fix the order
// of those lines.
TEST(Autosave, WritesOnItsThreadAndLogs) {
  TempDir dir;
  std::mutex m;
  std::vector<std::pair<LogLevel, std::string>> lines;
  // The sink is called from the job's thread, hence the lock. It holds references to `m` and
  // `lines`, so it has to be replaced before this test returns.
  set_log_sink({LogLevel::Info, [&](LogLevel level, std::string_view target, std::string_view text) {
                  std::lock_guard lock(m);
                  EXPECT_EQ(target, "vantel_engine::autosave::native");
                  lines.emplace_back(level, std::string(text));
                }});
  auto state = std::make_shared<const doc::Drawing>(doc::new_drawing());
  AutosaveWriter writer = [](const AutosaveState& s, std::string_view name) -> std::expected<std::string, std::string> {
    if (!s) return std::unexpected(std::string("no drawing"));
    // Puts the name it was given into the content, which shows below that the writer receives
    // "autosave.dxf" and not the target's own name.
    return std::string("0\nEOF\n") + std::string(name);
  };
  // The folder "sub" does not exist yet; the job has to create it.
  const fs::path target = dir.path / "sub" / "d.dxf";
  {
    AssistantScope scope(true);  // the autosave thread does not inherit the flag
    std::thread([&] { autosave_job(target, writer, state); }).join();
  }
  // Reliable because the thread has been joined: the count of 1 is this test's own pointer.
  EXPECT_EQ(state.use_count(), 1);  // the job released its share
  EXPECT_EQ(read_bytes_unless_assistant(target).value(), "0\nEOF\nautosave.dxf");

  std::thread([&] { autosave_job(dir.path / "x.dxf", writer, nullptr); }).join();
  // A worker that ends abnormally is a failed write like any other: a warning.
  AutosaveWriter throwing = [](const AutosaveState&, std::string_view) -> std::expected<std::string, std::string> {
    throw std::runtime_error("boom");
  };
  // An exception that left a thread's function would end the whole process, so the job must catch
  // it itself. Its warning then carries the exception's text.
  std::thread([&] { autosave_job(dir.path / "y.dxf", throwing, state); }).join();
  set_log_sink({});
  // Read without the lock, as all three threads have ended and the sink is gone.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2], std::make_pair(LogLevel::Warning, std::string("autosave failed: boom")));
  EXPECT_EQ(lines[0], std::make_pair(LogLevel::Info, "autosaved " + target.string()));
  EXPECT_EQ(lines[1], std::make_pair(LogLevel::Warning, "autosave " + (dir.path / "x.dxf").string() + ": no drawing"));
}

}  // namespace
}  // namespace quodra::engine
