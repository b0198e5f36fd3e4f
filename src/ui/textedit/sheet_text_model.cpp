/*
 * Edits the characters of one Text or MText entity, held as a document of text, one format per
 * character and one format per paragraph. Typing, deleting and pasting pass through replace, which
 * edits a copy with replace_edit_doc_range, snapshots the old state with remember and then
 * refreshes the decoded characters with sync_chars. Caret movement works on indices into those
 * characters, and the selection lies between anchor and caret, whichever comes first. The document
 * as opened is kept beside the edited one, so that contents can return the stored string untouched
 * when nothing changed.
 */
#include "ui/textedit/sheet_text_model.h"

#include <algorithm>
#include <cmath>

#include "base/utf8.h"
#include "text/text_match.h"

namespace quodra::ui {

namespace {

// The oldest snapshot is dropped once an edit would leave more than this many steps to undo.
constexpr std::size_t kUndoLimit = 200;

// A line feed is not a blank here, so word moves stop at paragraph ends.
bool is_blank(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000 || c == 0xA0; }

// Characters of the private range the document uses for preserved codes would turn into
// those codes when written; control characters other than tab and line feed have no
// place in a text.
bool typeable(char32_t c, bool multiline) {
  if (c >= text::kCodePlaceholder && c < text::kCodePlaceholder + text::kMaxEditCodes) return false;
  if (c == U'\n') return multiline;
  if (c == U'\t') return true;
  return c >= 0x20 && c != 0x7F;
}

std::size_t count_line_feeds(std::u32string_view s) { return std::size_t(std::ranges::count(s, U'\n')); }

}  // namespace

// Expects one format per character. Paragraph formats follow the line feeds: the paragraph that
// holds the start keeps its format, those joined to it lose theirs, and each new one copies it.
// Replacing "\nb\n" in "a\nb\nc" with a single line feed erases the second and third paragraph
// formats and inserts one copy of the first, leaving "a\nc" with two.
bool replace_edit_doc_range(text::MTextEditDoc& doc, std::size_t start, std::size_t end, std::u32string_view insert,
                            const text::CharFormat& format) {
  std::u32string chars = base::utf8_to_u32(doc.text);
  end = std::min(end, chars.size());
  start = std::min(start, end);
  const std::u32string_view old(chars);
  const std::size_t removed_feeds = count_line_feeds(old.substr(start, end - start));
  const std::size_t added_feeds = count_line_feeds(insert);
  const std::size_t new_size = chars.size() - (end - start) + insert.size();
  // Paragraphs number one more than line feeds, hence the >= for feeds against the limit. Both
  // limits are tested before anything is altered, so a refusal leaves the document as it was.
  if (new_size > text::kMaxEditChars || count_line_feeds(old) - removed_feeds + added_feeds >= text::kMaxEditParagraphs)
    return false;
  const std::size_t c = count_line_feeds(old.substr(0, start));
  auto& paras = doc.paragraphs;
  if (c + 1 < paras.size())
    paras.erase(paras.begin() + std::ptrdiff_t(c + 1),
                paras.begin() + std::ptrdiff_t(std::min(paras.size(), c + 1 + removed_feeds)));
  const text::ParagraphFormat copy = paras.empty() ? text::ParagraphFormat{} : paras[std::min(c, paras.size() - 1)];
  paras.insert(paras.begin() + std::ptrdiff_t(std::min(c + 1, paras.size())), added_feeds, copy);
  if (paras.empty()) paras.emplace_back();
  // Formats are matched to characters by position, so the same range goes out of both and the same
  // number of entries comes in.
  doc.formats.erase(doc.formats.begin() + std::ptrdiff_t(start), doc.formats.begin() + std::ptrdiff_t(end));
  doc.formats.insert(doc.formats.begin() + std::ptrdiff_t(start), insert.size(), format);
  chars.replace(start, end - start, insert);
  doc.text = base::u32_to_utf8(chars);
  return true;
}

SheetTextEdit SheetTextEdit::open(const engine::TextEditorState& state, std::string default_font) {
  SheetTextEdit e = open(state);
  // Set in both documents, so the default font is no difference between the opened and the edited
  // one.
  e.opened_.default_font = default_font;
  e.doc_.default_font = std::move(default_font);
  return e;
}

SheetTextEdit SheetTextEdit::open(const engine::TextEditorState& state) {
  SheetTextEdit e;
  e.target_ = state.target;
  e.generation_ = state.generation;
  e.geometry_ = state.geometry;
  if (state.geometry.is<doc::MText>()) {
    e.measures_width_ = state.measured_width;
    if (state.frame && std::isfinite(state.frame->height) && state.frame->height > 0)
      e.box_height_ = state.frame->height;
  }
  if (const doc::MText* m = state.geometry.get_if<doc::MText>()) {
    e.multiline_ = true;
    e.original_ = m->contents;
    e.opened_ = text::parse_mtext_edit_doc(m->contents).doc;
  } else {
    const doc::Text* t = state.geometry.get_if<doc::Text>();
    e.multiline_ = false;
    e.original_ = t ? t->value : std::string();
    e.opened_ = text::mtext_edit_doc_default();
    (void)text::mtext_edit_doc_set_text(e.opened_, e.original_, text::CharFormat{});
  }
  e.doc_ = e.opened_;
  e.sync_chars();
  // The caret starts behind the last character with nothing selected.
  e.caret_ = e.anchor_ = e.last_caret_ = e.chars_.size();
  return e;
}

bool SheetTextEdit::serves(const engine::TextEditorState& state) const {
  return state.target == target_ && state.generation == generation_ &&
         state.geometry.is<doc::MText>() == geometry_.is<doc::MText>();
}

// The caret may stand before the anchor; callers get the lower index first, and equal ends mean no
// selection.
std::pair<std::size_t, std::size_t> SheetTextEdit::selection() const {
  return {std::min(caret_, anchor_), std::max(caret_, anchor_)};
}

// Ends the typing run, so the next character typed starts an undo step of its own. With a
// selection left open, last_caret_ stays where the caret last stood alone, and replace takes its
// format from there.
void SheetTextEdit::move_to(std::size_t index, bool extend) {
  caret_ = std::min(index, chars_.size());
  if (!extend) anchor_ = caret_;
  typing_run_ = false;
  // A chosen format lasts while a selection is drawn out, and ends where the caret stands
  // again with nothing selected.
  if (anchor_ != caret_) return;
  last_caret_ = caret_;
  typing_.reset();
}

void SheetTextEdit::move_left(bool extend, bool word) {
  const auto [a, b] = selection();
  // Without extending, a selection just collapses to its left end; the caret takes no further
  // step.
  if (!extend && a != b) return move_to(a, false);
  std::size_t i = caret_;
  if (word) {
    while (i > 0 && is_blank(chars_[i - 1])) --i;
    while (i > 0 && !is_blank(chars_[i - 1]) && chars_[i - 1] != U'\n') --i;
    // Neither loop moves when the caret stands right behind a line feed, so the word move steps
    // over it. From the end of "ab cd" the loops reach index 3, the start of "cd".
    if (i == caret_ && i > 0) --i;
  } else if (i > 0) {
    --i;
  }
  move_to(i, extend);
}

void SheetTextEdit::move_right(bool extend, bool word) {
  const auto [a, b] = selection();
  if (!extend && a != b) return move_to(b, false);
  std::size_t i = caret_;
  const std::size_t n = chars_.size();
  if (word) {
    while (i < n && !is_blank(chars_[i]) && chars_[i] != U'\n') ++i;
    while (i < n && is_blank(chars_[i])) ++i;
    if (i == caret_ && i < n) ++i;
  } else if (i < n) {
    ++i;
  }
  move_to(i, extend);
}

void SheetTextEdit::move_home(bool extend) {
  std::size_t i = caret_;
  while (i > 0 && chars_[i - 1] != U'\n') --i;
  move_to(i, extend);
}

void SheetTextEdit::move_end(bool extend) {
  std::size_t i = caret_;
  while (i < chars_.size() && chars_[i] != U'\n') ++i;
  move_to(i, extend);
}

// Moves by paragraphs, not by laid-out lines, and keeps the column counted in characters. In
// "abcd\nef\nghij" the caret at 11 has column 3; the paragraph above runs from 5 to 7, so it lands
// on 7, the end of "ef".
void SheetTextEdit::move_up(bool extend) {
  std::size_t start = caret_;
  while (start > 0 && chars_[start - 1] != U'\n') --start;
  if (start == 0) return move_to(0, extend);
  const std::size_t column = caret_ - start;
  std::size_t above = start - 1;
  while (above > 0 && chars_[above - 1] != U'\n') --above;
  move_to(std::min(above + column, start - 1), extend);
}

void SheetTextEdit::move_down(bool extend) {
  std::size_t start = caret_;
  while (start > 0 && chars_[start - 1] != U'\n') --start;
  std::size_t end = caret_;
  while (end < chars_.size() && chars_[end] != U'\n') ++end;
  if (end == chars_.size()) return move_to(end, extend);
  const std::size_t below = end + 1;
  std::size_t below_end = below;
  while (below_end < chars_.size() && chars_[below_end] != U'\n') ++below_end;
  move_to(std::min(below + (caret_ - start), below_end), extend);
}

// Leaves last_caret_ alone, so text typed over the whole takes the format found where the caret
// last stood.
void SheetTextEdit::select_all() {
  anchor_ = 0;
  caret_ = chars_.size();
  typing_run_ = false;
  if (anchor_ == caret_) typing_.reset();
}

void SheetTextEdit::select_word_at(std::size_t index) {
  // A word is a run of letters and digits: punctuation, underscores and blanks end it,
  // and between two words there is nothing to select.
  std::size_t a = std::min(index, chars_.size()), b = a;
  while (a > 0 && text::is_word_char(chars_[a - 1])) --a;
  while (b < chars_.size() && text::is_word_char(chars_[b])) ++b;
  anchor_ = a;
  caret_ = b;
  typing_run_ = false;
  if (a != b) return;
  last_caret_ = a;
  typing_.reset();
}

// Must run before doc_ changes, since it stores the state to go back to. Characters typed in one
// run share the snapshot taken at its first; returning early there leaves no stale redo steps,
// because that first call cleared them and restore ends the run.
void SheetTextEdit::remember(bool typing) {
  if (typing && typing_run_) return;
  undo_.push_back({doc_, caret_, anchor_});
  if (undo_.size() > kUndoLimit) undo_.erase(undo_.begin());
  redo_.clear();
  typing_run_ = typing;
}

// Needed after each change to doc_: the caret code reads chars_, not the UTF-8 text. The revision
// only rises, on undo too, so a layout made for an earlier state is not taken for the current one.
void SheetTextEdit::sync_chars() {
  chars_ = base::utf8_to_u32(doc_.text);
  ++revision_;
}

bool SheetTextEdit::replace(std::size_t start, std::size_t end, std::u32string_view text, bool typing) {
  if (start == end && text.empty()) return true;
  // New characters continue the run they are typed into, unless a format was chosen.
  text::CharFormat format = typing_ ? *typing_ : text::CharFormat{};
  if (!typing_ && !doc_.formats.empty()) {
    // Over a selection the format comes from before the place where the selecting began.
    // take_document can leave last_caret_ past the end, hence the bound.
    const std::size_t at = start == end ? start : std::min(last_caret_, doc_.formats.size());
    format = doc_.formats[at > 0 ? at - 1 : 0];
  }
  // Edits a copy, so a refused edit costs neither an undo step nor the current document.
  text::MTextEditDoc next = doc_;
  if (!replace_edit_doc_range(next, start, end, text, format)) return false;
  remember(typing);
  doc_ = std::move(next);
  sync_chars();
  // Set directly rather than through move_to, which would end the typing run and drop the chosen
  // format after each character.
  caret_ = anchor_ = last_caret_ = start + text.size();
  return true;
}

std::u32string SheetTextEdit::kept_text(std::u32string_view text) const {
  std::u32string kept;
  for (char32_t c : text) {
    // A single line keeps every line break it is given as a space, so text pasted from
    // another line-ending convention keeps its words apart alike; a multiline text
    // breaks its paragraph once for CR LF.
    if ((c == U'\r' || c == U'\n') && !multiline_) {
      kept.push_back(U' ');
      continue;
    }
    if (c == U'\r') continue;
    if (typeable(c, multiline_)) kept.push_back(c);
  }
  return kept;
}

// Input with nothing left to keep counts as done and does not delete the selection.
bool SheetTextEdit::insert(std::u32string_view text) {
  const std::u32string kept = kept_text(text);
  if (kept.empty()) return true;
  const auto [a, b] = selection();
  return replace(a, b, kept, kept.size() == 1 && a == b);
}

// Finds the one changed stretch between the common beginning and end, so characters outside it
// keep their formats and codes.
bool SheetTextEdit::take_plain_text(std::u32string_view text, std::size_t anchor, std::size_t caret) {
  const std::u32string_view old(chars_);
  std::size_t start = 0;
  while (start < old.size() && start < text.size() && old[start] == text[start]) ++start;
  std::size_t tail = 0;
  // The tail may not reach into the common beginning. From "aa" to "aaa" the beginning takes both
  // old characters, the tail is 0, and one "a" is inserted at 2.
  while (tail < old.size() - start && tail < text.size() - start &&
         old[old.size() - 1 - tail] == text[text.size() - 1 - tail])
    ++tail;
  const std::size_t end = old.size() - tail;
  const std::u32string kept = kept_text(text.substr(start, text.size() - start - tail));
  if (!replace(start, end, kept, kept.size() == 1 && start == end)) return false;
  place(anchor, caret);
  return true;
}

void SheetTextEdit::place(std::size_t anchor, std::size_t caret) {
  anchor = std::min(anchor, chars_.size());
  caret = std::min(caret, chars_.size());
  // Returning here keeps the typing run alive when replace already put the caret where it belongs.
  if (anchor == anchor_ && caret == caret_) return;
  move_to(anchor, false);
  move_to(caret, true);
}

bool SheetTextEdit::insert_utf8(std::string_view text) { return insert(base::utf8_to_u32(text)); }

void SheetTextEdit::backspace(bool word) {
  auto [a, b] = selection();
  if (a == b) {
    if (a == 0) return;
    // Selects what is to go, so a character or a word is removed the same way as a selection.
    move_left(true, word);
    std::tie(a, b) = selection();
  }
  (void)replace(a, b, {}, false);
}

void SheetTextEdit::erase_forward(bool word) {
  auto [a, b] = selection();
  if (a == b) {
    if (b == chars_.size()) return;
    move_right(true, word);
    std::tie(a, b) = selection();
  }
  (void)replace(a, b, {}, false);
}

bool SheetTextEdit::new_paragraph() {
  if (!multiline_) return false;
  const auto [a, b] = selection();
  return replace(a, b, U"\n", false);
}

// Serves undo and redo alike: the current state goes onto the other stack before the last one of
// this stack replaces it.
bool SheetTextEdit::restore(std::vector<Snapshot>& from, std::vector<Snapshot>& to) {
  if (from.empty()) return false;
  to.push_back({doc_, caret_, anchor_});
  Snapshot s = std::move(from.back());
  from.pop_back();
  doc_ = std::move(s.doc);
  sync_chars();
  caret_ = s.caret, anchor_ = s.anchor;
  last_caret_ = std::min(s.anchor, s.caret);
  typing_run_ = false;
  typing_.reset();
  return true;
}

// An equal document leaves no undo step; otherwise the caret and anchor are kept, bounded by the
// new length.
bool SheetTextEdit::take_document(text::MTextEditDoc next) {
  if (text::same_edit_doc(next, doc_)) return false;
  remember(false);
  doc_ = std::move(next);
  sync_chars();
  caret_ = std::min(caret_, chars_.size());
  anchor_ = std::min(anchor_, chars_.size());
  return true;
}

// A chosen format wins, then that of the character before the caret, or of the first character at
// the start.
text::CharFormat SheetTextEdit::typing_format() const {
  if (typing_) return *typing_;
  if (doc_.formats.empty()) return {};
  return doc_.formats[std::min(caret_ > 0 ? caret_ - 1 : 0, doc_.formats.size() - 1)];
}

text::CharFormat SheetTextEdit::current_format() const {
  const auto [a, b] = selection();
  if (a == b) return typing_format();
  if (doc_.formats.empty()) return {};
  return doc_.formats[std::min(a, doc_.formats.size() - 1)];
}

void SheetTextEdit::set_typing_format(text::CharFormat format) { typing_ = std::move(format); }

std::size_t SheetTextEdit::current_paragraph() const {
  const std::size_t a = std::min(selection().first, chars_.size());
  const std::size_t feeds = std::size_t(std::count(chars_.begin(), chars_.begin() + std::ptrdiff_t(a), U'\n'));
  return doc_.paragraphs.empty() ? 0 : std::min(feeds, doc_.paragraphs.size() - 1);
}

// A changed width raises the revision, and that new revision is recorded as measured already. The
// same width again raises nothing, so measuring and laying out come to rest.
void SheetTextEdit::set_measured_width(std::optional<double> width) {
  measured_revision_ = revision_;
  if (width && (!std::isfinite(*width) || *width <= 0)) width.reset();
  if (!measures_width_ || measured_width_ == width) return;
  measured_width_ = width;
  measured_revision_ = ++revision_;
}

std::optional<double> SheetTextEdit::height_in_effect() const {
  if (chosen_height_) return chosen_height_;
  if (const doc::MText* m = geometry_.get_if<doc::MText>()) return m->height;
  if (const doc::Text* t = geometry_.get_if<doc::Text>()) return t->height;
  return std::nullopt;
}

void SheetTextEdit::choose_height(double height) {
  if (std::isfinite(height) && height > 0) chosen_height_ = height;
  ++revision_;
}

bool SheetTextEdit::undo() { return restore(undo_, redo_); }
bool SheetTextEdit::redo() { return restore(redo_, undo_); }

std::string SheetTextEdit::selected_text() const {
  const auto [a, b] = selection();
  std::string out;
  for (std::size_t i = a; i < b; ++i) {
    const char32_t c = chars_[i];
    const std::size_t code = c - text::kCodePlaceholder;
    // For characters below the range the subtraction wraps around, so the first test is needed
    // too. A preserved code is copied out as its source text.
    if (c >= text::kCodePlaceholder && code < doc_.codes.size())
      out += doc_.codes[code];
    else
      base::append_utf8(out, c);
  }
  return out;
}

bool SheetTextEdit::changed() const { return !text::same_edit_doc(doc_, opened_); }

std::string SheetTextEdit::contents() const {
  // Gives back the stored string exactly, rather than one written anew from the parsed document.
  if (!changed()) return original_;
  if (!multiline_) return doc_.text;
  return text::splice_mtext_contents(original_, opened_, doc_);
}

// Works on a copy, so geometry_ stays as opened and each call applies the present edits afresh. A
// measured MText without a usable width gets 0.
doc::EntityKind SheetTextEdit::geometry() const {
  doc::EntityKind kind = geometry_;
  if (doc::MText* m = kind.get_if<doc::MText>()) {
    m->contents = contents();
    if (chosen_height_) m->height = *chosen_height_;
    if (measures_width_) m->width = measured_width_.value_or(0.0);
  }
  else if (doc::Text* t = kind.get_if<doc::Text>())
    t->value = contents();
  return kind;
}

}  // namespace quodra::ui
