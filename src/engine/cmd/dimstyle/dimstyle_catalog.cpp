// Catalog list of the dimension-style family.
#include <nlohmann/json.hpp>

#include "engine/cmd/dimstyle/dimstyle_calls.h"
#include "engine/cmd/dimstyle/dimstyle_family.h"
#include "engine/cmd/dimstyle/dimstyle_options.h"
#include "engine/cmd/dimstyle/dimstyle_prompt.h"
#include "engine/cmd/dimstyle/dimstyle_tools.h"
#include "engine/selection/object_selection_command.h"
#include "engine/session/catalog.h"

namespace quodra::engine {

namespace {

// Typed, it asks for the dimensions (or takes the selection) and then clears them.
std::expected<CommandPtr, CommandError> new_dimoverride_clear_command(Session&) {
  // The first text repeats the id of the entry that uses this factory, so renaming that entry
  // means changing the text here as well.
  return CommandPtr(std::make_unique<ObjectSelectionCommand>("dimoverride.clear", "DIMOVERRIDE"));
}

// Typed or from the menu, it takes the selection or asks for the dimensions to restyle.
std::expected<CommandPtr, CommandError> new_dimstyle_update_command(Session&) {
  // The id belongs to the entry in dimstyle_update_command_spec, which is the one that passes this
  // factory on.
  return CommandPtr(std::make_unique<ObjectSelectionCommand>("dimstyle.update", "DIMSTYLE"));
}

// Shortens the entries below through its defaults: an entry counts as editing and has no
// interactive command unless it says otherwise. A call that only reads must therefore pass false
// itself, as `dimstyle.list` does. Since `edits` comes before `factory`, an entry with a factory
// has to spell out both.
CommandSpec entry(std::string_view id, std::string_view title, std::vector<std::string_view> menu,
                  std::vector<std::string_view> aliases, std::string_view text, StructuredHandler handler,
                  bool edits = true, CommandFactory factory = nullptr) {
  // command_entry takes the factory before the handler, the reverse of the order used by this
  // helper.
  return command_entry(id, title, std::move(menu), std::move(aliases), text, factory, handler, edits);
}

}  // namespace

// The first two entries share one handler because an entry holds a single menu path and this call
// appears under both Format and Dimension; the aliases stand on the first entry alone. `-dimstyle`
// has one edit flag for all its options, so it counts as editing even when `list`, `status` or
// `variables` merely read. The braced list copies its entries into the vector, so CommandSpec has
// to stay copyable.
QUODRA_CATALOG_LIST std::vector<CommandSpec> dimstyle_command_specs() {
  return {
      entry("dimstyle", "Dimension Style...", {"Format", "Dimension Style..."}, {"d", "dst", "ddim"},
            "{name, current?, <style fields or DIM* variables, e.g. arrowSize / DIMASZ, DIMTSZ, DIMBLK, DIMTAD, "
            "DIMLUNIT…>} → styles",
            dimstyle_api),
      entry("dimstyle.dimension", "Dimension Style...", {"Dimension", "Dimension Style..."}, {}, "same as `dimstyle`",
            dimstyle_api),
      entry("dimstyle.list", "List Dimension Styles", {}, {}, "{name?} → styles (with all variables for `name`)",
            dimstyle_list_api, false),
      entry("dimstyle.rename", "Rename Dimension Style", {}, {}, "{from, to}", dimstyle_rename_api),
      entry("dimstyle.delete", "Delete Dimension Style", {}, {}, "{name} (not Standard, the current style or one in use)",
            dimstyle_delete_api),
      entry("dimstyle.current", "Set Current Dimension Style", {}, {}, "{name}", dimstyle_current_api),
      entry("-dimstyle", "Dimension Style", {}, {},
            "{option: save | annotative | restore | status | variables | apply | list, name?, handle?, handles?, "
            "replace?: bool, pattern?} → save (annotative: an annotative style): the current settings (style and its "
            "overrides) as style `name`, made current (`replace` redefines one); restore: style `name` (or dimension "
            "`handle`'s style) made current; status: {variables} of the current settings; variables: {variables} of "
            "style `name` or dimension `handle`; apply: the current settings given to `handles` (default: the "
            "selection); list: {styles} matching `pattern` (*, ? and #)",
            dimstyle_cli_api, true, &new_dimstyle_prompt_command),
      entry("dimstyle.overrides", "Dimension Style Overrides", {}, {},
            "{<style fields or DIM* variables: values>, clear?: bool} → {overrides} (the current style's overrides, "
            "which new dimensions take; `clear` drops them all first)",
            dimstyle_overrides_api),
      entry("dimstyle.saveas", "Save as New Style...", {}, {},
            "{handle? (default: the first selected dimension), name} → {style, handle} (a new dimension style with the "
            "dimension's settings, overrides included; the dimension takes it and its overrides are cleared; the "
            "current style is unchanged)",
            dimstyle_saveas_api, true, &new_save_dimstyle_command),
      entry("dimoverride.clear", "Remove Style Overrides", {}, {},
            "{handles?} (dimensions; they draw with their style's settings again) → {changed}", dimoverride_clear_api,
            true, &new_dimoverride_clear_command),
  };
}

// Returned on its own so that the catalog can place it apart from the list above. Adding it to
// that list too would give the id `dimstyle.update` twice.
QUODRA_CATALOG_LIST CommandSpec dimstyle_update_command_spec() {
  return entry("dimstyle.update", "Update", {"Dimension", "Update"}, {}, "{handles?}", dimstyle_update_api, true,
               &new_dimstyle_update_command);
}

}  // namespace quodra::engine
