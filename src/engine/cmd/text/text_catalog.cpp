// Catalog list of the text commands.
#include "engine/cmd/text/mtext_call.h"
#include "engine/cmd/text/mtext_command.h"
#include "engine/cmd/text/text_call.h"
#include "engine/cmd/text/text_command.h"
#include "engine/cmd/text/text_family.h"
#include "engine/cmd/text/textedit_call.h"
#include "engine/cmd/text/textedit_command.h"
#include "engine/cmd/text/txt2mtxt_call.h"
#include "engine/session/catalog.h"
#include "engine/session/command_factory.h"

namespace quodra::engine {

// The fields are designated initializers, so they must stay in the order in which CommandSpec
// declares them. `text` has a factory function of its own, which hands the session to the
// TextCommand constructor, while `mtext` goes through the new_command template. In both entries
// the factory serves the interactive run and the handler serves the structured call, so
// argument_text has to follow the handler whenever its arguments change.
QUODRA_CATALOG_LIST std::vector<CommandSpec> text_draw_specs() {
  return {
      CommandSpec{.id = "text", .title = "Single Line Text", .menu_path = {"Draw", "Text", "Single Line Text"},
                  .aliases = {"dt", "dtext"},
                  .argument_text = "{at, text, height?, rotation? (degrees), justify?: "
                                   "L|C|R|M|TL|TC|TR|ML|MC|MR|BL|BC|BR}",
                  .factory = &new_text_command, .precondition = require_document, .handler = text_api, .edits_drawing = true},
      CommandSpec{.id = "mtext", .title = "Multiline Text", .menu_path = {"Draw", "Text", "Multiline Text..."},
                  .aliases = {"t", "mt"},
                  .argument_text = "{at, text, height?, width?, attach?: 1..9 | justify?: TL..BR, rotation?, "
                                   "style?, lineSpacing?, lineSpacingExact?, list?: bullet|number|lower|upper, "
                                   "indent?, firstIndent?, rightIndent?, tabs?: [..], "
                                   "align?: left|center|right|justify|distributed, columns?: {type: static|dynamic, "
                                   "count?, gutter?, height, heights?, reversed?}} (indents and tabs in text heights; "
                                   "width = one column)",
                  .factory = &new_command<MTextCommand>, .precondition = require_document, .handler = mtext_api, .edits_drawing = true},
  };
}

// A list of one, so that a caller can join it like text_draw_specs. No aliases are given, which
// leaves that field at its default. Every argument is optional: with none, the selected texts
// become one MTEXT, taken from top to bottom, one line per text.
QUODRA_CATALOG_LIST std::vector<CommandSpec> text_command_specs() {
  return {
      CommandSpec{.id = "txt2mtxt", .title = "Convert Text to Mtext",
                  .menu_path = {"Tools", "Express Tools", "Convert Text to Mtext"},
                  .argument_text = "{handles? (default the selection; TEXT, and MTEXT when combining), combine? "
                                   "(default true: one MTEXT; false: one per TEXT), sort?: \"topdown\" (default) | "
                                   "\"selection\", wrap? (default false: one line per text)} \u2192 {handles}",
                  .factory = &new_txt2mtxt_command, .precondition = require_document, .handler = txt2mtxt_api,
                  .edits_drawing = true},
  };
}

// A single spec instead of a list, so its caller can place it among commands of another family.
// The two argument forms mirror the branches of textedit_api: an attribute definition needs at
// least one of `tag`, `prompt` and `default`, with `text` read when `default` is absent, and the
// other kinds need `text`.
QUODRA_CATALOG_LIST CommandSpec textedit_command_spec() {
  return CommandSpec{.id = "textedit", .title = "Edit Text...", .menu_path = {"Modify", "Object", "Edit Text..."},
                  .aliases = {"ed", "ddedit"},
                  .argument_text = "{handle, text} (text, mtext, dimension text override); an attribute "
                                   "definition: {handle, tag?, prompt?, default? (or text)}",
                  .factory = &new_command<TexteditCommand>, .precondition = require_document, .handler = textedit_api, .edits_drawing = true};
}

}  // namespace quodra::engine
