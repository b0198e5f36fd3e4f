// Prompt: what a running command asks for next, and the matching of typed text against
// its keyword options.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "doc/handle.h"
#include "geom/types.h"

namespace quodra::engine {

/// One attribute a block reference being placed asks for: its tag, the text shown as its
/// label and the text it starts from.
struct AttributeRequestEntry {
  std::string tag, label, initial;
  friend bool operator==(const AttributeRequestEntry&, const AttributeRequestEntry&) = default;
};
/// The attribute values still to come for the block being inserted, the next first.
struct BlockAttributesRequest {
  std::string block;
  std::vector<AttributeRequestEntry> entries;
  friend bool operator==(const BlockAttributesRequest&, const BlockAttributesRequest&) = default;
};
/// The texts of an attribute definition being made.
struct AttributeDefinitionRequest {
  std::string tag, prompt, default_value;
  friend bool operator==(const AttributeDefinitionRequest&, const AttributeDefinitionRequest&) = default;
};
/// Texts the interface may ask for in one dialog instead of one prompt after another; the
/// answers still arrive as the prompts' text input, in order.
using AttributeRequest = std::variant<BlockAttributesRequest, AttributeDefinitionRequest>;

/// Keywords carry their abbreviation in their capitals and digits ("LAyer", "2Points").
/// What a prompt that wants a file name asks for; the interface may answer it with the
/// system's file dialog, the command line takes the name typed.
struct FileRequest {
  std::string title;           ///< the dialog's title
  std::string suggested_name;  ///< the name (or path) proposed
  std::string extension;       ///< the file type, without the dot ("csv")
  bool save = false;           ///< a file to write, else one to read
  friend bool operator==(const FileRequest&, const FileRequest&) = default;
};

/// A kind of name the answer is chosen from, for which the interface may show a picker
/// beside the command line; the answer still arrives as typed text.
enum class PromptChoice : unsigned char { None, HatchPattern };

struct Prompt {
  std::optional<geom::Vec2> base_point;    // rubber band origin; direct distances run from it
  std::optional<geom::Vec2> second_point;  // set by grip editing
  /// The one grip being stretched: its object's handle and the grip's index.
  std::optional<std::pair<doc::Handle, std::size_t>> grip;
  std::string text;
  std::vector<std::string> keywords;
  std::optional<std::string> default_keyword;  // taken on Enter
  /// The value in force, for the interface to show beside the prompt (HATCH: its pattern);
  /// the command line's text does not include it.
  std::optional<std::string> current_value;

  // Accepted input.
  bool point = false;   // a point, typed or picked
  bool number = false;  // a typed number, distance or angle
  bool text_input = false;  // free text
  bool select = false;  // an object selection ("Select objects")
  bool enter = false;   // an empty answer

  // Display and routing flags.
  bool deferred_snap = false;    // a click with a deferred tangent or perpendicular snap arrives as such
  bool rectangle = false;        // the rubber band is a rectangle
  bool verbatim = false;         // the text is shown alone
  bool literal_text = false;     // the whole answer is taken as text, blanks included
  bool accepts_path = false;     // a freehand stroke
  bool accepts_pick = false;     // a pick is passed whole
  bool request = false;          // the prompt of a LISP or routine input request
  bool no_ortho = false;         // no ortho for a direct distance
  bool no_direct_distance = false;  // a typed number reaches the command as text, not as a point
  bool as_clicked = false;       // a pick is taken where it is clicked: no running snap, grid or tracking
  bool modifiers_at_select = false;  // point modifiers allowed although the text begins with "Select"
  bool no_modifiers = false;     // no point modifiers at all
  bool single_object = false;    // one object only
  bool whole_keywords = false;   // a typed keyword counts only whole or as its short form
  bool exact_keywords = false;   // a typed keyword counts only as listed or as its short form, else it is text
  bool spelled_keywords = false;  // a typed keyword counts only spelled out whole, in any case; else it is text
  std::optional<AttributeRequest> attributes;  // the texts asked may be typed in one dialog
  std::optional<FileRequest> file_request;  // the answer is a file name
  bool confirms_file = false;  // asks to confirm the file just named (replacing it)
  PromptChoice choice = PromptChoice::None;  // the answer names one of these
  friend bool operator==(const Prompt&, const Prompt&) = default;
};

/// A prompt with that text and accepted inputs, and nothing else.
Prompt new_prompt(std::string_view text, bool point, bool number, bool text_input, bool select, bool enter);
Prompt prompt_with_keywords(Prompt prompt, const std::vector<std::string>& keywords);
/// The prompt with `as_clicked` set: the point picks an area (a hatch's internal point),
/// and a snap would move it onto the very boundary it is to lie inside.
Prompt prompt_as_clicked(Prompt prompt);
Prompt prompt_with_default(Prompt prompt, std::string_view keyword);

/// The two spellings a keyword is typed in, both folded to lower case: the whole
/// keyword, and its short form (its capitals and digits in order, or its first
/// character when it has none). Both are empty for an empty keyword.
struct KeywordForms {
  std::string whole;
  std::string short_form;
};
KeywordForms keyword_forms(std::string_view keyword);

/// The keyword the typed text names, as the prompt lists it: the whole word or its
/// short form first, then (unless the prompt takes whole keywords only) an
/// abbreviation at least as long as its last capital.
std::optional<std::string> match_prompt_keyword(const Prompt& prompt, std::string_view typed);

/// Whether the typed text spells the keyword exactly as listed, or is its short form
/// (its capitals and digits, any case).
bool keyword_spelled_as_listed(std::string_view keyword, std::string_view typed);

/// The line the command line shows for a prompt: "Text [Opt1/Opt2] <Default>: ".
std::string prompt_line_text(const Prompt& prompt);
/// Whether a prompt's text is already a whole prompt line: it ends in a colon (blanks and
/// line breaks aside), as a routine's own "Continue [Yes/No]: " does. Such a text is shown
/// as written, with no options, default or colon added to it.
bool prompt_text_is_whole_line(std::string_view text);
/// The options as a prompt line lists them: "[Opt1/Opt2]".
std::string listed_keywords(const std::vector<std::string>& keywords);
/// The text with its closing line breaks dropped: a request written "Name:\n" asks on
/// one line.
std::string_view without_trailing_line_breaks(std::string_view text);

/// Whether point modifiers (from, snap overrides, filters …) apply at this prompt.
bool point_modifiers_apply(const Prompt& prompt);

/// Whether the prompt takes an object picked on the canvas: an object selection, a pick
/// passed whole, one object, or a point prompt that asks to select an object ("Select
/// arc or circle"), where the command looks for the object under the point.
bool prompt_accepts_object_pick(const Prompt& prompt);

}  // namespace quodra::engine
