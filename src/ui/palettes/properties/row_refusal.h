// Where a refused edit is shown: the message of the command that refused what a row
// sent (or of text that is no number) stays beside that row until another edit goes
// through or the palette shows another selection, so a refusal never looks like success.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quodra::ui {

struct AppState;
struct PropertyEditSlots;

struct RowRefusal {
  std::uint64_t scope = 0;  ///< the document and selection it belongs to
  std::string row;          ///< the untranslated label of the row that sent the edit
  std::string message;
};

/// The refusal shown now, if any.
const std::optional<RowRefusal>& row_refusal();
void set_row_refusal(RowRefusal refusal);
void clear_row_refusal();
/// Forgets a refusal made for another scope.
void keep_row_refusal_for(std::uint64_t scope);

/// While alive, `property_row` notes the label of each row whose editor changed one of
/// the slots, so that the outcome of the edit can be shown beside that row.
class TrackedRowEdits {
 public:
  /// `app`, when given, has each row's label cell listed among the frame's controls
  /// (role "label", with the translated label) and the row's widgets named by it.
  explicit TrackedRowEdits(PropertyEditSlots& slots, AppState* app = nullptr);
  ~TrackedRowEdits();
  TrackedRowEdits(const TrackedRowEdits&) = delete;
  TrackedRowEdits& operator=(const TrackedRowEdits&) = delete;
  /// The label of the last row that changed a slot this frame.
  const std::string& last_row() const { return last_row_; }

  /// Used by `property_row` around its editor.
  static TrackedRowEdits* current();
  void before_editor(std::uint64_t label_cell);
  void after_editor(std::string_view label);
  /// The label cell of the row whose editor is being drawn.
  std::optional<std::uint64_t> row_label() const { return row_label_; }
  AppState* app() const { return app_; }

 private:
  PropertyEditSlots& slots_;
  AppState* app_;
  TrackedRowEdits* outer_;
  std::string last_row_;
  std::optional<std::uint64_t> row_label_;
  struct Snapshot;
  std::unique_ptr<Snapshot> before_;
};

/// Lists the toolkit's last item among the frame's controls while a palette with an
/// application draws its rows (the values and list entries the rows show).
void observe_palette_item(std::string_view label, std::string_view role);
/// The same for a widget of a row's editor, which assistive technology reads with the
/// row's caption.
void observe_row_widget(std::string_view label, std::string_view role);

}  // namespace quodra::ui
