// Printing to the pending output, text files (read whole at OPEN, written at CLOSE),
// FINDFILE, LOAD and AUTOLOAD.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "base/ascii.h"
#include "base/utf8.h"
#include "engine/files/atomic_write.h"
#include "engine/files/file_access.h"
#include "engine/lisp/builtins.h"
#include "engine/lisp/printer.h"
#include "engine/lisp/reader.h"
#include "engine/lisp/session_lisp.h"
#include "engine/lisp/source_files.h"
#include "engine/session/session.h"
#include "engine/units/julian_date.h"

namespace quodra::lisp {

namespace fs = std::filesystem;

namespace {

std::optional<LispError> file_access_check() {
  if (engine::assistant_file_flag()) return LispError{"Scrivel can't open or save files; ask the user.", false};
  return std::nullopt;
}
#define FILE_ACCESS_CHECK()   \
  if (auto refusal = file_access_check()) return std::unexpected(std::move(*refusal))

std::expected<void, LispError> output(LispInterpreter& interp, std::string_view text, const LispValue& file) {
  if (auto e = lisp_charge_text(text.size())) return std::unexpected(*e);
  if (file.is_nil()) {
    interp.pending_output += text;
    return {};
  }
  if (file.tag() == LispTag::File) {
    auto it = interp.open_files.find(file.file_number());
    if (it != interp.open_files.end() && it->second.mode != 'r') {
      if (auto refusal = file_access_check()) return std::unexpected(*refusal);
      it->second.content += text;
      return {};
    }
  }
  return std::unexpected(lisp_bad_argument_error("streamp", file));
}

LispBuiltinResult print_like(LispContext& ctx, Args& a, int form) {
  if (a.size() > 2) return fail("too many arguments");
  if (a.empty()) return lisp_symbol("");
  std::string text = lisp_value_to_text(a[0], form != 0);
  if (form == 2) text = "\n" + lisp_cut_text(std::move(text)) + " ";
  if (auto r = output(ctx.interp, text, arg_or_nil(a, 1)); !r) return std::unexpected(r.error());
  return std::move(a[0]);
}

std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t lf = text.find('\n', start);
    std::size_t end = lf == std::string_view::npos ? text.size() : lf;
    std::string_view line = text.substr(start, end - start);
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
  return lines;
}

// A NUL would cut the name the system sees short of the one the routine gave; a name
// without a file of its own (a folder, "", "x/") could only fail at CLOSE.
bool can_write_path(const std::string& path) {
  if (engine::assistant_file_flag() || base::has_ascii_control(path)) return false;
  const fs::path p(path);
  const fs::path name = p.filename();
  if (name.empty() || name == "." || name == "..") return false;
  std::error_code ec;
  if (fs::is_directory(p, ec)) return false;
  fs::path parent = p.parent_path();
  return parent.empty() || fs::is_directory(parent, ec);
}

// The text of a closed file goes out in one go; a failure to open or write it (a full
// disk, a refused link) comes back as its text, since the routine's data is then lost.
// A file written anew replaces the old one only once all of it is written, so a write
// that fails leaves the old text; a FIFO or device takes the text where it is, and an
// appended file grows in place. So does a file the user may write in a folder they may
// not, where no file could be made beside it.
std::expected<void, std::string> write_closed_file(const std::string& path, std::string_view text, bool append) {
  auto place = engine::reach_write_place(path);
  if (!place) return std::unexpected(place.error().message);
  const bool regular = !place->existing || (S_ISREG(place->existing->st_mode) && !place->system_link);
  const bool folder_writable = !place->existing || ::faccessat(place->folder.get(), ".", W_OK | X_OK, AT_EACCESS) == 0;
  if (!append && regular && folder_writable) {
    if (auto written = engine::write_file_atomic(*place, text); !written) return std::unexpected(written.error().message);
    return {};
  }
  auto opened = engine::open_in_place(*place, append);
  if (!opened) return std::unexpected(opened.error().message);
  const int fd = opened->release();
  int failure = 0;
  while (!text.empty()) {
    ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      failure = n < 0 ? errno : ENOSPC;
      break;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  // Some file systems tell of a failed write only when the file is closed.
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure != 0) return std::unexpected(std::generic_category().message(failure));
  return {};
}

}  // namespace

bool is_lsp_file_name(const std::string& path) {
  std::string p = path;
  std::replace(p.begin(), p.end(), '\\', '/');
  std::size_t slash = p.rfind('/');
  std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
  if (name.empty() || name == "..") return false;
  std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return false;
  return base::ascii_iequal(name.substr(dot + 1), "lsp");
}

std::string lisp_displayed_file_name(const std::string& path) {
  std::string p = path;
  std::replace(p.begin(), p.end(), '\\', '/');
  std::size_t slash = p.rfind('/');
  std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
  return name.empty() ? path : name;
}

std::optional<std::string> resolve_lisp_file(const LispContext& ctx, const std::string& name) {
  // A file loaded in this session is found by its key before any file on disk.
  if (ctx.session)
    if (auto kept = loaded_lisp_source(*ctx.session, name)) return kept;
  std::vector<std::string> candidates;
  if (fs::path(name).has_extension()) {
    candidates.push_back(name);
  } else {
    candidates.push_back(name + ".lsp");
    candidates.push_back(name);
  }
  // Every name as given comes before the LISP folder, so a file beside the caller wins.
  for (const std::string& c : candidates)
    if (auto text = engine::read_text_file_lossy(c)) return text;
  if (!ctx.lisp_folder.empty())
    for (const std::string& c : candidates)
      if (auto text = engine::read_text_file_lossy((fs::path(ctx.lisp_folder) / c).string())) return text;
  return std::nullopt;
}

LispBuiltinResult bi_princ(LispContext& ctx, Args& a) { return print_like(ctx, a, 0); }
LispBuiltinResult bi_prin1(LispContext& ctx, Args& a) { return print_like(ctx, a, 1); }
LispBuiltinResult bi_print(LispContext& ctx, Args& a) { return print_like(ctx, a, 2); }
LispBuiltinResult bi_terpri(LispContext& ctx, Args& a) {
  if (a.size() > 1) return fail("too many arguments");
  if (auto r = output(ctx.interp, "\n", arg_or_nil(a, 0)); !r) return std::unexpected(r.error());
  return LispValue();
}
LispBuiltinResult bi_prompt(LispContext& ctx, Args& a) {
  LISP_ARITY(a, 1, 1);
  if (a[0].tag() != LispTag::Str) return bad_type("stringp", a[0]);
  if (auto r = output(ctx.interp, a[0].text(), {}); !r) return std::unexpected(r.error());
  return LispValue();
}
LispBuiltinResult bi_alert(LispContext& ctx, Args& a) {
  LISP_ARITY(a, 1, 1);
  if (a[0].tag() != LispTag::Str) return bad_type("stringp", a[0]);
  if (auto e = lisp_charge_text(a[0].text().size())) return std::unexpected(*e);
  if (ctx.session) {
    if (!ctx.interp.pending_output.empty()) engine::session_echo(*ctx.session, std::exchange(ctx.interp.pending_output, {}));
    for (const std::string& line : split_lines(a[0].text())) engine::session_echo(*ctx.session, line);
  }
  return LispValue();
}
LispBuiltinResult bi_open(LispContext& ctx, Args& a) {
  LISP_ARITY(a, 2, 3);
  FILE_ACCESS_CHECK();
  if (a[0].tag() != LispTag::Str) return bad_type("stringp", a[0]);
  if (a[1].tag() != LispTag::Str) return bad_type("stringp", a[1]);
  std::string mode = base::ascii_to_lower(a[1].text());
  if (mode != "r" && mode != "w" && mode != "a") return fail("bad argument value: file mode " + mode);
  LispOpenFile f;
  f.path = a[0].text();
  f.mode = mode[0];
  if (mode != "r") {
    if (!can_write_path(f.path)) return LispValue();
  } else {
    std::optional<std::string> text = engine::read_text_file_lossy(f.path);
    if (!text) return LispValue();
    if (auto e = lisp_charge_text(text->size())) return std::unexpected(*e);
    f.content = std::move(*text);
  }
  std::uint32_t n = ctx.interp.next_file_number++;
  ctx.interp.open_files.emplace(n, std::move(f));
  return LispValue::file(n);
}
LispBuiltinResult bi_close(LispContext& ctx, Args& a) {
  LISP_ARITY(a, 1, 1);
  if (a[0].tag() != LispTag::File) return bad_type("streamp", a[0]);
  auto it = ctx.interp.open_files.find(a[0].file_number());
  if (it == ctx.interp.open_files.end()) return bad_type("streamp", a[0]);
  if (it->second.mode != 'r') FILE_ACCESS_CHECK();
  LispOpenFile f = std::move(it->second);
  ctx.interp.open_files.erase(it);
  if (f.mode != 'r' && !engine::assistant_file_flag())
    if (auto written = write_closed_file(f.path, f.content, f.mode == 'a'); !written)
      return fail("CLOSE failed: \"" + f.path + "\": " + written.error());
  return LispValue();
}
LispBuiltinResult bi_read_line(LispContext& ctx, Args& a) {
  if (a.size() > 1) return fail("too many arguments");
  if (a.empty() || a[0].tag() != LispTag::File) return LispValue();
  FILE_ACCESS_CHECK();
  auto it = ctx.interp.open_files.find(a[0].file_number());
  if (it == ctx.interp.open_files.end() || it->second.mode != 'r') return LispValue();
  LispOpenFile& f = it->second;
  if (f.position >= f.content.size()) return LispValue();
  std::size_t lf = f.content.find('\n', f.position);
  std::size_t end = lf == std::string::npos ? f.content.size() : lf;
  std::string line = f.content.substr(f.position, end - f.position);
  if (lf != std::string::npos && !line.empty() && line.back() == '\r') line.pop_back();
  f.position = lf == std::string::npos ? f.content.size() : lf + 1;
  return lisp_string_value(std::move(line));
}
LispBuiltinResult bi_write_line(LispContext& ctx, Args& a) {
  LISP_ARITY(a, 1, 2);
  if (a[0].tag() != LispTag::Str) return bad_type("stringp", a[0]);
  if (auto r = output(ctx.interp, std::string(a[0].text()) + "\n", arg_or_nil(a, 1)); !r)
    return std::unexpected(r.error());
  return std::move(a[0]);
}
LispBuiltinResult bi_findfile(LispContext&, Args& a) {
  LISP_ARITY(a, 1, 1);
  FILE_ACCESS_CHECK();
  if (a[0].tag() != LispTag::Str) return bad_type("stringp", a[0]);
  std::error_code ec;
  fs::path p(std::string(a[0].text()));
  // Any entry counts, a dangling link included; only folders (or links to one) do not.
  if (fs::exists(fs::symlink_status(p, ec)) && !fs::is_directory(p, ec)) return a[0];
  return LispValue();
}
LispBuiltinResult bi_load(LispContext& ctx, Args& a) {
  LISP_ARITY(a, 1, 2);
  if (a[0].tag() != LispTag::Str) return bad_type("stringp", a[0]);
  std::string name(a[0].text());
  std::optional<std::string> text = resolve_lisp_file(ctx, name);
  if (!text) {
    FILE_ACCESS_CHECK();
    if (a.size() == 2) return std::move(a[1]);
    return fail("LOAD failed: \"" + name + "\"");
  }
  auto exprs = lisp_read_all(*text);
  if (!exprs) return std::unexpected(exprs.error());
  return LispOutcome::EvalSequence{std::move(*exprs)};
}

#undef FILE_ACCESS_CHECK

}  // namespace quodra::lisp
