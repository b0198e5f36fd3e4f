// The "Command Aliases" dialog: the built-in and the user's own aliases listed and
// filtered, the user's added, edited and removed in a copy, and the difference written
// back through `aliasedit` on OK or Apply.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/menus/popup_lists.h"

namespace quodra::engine {
struct Catalog;
struct Session;
}

namespace quodra::ui {

struct AppState;
struct UiState;

/// Alias to command id, in byte order of the aliases.
using AliasMap = std::map<std::string, std::string, std::less<>>;

/// The aliases as the `aliasedit` call reports them; empty when it fails.
struct LoadedAliases {
  AliasMap aliases;
  std::optional<std::string> file;
};

/// The entry form: the texts as typed, and for an edit the alias being edited.
struct AliasEntryForm {
  AliasFormState fields;
  std::optional<std::string> editing;
};

/// The dialog's working copy, alive while it is open.
struct AliasEditorState {
  std::string filter;
  std::optional<std::string> file;
  std::optional<std::string> selected;
  bool selection_shown = false;
  bool reveal_selected = false;  ///< the list scrolls to the selection once (a new entry)
  std::optional<AliasEntryForm> form;
  std::optional<std::string> error;
  AliasMap edited;
  AliasMap loaded;
};

inline constexpr std::size_t kMaxEditedAliases = 10000;
/// The alias list scrolls in at most this many points, however tall the dialog.
inline constexpr float kAliasListMaxHeight = 240.0f;
/// The open edit form sits this many points inside its frame.
inline constexpr float kAliasFormMargin = 6.0f;

/// Every catalog alias in lower case to its command's id, in catalog order of first
/// mention; an alias that is itself a command id is left out.
AliasMap builtin_aliases(const engine::Catalog& catalog);

/// The filter as the list matches it: blanks around it trimmed, ASCII letters lower-cased.
/// The field keeps the text as typed.
std::string prepared_alias_filter(std::string_view typed);

/// The names the list shows: the user's, then the built-in ones they lack, in byte order.
std::vector<std::string> alias_row_names(const AliasMap& user, const AliasMap& builtin);

LoadedAliases load_aliases(engine::Session& session);
/// Checks the open form; a passing entry goes into `edited` and is selected, a failing
/// one leaves its message in `error` and the form open.
void commit_alias_entry(AliasEditorState& state);
/// Writes the difference through `aliasedit` and reloads; false (with `error` set) when
/// the call is refused.
bool apply_alias_changes(AppState& app, AliasEditorState& state);

/// The list's rows inside the "alias_rows" grid: alias, command, origin; a click selects.
void alias_rows_body(AppState& app, const std::vector<std::string>& names, const AliasMap& user,
                     const AliasMap& builtin, AliasEditorState& state);

/// One frame of the dialog "aliasedit".
void show_alias_editor(AppState& app, UiState& ui, bool& keep_open);

}  // namespace quodra::ui
