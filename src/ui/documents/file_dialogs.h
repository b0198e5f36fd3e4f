// The file dialogs of the interface: the filters of each dialog, shown by the system's
// dialog program (zenity) when there is one, else by a dialog inside the window. Both
// answer through `poll`, so that no frame waits for the user, unless the caller waits
// for the dialog program with `wait`.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/one_shot.h"

namespace quodra::engine {
struct FileRequest;
}

namespace quodra::ui {

using base::OneShot;

/// A label shown to the user and extensions without dots ("*" matches every file).
struct FileFilter {
  std::string label;
  std::vector<std::string> extensions;
  friend bool operator==(const FileFilter&, const FileFilter&) = default;
};

enum class FileDialogKind { Open, Save };

/// What one dialog shows; labels and title already translated.
struct FileDialogRequest {
  FileDialogKind kind = FileDialogKind::Open;
  std::string title;               // empty: the dialog's own
  std::vector<FileFilter> filters;  // the first one is preselected
  std::string file_name;           // proposed name of a save dialog
  std::string folder;              // starting folder; empty: the system's default place
  bool multiple = false;           // an open dialog that lets several files be chosen
};

/// The input of the single-kind save dialog.
struct SaveRequest {
  std::string suggested_path;
  std::string title;
  std::string label;
  std::vector<std::string> extensions;
};

/// Interface texts in the current language; extensions are never translated.
using Translate = std::function<std::string(std::string_view)>;

FileDialogRequest open_drawing_dialog(const Translate& tr = {});
/// A save dialog's suggestion: `name` in the folder of the drawing's file while that
/// folder is still a directory itself (not a link to one); else `name` alone, which the
/// dialog opens in its own default folder.
std::string suggest_path_in_drawing_folder(const std::optional<std::string>& drawing_path, std::string_view name);
/// The eight save formats, those matching the suggested name's extension first.
FileDialogRequest save_file_dialog(std::string_view suggested_path, const Translate& tr = {});
FileDialogRequest open_routine_dialog(std::string_view start_folder, const Translate& tr = {});
FileDialogRequest open_survey_points_dialog(const Translate& tr = {});
FileDialogRequest save_one_kind_dialog(const SaveRequest& request, const Translate& tr = {});
/// The pictures attached to a message for the assistant: several files at once.
FileDialogRequest open_pictures_dialog(const Translate& tr = {});
FileDialogRequest open_linetype_file_dialog(const Translate& tr = {});
/// A drawing to attach as an external reference (DWG or DXF).
FileDialogRequest open_xref_dialog(const Translate& tr = {});
/// The dialog that answers a prompt wanting a file: one filter named by the extension in
/// capitals ("csv" gives "CSV files"), the suggested name in the folder of the drawing's
/// file (as `suggest_path_in_drawing_folder`). The survey import, export and volume
/// commands offer their own file types.
FileDialogRequest file_prompt_dialog(const engine::FileRequest& file, std::string_view command,
                                     const std::optional<std::string>& drawing_path, const Translate& tr = {});
/// The paths of a dialog's answer in the order chosen; empty when it was cancelled. An
/// answer of a dialog for several files holds one path a line.
std::vector<std::string> chosen_paths(const FileDialogRequest& request, const std::optional<std::string>& answer);

/// The argument vector (after the program) that shows the request with zenity.
std::vector<std::string> zenity_arguments(const FileDialogRequest& request);
/// The zenity program by absolute path from PATH, none when absent.
std::optional<std::string> find_zenity();

/// One dialog at a time: the chosen path, or none when cancelled, arrives through
/// `poll`. Without zenity (or when it can't start) the dialog is drawn in the window by
/// `draw` until the user answers.
class FileDialogs {
 public:
  /// `program`: the dialog program to run, none for the in-window dialog only.
  explicit FileDialogs(std::optional<std::string> program = find_zenity());
  ~FileDialogs();
  FileDialogs(const FileDialogs&) = delete;
  FileDialogs& operator=(const FileDialogs&) = delete;

  /// False while another dialog is open.
  bool start(FileDialogRequest request);
  /// Called on the dialog program's thread once its answer is there (to wake the frame).
  void on_answer(std::function<void()> wake) { wake_ = std::move(wake); }
  bool open() const { return running_ || in_window_.has_value(); }
  bool in_window() const { return in_window_.has_value(); }
  /// Open, or answered with the answer not yet taken by `poll`.
  bool pending() const { return open() || in_window_answer_.has_value(); }
  /// Returns once the dialog program has closed, its answer ready for `poll`; at once
  /// when no program runs (the in-window dialog answers only over frames).
  void wait();
  /// The answer once it has come: the outer optional says whether it has, the inner
  /// one whether a path was chosen.
  std::optional<std::optional<std::string>> poll();
  /// The in-window dialog, every frame while it is open (needs a toolkit frame).
  void draw();
  /// The in-window dialog's answers.
  void choose(std::string path);
  void cancel();
  /// The in-window dialog's request and its path field.
  const FileDialogRequest* in_window_request() const { return in_window_ ? &in_window_->request : nullptr; }

 private:
  struct InWindow {
    FileDialogRequest request;
    std::string path_field;
    std::string browsing;  // the folder listed
    std::size_t filter = 0;
  };
  struct Child;
  std::optional<std::string> program_;
  std::function<void()> wake_;
  bool running_ = false;
  std::unique_ptr<Child> child_;
  std::optional<OneShot<std::optional<std::string>>::Receiver> answer_;
  std::optional<InWindow> in_window_;
  std::optional<std::optional<std::string>> in_window_answer_;
};

}  // namespace quodra::ui
