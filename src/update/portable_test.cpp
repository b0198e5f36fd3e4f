/*
 * Builds ZIP files in the temp folder, runs them through the unpacker and the updater, and looks
 * at what is left in a small install folder. The fixture gives a test a fresh tree with an old
 * program in it; archives come from the ZIP writer, or from the lying variant where declared sizes
 * or raw names must differ from what the data would give. Refused archives are judged by the exact
 * error text and by the old program's content. The later tests break an update midway through the
 * caller's check or a folder in the way, to reach the rollback and the recovery folder.
 */
#include "update/portable.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "update/testing/test_files.h"
#include "update/testing/zip_writer.h"

namespace quodra::update {
namespace {
namespace fs = std::filesystem;

using Entry = testing::ZipEntry;

// ASSERT_TRUE returns from the enclosing function without a value, so it needs a void function and
// could not stand in apply, which returns a result.
void make_zip(const fs::path& path, const std::vector<Entry>& entries) { ASSERT_TRUE(testing::write_zip(path, entries)); }

using testing::read_file;

struct Portable : ::testing::Test {
  void SetUp() override {
    dir = fs::temp_directory_path() / ("quodra_portable_" + std::to_string(getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(install);
    std::ofstream(install / "quodra") << "old program";
    std::ofstream(install / "old-only.txt") << "kept as it is";
  }
  void TearDown() override { fs::remove_all(dir); }

  // With the default empty check both checking passes are skipped, since the updater tests the
  // function object before calling it.
  std::expected<void, std::string> apply(const std::vector<Entry>& entries, const FileCheck& check = {}) {
    make_zip(archive, entries);
    return apply_portable_update(archive, staging, install, "quodra", check);
  }

  fs::path dir;
  // Named by process alone and placed outside dir, so tests of one run write to the same path in
  // turn.
  fs::path archive = fs::temp_directory_path() / ("quodra_portable_zip_" + std::to_string(getpid()) + ".zip");
  // Spells out dir's path again because dir is still empty when members are initialised. The two
  // must stay equal, or SetUp and TearDown would clear a different tree from the one in use.
  fs::path install = fs::temp_directory_path() / ("quodra_portable_" + std::to_string(getpid()) + "_" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name()) /
                     "app";
  // A recovery folder gets this path plus a suffix, so it also lands inside dir and TearDown
  // removes it.
  fs::path staging = install.parent_path() / "cache" / "launcher-update";
};

// Folder entries are not listed as files, so the root is found from quodra and lib/x.so alone:
// both have at least two parts and share the first, which is then dropped from the install paths.
TEST_F(Portable, InstallsUnderThePayloadRootAndKeepsOldFiles) {
  auto ok = apply({{"Quodra-2.0.0/", ""}, {"Quodra-2.0.0/quodra", "new program", 0100755},
                   {"Quodra-2.0.0/lib/x.so", "library"}, {"Quodra-2.0.0/docs/", ""}});
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_EQ(read_file(install / "quodra"), "new program");
  EXPECT_EQ(read_file(install / "lib" / "x.so"), "library");
  EXPECT_EQ(read_file(install / "old-only.txt"), "kept as it is");
  // SetUp wrote the old program without an execute bit, so the bit seen here came from the
  // archive's mode by way of the unpacked copy.
  EXPECT_TRUE((fs::status(install / "quodra").permissions() & fs::perms::owner_exec) != fs::perms::none);
  EXPECT_FALSE(fs::exists(staging));
}

TEST_F(Portable, HostileArchivesAreRefusedBeforeTheInstallIsTouched) {
  const std::string unsafe_path = "The portable ZIP contains an unsafe path.";
  const std::string unsafe_link = "The portable ZIP contains an unsafe path or link.";
  struct Case { std::vector<Entry> entries; std::string error; };
  // Two messages tell apart two stages. "../evil.so" takes the depth to -1 and has no enclosed
  // path at all, while "bin/../x.so" goes 1, 0, 1 and is refused afterwards for its ".." part.
  // Duplicates are compared in lower case, but the program name exactly, so "Quodra" does not
  // count as quodra. In the last case notes.txt has a single part, so there is no common root and
  // the program stays at pkg/quodra.
  const std::vector<Case> cases{
      {{{"quodra", "x"}, {"../evil.so", "x"}}, unsafe_path},
      {{{"quodra", "x"}, {"/etc/evil", "x"}}, unsafe_path},
      {{{"quodra", "x"}, {"C:/evil.dll", "x"}}, unsafe_path},
      {{{"quodra", "x"}, {"bin/../x.so", "x"}}, unsafe_link},
      {{{"quodra", "x"}, {"a\\b.so", "x"}}, unsafe_link},
      {{{"quodra", "x"}, {"dir/a:b", "x"}}, unsafe_link},
      {{{"./quodra", "x"}}, unsafe_link},
      {{{"quodra", "x"}, {"harmless", "quodra", 0120777}}, unsafe_link},  // a symbolic link
      {{{"quodra", "x"}, {"Readme.txt", "a"}, {"README.TXT", "b"}}, "The portable ZIP contains duplicate paths."},
      {{{"quodra", "x"}, {"\xc3\x84.txt", "a"}, {"\xc3\xa4.txt", "b"}}, "The portable ZIP contains duplicate paths."},
      {{{"Quodra", "x"}}, "the update doesn't contain quodra"},
      {{}, "the update doesn't contain quodra"},
      {{{"pkg/quodra", "x"}, {"notes.txt", "x"}}, "the update doesn't contain quodra"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    auto r = apply(c.entries);
    ASSERT_FALSE(r) << "case " << i;
    EXPECT_EQ(r.error(), c.error) << "case " << i;
    EXPECT_EQ(read_file(install / "quodra"), "old program");
    EXPECT_FALSE(fs::exists(install.parent_path() / "etc"));
    // Where a good entry comes before the bad one, it has already been written below staging by
    // the time of the refusal, and must be gone too.
    EXPECT_FALSE(fs::exists(staging));
  }
  std::ofstream(archive) << "not a zip";
  auto garbage = apply_portable_update(archive, staging, install, "quodra", {});
  ASSERT_FALSE(garbage);
  EXPECT_TRUE(garbage.error().starts_with("couldn't read the portable ZIP (")) << garbage.error();
}

// Only a part that is exactly "." is special: inside a path it is dropped, so lib/./x.so becomes
// lib/x.so. Mode 0010644 has file type 0x1000, not the link's 0xA000, so its data is written to an
// ordinary file.
TEST_F(Portable, DotNamesAndUnixFileTypesOtherThanLinksUnpackAsPlainFiles) {
  auto ok = apply({{"quodra", "new program"}, {".hidden", "dot"}, {"lib/./x.so", "lib"}, {"fifo", "pipe", 0010644}});
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_EQ(read_file(install / ".hidden"), "dot");
  EXPECT_EQ(read_file(install / "lib" / "x.so"), "lib");
  EXPECT_EQ(read_file(install / "fifo"), "pipe");
}

TEST_F(Portable, DeclaredSizesAreHeldToTheData) {
  using testing::LyingEntry;
  struct Case { std::vector<LyingEntry> entries; std::string error; };
  // For a declared size of 4 the copy asks for up to 5 bytes, gets 5 and reports the mismatch. In
  // the last case 1 byte is already counted, which is more than the 0 bytes that a file of the
  // full limit leaves over.
  const std::vector<Case> cases{
      {{{"quodra", "12345", 4}}, "The portable ZIP has an unexpected unpacked size."},
      {{{"quodra", "1", 1}, {"longer", "1234", 3}}, "The portable ZIP has an unexpected unpacked size."},
      {{{"quodra", "1", 1}, {"bomb.bin", "x", kMaxUnpackedBytes}}, "The portable ZIP is too large."},
  };
  for (const Case& c : cases) {
    testing::write_file(archive, testing::lying_zip(c.entries));
    auto r = apply_portable_update(archive, staging, install, "quodra", {});
    ASSERT_FALSE(r) << c.error;
    EXPECT_EQ(r.error(), c.error);
    EXPECT_EQ(read_file(install / "quodra"), "old program");
  }
  // Exactly the limit in all is allowed: this archive fails only when its data is read.
  testing::write_file(archive, testing::lying_zip({{"quodra", "", 0}, {"bomb.bin", "x", kMaxUnpackedBytes}}));
  auto at_limit = apply_portable_update(archive, staging, install, "quodra", {});
  ASSERT_FALSE(at_limit);
  // One byte of data stands against the huge declared size; whether libzip or the size comparison
  // objects first is left open, so only the limit's message is ruled out.
  EXPECT_NE(at_limit.error(), "The portable ZIP is too large.");
  testing::write_file(archive, testing::lying_zip({{"quodra", "new", 3}}));
  EXPECT_TRUE(apply_portable_update(archive, staging, install, "quodra", {}));
}

// The same archive with its end record in the zip64 form.
std::string with_zip64_end(const std::string& zip) {
  auto put = [](std::string& s, std::uint64_t v, int bytes) {
    for (int k = 0; k < bytes; ++k) s += char(v >> (8 * k) & 0xFF);
  };
  auto get = [&](std::size_t at, int bytes) {
    std::uint64_t v = 0;
    for (int k = bytes - 1; k >= 0; --k) v = v << 8 | std::uint8_t(zip[at + std::size_t(k)]);
    return v;
  };
  // Holds only for an archive without a comment, whose end record is exactly its last 22 bytes.
  const std::size_t end = zip.size() - 22;
  const std::uint64_t count = get(end + 10, 2), size = get(end + 12, 4), offset = get(end + 16, 4);
  std::string out = zip.substr(0, end) + "PK\x06\x06";
  // The record is 56 bytes long; 44 is what follows its 4-byte signature and this 8-byte length.
  put(out, 44, 8), put(out, 45, 2), put(out, 45, 2), put(out, 0, 4), put(out, 0, 4);
  put(out, count, 8), put(out, count, 8), put(out, size, 8), put(out, offset, 8);
  out += "PK\x06\x07";
  // The old end record's position is where the zip64 record now starts. This locator is 20 bytes
  // and must directly precede the end record, where the name scan looks for it.
  put(out, 0, 4), put(out, end, 8), put(out, 1, 4);
  out += "PK\x05\x06";
  // The count 0xFFFF differs from the real entry count, so the scan skips this directory and has
  // to find the names through the zip64 record.
  put(out, 0, 4), put(out, 0xFFFF, 2), put(out, 0xFFFF, 2), put(out, 0xFFFFFFFF, 4), put(out, 0xFFFFFFFF, 4), put(out, 0, 2);
  return out;
}

TEST_F(Portable, NulInAStoredNameIsRefusedBeforeAnythingIsUnpacked) {
  // The reader shows such a NUL as a blank, so a blank must still pass where a NUL does not.
  const std::string nul("evil\0dll", 8);
  const std::string plain = testing::lying_zip({{"quodra", "x", 1}, {nul, "y", 1}});
  struct Case { std::string zip; bool refused; };
  const std::vector<Case> cases{
      {plain, true},
      {with_zip64_end(plain), true},
      {testing::lying_zip({{"quodra", "x", 1}, {"evil dll", "y", 1}}), false},
      {with_zip64_end(testing::lying_zip({{"quodra", "x", 1}, {"evil dll", "y", 1}})), false},
  };
  const fs::path unpacked = staging / "unpacked";
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // Unpacking creates files exclusively, so what an accepted case left behind would make the
    // next one fail.
    fs::remove_all(staging);
    testing::write_file(archive, cases[i].zip);
    // Called directly because apply_portable_update deletes staging before returning, leaving
    // nothing to inspect.
    auto r = unpack_portable_archive(archive, unpacked, "quodra", {});
    if (cases[i].refused) {
      ASSERT_FALSE(r) << "case " << i;
      EXPECT_EQ(r.error(), "The portable ZIP contains an unsafe path.") << "case " << i;
      // quodra is the first entry and harmless, so an empty folder shows that names are scanned
      // before the first write.
      EXPECT_TRUE(fs::is_empty(unpacked)) << "case " << i;
    } else {
      ASSERT_TRUE(r) << "case " << i << ": " << r.error();
      EXPECT_EQ(read_file(unpacked / "evil dll"), "y") << "case " << i;
    }
  }
}

TEST_F(Portable, EntryCountIsLimited) {
  std::vector<Entry> entries{{"quodra", "x"}};
  // Starts at 1 because quodra counts too: 1 + 9999 files make exactly the limit of 10000.
  for (std::size_t i = 1; i < kMaxArchiveEntries; ++i) entries.push_back({"f" + std::to_string(i), ""});
  ASSERT_TRUE(apply(entries));
  entries.push_back({"one-too-many", ""});
  EXPECT_EQ(apply(entries).error(), "The portable ZIP contains too many files.");
}

TEST_F(Portable, FailedCheckRollsBackAddedAndReplacedFiles) {
  auto refuse_new = [&](const fs::path& p) -> std::expected<void, std::string> {
    // The check runs first on the unpacked files and again on the installed ones. Matching the
    // parent folder lets the first pass succeed, so the failure comes after both files were
    // copied.
    if (p.filename() == "added.so" && p.parent_path() == install) return std::unexpected(std::string("added.so is bad"));
    return {};
  };
  auto r = apply({{"quodra", "new program"}, {"added.so", "x"}}, refuse_new);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "added.so is bad");
  EXPECT_EQ(read_file(install / "quodra"), "old program");
  EXPECT_FALSE(fs::exists(install / "added.so"));
  EXPECT_FALSE(fs::exists(staging));

  // A folder where a new file must go: the copy fails and the replaced program comes back.
  fs::create_directories(install / "plugin.so");
  r = apply({{"quodra", "new program"}, {"plugin.so", "x"}});
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("couldn't replace " + (install / "plugin.so").string())) << r.error();
  EXPECT_EQ(read_file(install / "quodra"), "old program");
  // The folder was there before, so it is not recorded as added; otherwise the rollback would have
  // removed it, as it is empty.
  EXPECT_TRUE(fs::is_directory(install / "plugin.so"));
}

TEST_F(Portable, BackupOfAFailedUpdateBlocksTheNext) {
  // Even an empty backup folder is enough: its existence is tested before staging is cleared or
  // the archive opened.
  fs::create_directories(staging / "backup");
  auto r = apply({{"quodra", "new program"}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "the previous files of a failed update are in " + (staging / "backup").string() +
                           "; move them out of the way first");
  EXPECT_TRUE(fs::exists(staging / "backup"));
  EXPECT_EQ(read_file(install / "quodra"), "old program");
}

TEST_F(Portable, OldFilesAreRescuedWhenTheyCannotBePutBack) {
  fs::create_directories(install / "ro");
  std::ofstream(install / "ro" / "data.txt") << "old data";
  // The check fails after ro/data.txt was replaced, and a folder then takes that file's
  // place, so the copy back fails and the kept files must go to the recovery folder.
  auto check = [&](const fs::path& p) -> std::expected<void, std::string> {
    if (p == install / "zz.txt") {
      fs::remove(install / "ro" / "data.txt");
      // The child keeps the folder from being empty, and a file cannot be copied over a folder.
      fs::create_directories(install / "ro" / "data.txt" / "blocker");
      return std::unexpected(std::string("check failed"));
    }
    return {};
  };
  auto r = apply({{"quodra", "new"}, {"ro/data.txt", "new data"}, {"zz.txt", "z"}}, check);
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().starts_with("check failed; couldn't put back " + (install / "ro" / "data.txt").string()))
      << r.error();
  const std::string marker = "The previous files are in ";
  // The folder's name contains a timestamp, so it is read from the message, which must end with
  // the path.
  const fs::path recovery = r.error().substr(r.error().find(marker) + marker.size());
  EXPECT_TRUE(recovery.string().starts_with(staging.string() + "-recovery-")) << recovery;
  EXPECT_EQ(read_file(recovery / "ro" / "data.txt"), "old data");
  // quodra had already been put back, but the backup is moved as a whole, so its copy is here as
  // well.
  EXPECT_EQ(read_file(recovery / "quodra"), "old program");
  EXPECT_FALSE(fs::exists(staging));
}

}  // namespace
}  // namespace quodra::update
