// The two settings-folder file tables. A write goes to "{name}.quodra-tmp" beside the
// target and is renamed over it, so the target keeps its old content on any failure.
#include "engine/files/settings_files.h"

#include <fcntl.h>
#include <unistd.h>

#include "base/ascii.h"
#include "base/utf8.h"
#include "engine/files/atomic_write.h"
#include "engine/session/session.h"
#include "engine/files/file_access.h"
#include "engine/files/guarded_files.h"
#include "engine/files/plot_style_folder.h"
#include "engine/files/settings_folder.h"

namespace quodra::engine {

namespace fs = std::filesystem;

namespace {

// Serves plotter configurations and plot style tables with one set of read, write, delete and list
// helpers, driven by a constant Table row that holds the folder, name rule, size limit and
// messages of each kind. A name passes the row's rule first, then is joined to the settings
// subfolder, and only then is a file touched. File access goes through guarded calls or follows a
// test of the assistant flag, so an assistant turn gets a refusal. Errors leave as finished text,
// prefixed with the file name where the file is at fault. Plot style writes and deletes also clear
// the style cache.
struct Table {
  std::string_view folder;
  bool (*rule)(std::string_view);
  std::string_view rule_message;
  std::string_view no_folder;
  std::uint64_t limit;
  std::string_view too_large;
  bool text;
};

// The limit is 1 MiB, and the last field makes reads insist on valid UTF-8.
constexpr Table kPlotters{"plotters", is_plotter_file_name, " is not a plotter configuration file name",
                          "there is no settings folder for plotter configurations", 1048576,
                          ": the plotter configuration file is too large", true};
// These files may hold arbitrary bytes, NUL included, so the text check is off; the limit is 4
// MiB.
constexpr Table kPlotStyles{"plotstyles", is_plot_style_table_file_name,
                            " is not a plot style table file name (name.ctb or name.stb)",
                            "there is no settings folder for plot style tables", 4194304,
                            ": the plot style table file is too large", false};

// The size test comes first because the subtraction would wrap for a short name: "ctb" has 3
// characters against the 4 of ".ctb" and gives false.
bool ends_with_ci(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && base::ascii_iequal(s.substr(s.size() - suffix.size()), suffix);
}

// The name is judged before the folder is looked up, so a bad name is reported as such even when
// there is no settings folder.
std::expected<fs::path, std::string> path_of(const Table& t, std::string_view name) {
  if (!t.rule(name)) return std::unexpected("`" + std::string(name) + "`" + std::string(t.rule_message));
  auto folder = settings_subfolder(t.folder);
  if (!folder) return std::unexpected(std::string(t.no_folder));
  // Both rules refuse separators, so the joined path stays directly inside the table's folder.
  return *folder / std::string(name);
}

std::string named(std::string_view name, const FileError& e) { return std::string(name) + ": " + e.message; }

std::expected<std::string, std::string> read(const Table& t, std::string_view name) {
  auto path = path_of(t, name);
  if (!path) return std::unexpected(path.error());
  auto bytes = read_file_unless_assistant(*path, t.limit);
  if (!bytes) {
    // An over-limit read is recognised by this error code and gets the table's own wording instead
    // of the system's text.
    if (bytes.error().code == std::errc::illegal_byte_sequence) return std::unexpected(std::string(name) + std::string(t.too_large));
    return std::unexpected(named(name, bytes.error()));
  }
  // Lossy decoding changes the bytes only where they are malformed, so any difference means
  // invalid UTF-8. A replacement character properly encoded in the file passes unchanged.
  if (t.text && base::utf8_lossy(*bytes) != *bytes)
    return std::unexpected(std::string(name) + ": stream did not contain valid UTF-8");
  return std::move(*bytes);
}

std::expected<void, std::string> write(const Table& t, std::string_view name, std::string_view bytes) {
  auto path = path_of(t, name);
  if (!path) return std::unexpected(path.error());
  // During an assistant turn nothing is touched, and the refusal names the file as every
  // other refusal of these tables does.
  if (assistant_file_flag()) return std::unexpected(named(name, assistant_refusal()));
  // The folder is the table's, not the file's: its failure is told on its own.
  if (auto made = create_folder_unless_assistant(path->parent_path()); !made) return std::unexpected(made.error().message);
  // The temporary file stands in the same folder so the rename stays within one file system, where
  // it replaces the target in one step. The += appends to the file name itself: "A4.plotter.json"
  // becomes "A4.plotter.json.quodra-tmp".
  fs::path temp = *path;
  temp += ".quodra-tmp";
  // The bytes reach the disk before the rename, so a crash never leaves an empty table.
  {
    // O_TRUNC lets a leftover temporary file be reused, and O_NOFOLLOW makes the open fail if a
    // symbolic link stands at that name, so the bytes can't land elsewhere.
    UniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (fd.get() < 0) {
      // errno is taken at once, before another call can overwrite it.
      std::error_code ec(errno, std::generic_category());
      return std::unexpected(named(name, FileError{ec, ec.message()}));
    }
    if (auto w = write_all_and_sync(fd.get(), bytes); !w) return std::unexpected(named(name, w.error()));
  }
  if (auto r = rename_unless_assistant(temp, *path); !r) return std::unexpected(named(name, r.error()));
  return {};
}

// Deleting a file that isn't there is reported as an error, not taken as done.
std::expected<void, std::string> remove(const Table& t, std::string_view name) {
  auto path = path_of(t, name);
  if (!path) return std::unexpected(path.error());
  if (auto r = remove_file_unless_assistant(*path); !r) return std::unexpected(named(name, r.error()));
  return {};
}

// The names of the listing that are UTF-8 and pass the rule, until `limit` are kept.
std::vector<std::string> kept_file_names(fs::directory_iterator listing, std::size_t limit,
                                         bool (*keep)(std::string_view)) {
  std::vector<std::string> names;
  std::error_code ec;
  // The limit counts kept names only, so files that fail the rule don't use it up. An error while
  // advancing ends the walk, and the names gathered so far are returned.
  for (; listing != fs::directory_iterator() && names.size() < limit; listing.increment(ec)) {
    if (ec) break;
    std::string name = listing->path().filename().string();
    if (base::is_valid_utf8(name) && keep(name)) names.push_back(std::move(name));
  }
  return names;
}

// A missing folder lists as empty.
std::expected<std::vector<std::string>, std::string> list_table_files(
    const Table& t, std::vector<std::string> (*names_of)(fs::directory_iterator, std::size_t)) {
  auto folder = settings_subfolder(t.folder);
  if (!folder) return std::unexpected(std::string(t.no_folder));
  // Tested before the folder is opened. The refusal carries no file name, since none is involved.
  if (assistant_file_flag()) return std::unexpected(std::string(kAssistantFileRefusal));
  std::error_code ec;
  fs::directory_iterator it(*folder, ec);
  if (ec == std::errc::no_such_file_or_directory) return std::vector<std::string>{};
  if (ec) return std::unexpected(ec.message());
  return names_of(std::move(it), kMaxListedSettingsFiles);
}

// Looks at the suffix alone and in exact case, so "b.PLOTTER.JSON" is passed over.
bool ends_with_plotter_suffix(std::string_view name) { return name.ends_with(".plotter.json"); }

}  // namespace

std::vector<std::string> plotter_file_names(fs::directory_iterator listing, std::size_t limit) {
  return kept_file_names(std::move(listing), limit, ends_with_plotter_suffix);
}

std::expected<std::vector<std::string>, std::string> list_plotter_files() {
  return list_table_files(kPlotters, plotter_file_names);
}
std::expected<std::vector<std::string>, std::string> list_plot_style_files() {
  // A lambda without captures converts to the plain function pointer that list_table_files takes.
  // It applies the same rule as reading and writing, so a listed name is accepted by them.
  return list_table_files(kPlotStyles, [](fs::directory_iterator listing, std::size_t limit) {
    return kept_file_names(std::move(listing), limit, is_plot_style_table_file_name);
  });
}

bool is_plotter_file_name(std::string_view name) {
  constexpr std::string_view suffix = ".plotter.json";
  // The suffix is 13 characters, so at least 14 are needed. Refusing "/", "\" and ":" keeps a name
  // from pointing to another folder, and the leading dot test refuses hidden files.
  return name.size() > suffix.size() && name.ends_with(suffix) && !name.starts_with('.') &&
         name.find_first_of("/:\\") == std::string_view::npos;
}

bool is_plot_style_table_file_name(std::string_view name) {
  // Five characters is the least that leaves one before the 4-character ending. The explicit
  // length 4 keeps the NUL in the set of refused characters; built from the literal alone, the
  // view would end before it. The trim comparison refuses outer white space, as in " mono.ctb".
  return name.size() >= 5 && name.size() <= 255 && (ends_with_ci(name, ".ctb") || ends_with_ci(name, ".stb")) &&
         !name.starts_with('.') && name.find_first_of(std::string_view("/:\\\0", 4)) == std::string_view::npos &&
         base::trim_unicode(name).size() == name.size();
}

// Neither path function touches the disk: a path comes back whether or not the file exists, and
// during an assistant turn too.
std::expected<fs::path, std::string> plotter_file_path(std::string_view name) { return path_of(kPlotters, name); }
std::expected<fs::path, std::string> plot_style_file_path(std::string_view name) { return path_of(kPlotStyles, name); }

std::expected<std::string, std::string> read_plotter_file(std::string_view name) { return read(kPlotters, name); }
std::expected<void, std::string> write_plotter_file(std::string_view name, std::string_view bytes) {
  return write(kPlotters, name, bytes);
}
std::expected<void, std::string> delete_plotter_file(std::string_view name) { return remove(kPlotters, name); }
std::expected<std::string, std::string> read_plot_style_file(std::string_view name) { return read(kPlotStyles, name); }
// Whatever the outcome, the folder's tables are read again on their next use.
std::expected<void, std::string> write_plot_style_file(std::string_view name, std::string_view bytes) {
  // The result is held so the cache can be cleared before returning, on failure as well as
  // success.
  auto r = write(kPlotStyles, name, bytes);
  clear_plot_style_cache();
  return r;
}
std::expected<void, std::string> delete_plot_style_file(std::string_view name) {
  auto r = remove(kPlotStyles, name);
  clear_plot_style_cache();
  return r;
}

}  // namespace quodra::engine
