// The block and attribute dialogs: Block Definition, Attribute Definition, Attribute
// Order, Insert, the Block Attribute Manager and the attribute prompt that an inserted
// block's values are typed into. Each reads the session every frame and changes the
// drawing only through catalog commands; their records live in `BlockDialogs`, which the
// application keeps for the whole run.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "doc/block_definition.h"
#include "doc/handle.h"
#include "engine/session/prompt.h"
#include "render/display_list.h"
#include "ui/managers/list_rows.h"

namespace quodra::doc {
struct Drawing;
}

namespace quodra::ui {

struct AppState;
struct UiState;

/// The canvas pick a dialog waits for while it is hidden.
enum class BlockPick : std::uint8_t { BasePoint = 0, Objects = 1, None = 2 };

/// The Block Definition dialog's record: present while the dialog is open or hidden for
/// a pick, absent otherwise.
struct BlockDefinitionDialogState {
  std::string name;
  std::vector<doc::Handle> handles;
  std::string description;
  std::optional<std::string> error;
  std::optional<std::string> loaded_from;  ///< the block whose settings were copied last
  double base_x = 0, base_y = 0;
  std::uint64_t document_id = 0;
  bool annotative = false, scale_uniformly = false, explodable = true, open_in_editor = false;
  std::uint8_t keep = 1;  ///< 0 retain, 1 convert to block, 2 delete
  BlockPick pending_pick = BlockPick::None;
  std::uint8_t unit = 0;  ///< an INSUNITS code, 0 to 24
};

/// The Attribute Definition and Attribute Order dialogs' record, kept for the whole run:
/// the justification, point, rotation, width and on-screen choice carry over between
/// openings.
struct AttributeDialogState {
  std::string tag, prompt, default_value;
  std::string justify = "L";
  std::string style = "Standard";
  std::optional<std::string> error;
  double insert_x = 0, insert_y = 0, height = 0.2, rotation = 0, width = 0;
  bool invisible = false, constant = false, verify = false, preset = false, lock_position = true, multiline = false;
  bool specify_on_screen = true, align_below = false;
  std::vector<AttributeOrderRow> attribute_rows;
  std::optional<std::size_t> selection;
};

/// The Insert dialog's record, present while it is open or hidden for a pick.
struct InsertDialogState {
  std::string name;
  double at_x = 0, at_y = 0, scale = 1, rotation = 0;  ///< rotation in degrees
  bool explode = false;
  bool pending_pick = false;
  std::optional<std::string> error;
  std::uint64_t document_id = 0;
  std::vector<std::string> names;  ///< the listed blocks, rebuilt when the drawing changes
  const void* names_of = nullptr;  ///< the drawing `names` was built from
};

/// The one block picture kept for the naming dialogs: it holds while the document, its
/// revision and the upper-cased name stay the same, since layers and styles shape it too.
struct BlockPreviewCache {
  std::uint64_t document_id = 0;
  std::uint64_t revision = 0;
  std::string key;
  std::shared_ptr<const render::DisplayList> list;
};
/// The Insert dialog's row pictures of one document revision, built a few at a time as
/// rows come into view.
struct BlockRowPictures {
  std::uint64_t document_id = 0;
  std::uint64_t revision = 0;
  std::map<std::string, std::shared_ptr<const render::DisplayList>> by_key;  ///< by upper-cased name
};

/// The attribute prompt's edit state, kept while the same request stays current.
struct AttributePromptState {
  engine::AttributeRequest request;
  std::vector<std::string> values;
  std::optional<std::string> error;
  bool focus_done = false;
};

/// The records of the block dialogs.
struct BlockDialogs {
  std::optional<BlockDefinitionDialogState> definition;
  AttributeDialogState attribute;
  std::optional<InsertDialogState> insert;
  std::optional<BlockPreviewCache> block_preview_cache;
  BlockRowPictures row_pictures;
  std::optional<AttributePromptState> prompt;
  /// The name typed in Edit Block Definition and Save Block As, and their last refusal.
  std::string block_name_input;
  std::optional<std::string> block_dialog_error;
  bool bedit_save_prompt = false;  ///< Edit Block Definition asks whether to save first
  std::set<std::uint64_t> authoring_checked;  ///< documents looked at for the authoring prompt
  /// The Block Attribute Manager's chosen block and tag.
  std::string battman_block, battman_tag;
  /// Text being typed into a field that hands its text over when it loses focus.
  std::map<unsigned, std::string> field_buffers;
};
BlockDialogs& block_dialogs(AppState& app);

/// Prepares the dialog `name` that a command word started without parameters opens:
/// false when it does not open now (the command then runs as typed).
bool prepare_block_dialog(AppState& app, std::string_view name);
/// The dialog a command word opens when started without parameters; empty for none.
std::string_view block_dialog_of(std::string_view id);
/// What runs every frame before the dialogs: a pick that ended brings its dialog back,
/// and the attribute prompt shows while the command asks for values.
void block_dialogs_frame(AppState& app, UiState& ui);

// Block Definition.
/// The names a drawing's block list shows: neither anonymous nor external references,
/// sorted by their lower-case forms.
std::vector<std::string> definable_block_names(const doc::Drawing* drawing);
/// A fresh record for the current drawing: its selection, its INSUNITS.
std::optional<BlockDefinitionDialogState> new_block_definition_state(const AppState& app);
/// The `block` command's parameters from the record.
nlohmann::json block_definition_params(const BlockDefinitionDialogState& state);
/// Copies an existing block's settings when the trimmed name now names another one.
void load_matching_block(BlockDefinitionDialogState& state, const doc::Drawing* drawing,
                         const std::vector<std::string>& names);
/// OK: true when the block was made (the dialog may close).
bool create_block_from_dialog(AppState& app);
void show_block_definition(AppState& app, UiState& ui, bool& keep_open);
/// A pick the dialog started has ended: the record takes its result and the dialog shows.
void resume_block_definition(AppState& app, UiState& ui);

// Attribute Definition and Attribute Order.
/// Resets what each opening resets from the drawing's TEXTSTYLE, TEXTSIZE and AFLAGS.
void reset_attribute_dialog(AttributeDialogState& state, const doc::Drawing* drawing);
/// The mode word of the six flags (1 invisible … 32 multiple lines).
std::int64_t attribute_mode_word(const AttributeDialogState& state);
/// The `attdef` parameters of the record, without the point.
nlohmann::json attdef_params(const AttributeDialogState& state);
/// OK of the Attribute Definition dialog: true when the dialog may close.
bool apply_attribute_definition(AppState& app);
void attribute_definition_dialog(AppState& app, UiState& ui, bool& keep_open);
/// Moves the selected row by -1 or +1 when the target lies inside the list.
void move_attribute_row(AttributeDialogState& state, int step);
/// Runs `battorder` with the rows' tags in their order; false with the message kept in
/// the dialog's error when it is refused.
bool apply_attribute_order(AppState& app);
void attribute_order_dialog(AppState& app, UiState& ui, bool& keep_open);

// Insert.
/// Block names the Insert dialog lists: every block not named with a leading '*'.
std::vector<std::string> insertable_block_names(const doc::Drawing& drawing);
/// The picture of a block of the current drawing, from the one kept picture or built now
/// (then kept in its place); none without a document or such a block.
std::shared_ptr<const render::DisplayList> block_preview(AppState& app, std::string_view name);
/// The picture of an Insert dialog row: the kept one, else built now when `build` is set;
/// none when it still has to be built or there is no such block.
std::shared_ptr<const render::DisplayList> block_row_picture(AppState& app, std::string_view name, bool build);
/// A box of `w` by `h` points showing the list fitted with a 12-point margin, or the
/// caption centred when there is nothing to show.
void block_preview_box(const render::DisplayList* list, std::string_view caption, float w, float h);
/// OK of the Insert dialog: true when the dialog may close.
bool insert_from_dialog(AppState& app);
void show_insert_dialog(AppState& app, UiState& ui, bool& keep_open);
/// The "Blocks" window: a button per insertable block, which starts INSERT with that name.
void show_blocks_window(AppState& app, UiState& ui, bool& keep_open);

// Block Attribute Manager.
/// Blocks with attribute definitions, not anonymous, sorted by their ASCII upper-case forms.
std::vector<std::string> attribute_block_names(const doc::Drawing& drawing);
/// References to the block: model space, layouts, the spaces the Block Editor set aside
/// and other blocks' definitions.
std::uint64_t count_block_references(const doc::Drawing& drawing, std::string_view name);
/// `params` with "sync" set to the flag (JSON objects only).
nlohmann::json battman_request(nlohmann::json params, bool sync);
void show_block_attribute_manager(AppState& app, UiState& ui, bool& keep_open);

// Block Editor dialogs.
/// "<Current Drawing>", then the blocks the Block Editor can open sorted by their
/// lower-case forms.
std::vector<std::string> bedit_block_names(const doc::Drawing& drawing);
/// Sorts block names by their full lower-case forms, equal forms in byte order.
void sort_block_names_folded(std::vector<std::string>& names);
/// Makes `block` the name the Edit Block Definition dialog opens on, as the dialog lists
/// it: false when it does not list the block. The canvas reaches it through
/// `ShellServices::edit_block_in_dialog`.
bool edit_block_in_dialog(AppState& app, std::string_view block);
/// Prepares "bedit", "bsaveas" or "bclose": false when the command runs as typed instead.
bool prepare_block_editor_dialog(AppState& app, std::string_view name);
void show_bedit_dialog(AppState& app, UiState& ui, bool& keep_open);
void show_bsaveas_dialog(AppState& app, UiState& ui, bool& keep_open);
void show_bclose_prompt(AppState& app, UiState& ui, bool& keep_open);
/// True once for a document opened from a file whose model space is itself a dynamic
/// block, when no command runs: it is then offered to the Block Editor, in place of any
/// dialog open at the time.
bool offer_authoring_prompt(AppState& app);
void show_authoring_prompt(AppState& app, UiState& ui, bool& keep_open);

// Attribute prompt.
/// The row labels and initial values of a request.
std::vector<std::string> attribute_prompt_labels(const engine::AttributeRequest& request);
std::vector<std::string> attribute_prompt_values(const engine::AttributeRequest& request);
/// Feeds the texts to the running command in order; none when every one was taken, else
/// the complaint to show.
std::optional<std::string> submit_attribute_values(AppState& app, const engine::AttributeRequest& request,
                                                   const std::vector<std::string>& values);
void show_attribute_prompt_dialog(AppState& app);

}  // namespace quodra::ui
