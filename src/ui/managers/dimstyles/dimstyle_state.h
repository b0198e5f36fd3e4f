// What the Dimension Style Manager keeps between frames, the commands its bodies queue in
// a frame, and the reading of the drawing those bodies share: the current style name,
// the styles in use, the JSON form of a style by name, and the display text of a field.
// Nothing here draws.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/json_value.h"

namespace quodra::doc {
struct Drawing;
struct DimStyle;
}  // namespace quodra::doc

namespace quodra::engine {
struct DimStyleField;
}

namespace quodra::ui {

/// The list entry of the current style with the drawing's overrides applied. Style names
/// may hold neither '<' nor '>', so no style can bear it.
inline constexpr std::string_view kStyleOverrides = "<style overrides>";

enum class DimStyleEditKind : std::uint8_t { Modify = 0, Override = 1, New = 2 };
enum class DimStyleManagerMode : std::uint8_t { List = 0, Create = 1, Edit = 2, Compare = 3 };

struct DimStyleManagerState {
  std::string selected;  ///< a style name or kStyleOverrides; also the first compared
  std::string new_name;
  std::string start_with;
  std::string edit_name;
  std::string compare_with;
  std::optional<std::pair<std::string, std::string>> rename;  ///< old name, edited name
  std::optional<std::string> pending_selection;
  std::optional<std::string> status;
  base::JsonValue working = base::JsonValue::empty_object();  ///< the style being edited, keyed by field name
  base::JsonValue baseline = base::JsonValue::empty_object();  ///< what OK compares the working copy with
  unsigned page = 0;  ///< 0..6, Lines .. Tolerances
  std::uint64_t document_id = 0;
  bool in_use_only = false;
  bool new_annotative = false;
  /// Set by New...: the name field takes the keyboard with its proposal selected, so
  /// that a typed name replaces it.
  bool focus_new_name = false;
  /// The toolkit frame the window was last drawn in (-1: not yet).
  int drawn_frame = -1;
  DimStyleEditKind edit_kind = DimStyleEditKind::Modify;
  DimStyleManagerMode mode = DimStyleManagerMode::List;
};

struct StyleCommand {
  std::string_view id;
  base::JsonValue params;
};
using StyleCommandQueue = std::vector<StyleCommand>;

/// Enters Edit on `object`: it becomes both the working copy and the baseline. The page
/// stays, so a second edit opens where the previous one was left.
void begin_style_edit(DimStyleManagerState& state, std::string name, DimStyleEditKind kind, nlohmann::json object);

/// DIMSTYLE when it holds a text, else "Standard".
std::string current_dim_style_name(const doc::Drawing& drawing);
/// The drawing's overrides of the current style, keyed by field name (empty: none).
nlohmann::json dim_override_map(const doc::Drawing& drawing);

/// The style names dimensions, leaders and tolerances use (model space, layouts, blocks),
/// each once ignoring ASCII case.
std::vector<std::string> used_dim_style_names(const doc::Drawing& drawing);
bool name_in(std::string_view name, const std::vector<std::string>& names);

/// False for "Standard", the current style and a style in use (ASCII case ignored).
bool can_delete_dim_style(std::string_view name, std::string_view current, const std::vector<std::string>& used);

/// "Copy of NAME", numbered " (2)" .. " (999)" when taken.
std::string proposed_copy_name(const doc::Drawing& drawing, std::string_view source);

/// Whether a style of the drawing has the name, ASCII case ignored.
bool has_dim_style(const doc::Drawing& drawing, std::string_view name);

/// The JSON form of a style by name: kStyleOverrides is the current style with the
/// overrides; an unknown name is the standard style.
nlohmann::json style_json_by_name(const doc::Drawing& drawing, std::string_view current,
                                  const nlohmann::json& overrides, std::string_view name);
/// The same as a record.
doc::DimStyle style_by_name(const doc::Drawing& drawing, std::string_view current, const nlohmann::json& overrides,
                            std::string_view name);

/// A field's value as the lists and the comparison show it: the choice's label, "Yes" or
/// "No", a text, or compact JSON.
std::string style_value_text(const engine::DimStyleField& field, const nlohmann::json& style);

/// The fields listed when comparing A with B: every one when `same`, else those whose
/// read values differ exactly.
std::vector<const engine::DimStyleField*> differing_fields(bool same, const nlohmann::json& a, const nlohmann::json& b);

/// What OK in the edit pages queues, and the name selected once it ran.
void queue_edit_ok(DimStyleManagerState& state, const doc::Drawing& drawing, StyleCommandQueue& queue);

/// Whether the Create step's name can be used: valid and no style has it.
bool new_style_name_ok(const doc::Drawing& drawing, std::string_view trimmed);
/// Continue in the Create step: the start style's form with the new name and flag.
void continue_new_style(DimStyleManagerState& state, const doc::Drawing& drawing);

/// Runs the queue in order through `run`; the first refusal (an error, or a result naming
/// ignored keys) becomes the status and drops the rest. Then the pending selection is
/// applied when everything ran cleanly (back to the list) and dropped otherwise.
using StyleCommandRunner =
    std::function<std::expected<nlohmann::json, std::string>(std::string_view id, const nlohmann::json& params)>;
void run_style_commands(DimStyleManagerState& state, StyleCommandQueue& queue, const StyleCommandRunner& run);

/// Start of a frame over the drawing: a fresh state when the document changed outside
/// the list, and a selection that names something that still exists.
void settle_state_for_frame(DimStyleManagerState& state, const doc::Drawing& drawing, std::uint64_t document_id,
                            std::string_view current, const nlohmann::json& overrides);

}  // namespace quodra::ui
