// The text being edited in place on the canvas: its edit document, the caret and the
// selection, the editing operations the keyboard and the pointer drive, the editor's own
// undo, and the contents to store. No toolkit code: the canvas side lives beside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "doc/entity/entity.h"
#include "engine/session/command.h"
#include "text/mtext_edit_doc.h"

namespace quodra::ui {

/// Invariant: caret and anchor lie within [0, size()]; `chars_` mirrors the document's
/// text as code points, so every index is a character index.
class SheetTextEdit {
 public:
  /// Opens the editor a command offers: a Text's value or an MText's contents.
  static SheetTextEdit open(const engine::TextEditorState& state);
  /// The same, with the font the text's style stands for as the document's default font,
  /// which is written out for bold or italic runs that name no font.
  static SheetTextEdit open(const engine::TextEditorState& state, std::string default_font);

  std::optional<doc::Handle> target() const { return target_; }
  std::uint64_t generation() const { return generation_; }
  bool multiline() const { return multiline_; }
  /// Whether this editor still serves the offered state (same object, same content).
  bool serves(const engine::TextEditorState& state) const;

  std::size_t size() const { return chars_.size(); }
  const std::u32string& chars() const { return chars_; }
  std::size_t caret() const { return caret_; }
  std::size_t anchor() const { return anchor_; }
  /// Start and end of the selection, ordered; empty when caret == anchor.
  std::pair<std::size_t, std::size_t> selection() const;

  void move_to(std::size_t index, bool extend);
  void move_left(bool extend, bool word);
  void move_right(bool extend, bool word);
  void move_home(bool extend);  ///< start of the paragraph
  void move_end(bool extend);   ///< end of the paragraph
  void move_up(bool extend);    ///< same column in the paragraph above
  void move_down(bool extend);
  void select_all();
  /// The word around an index: the run of letters and digits it touches (none beside it:
  /// nothing is selected).
  void select_word_at(std::size_t index);

  /// Replaces the selection with the text; the new characters take the format of the
  /// character before them. Line feeds stay only in a multiline text, and characters
  /// that would stand for preserved codes are dropped. False when the text would pass
  /// the document's limits (nothing changes then).
  bool insert(std::u32string_view text);
  bool insert_utf8(std::string_view text);
  void backspace(bool word);
  void erase_forward(bool word);
  /// A paragraph break in a multiline text; false (nothing done) in a single-line one.
  bool new_paragraph();
  /// Takes the plain text as the keyboard's field left it: the part that differs between
  /// the common start and end is replaced as `insert` would put it there, then the
  /// selection runs from `anchor` to `caret`. False (nothing changes) past the limits.
  bool take_plain_text(std::u32string_view text, std::size_t anchor, std::size_t caret);
  /// The selection from `anchor` to the caret; nothing happens when it stands there already.
  void place(std::size_t anchor, std::size_t caret);

  bool undo();
  bool redo();

  /// The format new characters get: the one chosen while nothing was selected (it lasts
  /// until the caret moves), else the format of the character before the caret.
  text::CharFormat typing_format() const;
  /// The format the formatting controls show: the typing format, or with a selection
  /// the format of its first character.
  text::CharFormat current_format() const;
  void set_typing_format(text::CharFormat format);
  /// The paragraph holding the start of the selection.
  std::size_t current_paragraph() const;
  /// Changes formats or paragraphs of the document as one undo step; false (nothing
  /// kept) when the change left the document as it was.
  template <class F>
  bool change_document(F&& change) {
    text::MTextEditDoc next = doc_;
    change(next);
    return take_document(std::move(next));
  }
  /// A new text height of the whole object (none: the height it was opened with).
  std::optional<double> chosen_height() const { return chosen_height_; }
  /// The height of the frame the command placing a new multiline text drew (none for
  /// other texts).
  std::optional<double> box_height() const { return box_height_; }
  /// A new multiline text whose width follows its contents: the width measured for the
  /// content of `measured_revision` (none while it shows nothing; it is then as wide as
  /// an empty text's frame).
  bool measures_width() const { return measures_width_; }
  std::optional<double> measured_width() const { return measured_width_; }
  std::uint64_t measured_revision() const { return measured_revision_; }
  void set_measured_width(std::optional<double> width);
  /// The height the text is shown and stored at: the chosen one, else its own (for a new
  /// text the current text height, whatever the box dragged for it); none for kinds
  /// without a height.
  std::optional<double> height_in_effect() const;
  /// Changed, or given a new height: what leaving the edit would lose.
  bool edited() const { return changed() || chosen_height_.has_value(); }
  void choose_height(double height);

  /// The plain text of the selection, preserved codes written as they stood.
  std::string selected_text() const;
  bool changed() const;
  /// What the command stores: a Text's value, or the MText contents with the user's own
  /// codes kept byte for byte outside the edit.
  std::string contents() const;
  /// The edited object as it will be stored.
  doc::EntityKind geometry() const;
  const doc::EntityKind& opened_geometry() const { return geometry_; }
  const text::MTextEditDoc& document() const { return doc_; }
  /// Counts changes, so that caches of the laid-out text know when to renew.
  std::uint64_t revision() const { return revision_; }

 private:
  struct Snapshot {
    text::MTextEditDoc doc;
    std::size_t caret = 0, anchor = 0;
  };
  bool replace(std::size_t start, std::size_t end, std::u32string_view text, bool typing);
  std::u32string kept_text(std::u32string_view text) const;
  void remember(bool typing);
  /// Takes the latest state off `from`, keeping the present one on `to`.
  bool restore(std::vector<Snapshot>& from, std::vector<Snapshot>& to);
  bool take_document(text::MTextEditDoc next);
  void sync_chars();

  std::optional<doc::Handle> target_;
  std::uint64_t generation_ = 0;
  bool multiline_ = false;
  doc::EntityKind geometry_;
  std::string original_;         // the value or contents as opened
  text::MTextEditDoc opened_;    // parsed from original_
  text::MTextEditDoc doc_;       // as edited
  std::u32string chars_;
  std::size_t caret_ = 0, anchor_ = 0;
  std::vector<Snapshot> undo_, redo_;
  bool typing_run_ = false;  // consecutive typed characters undo together
  std::optional<text::CharFormat> typing_;
  // Where the caret last stood with nothing selected: text typed over a selection takes
  // the format of the character before it, as it would have had the caret not moved.
  std::size_t last_caret_ = 0;
  std::optional<double> chosen_height_;
  std::optional<double> box_height_;
  bool measures_width_ = false;
  std::optional<double> measured_width_;
  std::uint64_t measured_revision_ = ~std::uint64_t{0};
  std::uint64_t revision_ = 0;
};

/// Replaces characters [start, end) of the document by `text`, each new character with
/// `format`, keeping the paragraph format where the change starts (new paragraphs copy
/// it). False, with the document unchanged, past 100000 characters or 19999 line feeds.
bool replace_edit_doc_range(text::MTextEditDoc& doc, std::size_t start, std::size_t end, std::u32string_view text,
                            const text::CharFormat& format);

}  // namespace quodra::ui
