/*
 * Prints drawings through the CUPS command-line tools, reading the queues from lpstat and handing
 * a rendered sheet to lp. A print checks the request, renders the sheet to PNG in memory, looks
 * the printer up, and then either writes the image to the path given or passes lp a temporary file
 * whose folder is removed afterwards. The functions taking CupsTools run the tools they are given,
 * while the plain ones use the default set. Only the plain listing is cached, under a mutex; a
 * print asks the spooler again.
 */
#include "io/printing/cups_printing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "base/utf8.h"
#include "doc/text_filters.h"
#include "io/export/export_options.h"
#include "io/export/plot_progress.h"
#include "io/export/plot_request.h"
#include "io/export/sheet_geometry.h"
#include "io/printing/tool_process.h"

namespace quodra::io {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The limit for each lpstat call, not for a whole listing, which may make two calls.
constexpr std::uint64_t kListSeconds = 15;
constexpr std::uint64_t kPrintSeconds = 180;
// How long list_cups_printers repeats its last answer, a failure included.
constexpr auto kListFresh = std::chrono::seconds(30);

// The spooler's answers are parsed by their English wording.
const std::vector<std::pair<std::string, std::string>> kPlainLocale{{"LC_ALL", "C"}, {"LANG", "C"}};

}  // namespace

// A line break ends a line rather than separating two, so "a\n\nb\n" gives "a", "" and "b" with no
// empty line after the last.
std::vector<std::string> print_output_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    // Only the end is trimmed: leading blanks may be part of what the tool says.
    const std::string_view trimmed = base::trim_unicode(line);
    // trimmed is a view into line, so the pointer difference is the number of leading bytes
    // trimmed. For "  ab " that is 2, plus 2 for "ab", so the first 4 bytes are kept. An all-blank
    // line becomes empty.
    lines.emplace_back(line.substr(0, trimmed.empty() ? 0 : std::size_t(trimmed.data() - line.data()) + trimmed.size()));
    start = end + 1;
  }
  return lines;
}

namespace {

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// A member that is missing, not a string or blank counts as not given; otherwise the trimmed text
// is returned.
std::optional<std::string> string_argument(const json& v, const char* key) {
  if (!v.is_object()) return std::nullopt;
  auto it = v.find(key);
  if (it == v.end() || !it->is_string()) return std::nullopt;
  std::string_view t = base::trim_unicode(it->get_ref<const std::string&>());
  if (t.empty()) return std::nullopt;
  return std::string(t);
}

// A private 0700 folder for one job, so no other user can read or swap the file.
std::expected<fs::path, std::string> private_job_folder() {
  // The first variable that names an existing directory wins, with XDG_RUNTIME_DIR before TMPDIR;
  // /tmp is used when neither does.
  std::string base = "/tmp";
  for (const char* var : {"XDG_RUNTIME_DIR", "TMPDIR"})
    if (const char* v = std::getenv(var); v && *v && fs::is_directory(v)) {
      base = v;
      break;
    }
  // mkdtemp replaces the six X characters in this buffer, so after the call the string holds the
  // real folder name.
  std::string pattern = (fs::path(base) / "quodra-print-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return std::unexpected(fmt::format("{}: {}", pattern, std::strerror(errno)));
  return fs::path(pattern);
}

// Creates the file and fails if the name already exists, even as a link. After a failed write the
// partial file stays on disk, and the callers remove it or its folder.
std::expected<void, std::string> write_new_file(const fs::path& path, std::span<const std::uint8_t> bytes) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected(fmt::format("{}: {}", path.string(), std::strerror(errno)));
  std::size_t done = 0;
  while (done < bytes.size()) {
    // write may take fewer bytes than asked, so the loop goes on from done; an interrupted call is
    // simply repeated.
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Saved first, because close may overwrite errno.
      int err = errno;
      ::close(fd);
      return std::unexpected(fmt::format("{}: {}", path.string(), std::strerror(err)));
    }
    done += static_cast<std::size_t>(n);
  }
  // Some file systems report a failed write only at close, so its result decides success too.
  if (::close(fd) != 0) return std::unexpected(fmt::format("{}: {}", path.string(), std::strerror(errno)));
  return {};
}

// The job written beside the target and renamed over it, so a failed print to a file
// never leaves half a file behind.
std::expected<void, std::string> write_file_whole(const fs::path& target, std::span<const std::uint8_t> bytes) {
  static std::atomic<std::uint32_t> counter{0};
  fs::path temp = target;
  // Staying in the target's folder keeps the rename within one directory. The process id and the
  // counter keep names apart between processes and between threads.
  temp += fmt::format(".quodra-{}-{}.tmp", ::getpid(), counter.fetch_add(1));
  if (auto w = write_new_file(temp, bytes); !w) {
    std::error_code ec;
    fs::remove(temp, ec);
    // The inner message names the temporary file. Only the reason after its last ": " is kept and
    // put behind the target's path, so the user sees the path they asked for.
    return std::unexpected(fmt::format("{}: {}", target.string(), w.error().substr(w.error().rfind(": ") + 2)));
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    int err = errno;
    std::error_code ec;
    fs::remove(temp, ec);
    return std::unexpected(fmt::format("{}: {}", target.string(), std::strerror(err)));
  }
  return {};
}

// Rounds to hundredths of a millimetre: 279.4049 becomes 279.4.
std::string millimetres(double v) { return fmt::format("{}", std::round(v * 100) / 100); }

}  // namespace

// The scheme is matched in any letter case: "FILE:/tmp/x" and "///tmp/x" are file devices, while a
// device starting with "ipp:" is not.
bool port_writes_to_file(std::string_view device_uri) {
  std::string_view t = base::trim_unicode(device_uri);
  // lpstat shows a file device by its path alone ("file:///tmp/x" as "///tmp/x"); every
  // other device keeps its scheme.
  return (t.size() >= 5 && base::ascii_iequal(t.substr(0, 5), "file:")) || t.starts_with('/');
}

// "device for Office: ///tmp/x" gives the name "Office", the description "port ///tmp/x" and
// writes_to_file set. Other lines, and those with a blank name, give nothing.
std::optional<doc::PrinterInfo> parse_lpstat_device_line(std::string_view line) {
  constexpr std::string_view kPrefix = "device for ";
  if (!starts_with(line, kPrefix)) return std::nullopt;
  std::string_view rest = line.substr(kPrefix.size());
  std::size_t colon = rest.find(": ");
  // A queue without a device ends its line at the colon once the line's end is trimmed.
  if (colon == std::string_view::npos && rest.ends_with(':')) colon = rest.size() - 1;
  if (colon == std::string_view::npos || base::trim_unicode(rest.substr(0, colon)).empty()) return std::nullopt;
  doc::PrinterInfo p;
  p.name = std::string(rest.substr(0, colon));
  // The min matters when the colon ends the line: for "Office:" colon + 2 is 8 but the size is 7,
  // and substr throws when it starts past the end.
  std::string_view uri = base::trim_unicode(rest.substr(std::min(rest.size(), colon + 2)));
  if (!uri.empty()) p.description = "port " + std::string(uri);
  p.writes_to_file = port_writes_to_file(uri);
  return p;
}

// lpstat's message that there is no default does not begin with this prefix, so it gives nothing.
std::optional<std::string> parse_lpstat_default_line(std::string_view line) {
  constexpr std::string_view kPrefix = "system default destination: ";
  if (!starts_with(line, kPrefix)) return std::nullopt;
  std::string_view name = base::trim_unicode(line.substr(kPrefix.size()));
  if (name.empty()) return std::nullopt;
  return std::string(name);
}

namespace {

// The spooler's queues with their devices, not yet marked default.
std::expected<std::vector<doc::PrinterInfo>, std::string> spooler_devices(const CupsTools& tools) {
  // An error here means the run itself gave no result; a tool that ran but reported failure is
  // handled below as an empty list.
  auto devices = run_with_time_limit({tools.lpstat, {"-v"}, kPlainLocale}, std::nullopt, kListSeconds);
  if (!devices) return std::unexpected(devices.error());
  std::vector<doc::PrinterInfo> printers;
  // No scheduler or no printers: the user simply has none.
  if (!devices->success) return printers;
  const std::string text = base::utf8_lossy(devices->out);
  for (const std::string& line : print_output_lines(text)) {
    auto p = parse_lpstat_device_line(line);
    if (!p) continue;
    printers.push_back(std::move(*p));
    // check_printer searches this same list, so a queue past the cap cannot be printed to either.
    if (printers.size() >= kMaxPrinters) break;
  }
  return printers;
}

// The queue must exist, and one whose device is a file only prints to a named file:
// without a path the spooler would write wherever that device points.
std::expected<void, std::string> check_printer(const CupsTools& tools, const std::string& name, bool to_path) {
  // Uses the uncached list, so a queue added or removed a moment ago is seen. Names match without
  // regard to letter case.
  auto printers = spooler_devices(tools);
  if (!printers) return std::unexpected(printers.error());
  auto it = std::find_if(printers->begin(), printers->end(),
                         [&](const doc::PrinterInfo& p) { return base::ascii_iequal(p.name, name); });
  if (it == printers->end()) return std::unexpected(fmt::format("there is no printer called '{}'", name));
  if (!to_path && it->writes_to_file)
    return std::unexpected(fmt::format("printer '{}' writes a file: give the file's path", name));
  return {};
}

}  // namespace

std::expected<std::vector<doc::PrinterInfo>, std::string> list_cups_printers_with(const CupsTools& tools) {
  auto printers = spooler_devices(tools);
  // With no queues there is nothing to mark, so the second lpstat call is skipped.
  if (!printers || printers->empty()) return printers;
  auto dflt = run_with_time_limit({tools.lpstat, {"-d"}, kPlainLocale}, std::nullopt, kListSeconds);
  if (!dflt) return std::unexpected(dflt.error());
  std::string default_name;
  // The exit status is not consulted: when no line names a default, the name stays empty and no
  // printer is marked.
  for (const std::string& line : print_output_lines(dflt->out))
    if (auto name = parse_lpstat_default_line(line)) {
      default_name = std::move(*name);
      break;
    }
  for (doc::PrinterInfo& p : *printers)
    p.is_default = !default_name.empty() && base::ascii_iequal(p.name, default_name);
  return printers;
}

std::expected<std::vector<doc::PrinterInfo>, std::string> list_cups_printers() {
  using Clock = std::chrono::steady_clock;
  struct Cached {
    Clock::time_point at;
    std::expected<std::vector<doc::PrinterInfo>, std::string> result;
  };
  // Guards cache, which all callers in the process share.
  static std::mutex lock;
  static std::optional<Cached> cache;
  {
    std::lock_guard guard(lock);
    if (cache && Clock::now() - cache->at < kListFresh) return cache->result;
  }
  // Never hold the lock while a tool runs.
  auto result = list_cups_printers_with(CupsTools{});
  std::lock_guard guard(lock);
  // Callers that find the cache stale together each run the tools, and the last to finish sets the
  // cache. The age counts from the end of the run.
  cache = Cached{Clock::now(), result};
  return result;
}

// A given title is used unchanged, even an empty one; otherwise the layout's name, or "Model"
// without a layout, is followed by the program's name.
std::string default_print_title(std::optional<std::string_view> title, std::optional<std::string_view> layout) {
  if (title) return std::string(*title);
  return fmt::format("{} - Quodra", layout ? *layout : std::string_view("Model"));
}

// The returned text is a message for the user. The printer is looked up only after rendering, so
// an unknown name is reported once the sheet has been drawn.
std::expected<std::string, std::string> print_plot_cups_with(const CupsTools& tools, const doc::Drawing& drawing,
                                                             std::optional<std::string_view> layout,
                                                             const json& request, PlotProgress* progress) {
  const std::optional<std::string> printer = string_argument(request, "device");
  if (!printer) return std::unexpected(std::string("the plot names no printer (`device`)"));
  // The mere presence of either member refuses the print, whatever its value.
  if (request.contains("layouts") || request.contains("pages"))
    return std::unexpected(fmt::format("`{}` takes one sheet per plot: plot each layout on its own", *printer));
  const ExportOptions options = parse_export_options(request);
  auto setup = effective_page_setup(drawing, sheet_of(drawing, layout), options);
  if (!setup) return std::unexpected(setup.error());
  const double w = setup->width_mm, h = setup->height_mm;
  // Rejected before rendering, since these sizes later form the media name given to lp.
  if (!(std::isfinite(w) && w > 0 && std::isfinite(h) && h > 0))
    return std::unexpected(fmt::format("the sheet for `{}` has no usable paper size", *printer));

  // The sheet goes to the spooler as an image of the whole paper, 300 dots per inch
  // unless the request asks otherwise.
  json render = request;
  // Works on a copy, because the title and path are still read from the request below. The output
  // is PNG whatever the request named.
  render.erase("device");
  render.erase("path");
  render["output"] = "png";
  if (!render.contains("resolution")) render["resolution"] = 300;
  auto bytes = run_plot(drawing, layout, render, progress);
  // Tested before the result, so a cancelled plot is reported as cancelled whether or not run_plot
  // delivered bytes.
  if (progress && progress->cancelled()) return std::unexpected(std::string(kPlotCancelled));
  if (!bytes) return std::unexpected(bytes.error().message());

  const std::optional<std::string> title_arg = string_argument(request, "title");
  const std::string title = doc::printable_prefix(default_print_title(title_arg, layout), 200);
  // This route never runs lp: the PNG bytes go straight to the path. The queue must still exist,
  // but one with a file device is accepted here.
  if (const std::optional<std::string> path = string_argument(request, "path")) {
    if (auto known = check_printer(tools, *printer, true); !known) return std::unexpected(known.error());
    if (auto written = write_file_whole(*path, *bytes); !written) return std::unexpected(written.error());
    return fmt::format("{} wrote {}", *printer, *path);
  }

  auto folder = private_job_folder();
  if (!folder) return std::unexpected(folder.error());
  static std::atomic<std::uint32_t> jobs{0};
  const fs::path file = *folder / fmt::format("quodra-print-{}-{}.png", ::getpid(), jobs.fetch_add(1));
  // Each branch below replaces this placeholder. Failures are kept in run instead of returned at
  // once, so that every outcome passes the folder's removal.
  std::expected<ToolOutput, std::string> run = std::unexpected(std::string());
  if (auto written = write_new_file(file, *bytes); !written) {
    run = std::unexpected(written.error());
  } else if (auto known = check_printer(tools, *printer, false); !known) {
    run = std::unexpected(known.error());
  } else {
    // The image covers the sheet's paper: the spooler scales it to the page it prints
    // on, so a paper the printer lacks still takes the whole sheet, centred.
    const double short_side = std::min(w, h), long_side = std::max(w, h);
    // The media name always has the short side first and the direction goes separately: a
    // landscape sheet of 297 by 210 mm gives a width of 210, a height of 297 and orientation 4,
    // the IPP value for landscape.
    ToolCommand lp{tools.lp,
                   {"-d", *printer, "-t", title, "-o",
                    fmt::format("media=Custom.{}x{}mm", millimetres(short_side), millimetres(long_side)), "-o",
                    "fit-to-page", "-o", setup->landscape ? "orientation-requested=4" : "orientation-requested=3",
                    file.string()},
                   {}};
    run = run_with_time_limit(lp, std::nullopt, kPrintSeconds);
  }
  std::error_code ec;
  // Runs only after lp has ended, as lp reads the file from this folder. With the error code, a
  // failed removal neither throws nor hides the print's result.
  fs::remove_all(*folder, ec);
  if (!run) return std::unexpected(run.error());
  if (!run->success) return std::unexpected(tool_error_text(run->err, fs::path(tools.lp).filename().string()));
  std::string last;
  const std::string out = base::utf8_lossy(run->out);
  // Each non-blank line overwrites the one before, so the last one lp printed, normally its
  // request id, becomes the message.
  for (const std::string& line : print_output_lines(out))
    if (!base::trim_unicode(line).empty()) last = std::string(base::trim_unicode(line));
  // lp succeeded without saying anything, so the message is made here.
  if (last.empty()) return fmt::format("Sent to {}", *printer);
  return last;
}

std::expected<std::string, std::string> print_plot_cups(const doc::Drawing& drawing,
                                                        std::optional<std::string_view> layout,
                                                        const json& request, PlotProgress* progress) {
  return print_plot_cups_with(CupsTools{}, drawing, layout, request, progress);
}

}  // namespace quodra::io
