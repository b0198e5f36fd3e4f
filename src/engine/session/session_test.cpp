// The command road: typed starts, input routing, transparent commands, ending and
// cancelling, structured calls with rollback, command lines and scripts.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <algorithm>
#include <functional>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <tuple>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/header_vars.h"
#include "doc/entity/transform.h"
#include "engine/files/temp_dir_for_tests.h"
#include "engine/session/operations.h"
#include "engine/session/script_watch.h"
#include "engine/views/view_requests.h"
#include "render/paper_sizes.h"

namespace quodra::engine {
namespace {

using doc::Handle;

// LINE: pairs of points make lines; Enter ends.
class LineCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "LINE"; }
  Prompt prompt(Session&) override {
    Prompt p = new_prompt(first_ ? "Specify next point" : "Specify first point", true, false, false, false, true);
    p.base_point = first_;
    if (first_) p.keywords = {"Undo"};
    return p;
  }
  StepResult input(Session& s, const CommandInput& in) override {
    if (std::holds_alternative<CommandInput::Enter>(in.v)) return Step::Done;
    if (auto* k = std::get_if<CommandInput::Keyword>(&in.v)) {
      if (k->text == "Undo") undos++;
      return Step::Continue;
    }
    auto* p = std::get_if<CommandInput::Point>(&in.v);
    if (!p) return std::unexpected(CommandError::message("Point or option keyword required."));
    geom::Vec2 q{p->x, p->y};
    if (first_) {
      DocumentSlot& doc = *s.current_document();
      doc::Drawing& d = doc::drawing_make_mut(doc.drawing);
      (void)doc::add_entity(d, doc::Space::model(), doc::default_common(),
                            doc::Line{{first_->x, first_->y, 0}, {q.x, q.y, 0}});
    }
    first_ = q;
    return Step::Continue;
  }
  static inline int undos = 0;

 private:
  std::optional<geom::Vec2> first_;
};

// A transparent view command that ends on Enter.
class ZoomCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "ZOOM"; }
  Prompt prompt(Session&) override { return new_prompt("Specify corner of window", true, false, false, false, true); }
  StepResult input(Session&, const CommandInput& in) override {
    return std::holds_alternative<CommandInput::Cancel>(in.v) ? Step::Cancel : Step::Done;
  }
};

// SELECT: collects one selection and ends.
class SelectCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "SELECT"; }
  Prompt prompt(Session&) override { return new_prompt("Select objects", true, false, false, true, true); }
  StepResult input(Session& s, const CommandInput& in) override {
    if (auto* h = std::get_if<CommandInput::Handles>(&in.v)) {
      set_selection(s, h->handles);
      return Step::Continue;
    }
    return Step::Done;
  }
};

// NOTE: asks for one text, edited in place, and makes it an MText.
class NoteCommand : public InteractiveCommand {
 public:
  std::string_view name() const override { return "NOTE"; }
  Prompt prompt(Session&) override { return new_prompt("Enter text", false, false, true, false, true); }
  StepResult input(Session&, const CommandInput& in) override {
    return std::holds_alternative<CommandInput::Cancel>(in.v) ? Step::Cancel : Step::Continue;
  }
  std::optional<TextEditorState> text_editor(Session&) override {
    return TextEditorState{.geometry = doc::MText{}, .multiline = true};
  }
  StepResult text_input(Session& s, std::string_view text, std::optional<double>) override {
    doc::MText m;
    m.contents = std::string(text);
    (void)doc::add_entity(doc::drawing_make_mut(s.current_document()->drawing), doc::Space::model(),
                          doc::default_common(), std::move(m));
    return Step::Done;
  }
};

HandlerResult move_handler(Session& s, const Json& args) {
  DocumentSlot& doc = *s.current_document();
  doc::Drawing& d = doc::drawing_make_mut(doc.drawing);
  double dx = args.value("dx", 0.0);
  std::vector<Handle> handles;
  d.model.for_each([&](const doc::Entity& e) { handles.push_back(e.handle); });
  for (Handle h : handles)
    if (doc::Entity* e = d.model.edit(h)) doc::transform_entity(e->kind, geom::Affine2::translation(dx, 0));
  return Json{{"moved", handles.size()}};
}

HandlerResult boom_handler(Session& s, const Json&) {
  DocumentSlot& doc = *s.current_document();
  doc::Drawing& d = doc::drawing_make_mut(doc.drawing);
  (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Circle{{0, 0, 0}, 1});
  set_selection(s, {Handle{0x999}});
  throw std::runtime_error("index out of range");
}

HandlerResult scale_handler(Session& s, const Json& args) {
  DocumentSlot& doc = *s.current_document();
  doc::Drawing& d = doc::drawing_make_mut(doc.drawing);
  double f = args.value("factor", 1.0);
  std::vector<Handle> handles;
  d.model.for_each([&](const doc::Entity& e) { handles.push_back(e.handle); });
  for (Handle h : handles)
    if (doc::Entity* e = d.model.edit(h)) doc::transform_entity(e->kind, geom::Affine2::scaling(f, f));
  return Json(nullptr);
}

HandlerResult regen_handler(Session&, const Json&) { return Json("Regenerating model."); }

const Catalog& test_catalog() {
  static const Catalog c = make_catalog({
      CommandSpec{.id = "line", .title = "Line", .aliases = {"l"},
                  .factory = [](Session&) -> std::expected<CommandPtr, CommandError> { return std::make_unique<LineCommand>(); },
                  .precondition = require_document, .edits_drawing = true},
      CommandSpec{.id = "zoom", .title = "Zoom", .aliases = {"z"},
                  .factory = [](Session&) -> std::expected<CommandPtr, CommandError> { return std::make_unique<ZoomCommand>(); },
                  .precondition = require_document, .transparent = true},
      CommandSpec{.id = "note", .title = "Note",
                  .factory = [](Session&) -> std::expected<CommandPtr, CommandError> { return std::make_unique<NoteCommand>(); },
                  .precondition = require_document, .edits_drawing = true},
      CommandSpec{.id = "select", .title = "Select",
                  .factory = [](Session&) -> std::expected<CommandPtr, CommandError> { return std::make_unique<SelectCommand>(); },
                  .precondition = require_document},
      CommandSpec{.id = "regen", .title = "Regen", .aliases = {"re"}, .precondition = require_document,
                  .handler = regen_handler},
      CommandSpec{.id = "move", .title = "Move", .aliases = {"m"}, .precondition = require_document,
                  .handler = move_handler, .edits_drawing = true},
      CommandSpec{.id = "scale", .title = "Scale", .precondition = require_document, .handler = scale_handler,
                  .edits_drawing = true},
      CommandSpec{.id = "boom", .title = "Boom", .precondition = require_document, .handler = boom_handler,
                  .edits_drawing = true},
      CommandSpec{.id = "options", .title = "Options...", .precondition = always_ok, .handler = regen_handler},
      CommandSpec{.id = "helix", .title = "Helix", .handler = regen_handler},
  });
  return c;
}

Session session_with_drawing() {
  Session s = new_session();
  s.catalog = &test_catalog();
  new_drawing_document(s, false);
  return s;
}

std::size_t entity_count(const Session& s) { return s.current_document()->drawing->model.count(); }

TEST(CommandError, TextForms) {
  struct Case { CommandError e; const char* text; };
  const Case cases[] = {
      {CommandError::unknown_command("FOO"), "unknown command `FOO`"},
      {CommandError::not_available("zoom", "no drawing open"), "command `zoom` is not available right now: no drawing open"},
      {CommandError::invalid_params("move", "bad"), "invalid parameters for `move`: bad"},
      {CommandError::no_active_document(), "no active document"},
      {CommandError::message(""), ""},
      {CommandError::internal("script", "M"),
       "internal error in `script` (the script stopped there; the lines before it stay done): M"},
      {CommandError::internal("Script", "M"), "internal error in `Script` (the drawing was kept as it was): M"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.e.text(), c.text);
}

TEST(Catalog, LookupsAndClasses) {
  const Catalog& c = test_catalog();
  EXPECT_EQ(find_command(c, "HELIX"), nullptr);  // supplied, but never offered
  ASSERT_EQ(c.withheld.size(), 1u);
  EXPECT_EQ(c.withheld[0].id, "helix");
  for (std::string_view id : {"helix", "3DPoly", "3dorbit"}) EXPECT_TRUE(is_withheld_command(id)) << id;
  for (std::string_view id : {"helix2", "3dpolyline", "line"}) EXPECT_FALSE(is_withheld_command(id)) << id;
  ASSERT_NE(find_command(c, "Line"), nullptr);
  EXPECT_EQ(find_command(c, "l"), nullptr);  // aliases are not ids
  EXPECT_EQ(resolve_command_alias(c, "Z"), "zoom");
  EXPECT_EQ(resolve_command_alias(c, "FOO"), "foo");
  set_user_alias("ll", "line");
  EXPECT_EQ(resolve_command_alias(c, "LL"), "line");
  set_user_alias("move", "line");  // an id always wins over an alias spelt the same
  EXPECT_EQ(resolve_command_alias(c, "move"), "move");
  clear_user_aliases();

  struct Case { const char* id; std::optional<CommandClass> cls; };
  for (Case k : {Case{"LINE", CommandClass::Ordinary}, Case{"razivoduz.pick", CommandClass::Ordinary},
                 Case{"radius.measure", CommandClass::Ordinary}, Case{"-layer", std::nullopt},
                 Case{"-vports", CommandClass::Ordinary}, Case{"-xref", CommandClass::FileAccess},
                 Case{"options", CommandClass::SessionControl}, Case{"U", CommandClass::UndoRedo},
                 Case{"", std::nullopt}, Case{"appload", CommandClass::FileAccess},
                 // Catalog commands in no class: the assistant may not run them.
                 Case{"minsert", std::nullopt}, Case{"-plot", std::nullopt},
                 Case{"layerstate.export", std::nullopt}, Case{"layerstate.import", std::nullopt}})
    EXPECT_EQ(command_class(k.id), k.cls) << k.id;
}

TEST(Prompt, KeywordMatching) {
  Prompt p = prompt_with_keywords(new_prompt("Enter an option", false, false, false, false, true),
                                  {"LAyer", "LType", "Color", "eXit", "2Points", "?"});
  struct Case { const char* typed; std::optional<std::string> kw; };
  const Case cases[] = {{"la", "LAyer"}, {" LA ", "LAyer"}, {"lay", "LAyer"}, {"l", std::nullopt},
                        {"lt", "LType"}, {"c", "Color"}, {"color", "Color"}, {"x", "eXit"},
                        {"e", std::nullopt}, {"ex", "eXit"}, {"2p", "2Points"}, {"2", std::nullopt},
                        {"2poi", "2Points"}, {"?", "?"}, {"layers", std::nullopt}, {"", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(match_prompt_keyword(p, c.typed), c.kw) << c.typed;
  // The first option that matches either way wins: a later option typed out in full does
  // not take an earlier option's short form, and the same short form goes to the first.
  struct Clash { std::vector<std::string> keywords; const char* typed; const char* kw; };
  for (const Clash& c : {Clash{{"eXit", "X"}, "x", "eXit"}, Clash{{"Undo", "u"}, "u", "Undo"},
                         Clash{{"X", "eXit"}, "x", "X"}, Clash{{"Plot", "Pen"}, "p", "Plot"}}) {
    const Prompt clash = prompt_with_keywords(new_prompt("Enter an option", false, false, false, false, true), c.keywords);
    EXPECT_EQ(match_prompt_keyword(clash, c.typed), c.kw) << c.typed;
  }

  struct Forms { const char* keyword; const char* whole; const char* short_form; };
  for (const Forms& f : {Forms{"2Points", "2points", "2p"}, Forms{"width", "width", "w"}, Forms{"", "", ""}}) {
    const KeywordForms got = keyword_forms(f.keyword);
    EXPECT_EQ(got.whole, f.whole) << f.keyword;
    EXPECT_EQ(got.short_form, f.short_form) << f.keyword;
  }

  EXPECT_EQ(prompt_line_text(p), "Enter an option or [LAyer/LType/Color/eXit/2Points/?]:");
  Prompt q = prompt_with_default(prompt_with_keywords(new_prompt("Specify fourth point", true, false, false, false, true), {}), "exit");
  EXPECT_EQ(prompt_line_text(q), "Specify fourth point <exit>:");
  Prompt r = prompt_with_keywords(new_prompt("Name?", false, false, true, false, true), {"List"});
  EXPECT_EQ(prompt_line_text(r), "Name? [List]:");
  Prompt o = prompt_with_keywords(new_prompt("Select nested objects to copy or", true, false, false, false, true), {"Settings"});
  EXPECT_EQ(prompt_line_text(o), "Select nested objects to copy or [Settings]:");
  // Options the text already shows are not added a second time.
  Prompt shown = prompt_with_keywords(new_prompt("Enter a style name, [?] or <select dimension>", false, false, true,
                                                 false, true), {"?"});
  EXPECT_EQ(prompt_line_text(shown), "Enter a style name, [?] or <select dimension>:");
  Prompt bare = prompt_with_keywords(new_prompt("", false, false, true, false, true), {"Yes", "No"});
  EXPECT_EQ(prompt_line_text(bare), "[Yes/No]:");
  // A routine's prompt written whole is shown once, as written.
  Prompt whole = prompt_with_keywords(new_prompt("Value or [Yes/No]: ", false, false, true, false, true), {"Yes", "No"});
  EXPECT_EQ(prompt_line_text(whole), "Value or [Yes/No]:");
  Prompt asked = prompt_with_default(new_prompt("Radius <2.5>: \n", false, true, false, false, true), "5");
  EXPECT_EQ(prompt_line_text(asked), "Radius <2.5>:");
}

TEST(History, EchoKeepsTheNewestLines) {
  Session s = new_session();
  session_echo(s, "");
  session_echo(s, "a\n");
  session_echo(s, "a\n\nb");
  session_echo(s, "x\r\ny");
  EXPECT_EQ(s.history, (std::vector<std::string>{"", "a", "a", "", "b", "x", "y"}));

  Session big = new_session();
  std::string block;
  for (int i = 0; i < 6000; ++i) block += std::to_string(i) + "\n";
  session_echo(big, block);
  ASSERT_EQ(big.history.size(), 5000u);
  EXPECT_EQ(big.history.front(), "1000");
  session_echo(big, "one more");
  ASSERT_EQ(big.history.size(), 4000u);
  EXPECT_EQ(big.history.back(), "one more");

  Session mid = new_session();
  for (int i = 0; i < 4990; ++i) mid.history.push_back("old");
  std::string block2;
  for (int i = 0; i < 4500; ++i) block2 += "new\n";
  session_echo(mid, block2);
  EXPECT_EQ(mid.history.size(), 4500u);
  EXPECT_EQ(mid.history.front(), "new");
}

TEST(History, RecentCommandIds) {
  Session s = session_with_drawing();
  for (const char* l : {"Command: LINE", "Command: ZOOM", "Command: LINE", "Command:LINE", "Command: FOO"})
    session_echo(s, l);
  EXPECT_EQ(recent_command_ids(s, 5), (std::vector<std::string>{"line", "zoom"}));
  EXPECT_EQ(recent_command_ids(s, 1), (std::vector<std::string>{"line"}));
}

TEST(Session, SelectionAndDocuments) {
  Session s = new_session();
  EXPECT_FALSE(current_space(s).has_value());
  set_selection(s, {Handle{5}, Handle{5}});
  EXPECT_TRUE(selection_handles(s).empty());
  new_drawing_document(s, false);
  set_selection(s, {Handle{3}, Handle{7}, Handle{3}, Handle{9}, Handle{7}});
  EXPECT_EQ(selection_handles(s), (std::vector<Handle>{Handle{3}, Handle{7}, Handle{9}}));
  EXPECT_EQ(s.current_document()->title, "Drawing1");
  new_drawing_document(s, true);
  EXPECT_EQ(s.current_document()->title, "Drawing2");
  EXPECT_EQ(current_view(*s.current_document()).height, 297);
  EXPECT_NE(s.documents[0].id, s.documents[1].id);
  EXPECT_FALSE(s.documents[1].modified());
}

// With the standard font the headless programs give, a new drawing's Standard text style
// takes it; without it the style keeps its own. Either way its sheets take the drawing's
// default paper: a metric drawing never starts on inch paper.
TEST(Session, NewDrawingWithTheStandardFont) {
  struct Case {
    bool metric;
    const char* font;
    const char* style_font;
    const char* paper;
  };
  for (const Case& c : {Case{true, "arial.ttf", "arial.ttf", "ISO A4 (210.00 x 297.00 MM)"},
                        Case{false, "arial.ttf", "arial.ttf", "ANSI A (8.50 x 11.00 Inches)"},
                        Case{true, "", "Vantel Stroke", "ISO A4 (210.00 x 297.00 MM)"},
                        Case{false, "", "Vantel Stroke", "ANSI A (8.50 x 11.00 Inches)"}}) {
    Session s = new_session();
    new_drawing_document(s, c.metric, c.font);
    const doc::Drawing& d = *s.current_document()->drawing;
    EXPECT_EQ(d.text_styles.front().font, c.style_font) << c.metric << c.font;
    ASSERT_EQ(d.layouts.size(), 2u);
    for (const doc::DrawingLayout& l : d.layouts) EXPECT_EQ(l.plot_settings.paper, c.paper) << c.metric << c.font;
    EXPECT_FALSE(s.current_document()->modified());
  }
}

TEST(CommandRoad, TypedWordStartsAndInputsReachTheCommand) {
  Session s = new_session();
  s.catalog = &test_catalog();
  auto refused = start_command(s, "line");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().text(), "command `line` is not available right now: no drawing open");
  EXPECT_EQ(start_command(s, "  frobnicate ").error(), CommandError::unknown_command("frobnicate"));
  EXPECT_EQ(start_command(s, "'").error(), CommandError::unknown_command(""));

  new_drawing_document(s, false);
  ASSERT_TRUE(start_command(s, "_L").has_value());  // alias, with the leading underscore dropped
  EXPECT_EQ(s.history.back(), "Command: LINE");
  EXPECT_EQ(prompt_line(s), "LINE Specify first point:");
  DrawingPtr before = s.current_document()->drawing;
  ASSERT_TRUE(submit_input(s, CommandInput::point(0, 0)).has_value());
  ASSERT_TRUE(submit_input(s, CommandInput::point(10, 0)).has_value());
  ASSERT_TRUE(submit_input(s, CommandInput::point(10, 10)).has_value());
  EXPECT_EQ(entity_count(s), 2u);
  // A step error is echoed and the command keeps running.
  ASSERT_TRUE(submit_input(s, CommandInput::text("nonsense")).has_value());
  EXPECT_EQ(s.history.back(), "Point or option keyword required.");
  ASSERT_TRUE(s.running.has_value());
  ASSERT_TRUE(submit_input(s, CommandInput::enter()).has_value());
  EXPECT_FALSE(s.running.has_value());
  // One undo step for the whole command, holding the drawing from before it.
  ASSERT_EQ(s.current_document()->undo.steps.size(), 1u);
  EXPECT_EQ(s.current_document()->undo.steps[0].label, "Line");
  EXPECT_EQ(s.current_document()->undo.steps[0].drawing, before);
  EXPECT_TRUE(s.current_document()->modified());
  // Enter on an idle line repeats the last command.
  ASSERT_TRUE(submit_input(s, CommandInput::enter()).has_value());
  EXPECT_EQ(s.history.back(), "Command: LINE");
  EXPECT_TRUE(s.running.has_value());
}

// A start is echoed and repeated under the entry it starts, a variant with its suffix, so
// that the history tells the variants apart; a command without a label of its own is
// prompted under the name the user knows.
TEST(CommandRoad, StartsEchoTheEntryTheyStart) {
  Session s = new_session();  // with every family's commands
  new_drawing_document(s, false);
  const struct {
    const char* what;
    std::function<Outcome(Session&)> start;
    const char* echo;
    const char* repeat;
    const char* prompt;
  } cases[] = {
      {"a variable typed as a command", [](Session& x) { return start_command(x, "dimscale"); }, "SETVAR", "setvar",
       "SETVAR Enter new value for DIMSCALE"},
      {"a variant of ARC", [](Session& x) { return start_command(x, "arc.cse"); }, "ARC.CSE", "arc.cse", "ARC "},
      {"a variant of ZOOM", [](Session& x) { return start_command(x, "Zoom.Window"); }, "ZOOM.WINDOW", "zoom.window",
       "ZOOM "},
      {"radius of MEASUREGEOM", [](Session& x) { return start_command(x, "radius.measure"); }, "RADIUS.MEASURE",
       "radius.measure", "MEASUREGEOM "},
      {"angle of MEASUREGEOM", [](Session& x) { return start_command(x, "angle.measure"); }, "ANGLE.MEASURE",
       "angle.measure", "MEASUREGEOM "},
      {"volume of MEASUREGEOM", [](Session& x) { return start_command(x, "volume.measure"); }, "VOLUME.MEASURE",
       "volume.measure", "MEASUREGEOM "},
      {"ID for a dialog's point", [](Session& x) { return start_command_as(x, "id", "insert"); }, "INSERT", "insert",
       "INSERT "},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(c.start(s).has_value()) << c.what;
    EXPECT_EQ(s.history.back(), std::string("Command: ") + c.echo) << c.what;
    EXPECT_EQ(s.repeat_command, c.repeat) << c.what;
    ASSERT_TRUE(s.running) << c.what;
    EXPECT_TRUE(prompt_line(s).starts_with(c.prompt)) << c.what << ": " << prompt_line(s);
    cancel_command(s);
  }
  // The recent commands read the variants back from those lines.
  EXPECT_EQ(recent_command_ids(s, 10), (std::vector<std::string>{"insert", "volume.measure", "angle.measure",
                                                                  "radius.measure", "zoom.window", "arc.cse", "setvar"}));

  // The variable's value is set, and the script's blank line, an Enter, starts SETVAR
  // again, asking for a name.
  ASSERT_TRUE(run_script(s, "DIMSCALE 50\n\n").has_value());
  EXPECT_EQ(doc::header_value_as_real(*doc::header_var(s.current_document()->drawing->header, "DIMSCALE")), 50);
  EXPECT_EQ(s.history.back(), "Command: SETVAR");
  EXPECT_TRUE(prompt_line(s).starts_with("SETVAR Enter variable name")) << prompt_line(s);
  cancel_command(s);

  // clayer names the call that makes a layer current, before the variable of that name:
  // the call runs with no arguments and refuses, and the current layer stays.
  doc::ensure_layer(doc::drawing_make_mut(s.current_document()->drawing), "WIRES");
  Outcome clayer = start_command(s, "CLAYER");
  ASSERT_FALSE(clayer.has_value());
  EXPECT_EQ(clayer.error().text(), "invalid parameters for `layer.current`: `name` is required");
  EXPECT_EQ(s.history.back(), "Command: LAYER.CURRENT");
  EXPECT_FALSE(s.running);
  EXPECT_EQ(doc::header_text_or(s.current_document()->drawing->header, "CLAYER", ""), "0");
  ASSERT_TRUE(run_script(s, "SETVAR CLAYER WIRES ").has_value());
  EXPECT_EQ(doc::header_text_or(s.current_document()->drawing->header, "CLAYER", ""), "WIRES");
}

TEST(CommandRoad, TransparentCommandsSuspendOneLevel) {
  Session s = session_with_drawing();
  ASSERT_TRUE(start_command(s, "line").has_value());
  ASSERT_TRUE(start_command(s, "'zoom").has_value());
  EXPECT_EQ(s.history.back(), ">>ZOOM");
  EXPECT_TRUE(s.suspended.has_value());
  EXPECT_EQ(prompt_line(s), ">>ZOOM Specify corner of window:");
  ASSERT_TRUE(start_command(s, "'z").has_value());
  EXPECT_EQ(s.history.back(), "A transparent command is already in progress.");
  ASSERT_TRUE(submit_input(s, CommandInput::enter()).has_value());
  EXPECT_EQ(s.history.back(), "Resuming LINE command.");
  EXPECT_EQ(s.running->name, "line");

  // Esc during the transparent command ends it quietly, then the outer one takes the Esc.
  ASSERT_TRUE(start_command(s, "'zoom").has_value());
  handle_escape(s);
  EXPECT_FALSE(s.running.has_value());
  EXPECT_FALSE(s.suspended.has_value());
  EXPECT_EQ(s.history.back(), "*Cancel*");
  EXPECT_EQ(std::count(s.history.begin(), s.history.end(), "*Cancel*"), 1);

  // A word of the running command's own "Undo" keyword goes to it instead of UNDO.
  ASSERT_TRUE(start_command(s, "zoom").has_value());  // not transparent without a running command
  EXPECT_EQ(s.history.back(), "Command: ZOOM");
  handle_escape(s);
  // Esc with nothing running empties the selection and says nothing.
  set_selection(s, {Handle{1}});
  std::size_t lines = s.history.size();
  handle_escape(s);
  EXPECT_TRUE(selection_handles(s).empty());
  EXPECT_EQ(s.history.size(), lines);
}

TEST(CommandRoad, EnterDuringAZoomOverTextEditedInPlaceCommitsTheText) {
  Session s = session_with_drawing();
  ASSERT_TRUE(start_command(s, "note").has_value());
  ASSERT_TRUE(start_command(s, "'zoom").has_value());
  set_pending_edited_text(s, "Hello there");
  const std::size_t lines = s.history.size();
  ASSERT_TRUE(submit_input(s, CommandInput::enter()).has_value());
  EXPECT_FALSE(s.running.has_value()) << "the zoom ends and NOTE takes the text";
  EXPECT_FALSE(s.suspended.has_value());
  EXPECT_FALSE(s.pending_edit_text.has_value());
  ASSERT_EQ(entity_count(s), 1u);
  s.current_document()->drawing->model.for_each(
      [](const doc::Entity& e) {
        ASSERT_TRUE(e.kind.is<doc::MText>());
        EXPECT_EQ(e.kind.get_if<doc::MText>()->contents, "Hello there");
      });
  EXPECT_EQ(s.history.size(), lines) << "the zoom ends without a resume line";

  // With nothing typed in the editor, Enter is the zoom's own and the text prompt comes back.
  ASSERT_TRUE(start_command(s, "note").has_value());
  ASSERT_TRUE(start_command(s, "'zoom").has_value());
  ASSERT_TRUE(submit_input(s, CommandInput::enter()).has_value());
  EXPECT_EQ(s.history.back(), "Resuming NOTE command.");
  ASSERT_TRUE(s.running.has_value());
  EXPECT_EQ(s.running->name, "note");
  EXPECT_EQ(entity_count(s), 1u);
}

TEST(CommandRoad, NewCommandCancelsTheRunningOne) {
  Session s = session_with_drawing();
  ASSERT_TRUE(start_command(s, "line").has_value());
  ASSERT_TRUE(start_command(s, "'line").has_value());  // LINE may not run transparently
  EXPECT_EQ(s.history[s.history.size() - 2], "*Cancel*");
  EXPECT_EQ(s.history.back(), "Command: LINE");
  EXPECT_FALSE(s.suspended.has_value());
}

TEST(StructuredCall, RefusalsRollbackAndUndo) {
  Session s = new_session();
  s.catalog = &test_catalog();
  EXPECT_EQ(run_command_handler(s, "nope", Json::object()).error(), CommandError::unknown_command("nope"));
  EXPECT_FALSE(s.pending_call_result.has_value());
  EXPECT_EQ(run_command_handler(s, "move", Json::object()).error().text(),
            "command `move` is not available right now: no drawing open");
  EXPECT_TRUE(run_command_handler(s, "options", Json::object()).has_value());

  new_drawing_document(s, false);
  {
    AssistantScope assistant(true);
    EXPECT_EQ(run_command_handler(s, "options", Json::object()).error().text(),
              "command `options` is not available right now: Scrivel can't do that; ask the user.");
    EXPECT_FALSE(run_command_handler(s, "boom", Json::object()).error().is_internal());  // "boom" is in no class
    EXPECT_TRUE(run_command_handler(s, "regen", Json::object()).has_value());
  }

  // A fault after an edit puts drawing and selection back exactly.
  DocumentSlot& doc = *s.current_document();
  DrawingPtr before = doc.drawing;
  set_selection(s, {Handle{0x10}});
  auto boom = run_command_handler(s, "boom", Json::object());
  ASSERT_FALSE(boom.has_value());
  EXPECT_EQ(boom.error().text(), "internal error in `boom` (the drawing was kept as it was): index out of range");
  EXPECT_EQ(doc.drawing, before);
  EXPECT_EQ(doc.selection, (std::vector<Handle>{Handle{0x10}}));
  EXPECT_TRUE(doc.undo.steps.empty());

  // Two edits give two undo steps with their titles.
  ASSERT_TRUE(start_command(s, "line").has_value());
  ASSERT_TRUE(submit_input(s, CommandInput::point(0, 0)).has_value());
  ASSERT_TRUE(submit_input(s, CommandInput::point(1, 1)).has_value());
  ASSERT_TRUE(submit_input(s, CommandInput::enter()).has_value());
  auto moved = run_command_handler(s, "move", Json{{"dx", 5.0}});
  ASSERT_TRUE(moved.has_value());
  EXPECT_EQ((*moved)["moved"], 1);
  ASSERT_EQ(doc.undo.steps.size(), 2u);
  EXPECT_EQ(doc.undo.steps[1].label, "Move");
}

TEST(StructuredCall, NonFiniteResultIsRolledBack) {
  Session s = session_with_drawing();
  ASSERT_TRUE(start_command(s, "line").has_value());
  ASSERT_TRUE(submit_input(s, CommandInput::point(0, 0)).has_value());
  ASSERT_TRUE(submit_input(s, CommandInput::point(1, 1)).has_value());
  ASSERT_TRUE(submit_input(s, CommandInput::enter()).has_value());
  DocumentSlot& doc = *s.current_document();
  Handle line = doc.drawing->model.chunks().front()->entities.front()->handle;
  ASSERT_TRUE(run_command_handler(s, "scale", Json{{"factor", 1e308}}).has_value());
  DrawingPtr before = doc.drawing;
  std::size_t steps = doc.undo.steps.size();
  auto r = run_command_handler(s, "scale", Json{{"factor", 1e308}});
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error().text(), "invalid parameters for `scale`: the result is too large: object " + doc::handle_hex(line) +
                                  " would get infinite or undefined coordinates. Nothing was changed");
  EXPECT_EQ(doc.drawing, before);
  EXPECT_EQ(doc.undo.steps.size(), steps);
}

TEST(Lines, TokenRule) {
  struct Case { const char* line; const char* token; std::optional<std::string> rest; };
  const Case cases[] = {
      {"LINE 0,0", "LINE", "0,0"},
      {"LINE", "LINE", std::nullopt},
      {"  LINE", "", " LINE"},
      {"(setq a \"x)\") LINE", "(setq a \"x)\")", "LINE"},
      {"(princ \"\\\")\")", "(princ \"\\\")\")", std::nullopt},
      {"!a b", "!a", "b"},
      {"(unclosed (x)", "(unclosed (x)", std::nullopt},
      {"a\tb", "a", "b"},
  };
  for (const Case& c : cases) {
    TokenSplit t = split_first_input_token(c.line);
    EXPECT_EQ(t.token, c.token) << c.line;
    EXPECT_EQ(t.rest ? std::optional<std::string>(*t.rest) : std::nullopt, c.rest) << c.line;
  }
}

TEST(Lines, TypedLinesAndStructuredCalls) {
  Session s = session_with_drawing();
  // Each blank acts as Enter: two points, then the trailing blank ends LINE.
  ASSERT_TRUE(submit_typed_line(s, "LINE 0,0 10,10 ").has_value());
  EXPECT_EQ(entity_count(s), 1u);
  EXPECT_FALSE(s.running.has_value());
  // The rest of a typed line serves a command only.
  ASSERT_TRUE(submit_typed_line(s, "REGEN ZOOM").has_value());
  EXPECT_EQ(s.history.back(), "Regenerating model.");
  EXPECT_FALSE(s.running.has_value());

  ASSERT_TRUE(submit_typed_line(s, "move {\"dx\": 2}").has_value());
  EXPECT_EQ(s.history.back(), "{\"moved\":1}");
  auto bad = submit_typed_line(s, "move {\"dx\": ");
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().text().rfind("invalid parameters for `move`: invalid JSON", 0), 0u) << bad.error().text();

  // Relative and polar coordinates, and a typed distance along the rubber band.
  ASSERT_TRUE(submit_typed_line(s, "line 1,1 @2,0 @1<90").has_value());
  s.cursor_point = {100, 2};
  ASSERT_TRUE(submit_typed_line(s, "5").has_value());
  ASSERT_TRUE(submit_input(s, CommandInput::enter()).has_value());
  const doc::EntityStore& m = s.current_document()->drawing->model;
  ASSERT_EQ(m.count(), 4u);
  const doc::Line* last = m.chunks().back()->entities.back()->kind.get_if<doc::Line>();
  ASSERT_NE(last, nullptr);
  EXPECT_NEAR(last->a.x, 3, 1e-9);
  EXPECT_NEAR(last->a.y, 2, 1e-9);
  EXPECT_NEAR(last->b.x, 8, 1e-9);

  // A non-finite coordinate is refused before the command sees it.
  ASSERT_TRUE(submit_typed_line(s, "line 1e999,0").has_value());
  EXPECT_EQ(s.history.back(), "Invalid point.");
  handle_escape(s);
}

TEST(Lines, ScriptsRunLineByLine) {
  Session s = session_with_drawing();
  ASSERT_TRUE(run_script(s, "; a comment\r\nLINE\r\n0,0\r\n5,5\r\n\r\n  ; indented comment\nregen\n").has_value());
  EXPECT_EQ(entity_count(s), 1u);
  EXPECT_FALSE(s.running.has_value());
  EXPECT_FALSE(s.script_running);
  EXPECT_EQ(s.history.back(), "Regenerating model.");

  // The first error stops the script; the lines before it stay done.
  auto r = run_script(s, "line\n0,0\n1,0\n\nfrobnicate\nline\n0,0\n2,0\n\n");
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), CommandError::unknown_command("frobnicate"));
  EXPECT_EQ(entity_count(s), 2u);

  // Bad input of every kind leaves the drawing as it was.
  DrawingPtr before = s.current_document()->drawing;
  std::string huge(1 << 20, 'x');
  EXPECT_FALSE(run_script(s, huge).has_value());
  EXPECT_TRUE(submit_typed_line(s, "((((((((((").has_value());
  EXPECT_EQ(s.history.back(), "\t; error: malformed list on input");
  EXPECT_FALSE(submit_typed_line(s, "move {\"a\":" + std::string(1000, '[')).has_value());
  EXPECT_EQ(s.current_document()->drawing, before);

  s.script_running = true;
  EXPECT_EQ(run_script(s, "regen").error().text(),
            "invalid parameters for `script`: a script is already running; nested scripts are not supported");
}

// Every script line is read on its own: an expression a line leaves open is that line's
// LISP error, which the script goes past, and the next line is never taken into it.
TEST(Lines, AScriptLineThatLeavesAnExpressionOpenIsOneLispError) {
  const struct {
    const char* script;
    std::optional<std::string> unknown;  // the command word that ends the script
    std::size_t entities;
  } cases[] = {
      {"(setq a (+ 1\n2))\n(princ a)\n", "2))", 0},
      {"(setq p (list 1\n(setq p '(5 5))\nLINE 0,0 !p \n", std::nullopt, 1},
      {"(setq a \"(\"\nLINE\n", std::nullopt, 0},
  };
  for (const auto& c : cases) {
    Session s = session_with_drawing();
    Outcome ran = run_script(s, c.script);
    if (c.unknown)
      EXPECT_EQ(ran, std::unexpected(CommandError::unknown_command(*c.unknown))) << c.script;
    else
      EXPECT_TRUE(ran.has_value()) << c.script;
    EXPECT_EQ(std::ranges::count(s.history, std::string("\t; error: malformed list on input")), 1) << c.script;
    EXPECT_EQ(std::ranges::count(s.history, std::string("3")), 0) << c.script;
    EXPECT_EQ(entity_count(s), c.entities) << c.script;
  }
}

TEST(Lines, AWatchedScriptStopsAtTheLineWhoseInputWasRefused) {
  const std::string script = "; a comment\nline\n1e999,0\n0,0\n1,0\n\n";
  struct Case {
    bool watched, stop;
    std::size_t entities;
  };
  for (const Case& c : {Case{false, false, 1}, Case{true, false, 1}, Case{true, true, 0}}) {
    Session s = session_with_drawing();
    std::optional<ScriptWatch> watch;
    if (c.watched) watch.emplace(s, c.stop);
    ASSERT_TRUE(run_script(s, script).has_value());
    EXPECT_EQ(entity_count(s), c.entities) << c.watched << c.stop;
    if (!watch) continue;
    std::optional<ScriptRefusal> refused = watch->take_refusal();
    ASSERT_TRUE(refused);
    EXPECT_EQ((std::tuple{refused->line, refused->text, refused->message}),
              (std::tuple{std::size_t(3), std::string("1e999,0"), std::string("Invalid point.")}));
    EXPECT_FALSE(watch->take_refusal());
  }
}

// Refusals a command echoes itself, and LISP that cannot be read, count as refused input:
// the first one is the script's failure and nothing after it on its line runs.
TEST(Lines, RefusalsEchoedByCommandsAndUnreadableLispStopAWatchedScript) {
  TempDir dir;
  const std::string unreadable = (dir.path / "bad.lsp").string();
  std::ofstream(unreadable) << "(car 1";
  const struct {
    std::string script;
    std::string message;
    std::size_t entities = 0;
  } cases[] = {
      {"SETVAR NOSUCH LINE 0,0 1,1 ", "Unknown variable NOSUCH. Type SETVAR ? to list variables."},
      // A command the finite-result check took back did not do what its line asked.
      {"LINE 0,0 1,0  MOVE L  0,0 1e308,0 SCALE L  0,0 10 LINE 0,0 1,1 ",
       "invalid parameters for `scale`: the result is too large: object @ would get infinite or undefined "
       "coordinates. Nothing was changed",
       1},
      {"SETVAR OSMODE abc LINE 0,0 1,1 ", "invalid parameters for `setvar`: invalid value for OSMODE"},
      {"(progn (setq a 1\nLINE 0,0 1,1 ", "\t; error: malformed list on input"},
      {"XATTACH nosuch.dxf\nLINE 0,0 1,1 ", "nosuch.dxf can't be attached: nosuch.dxf: file not found"},
      {"-XREF D nosuch\nLINE 0,0 1,1 ", "no xref matches \"nosuch\""},
      {"APPLOAD notes.txt\nLINE 0,0 1,1 ", "notes.txt: not a LISP file (APPLOAD loads .lsp files)"},
      {"APPLOAD " + unreadable + "\nLINE 0,0 1,1 ", "\t; error: malformed list on input"},
      // Every kind of prompt that refuses an answer: the next line is never its answer.
      {"LTSCALE abc\nLINE 0,0 1,1 ", "Requires a positive number."},
      {"LTSCALE -1\nLINE 0,0 1,1 ", "Requires a positive number."},
      {"THICKNESS abc\nLINE 0,0 1,1 ", "Requires a number."},
      {"MLEADER O M 65\nLINE 0,0 1,1 ", "Requires an integer between 2 and 64."},
      {"CIRCLE 0,0 abc\nLINE 0,0 1,1 ", "Requires numeric distance or second point."},
      {"DIMLINEAR 0,0 5,0 A abc\nLINE 0,0 1,1 ", "Requires a valid angle."},
      {"LINE abc\nLINE 0,0 1,1 ", "Point or option keyword required."},
      {"SCALELISTEDIT X\nLINE 0,0 1,1 ", "Invalid option keyword."},
      {"ERASE abc\nLINE 0,0 1,1 ", "*Invalid selection*"},
      {"BREAK 50,50\nLINE 0,0 1,1 ", "*Invalid selection*"},
  };
  for (const auto& c : cases) {
    Session s = new_session();  // with every family's commands, as the programs run them
    new_drawing_document(s, false);
    ScriptWatch watch(s, true);
    Outcome ran = run_script(s, c.script);
    ASSERT_TRUE(ran.has_value()) << c.script << ": " << ran.error().text();
    std::optional<ScriptRefusal> refused = watch.take_refusal();
    ASSERT_TRUE(refused) << c.script;
    std::string message = c.message;
    if (std::size_t at = message.find('@'); at != std::string::npos)
      message.replace(at, 1, doc::handle_hex(s.current_document()->drawing->model.chunks().front()->entities.front()->handle));
    EXPECT_EQ((std::pair{refused->line, refused->message}), (std::pair{std::size_t(1), message}));
    EXPECT_EQ(entity_count(s), c.entities) << c.script;
  }
}

// A blank inside a script line is an Enter; blanks at its end are dropped, so only a blank
// line ends a command's input there.
TEST(Lines, AScriptLineLosesItsTrailingBlanks) {
  const struct {
    const char* script;
    std::size_t entities;
    bool running;
    std::size_t regens;
  } cases[] = {
      {"LINE 0,0 5,5 \n8,2\n\n", 2, false, 0},
      {"LINE 0,0 5,5 \n", 1, true, 0},
      {"LINE 0,0 0,5\t\r\n\n", 1, false, 0},
      {"LINE 0,0 5,5\n \t \r\n", 1, false, 0},  // only blanks: a blank line
      {"LINE 0,0 5,0  REGEN \t", 1, false, 1},   // the blank between ends LINE
      {"REGEN  \n", 0, false, 1},
      {"REGEN\n\n", 0, false, 2},
      {"(setq a 1)   \nREGEN\t\n", 0, false, 1},
      {"!a \n", 0, false, 0},
  };
  for (const auto& c : cases) {
    Session s = session_with_drawing();
    Outcome ran = run_script(s, c.script);
    ASSERT_TRUE(ran.has_value()) << c.script << ": " << ran.error().text();
    EXPECT_EQ(entity_count(s), c.entities) << c.script;
    EXPECT_EQ(s.running.has_value(), c.running) << c.script;
    EXPECT_EQ(std::ranges::count(s.history, std::string("Regenerating model.")), std::ptrdiff_t(c.regens)) << c.script;
  }
}

// A text prompt that takes whole lines does not take a script line that starts a command
// in its script form: the script fails with its reason in place of swallowing the command
// and all it was to make.
TEST(Lines, AWholeLineTextPromptDoesNotSwallowACommandLine) {
  const struct {
    const char* script;
    const char* error;  // nullptr: the script succeeds
    std::size_t entities;
  } cases[] = {
      {"TEXT 0,0 2.5 0\n-INSERT BRK 0,0 1 1 0\n\n",
       "TEXT was waiting for Enter text: a line that starts a command is not its answer", 0},
      {"TEXT 0,0 2.5 0\n_LINE 0,0 5,5\n\n",
       "TEXT was waiting for Enter text: a line that starts a command is not its answer", 0},
      {"TEXT 0,0 2.5 0\nSCALE 1:50\n\n", nullptr, 1},  // a text that reads like a command is a text
      {"TEXT 0,0 2.5 0\n-5V supply\n\n", nullptr, 1},
      {"TEXT 0,0 2.5 0\n-LAYER\n\n", nullptr, 1},  // one word: nothing else would be lost
      {"TEXT 0,0 2.5 0 -INSERT BRK\n\n", nullptr, 1},  // the rest of the line that began the command
  };
  for (const auto& c : cases) {
    Session s = new_session();
    new_drawing_document(s, false);
    Outcome ran = run_script(s, c.script);
    if (c.error)
      EXPECT_EQ(ran, std::unexpected(CommandError::message(c.error))) << c.script;
    else
      EXPECT_TRUE(ran.has_value()) << c.script << ": " << ran.error().text();
    EXPECT_EQ(entity_count(s), c.entities) << c.script;
  }
}

TEST(Selection, SelectionWordsAtASelectionPrompt) {
  Session s = session_with_drawing();
  ASSERT_TRUE(submit_typed_line(s, "line 0,0 1,0 2,0 ").has_value());
  ASSERT_TRUE(start_command(s, "select").has_value());
  ASSERT_TRUE(submit_typed_line(s, "_all").has_value());
  EXPECT_EQ(selection_handles(s).size(), 2u);
  ASSERT_TRUE(submit_typed_line(s, "last").has_value());
  EXPECT_EQ(selection_handles(s).size(), 1u);
  // "single" ends the selection with the first objects delivered.
  ASSERT_TRUE(submit_typed_line(s, "si").has_value());
  ASSERT_TRUE(submit_typed_line(s, "all").has_value());
  EXPECT_FALSE(s.running.has_value());
}

// A point on an object picks it; on empty space it starts a window, which the next
// point closes: left to right takes what lies inside, right to left what it crosses.
TEST(Selection, ImpliedWindowsAtASelectionPrompt) {
  Session s = session_with_drawing();
  ASSERT_TRUE(submit_typed_line(s, "line 0,0 10,0 ").has_value());
  ASSERT_TRUE(submit_typed_line(s, "line 20,0 30,0 ").has_value());
  ASSERT_EQ(entity_count(s), 2u);
  std::vector<Handle> all;
  s.current_document()->drawing->model.for_each([&](const doc::Entity& e) { all.push_back(e.handle); });
  ASSERT_TRUE(start_command(s, "select").has_value());
  ASSERT_TRUE(submit_input(s, CommandInput::point(5, 0)).has_value());
  EXPECT_EQ(selection_handles(s), std::vector<Handle>{all[0]});
  // Inside window around the first line only.
  ASSERT_TRUE(submit_input(s, CommandInput::point(-1, -1)).has_value());
  EXPECT_TRUE(s.window_corner.has_value());
  ASSERT_TRUE(submit_input(s, CommandInput::point(25, 1)).has_value());
  EXPECT_FALSE(s.window_corner.has_value());
  EXPECT_EQ(selection_handles(s), std::vector<Handle>{all[0]});
  // The same corners right to left cross the second line too.
  ASSERT_TRUE(submit_input(s, CommandInput::point(25, 1)).has_value());
  ASSERT_TRUE(submit_input(s, CommandInput::point(-1, -1)).has_value());
  EXPECT_EQ(selection_handles(s).size(), 2u);
  // Esc drops a started window.
  ASSERT_TRUE(submit_input(s, CommandInput::point(-5, -5)).has_value());
  ASSERT_TRUE(submit_input(s, CommandInput::cancel()).has_value());
  EXPECT_FALSE(s.window_corner.has_value());
}

}  // namespace
}  // namespace quodra::engine

namespace quodra::engine {
namespace {

TEST(Documents, FirstViewLimitsAndZoom) {
  Session s = new_session();
  s.canvas_width = 1000;
  s.canvas_height = 500;
  doc::Drawing d = doc::new_drawing();
  d.header = doc::imperial_header_vars();
  (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Line{{0, 0, 0}, {100, 10, 0}});
  add_document(s, std::make_shared<doc::Drawing>(std::move(d)), "a.dxf", "/tmp/a.dxf");
  SpaceView v = current_view(*s.current_document());
  EXPECT_DOUBLE_EQ(v.height, 55.0);  // max(10, 100 × 500 / 1000) × 1.1
  EXPECT_DOUBLE_EQ(v.center.x, 50.0);
  EXPECT_DOUBLE_EQ(v.center.y, 5.0);
  // Before the canvas has reported a size the width does not count.
  s.canvas_width = s.canvas_height = 0;
  doc::Drawing wide = doc::new_drawing();
  (void)doc::add_entity(wide, doc::Space::model(), doc::default_common(), doc::Line{{0, 0, 0}, {100, 10, 0}});
  add_document(s, std::make_shared<doc::Drawing>(std::move(wide)), "w.dxf", std::nullopt);
  EXPECT_DOUBLE_EQ(current_view(*s.current_document()).height, 11.0);
  s.canvas_width = 1000;
  s.canvas_height = 500;

  // An empty drawing keeps the default view; ZOOM Extents falls back to the limits.
  doc::Drawing empty = doc::new_drawing();
  doc::set_header_var(empty.header, "LIMMIN", geom::Vec3{0, 0, 0});
  doc::set_header_var(empty.header, "LIMMAX", geom::Vec3{-5, 20, 0});
  add_document(s, std::make_shared<doc::Drawing>(std::move(empty)), "b.dxf", std::nullopt);
  EXPECT_EQ(current_view(*s.current_document()).height, 10.0);
  auto limits = drawing_limits(s);
  ASSERT_TRUE(limits.has_value());
  EXPECT_EQ(limits->min, (geom::Vec2{-5, 0}));
  EXPECT_EQ(limits->max, (geom::Vec2{0, 20}));
  ASSERT_TRUE(zoom_extents_view(s).has_value());
  EXPECT_DOUBLE_EQ(current_view(*s.current_document()).height, 21.0);  // 20 × 1.05
  EXPECT_EQ(s.current_document()->view_history.views.size(), 1u);

  for (double bad : {0.0, -2.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    zoom_view_about_point(s, bad, {0, 0});
    EXPECT_DOUBLE_EQ(current_view(*s.current_document()).height, 21.0);
  }
  zoom_view_about_point(s, 1e-20, {0, 0});
  EXPECT_EQ(current_view(*s.current_document()).height, 1e12);

  Session none = new_session();
  EXPECT_EQ(zoom_extents_view(none).error(), CommandError::no_active_document());
}

// A drawing kept with a turned model view opens fitted in that turned view, and a sheet's
// limits are its paper.
TEST(Documents, FitFollowsTheTwistAndTheSheet) {
  Session s = new_session();
  s.canvas_width = 1000;
  s.canvas_height = 500;
  doc::Drawing d = doc::new_drawing();
  d.header = doc::imperial_header_vars();
  doc::set_header_var(d.header, "VIEWTWIST", std::numbers::pi / 2);
  (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Line{{0, 0, 0}, {100, 10, 0}});
  add_document(s, std::make_shared<doc::Drawing>(std::move(d)), "turned.dxf", std::nullopt);
  const SpaceView v = current_view(*s.current_document());
  EXPECT_NEAR(v.height, 110.0, 1e-9);  // the long side stands upright: 100 × 1.1
  EXPECT_NEAR(v.center.x, 50.0, 1e-9);
  EXPECT_NEAR(v.center.y, 5.0, 1e-9);

  DocumentSlot& doc = *s.current_document();
  doc.current_layout = doc.drawing->layouts.at(0).name;
  const auto sheet = render::layout_sheet_size(*doc.drawing, *doc.current_layout);
  ASSERT_TRUE(sheet.has_value());
  auto limits = drawing_limits(s);
  ASSERT_TRUE(limits.has_value());
  EXPECT_EQ(limits->min, (geom::Vec2{0, 0}));
  EXPECT_EQ(limits->max, (geom::Vec2{sheet->size.x, sheet->size.y}));
}

// Switching to named plot styles converts only a drawing nobody has touched, and it
// stays unmodified; an opened file or an edited drawing keeps what it has.
TEST(Documents, NamedPlotStylesReachOnlyAFreshDrawing) {
  auto without_mode = [] {
    doc::Drawing d = doc::new_drawing();
    doc::remove_header_var(d.header, "PSTYLEMODE");
    return std::make_shared<doc::Drawing>(std::move(d));
  };
  auto has_mode = [](const Session& s) { return doc::header_var(s.current_document()->drawing->header, "PSTYLEMODE") != nullptr; };
  Session s = new_session();
  s.catalog = &test_catalog();
  s.settings.defplstyle = "Thin";
  s.settings.deflplstyle = "Layer0";

  add_document(s, without_mode(), "Drawing1", std::nullopt);
  s.settings.pstylepolicy = true;
  convert_fresh_drawing_plot_styles(s);
  EXPECT_FALSE(has_mode(s));  // the colour-dependent policy changes nothing
  s.settings.pstylepolicy = false;
  convert_fresh_drawing_plot_styles(s);
  const doc::Drawing& d = *s.current_document()->drawing;
  EXPECT_EQ(doc::header_int_or(d.header, "PSTYLEMODE", -1), 0);
  EXPECT_EQ(doc::header_text_or(d.header, "CPLOTSTYLE", ""), "Thin");
  EXPECT_EQ(doc::layer_by_name(d, "0")->plot_style, "Layer0");
  EXPECT_FALSE(s.current_document()->modified());

  // Only an integer 0 or 1 is a mode; a text or a real that reads as one is not.
  const struct {
    doc::HeaderValue stored;
    bool converted;
  } modes[] = {
      {std::int64_t{0}, false}, {std::int64_t{1}, false}, {std::string("0"), true},
      {std::string(" 1 "), true}, {0.0, true},           {std::int64_t{2}, true},
  };
  for (const auto& m : modes) {
    doc::Drawing fresh = doc::new_drawing();
    doc::set_header_var(fresh.header, "PSTYLEMODE", m.stored);
    add_document(s, std::make_shared<doc::Drawing>(std::move(fresh)), "Fresh", std::nullopt);
    convert_fresh_drawing_plot_styles(s);
    const doc::Drawing& now = *s.current_document()->drawing;
    EXPECT_EQ(doc::header_text_or(now.header, "CPLOTSTYLE", "") == "Thin", m.converted) << testing::PrintToString(m.stored);
    if (m.converted) {
      EXPECT_EQ(*doc::header_var(now.header, "PSTYLEMODE"), doc::HeaderValue(std::int64_t{0}));
    }
  }

  add_document(s, without_mode(), "a.dxf", "/tmp/a.dxf");
  convert_fresh_drawing_plot_styles(s);
  EXPECT_FALSE(has_mode(s));
  add_document(s, without_mode(), "Drawing2", std::nullopt);
  ASSERT_TRUE(submit_typed_line(s, "line 0,0 1,0 ").has_value());
  convert_fresh_drawing_plot_styles(s);
  EXPECT_FALSE(has_mode(s));
}

// Details on a layer that is off are still part of the drawing a zoom should show; only
// a frozen layer or an invisible object drop out.
TEST(Documents, ZoomExtentsCountsLayersThatAreOff) {
  Session s = new_session();
  s.canvas_width = 1000;
  s.canvas_height = 1000;
  doc::Drawing d = doc::new_drawing();
  for (auto [name, on, frozen] : {std::tuple{"Off", false, false}, std::tuple{"Frozen", true, true}}) {
    doc::Layer l;
    l.name = name;
    l.on = on;
    l.frozen = frozen;
    d.layers.push_back(l);
  }
  doc::Common off = doc::default_common(), frozen = doc::default_common(), invisible = doc::default_common();
  off.layer = "off";
  frozen.layer = "Frozen";
  invisible.visible = false;
  (void)doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Line{{0, 0, 0}, {210, 34, 0}});
  (void)doc::add_entity(d, doc::Space::model(), off, doc::Line{{0, 0, 0}, {0, 400, 0}});
  (void)doc::add_entity(d, doc::Space::model(), frozen, doc::Line{{0, 0, 0}, {5000, 0, 0}});
  (void)doc::add_entity(d, doc::Space::model(), invisible, doc::Line{{0, 0, 0}, {0, -5000, 0}});
  add_document(s, std::make_shared<doc::Drawing>(std::move(d)), "plan.dxf", std::nullopt);
  ASSERT_TRUE(zoom_extents_view(s).has_value());
  const SpaceView v = current_view(*s.current_document());
  EXPECT_DOUBLE_EQ(v.height, 420.0);  // 400 × 1.05: the line on the off layer counts
  EXPECT_DOUBLE_EQ(v.center.x, 105.0);
  EXPECT_DOUBLE_EQ(v.center.y, 200.0);
}

}  // namespace
// A fault inside a command's factory is that command's internal error, with the text
// the failure carries, or none when it carries none.
TEST(CommandRoad, AFactoryFaultIsTheCommandsInternalError) {
  static const Catalog c = make_catalog({
      CommandSpec{.id = "thrown", .title = "Thrown",
                  .factory = [](Session&) -> std::expected<CommandPtr, CommandError> {
                    throw std::runtime_error("no memory for the preview");
                  }},
      CommandSpec{.id = "text", .title = "Text",
                  .factory = [](Session&) -> std::expected<CommandPtr, CommandError> { throw "bad state"; }},
      CommandSpec{.id = "other", .title = "Other",
                  .factory = [](Session&) -> std::expected<CommandPtr, CommandError> { throw 42; }},
  });
  Session s = new_session();
  s.catalog = &c;
  new_drawing_document(s, false);
  for (auto [id, text] : {std::pair{"thrown", "no memory for the preview"}, {"text", "bad state"}, {"other", ""}}) {
    auto r = start_command(s, id);
    ASSERT_FALSE(r.has_value()) << id;
    EXPECT_EQ(r.error(), CommandError::internal(id, text)) << id;
    EXPECT_FALSE(s.running) << id;
  }
}

}  // namespace quodra::engine
