/*
 * Builds the requests that describe each open or save dialog, shows them through the zenity
 * program or the in-window fallback, and hands back the answer. start() launches the program and
 * gives its output pipe to a waiter thread, which reads the path, reaps the process, sends the
 * result through a one-shot channel and calls the wake callback. When no program is set or it
 * cannot be launched, start() fills in_window_ instead, and choose() or cancel() leaves the answer
 * in in_window_answer_. Either way the caller collects the result once through poll(), and
 * chosen_paths() turns it into a list.
 */
#include "ui/documents/file_dialogs.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "base/ascii.h"
#include "base/utf8.h"
#include "engine/session/prompt.h"

extern char** environ;

namespace quodra::ui {

namespace {

namespace fs = std::filesystem;

// An unset translator leaves the English text as it is.
std::string translated(const Translate& tr, std::string_view text) { return tr ? tr(text) : std::string(text); }

std::vector<FileFilter> translated(const Translate& tr, std::vector<FileFilter> filters) {
  for (FileFilter& f : filters) f.label = translated(tr, f.label);
  return filters;
}

// The proposed file name and the starting folder of a save dialog.
void place_save(FileDialogRequest& r, std::string_view suggested) {
  // "out/plan.dxf" gives the name "plan.dxf" and the folder "out"; a bare "plan.dxf" leaves the
  // request's folder untouched.
  const fs::path path{std::string(suggested)};
  r.file_name = path.filename().empty() ? std::string(suggested) : base::utf8_lossy(path.filename().string());
  if (path.has_parent_path()) r.folder = base::utf8_lossy(path.parent_path().string());
}

}  // namespace

FileDialogRequest open_drawing_dialog(const Translate& tr) {
  // With the title left empty, zenity gets no --title argument and the in-window dialog falls back
  // to "Open".
  return FileDialogRequest{FileDialogKind::Open, {},
                           translated(tr, {{"Drawings (DWG, DXF)", {"dwg", "dxf", "dwt"}},
                                           {"SVG drawings (SVG, SVGZ)", {"svg", "svgz"}},
                                           {"All files", {"*"}}}),
                           {}, {}};
}

// Gives the bare name when there is no drawing path or its folder cannot be used. Otherwise
// "/home/a/plan.dwg" with "plan.pdf" gives "/home/a/plan.pdf".
std::string suggest_path_in_drawing_folder(const std::optional<std::string>& drawing_path, std::string_view name) {
  if (!drawing_path) return std::string(name);
  const fs::path folder = fs::path(*drawing_path).parent_path();
  std::error_code ec;
  // A folder reached through a link is not offered: the dialog would start somewhere the
  // drawing's own folder only points at.
  if (folder.empty() || !fs::is_directory(fs::symlink_status(folder, ec))) return std::string(name);
  return (folder / fs::path(std::string(name))).string();
}

FileDialogRequest save_file_dialog(std::string_view suggested_path, const Translate& tr) {
  FileDialogRequest r;
  r.kind = FileDialogKind::Save;
  place_save(r, suggested_path);
  r.filters = {{"Drawing (DXF)", {"dxf"}}, {"Drawing (DWG)", {"dwg"}}, {"Drawing Template (DWT)", {"dwt"}},
               {"SVG", {"svg", "svgz"}},   {"PNG", {"png"}},           {"PDF", {"pdf"}},
               {"Plot style table (CTB)", {"ctb"}}, {"Plot style table (STB)", {"stb"}}};
  const std::string lower = base::ascii_to_lower(r.file_name);
  // Moves the filter that fits the suggested name to the front and keeps the order of the others:
  // "sheet.pdf" puts PDF first, followed by DXF, DWG and the rest. A name with no known extension
  // changes nothing.
  std::ranges::stable_partition(r.filters, [&](const FileFilter& f) {
    return std::ranges::any_of(f.extensions, [&](const std::string& e) { return lower.ends_with("." + e); });
  });
  r.filters = translated(tr, std::move(r.filters));
  return r;
}

FileDialogRequest open_routine_dialog(std::string_view start_folder, const Translate& tr) {
  FileDialogRequest r{FileDialogKind::Open, {}, translated(tr, {{"LISP (LSP)", {"lsp"}}, {"All files", {"*"}}}), {}, {}};
  r.folder = std::string(start_folder);
  return r;
}

FileDialogRequest open_survey_points_dialog(const Translate& tr) {
  return FileDialogRequest{FileDialogKind::Open, {},
                           translated(tr, {{"Survey points (TXT, CSV)", {"txt", "csv"}}, {"All files", {"*"}}}), {}, {}};
}

FileDialogRequest open_linetype_file_dialog(const Translate& tr) {
  return FileDialogRequest{FileDialogKind::Open, translated(tr, "Load Linetypes from File"),
                           translated(tr, {{"Linetype files (LIN)", {"lin"}}, {"All files", {"*"}}}), {}, {}};
}

FileDialogRequest open_xref_dialog(const Translate& tr) {
  return FileDialogRequest{FileDialogKind::Open, translated(tr, "Select Reference File"),
                           translated(tr, {{"Drawings (DWG, DXF)", {"dwg", "dxf"}}, {"All files", {"*"}}}), {}, {}};
}

// The caller supplies the one filter, so there is no reordering by file name here.
FileDialogRequest save_one_kind_dialog(const SaveRequest& request, const Translate& tr) {
  FileDialogRequest r;
  r.kind = FileDialogKind::Save;
  place_save(r, request.suggested_path);
  r.title = translated(tr, request.title);
  r.filters = {FileFilter{translated(tr, request.label), request.extensions}};
  return r;
}

FileDialogRequest open_pictures_dialog(const Translate& tr) {
  FileDialogRequest r{FileDialogKind::Open, translated(tr, "Add a picture"),
                      translated(tr, {{"Pictures (PNG, JPEG, GIF, WebP, BMP)",
                                       {"png", "jpg", "jpeg", "jpe", "jfif", "gif", "webp", "bmp"}},
                                      {"All files", {"*"}}}),
                      {}, {}};
  // This flag makes zenity_arguments() ask for newline-separated paths and chosen_paths() split
  // them, so both must be given the same request.
  r.multiple = true;
  return r;
}

FileDialogRequest file_prompt_dialog(const engine::FileRequest& file, std::string_view command,
                                     const std::optional<std::string>& drawing_path, const Translate& tr) {
  FileDialogRequest r;
  r.kind = file.save ? FileDialogKind::Save : FileDialogKind::Open;
  // Without a suggested name the dialog still starts in the drawing's folder.
  place_save(r, suggest_path_in_drawing_folder(drawing_path, file.suggested_name.empty() ? "-" : file.suggested_name));
  // The "-" was there just to let place_save() split off a folder: "/home/a/-" yields "/home/a".
  // It must not show up as a proposed name.
  if (file.suggested_name.empty()) r.file_name.clear();
  // This command sets its own title and two extensions, ignoring file.title and file.extension.
  if (command == "surveyexport") {
    r.title = translated(tr, "Export Survey Points");
    r.filters = {{translated(tr, "Survey points (TXT, CSV)"), {"txt", "csv"}}};
    return r;
  }
  r.title = translated(tr, file.title);
  if (command == "surveyvolume") r.filters = {{translated(tr, "Volume report (CSV)"), {"csv"}}};
  else r.filters = {{base::ascii_to_upper(file.extension) + " files", {file.extension}}};
  return r;
}

// No answer and an empty answer both give an empty list. Unless the request allows several files,
// the answer is one path and is not split, even if it contains a newline.
std::vector<std::string> chosen_paths(const FileDialogRequest& request, const std::optional<std::string>& answer) {
  std::vector<std::string> out;
  if (!answer) return out;
  if (!request.multiple) {
    if (!answer->empty()) out.push_back(*answer);
    return out;
  }
  std::string_view rest = *answer;
  while (!rest.empty()) {
    // "/a/1.png\n/a/2.png" is cut at the newline into two paths. For the last line find() returns
    // npos, substr() then takes the remainder, and the loop ends below. Blank lines are dropped.
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    if (!line.empty()) out.emplace_back(line);
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return out;
}

std::vector<std::string> zenity_arguments(const FileDialogRequest& request) {
  std::vector<std::string> args{"--file-selection"};
  if (request.kind == FileDialogKind::Open && request.multiple) {
    args.push_back("--multiple");
    // The separator must stay the character chosen_paths() splits on.
    args.push_back("--separator=\n");
  }
  if (request.kind == FileDialogKind::Save) {
    args.push_back("--save");
    args.push_back("--confirm-overwrite");
  }
  if (!request.title.empty()) args.push_back("--title=" + request.title);
  if (!request.folder.empty()) {
    std::string start = request.folder;
    // The slash marks the value as a folder when no name follows: "/home/a" becomes "/home/a/", or
    // "/home/a/plan.dxf" with a name.
    if (!start.ends_with('/')) start += '/';
    args.push_back("--filename=" + start + request.file_name);
  } else if (!request.file_name.empty()) {
    args.push_back("--filename=" + request.file_name);
  }
  for (const FileFilter& f : request.filters) {
    std::string patterns;
    for (const std::string& ext : f.extensions) {
      if (!patterns.empty()) patterns += ' ';
      if (ext == "*") {
        patterns += "*";
        continue;
      }
      // The dialog's patterns are case-sensitive; names are written either way.
      patterns += "*." + ext;
      // "dwg" gives "*.dwg *.DWG". An extension that uppercasing leaves unchanged is not listed
      // twice.
      if (const std::string upper = base::ascii_to_upper(ext); upper != ext) patterns += " *." + upper;
    }
    args.push_back("--file-filter=" + f.label + " | " + patterns);
  }
  return args;
}

// Walks PATH from left to right and returns the first executable match, or nothing after the last
// entry. An unset or empty PATH is replaced by the two standard folders.
std::optional<std::string> find_zenity() {
  const char* path = std::getenv("PATH");
  std::string_view rest = path && *path ? path : "/usr/bin:/bin";
  while (true) {
    const std::size_t colon = rest.find(':');
    const std::string_view dir = rest.substr(0, colon);
    // Empty and relative entries are skipped, so the result does not depend on the current folder.
    if (!dir.empty() && dir.front() == '/') {
      const std::string candidate = std::string(dir) + "/zenity";
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    if (colon == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(colon + 1);
  }
}

// The waiter must be joined before a Child is destroyed, since destroying a joinable std::thread
// ends the whole program.
struct FileDialogs::Child {
  pid_t pid = -1;
  std::thread waiter;
};

FileDialogs::FileDialogs(std::optional<std::string> program) : program_(std::move(program)) {}

FileDialogs::~FileDialogs() {
  if (child_) {
    // The signal comes before the join because the waiter blocks until the dialog program closes
    // its output; without it the join would last until the user answered.
    if (child_->pid > 0) ::kill(child_->pid, SIGTERM);
    if (child_->waiter.joinable()) child_->waiter.join();
  }
}

namespace {

// Runs the program with an argument vector (no shell), its output on a pipe; the pid,
// or -1 when it could not start.
pid_t spawn_dialog(const std::string& program, const std::vector<std::string>& args, int& out_fd) {
  int fds[2];
  // Close-on-exec keeps the two pipe descriptors out of the child, while the dup2 copy on its
  // standard output stays open. The parent closes its own write end after the spawn, because
  // read() reports end of file only once no write end is left.
  if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // These pointers borrow from program and args, which outlive the posix_spawn call. The list must
  // end with a null pointer.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  // posix_spawn returns its error number directly instead of setting errno.
  if (rc != 0) {
    ::close(fds[0]);
    return -1;
  }
  out_fd = fds[0];
  return pid;
}

}  // namespace

// Returns false only when a dialog is already open. A program that fails to launch is no error to
// the caller, as the in-window dialog takes over.
bool FileDialogs::start(FileDialogRequest request) {
  if (open()) return false;
  // An answer nobody collected from an earlier dialog must not be taken for this one's.
  in_window_answer_.reset();
  if (child_ && child_->waiter.joinable()) child_->waiter.join();
  child_.reset();
  int out_fd = -1;
  const pid_t pid = program_ ? spawn_dialog(*program_, zenity_arguments(request), out_fd) : -1;
  if (pid <= 0) {
    InWindow w;
    w.request = std::move(request);
    // The folder is read from w.request because request has just been moved from.
    w.browsing = w.request.folder;
    if (w.browsing.empty()) {
      std::error_code ec;
      w.browsing = fs::current_path(ec).string();
    }
    if (w.request.kind == FileDialogKind::Save) w.path_field = (fs::path(w.browsing) / w.request.file_name).string();
    in_window_ = std::move(w);
    return true;
  }
  auto [sender, receiver] = OneShot<std::optional<std::string>>::make();
  answer_ = std::move(receiver);
  child_ = std::make_unique<Child>();
  child_->pid = pid;
  // The thread owns copies of what it needs and the sending end, so it touches no member of
  // FileDialogs. The wake callback runs on this thread and must allow that.
  child_->waiter = std::thread([pid, out_fd, wake = wake_, sender = std::move(sender)]() mutable {
    std::string out;
    char buf[4096];
    // The size is tested before each read, so collecting stops at 1 MiB or at most one buffer
    // beyond it.
    while (out.size() < (1u << 20)) {
      const ssize_t n = ::read(out_fd, buf, sizeof buf);
      // A read interrupted by a signal is tried again; end of file or another error ends the loop.
      if (n > 0) out.append(buf, static_cast<std::size_t>(n));
      else if (n == 0 || errno != EINTR) break;
    }
    ::close(out_fd);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    // zenity exits with 0 when a file was accepted, so another status, a death by signal or empty
    // output counts as cancelled.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && !out.empty()) sender.send(base::utf8_lossy(out));
    else sender.send(std::nullopt);
    // Waking comes after sending, so a poll() prompted by it finds the result.
    if (wake) wake();
  });
  running_ = true;
  return true;
}

// Blocks until the waiter has sent its result but does not consume it; poll() must still be called
// to get the answer. It returns at once for the in-window dialog.
void FileDialogs::wait() {
  if (running_ && child_ && child_->waiter.joinable()) child_->waiter.join();
}

// The outer optional is empty while there is nothing to report. Once it is filled, an empty inner
// optional means cancelled and a string is the answer.
std::optional<std::optional<std::string>> FileDialogs::poll() {
  if (in_window_answer_) {
    auto a = std::move(in_window_answer_);
    // A moved-from optional still counts as filled, so without this reset the next poll() would
    // report again.
    in_window_answer_.reset();
    return a;
  }
  if (!running_ || !answer_) return std::nullopt;
  auto received = answer_->try_receive();
  if (std::holds_alternative<OneShot<std::optional<std::string>>::Empty>(received)) return std::nullopt;
  running_ = false;
  answer_.reset();
  // The result has already been sent, so this join waits just for the thread's last steps.
  if (child_ && child_->waiter.joinable()) child_->waiter.join();
  child_.reset();
  if (auto* path = std::get_if<2>(&received)) return std::move(*path);
  // A channel that ended without delivering a value is reported as cancelled, so the caller is not
  // left waiting.
  return std::optional<std::string>();
}

// The path is taken by value because draw() passes the field stored inside in_window_, which is
// destroyed here before the path is used. An empty path counts as cancelling.
void FileDialogs::choose(std::string path) {
  if (!in_window_) return;
  in_window_.reset();
  in_window_answer_ = path.empty() ? std::optional<std::string>() : std::optional<std::string>(std::move(path));
}

void FileDialogs::cancel() {
  if (!in_window_) return;
  in_window_.reset();
  // This fills the outer optional with an empty inner one, which poll() delivers as a cancelled
  // dialog; resetting it would look like no answer yet.
  in_window_answer_ = std::optional<std::string>();
}

}  // namespace quodra::ui
