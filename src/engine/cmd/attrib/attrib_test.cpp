// The attribute commands: definitions by call and typed, value edits of one reference,
// the global find and replace, -ATTEDIT and ATTSYNC.
#include <gtest/gtest.h>

#include <numbers>

#include <nlohmann/json.hpp>

#include "doc/block_ref_edits.h"
#include "doc/drawing_lookup.h"
#include "engine/blocks/block_editor_session.h"
#include "engine/cmd/attrib/attdef_command.h"
#include "engine/cmd/attrib/attdef_settings.h"
#include "engine/cmd/attrib/attedit_call.h"
#include "engine/cmd/attrib/attsync.h"
#include "engine/cmd/attrib/battman.h"
#include "engine/cmd/testing/session_fixture.h"

namespace quodra::engine {
namespace {

// Drives the attribute commands against a session and checks the entities, echoes, error texts and
// undo steps they leave. The fixture writes blocks and references straight into the drawing, so a
// test starts from an exact state without running other commands. From there a command is run
// either with call(), which takes JSON and returns a result or an error, or with type(), enter(),
// click() and input(), which answer one prompt each, so their order must match the order of the
// prompts. Some tests need no session and check the helper functions for tags, patterns and
// attribute values directly.
struct Def {
  std::string tag;
  std::string value;
  bool invisible = false;
  // Last in the struct, so a constant definition has to spell out the flag before it: {"K", "k",
  // false, true} is constant and visible, while {"SIZE", "s", true} is invisible and not constant.
  bool constant = false;
};

// GoogleTest builds a new fixture object for each TEST_F, so blocks, layers and variables set in
// one test don't reach the next.
struct AttribFixture : testing::SessionFixture {
  // A block of that name holding a line and one attribute definition per entry.
  void make_block(const std::string& name, const std::vector<Def>& defs) {
    doc::BlockDefinition block = doc::new_block_definition(name);
    doc::Drawing& d = edit();
    // Adds the entity to model space only to have the drawing give it a handle, then takes it out
    // again and stores it in the block. Model space ends up as it was, which tests that count or
    // walk its entities rely on.
    auto put = [&](doc::EntityKind k) {
      const doc::Handle h = *doc::add_entity(d, doc::Space::model(), doc::default_common(), std::move(k));
      doc::store_upsert_entity(block.entities, *doc::remove_entity_by_handle(d, h));
    };
    // The line gives the block something that is not an attribute definition, placed ahead of them
    // all. The BATTMAN reorder test later checks that it still comes first.
    put(doc::Line{{0, 0, 0}, {1, 0, 0}});
    double y = 0;
    for (const Def& def : defs) {
      doc::AttDef a;
      a.tag = def.tag;
      a.text.value = def.value;
      // y is lowered before it is used, so the definitions stand at -1, -2, -3 and so on, in the
      // order of defs.
      a.text.insert = {0, y -= 1, 0};
      a.invisible = def.invisible;
      a.constant = def.constant;
      put(a);
    }
    // Assigning to an existing name replaces the whole definition but leaves references to it
    // untouched. The ATTSYNC tests call make_block a second time for just this reason, to get
    // references whose attributes no longer fit their block.
    d.blocks[name] = std::make_shared<const doc::BlockDefinition>(std::move(block));
  }
  // The block must already exist, since the lookup result is dereferenced unchecked. The
  // attributes are those of the definition at this moment; a later make_block doesn't update them.
  doc::Handle reference(const std::string& block, double x = 0, std::string layer = "0") {
    doc::Insert ref;
    ref.block = block;
    ref.insert = {x, 0, 0};
    doc::Entity e{{}, {}, ref};
    const doc::BlockDefinition& b = *doc::block_by_name(drawing(), block);
    // rebuild_reference_attributes returns a function, which is applied to the temporary entity at
    // once. Constant definitions produce no attribute, so a reference to a block with only
    // constants has an empty attribs list.
    doc::rebuild_reference_attributes(b, doc::block_attribute_definitions(b))(e);
    return add(e.kind, std::move(layer));
  }
  // Puts a reference of `block`, its attributes built, into the definition of `holder`.
  void nest_reference(const std::string& holder, const std::string& block) {
    // As in reference(), but the finished insert ends inside another definition, for testing that
    // changes also reach references nested in blocks.
    doc::Insert inner;
    inner.block = block;
    doc::Entity e{{}, {}, inner};
    const doc::BlockDefinition& b = *doc::block_by_name(drawing(), block);
    doc::rebuild_reference_attributes(b, doc::block_attribute_definitions(b))(e);
    doc::Drawing& d = edit();
    const doc::Handle h = *doc::add_entity(d, doc::Space::model(), doc::default_common(), e.kind);
    // The blocks map holds pointers to const definitions, so the holder has to be made unique
    // before its entity store can be written. holder must name an existing block by its exact key.
    doc::store_upsert_entity(doc::make_block_unique(d.blocks[holder]).entities, *doc::remove_entity_by_handle(d, h));
  }
  // Dereferences without a check: the handle must exist and belong to a block reference. Tests
  // look the reference up again after each command instead of keeping the result, because a
  // command may have put a changed entity in its place.
  const doc::Insert& ref(doc::Handle h) { return *entity(h)->kind.get_if<doc::Insert>(); }
  // at() throws when the reference has too few attributes, which fails the test instead of reading
  // past the end. The index counts attributes, not definitions, so constant definitions are left
  // out of it.
  std::string value(doc::Handle h, std::size_t i) { return ref(h).attribs.at(i).text.value; }
  // Success gives an empty string, so comparing with an expected message also fails when a call
  // that should be refused goes through.
  std::string error_of(const HandlerResult& r) { return r ? "" : command_error_text(r.error()); }
  static std::string command_error_text(const CommandError& e) {
    std::string out;
    fmt_command_error(e, out);
    return out;
  }
};

// Tag rule

// Tags are found ignoring ASCII case only, and of two equal tags the first in drawing
// order is the one found.
TEST(AttributeManager, FindsTheFirstDefinitionByTagIgnoringAsciiCase) {
  doc::BlockDefinition block = doc::new_block_definition("B");
  std::uint64_t next = 0x20;
  // Handles 0x20, 0x21 and 0x22 are given in this order, which lets the test tell the two equal
  // tags apart. The third tag starts with a capital e-acute in UTF-8.
  for (const char* tag : {"NAME", "name", "\xC3\x89TAGE"}) {
    doc::AttDef def;
    def.tag = tag;
    doc::Entity e;
    e.handle = doc::Handle{next++};
    e.kind = def;
    doc::store_upsert_entity(block.entities, std::move(e));
  }
  const std::vector<AttDefEntry> entries = attdef_entries(block);
  ASSERT_EQ(entries.size(), 3u);
  ASSERT_NE(find_attdef_by_tag_ci(entries, "Name"), nullptr);
  EXPECT_EQ(find_attdef_by_tag_ci(entries, "Name")->handle, doc::Handle{0x20});
  // The small e-acute differs from the stored capital in a non-ASCII byte, so it isn't folded and
  // nothing is found. The next line shows that the start of a tag isn't enough either.
  EXPECT_EQ(find_attdef_by_tag_ci(entries, "\xC3\xA9tage"), nullptr);
  EXPECT_EQ(find_attdef_by_tag_ci(entries, "NAM"), nullptr);
}

TEST(AttributeTag, TrimsUpperCasesAsciiAndRefusesBlanks) {
  const std::string blank = "A tag can't be blank or contain spaces.";
  // tag_or_error holds whichever outcome is expected. Outer spaces are trimmed before the check
  // for blanks, so "  part_no " passes while "part no" and a tab inside the tag are refused, and
  // three spaces shrink to an empty tag. 255 and 256 characters sit on either side of the length
  // limit.
  const struct {
    std::string in;
    std::string tag_or_error;
  } cases[] = {
      {"  part_no ", "PART_NO"},
      {"part no", blank},
      {"   ", blank},
      {"a\tb", blank},
      {"\xC3\xB6x\xC3\x9F", "\xC3\xB6X\xC3\x9F"},  // o-umlaut and sharp s keep their case
      {std::string(255, 'a'), std::string(255, 'A')},
      {std::string(256, 'a'), "A tag can have at most 255 characters."},
  };
  for (const auto& c : cases) {
    auto got = check_attribute_tag(c.in);
    EXPECT_EQ(got ? *got : got.error(), c.tag_or_error) << c.in;
  }
}

// attdef

TEST_F(AttribFixture, AttdefCallPlacesDefinitionWithModesFromAflags) {
  // No mode is given, so the modes come from AFLAGS. Its default, 16, sets only the lock position,
  // hence lock_position true and invisible false below.
  auto r = call("attdef", {{"tag", "part"}, {"at", {1, 2}}, {"default", "A1"}, {"justify", "MC"}, {"height", 2.5}});
  ASSERT_TRUE(r) << error_of(r);
  const std::string hex_handle = (*r)["handle"].get<std::string>();
  // Parsing the returned handle and formatting it again must give the same text, so callers can
  // compare handles as strings.
  EXPECT_EQ(hex_handle, hex(handle_of((*r)["handle"])));
  const auto* def = entity(handle_of((*r)["handle"]))->kind.get_if<doc::AttDef>();
  ASSERT_TRUE(def);
  EXPECT_EQ(def->tag, "PART");
  EXPECT_EQ(def->prompt, "PART");  // a blank prompt asks with the tag
  EXPECT_EQ(def->text.value, "A1");
  EXPECT_EQ(def->text.halign, doc::TextHAlign::Center);
  EXPECT_EQ(def->text.valign, doc::TextVAlign::Middle);
  EXPECT_DOUBLE_EQ(def->text.insert.x, 1);
  EXPECT_DOUBLE_EQ(def->text.height, 2.5);
  EXPECT_TRUE(def->modes.lock_position);
  EXPECT_FALSE(def->invisible);
  // The whole call counts as one step, so a single undo takes the definition away again.
  EXPECT_EQ(undo_steps(), 1u);

  // A style name is trimmed and found in any case; null justification and rotation keep the defaults.
  r = call("attdef", {{"tag", "B"}, {"at", {0, 0}}, {"style", " standard "}, {"justify", nullptr}, {"rotation", nullptr}});
  ASSERT_TRUE(r) << error_of(r);
  def = entity(handle_of((*r)["handle"]))->kind.get_if<doc::AttDef>();
  EXPECT_EQ(def->text.style, "Standard");
  EXPECT_EQ(def->text.halign, doc::TextHAlign::Left);
  EXPECT_EQ(def->text.rotation, 0.0);

  // A constant is never asked for: no prompt, and verify and preset stay off even when asked for.
  r = call("attdef", {{"tag", "K"}, {"at", {0, 0}}, {"constant", true}, {"prompt", "Ask?"}, {"verify", true}, {"preset", true}});
  ASSERT_TRUE(r) << error_of(r);
  def = entity(handle_of((*r)["handle"]))->kind.get_if<doc::AttDef>();
  EXPECT_EQ(def->prompt, "");
  EXPECT_EQ(def->modes, (doc::AttribModes{.lock_position = true}));
  // A rotation is taken as given: a full turn and more still turns the text.
  r = call("attdef", {{"tag", "R"}, {"at", {0, 0}}, {"rotation", 450}});
  ASSERT_TRUE(r) << error_of(r);
  // 450 degrees times pi/180 is 2.5 pi. A value reduced to one turn would be 0.5 pi and fail here.
  EXPECT_NEAR(entity(handle_of((*r)["handle"]))->kind.get_if<doc::AttDef>()->text.rotation, 2.5 * std::numbers::pi, 1e-12);

  // Line breaks: spaces in a single-line value, bare line feeds in a multiple-line one.
  r = call("attdef", {{"tag", "C"}, {"at", {0, 0}}, {"default", "a\r\nb\nc"}});
  ASSERT_TRUE(r) << error_of(r);
  // The carriage return and the line feed each become a space of their own, so "\r\n" leaves two
  // spaces between a and b and the lone "\n" one between b and c.
  EXPECT_EQ(entity(handle_of((*r)["handle"]))->kind.get_if<doc::AttDef>()->text.value, "a  b c");
  r = call("attdef", {{"tag", "D"}, {"at", {0, 0}}, {"default", "a\r\nb"}, {"multiline", true}, {"justify", "BR"}});
  ASSERT_TRUE(r) << error_of(r);
  def = entity(handle_of((*r)["handle"]))->kind.get_if<doc::AttDef>();
  EXPECT_EQ(def->text.value, "a\nb");
  ASSERT_TRUE(def->multiline);
  // MTEXT numbers its attachment points row by row from 1 at the top left to 9 at the bottom
  // right, so BR gives 9.
  EXPECT_EQ(def->multiline->mtext.attach, 9);
}

TEST_F(AttribFixture, AttdefAlignBelowFollowsTheLastDefinitionOfTheSpace) {
  // alignBelow takes precedence over `at`: with no definition to align to, the call fails although
  // a usable point is supplied.
  EXPECT_EQ(error_of(call("attdef", {{"tag", "A"}, {"alignBelow", true}, {"at", {0, 0}}})),
            "invalid parameters for `attdef`: there is no previous attribute definition to align below");
  ASSERT_TRUE(call("attdef", {{"tag", "A"}, {"at", {0, 10}}, {"height", 3}}));
  ASSERT_TRUE(call("attdef", {{"tag", "B"}, {"at", {0, 20}}, {"height", 3}}));
  auto r = call("attdef", {{"tag", "C"}, {"alignBelow", true}, {"at", {50, 50}}});
  ASSERT_TRUE(r) << error_of(r);
  const auto* c = entity(handle_of((*r)["handle"]))->kind.get_if<doc::AttDef>();
  EXPECT_NEAR(c->text.insert.x, 0, 1e-9);
  // The step down is 5/3 of the text height: 20 - 5/3 * 3 = 15. It starts from B, the definition
  // added last, and the point (50, 50) is ignored. The height of 3 is taken over from B as well.
  EXPECT_NEAR(c->text.insert.y, 20 - 5.0 / 3.0 * 3, 1e-9);
  EXPECT_DOUBLE_EQ(c->text.height, 3);
  // false counts as absent: `at` is used
  r = call("attdef", {{"tag", "D"}, {"alignBelow", false}, {"at", {1, 2}}});
  ASSERT_TRUE(r);
  EXPECT_DOUBLE_EQ(entity(handle_of((*r)["handle"]))->kind.get_if<doc::AttDef>()->text.insert.y, 2);
  // Below two lines of a multiple-line definition, a closing line break opening no third one.
  ASSERT_TRUE(call("attdef", {{"tag", "E"}, {"at", {0, 100}}, {"height", 1}, {"multiline", true}, {"default", "one\ntwo\n"}}));
  r = call("attdef", {{"tag", "F"}, {"alignBelow", true}});
  ASSERT_TRUE(r) << error_of(r);
  // Two lines of height 1 move the new definition down by 2 * 5/3, from 100 to about 96.67.
  // Counting the closing line break as a third line would give 95.
  EXPECT_NEAR(entity(handle_of((*r)["handle"]))->kind.get_if<doc::AttDef>()->text.insert.y, 100 - 10.0 / 3.0, 1e-9);
}

TEST_F(AttribFixture, AttdefBadArgumentsChangeNothing) {
  // Each row breaks one rule, and the expected text is what follows the common prefix. Names are
  // trimmed before they are quoted, so " Q " is reported as "Q". The row with both a negative
  // width and a rotation given as text expects the message about the rotation alone.
  const struct {
    Json args;
    std::string error;
  } cases[] = {
      {{{"at", {0, 0}}}, "`tag` (text) is required"},
      {{{"tag", "A B"}, {"at", {0, 0}}}, "A tag can't be blank or contain spaces."},
      {{{"tag", "A"}}, "`at` ([x, y]) is required"},
      {{{"tag", "A"}, {"at", {0, 0}}, {"justify", " Q "}}, "unknown justification \"Q\""},
      {{{"tag", "A"}, {"at", {0, 0}}, {"style", " Nope "}}, "no text style \"Nope\""},
      {{{"tag", "A"}, {"at", {0, 0}}, {"width", -1}, {"rotation", "90"}}, "`rotation` must be a number"},
      {{{"tag", "A"}, {"at", {0, 0}}, {"justify", "A"}},
       "Align and Fit need both ends of the text's baseline (`alignPoint`)."},
      {{{"tag", "A"}, {"at", {0, 0}}, {"justify", "F"}, {"multiline", true}},
       "Align and Fit don't apply to multiple-line attributes"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_of(call("attdef", c.args)), "invalid parameters for `attdef`: " + c.error) << c.args.dump();
  }
  // Checked after all the rows, so none of the refused calls may have left a definition behind.
  EXPECT_EQ(model_count(), 0u);
}

TEST_F(AttribFixture, AttdefTypedWalksModesTagPromptAndPlacement) {
  type("attdef");
  EXPECT_EQ(last_echo(),
            "Current attribute modes: Invisible=N Constant=N Verify=N Preset=N Lock position=Y Multiple lines=N");
  type("I");
  // Toggling Invisible adds its bit, 1, to the 16 of the lock position. The variable is written as
  // soon as the mode is typed, before any definition exists.
  EXPECT_EQ(doc::header_int_or(drawing().header, "AFLAGS", 0), 17);
  enter();
  // From here the answers are the tag, the prompt, the default value, the start point, the height
  // and the rotation, in that order.
  type("size");
  type("   ");  // a blank prompt takes the tag
  type("M8");
  click(0, 0);
  type("Enter");  // not a height
  type("2");
  type("90");
  std::vector<const doc::AttDef*> defs;
  drawing().model.for_each([&](const doc::Entity& e) {
    if (const auto* d = e.kind.get_if<doc::AttDef>()) defs.push_back(d);
  });
  ASSERT_EQ(defs.size(), 1u);
  EXPECT_EQ(defs[0]->tag, "SIZE");
  EXPECT_EQ(defs[0]->prompt, "SIZE");
  EXPECT_EQ(defs[0]->text.value, "M8");
  EXPECT_TRUE(defs[0]->invisible);
  EXPECT_DOUBLE_EQ(defs[0]->text.height, 2);
  EXPECT_NEAR(defs[0]->text.rotation, std::numbers::pi / 2, 1e-12);
  // The typed height is also stored in TEXTSIZE. The fallback of 0 makes the check fail if the
  // variable was never written.
  EXPECT_DOUBLE_EQ(doc::header_real_or(drawing().header, "TEXTSIZE", 0), 2);
}

TEST_F(AttribFixture, AttdefTypedJustificationStyleAndMultipleLines) {
  // A text style with a height of its own fixes the height of text drawn in it, which is why no
  // height is typed in this test.
  edit().text_styles.push_back(doc::TextStyle{.name = "Fixed", .height = 2.5});
  // Reads the prompt of the running command and dereferences s.running, so it may only be used
  // before the command ends.
  auto prompt_text = [&] { return s.running->command->prompt(s); };
  type("attdef");
  type("M");  // Multiple lines
  enter();
  type("note");
  type("Note?");
  // In C++ source these are single backslashes. \P with a capital P is the paragraph code and
  // becomes a line break; \p in small letters is kept as typed, as the checks at the end show.
  type("one\\Ptwo\\ptail");
  type("Justify");
  // The refusal leaves the justification question open, so the MC typed next answers that question
  // and not the one for the start point.
  type("A");
  EXPECT_NE(last_echo().find("Align and Fit don't apply to multiple-line attributes."), std::string::npos) << last_echo();
  type("MC");
  EXPECT_EQ(prompt_text().text, "Specify middle point of text");
  EXPECT_TRUE(prompt_text().keywords.empty());
  type("Style");  // still taken without being offered
  type("fixed");
  click(3, 4);
  EXPECT_EQ(prompt_text().text, "Specify rotation angle of text");  // the style's height is used
  // The rotation is the direction from the start point to the click: from (3, 4) down to (3, 0) is
  // 270 degrees, or 1.5 pi.
  click(3, 0);  // straight below
  const doc::AttDef* def = nullptr;
  // Every entity overwrites def, and one of another kind would set it to null. This works because
  // the new definition is the only entity in model space.
  drawing().model.for_each([&](const doc::Entity& e) { def = e.kind.get_if<doc::AttDef>(); });
  ASSERT_TRUE(def);
  EXPECT_EQ(def->text.value, "one\ntwo\\ptail");
  EXPECT_EQ(def->text.style, "Fixed");
  EXPECT_DOUBLE_EQ(def->text.height, 2.5);
  EXPECT_NEAR(def->text.rotation, 1.5 * std::numbers::pi, 1e-12);
  ASSERT_TRUE(def->multiline);
  EXPECT_EQ(def->multiline->read_as, "one\ntwo\\ptail");
  EXPECT_EQ(def->multiline->mtext.attach, 5);  // the frame hangs from its middle centre
}

TEST_F(AttribFixture, AttdefTypedEnterAtThePointNeedsAPreviousDefinition) {
  type("attdef");
  // This Enter accepts the modes. After the tag, the next two leave the prompt and the default as
  // they are, and the last one answers the start point, which asks for placement under the
  // previous definition.
  enter();
  type("T");
  enter();
  enter();
  enter();
  EXPECT_EQ(last_echo().find("There is no attribute definition yet to place this one under.") != std::string::npos, true)
      << last_echo();
  EXPECT_EQ(model_count(), 0u);
  // The message doesn't end the command: it is still running, so a point can be given instead.
  ASSERT_TRUE(s.running.has_value());
}

TEST_F(AttribFixture, AttdefPresetAsksOnlyForThePlacement) {
  // A session without a drawing fails the command's precondition, so the preset start reports the
  // same kind of error as any other unavailable command.
  Session empty = new_session();
  EXPECT_EQ(start_attdef_preset(empty, {{"tag", "size"}}).error().text(),
            "command `attdef` is not available right now: no drawing open");
  type("line");  // cancelled by the preset start
  ASSERT_FALSE(start_attdef_preset(s, Json{{"tag", "bad tag"}}));
  // Tag, default and height are all preset, so the next prompt is already the start point, and one
  // click completes the definition without asking for height or rotation.
  auto started = start_attdef_preset(s, {{"tag", "size"}, {"default", "M8"}, {"height", 3.0}});
  ASSERT_TRUE(started) << started.error().text();
  EXPECT_EQ(s.running->command->name(), "ATTDEF");
  EXPECT_EQ(s.running->command->prompt(s).text, "Specify start point");
  EXPECT_TRUE(s.running->command->prompt(s).keywords.empty());
  click(5, 5);
  const doc::AttDef* def = nullptr;
  drawing().model.for_each([&](const doc::Entity& e) { def = e.kind.get_if<doc::AttDef>(); });
  ASSERT_TRUE(def);
  EXPECT_EQ(def->tag, "SIZE");
  EXPECT_EQ(def->text.value, "M8");
  EXPECT_DOUBLE_EQ(def->text.height, 3.0);
  EXPECT_FALSE(s.running.has_value());
}

// attedit

TEST_F(AttribFixture, AtteditCallSetsValuesByTagInAnyCaseAndListsUnknownKeys) {
  make_block("B", {{"PART", "p"}, {"SIZE", "s"}});
  const doc::Handle r = reference("B");
  auto res = call("attedit", {{"handle", hex(r)}, {"values", {{"part", "A1"}, {"Extra", 5}}}});
  ASSERT_TRUE(res) << error_of(res);
  // Unknown keys come back in the spelling of the caller and don't stop the known ones from being
  // set.
  EXPECT_EQ(*res, (Json{{"changed", 1}, {"unknownTags", {"Extra"}}}));
  EXPECT_EQ(value(r, 0), "A1");
  EXPECT_EQ(value(r, 1), "s");
  // A number is stored as its text, "2.5". A null value doesn't count as a change: only SIZE is
  // reported as changed.
  res = call("attedit", {{"handle", hex(r)}, {"values", {{"SIZE", 2.5}, {"PART", nullptr}}}});
  EXPECT_EQ(*res, (Json{{"changed", 1}}));
  EXPECT_EQ(value(r, 1), "2.5");
  const doc::Handle l = line(0, 0, 1, 1);
  // An entity that is not a block reference gives no error here; nothing is changed and every key
  // is listed as unknown.
  EXPECT_EQ(*call("attedit", {{"handle", hex(l)}, {"values", {{"A", 1}}}}), (Json{{"changed", 0}, {"unknownTags", {"A"}}}));
  EXPECT_EQ(error_of(call("attedit", {{"handles", Json::array()}})), "invalid parameters for `attedit`: `handle` is required");
  lock_layer("L");
  const doc::Handle locked = reference("B", 5, "L");
  EXPECT_EQ(error_of(call("attedit", {{"handle", hex(locked)}, {"values", {{"PART", "x"}}}})),
            "The object is on a locked layer.");
  EXPECT_EQ(value(locked, 0), "p");
}

TEST_F(AttribFixture, AtteditTypedTakesTheFirstEditableReferenceAndAppliesAllValuesAtTheEnd) {
  // PART and SIZE are the only values to be asked for. K is constant and so has no attribute in
  // the reference, which makes SIZE number 1 in the later checks and not number 2.
  make_block("B", {{"PART", "p"}, {"K", "k", false, true}, {"SIZE", "s"}});
  make_block("C", {{"K", "k", false, true}});
  lock_layer("L");
  const doc::Handle l = line(0, 0, 1, 1);
  const doc::Handle locked = reference("B", 0, "L");
  const doc::Handle constant_only = reference("C");
  const doc::Handle r = reference("B", 5);
  type("attedit");
  input(CommandInput::handles({l}));
  EXPECT_NE(last_echo().find("Select a block reference."), std::string::npos) << last_echo();
  // When nothing in the pick can be edited, the locked reference decides the message rather than
  // the line. Each refusal leaves the command waiting for another pick.
  input(CommandInput::handles({l, locked}));
  EXPECT_NE(last_echo().find("The object is on a locked layer."), std::string::npos) << last_echo();
  input(CommandInput::handles({constant_only}));
  EXPECT_NE(last_echo().find("That block reference has no editable attributes."), std::string::npos) << last_echo();
  // The line and the locked reference are passed over and the first editable reference is taken,
  // so a mixed pick needs no second try.
  input(CommandInput::handles({l, locked, r}));
  type("P-100");
  EXPECT_EQ(value(r, 0), "p");  // nothing changes before the last answer
  const std::size_t steps = undo_steps();
  // Enter keeps the current value of SIZE. As the last answer it also writes all values together,
  // which is why the undo count grows by one and not by one per attribute.
  enter();
  EXPECT_FALSE(s.running.has_value());
  EXPECT_EQ(value(r, 0), "P-100");
  EXPECT_EQ(value(r, 1), "s");
  EXPECT_EQ(undo_steps(), steps + 1);
}

// A new value of a justified attribute is laid out from its alignment point; text
// between two points keeps both.
TEST(AttributeValue, NewTextKeepsTheJustifiedAttributeWhereItsJustificationPuts) {
  using H = doc::TextHAlign;
  using V = doc::TextVAlign;
  const geom::Vec3 start{4, 0, 0}, align{10, 0, 0};
  // The insertion point moves to the alignment point when the justification is measured from that
  // point and the point exists. Left with Baseline starts at the insertion point, and Aligned and
  // Fit span both points, so these keep (4, 0, 0). Right without an alignment point has nowhere to
  // move to and keeps it too.
  const struct {
    H h;
    V v;
    bool has_align;
    geom::Vec3 insert_after;
  } cases[] = {
      {H::Center, V::Baseline, true, align}, {H::Left, V::Middle, true, align},   {H::Right, V::Top, true, align},
      {H::Left, V::Baseline, true, start},   {H::Aligned, V::Baseline, true, start}, {H::Fit, V::Baseline, true, start},
      {H::Right, V::Baseline, false, start},
  };
  for (const auto& c : cases) {
    doc::Attrib a;
    a.text.value = "OLD";
    a.text.insert = start;
    a.text.halign = c.h;
    a.text.valign = c.v;
    if (c.has_align) a.text.align_pt = align;
    doc::set_attrib_value_text(a, "A LONGER VALUE");
    EXPECT_EQ(a.text.value, "A LONGER VALUE");
    EXPECT_EQ(a.text.insert, c.insert_after) << int(c.h) << "/" << int(c.v);
    EXPECT_EQ(a.text.align_pt, c.has_align ? std::optional<geom::Vec3>(align) : std::nullopt) << int(c.h);
  }
  // The same text changes nothing, not even the placement.
  doc::Attrib same;
  // Centred with an alignment point at x = 10, this attribute would move there if its text
  // changed. Staying at x = 4 shows that equal text returns before the placement is touched.
  same.text.value = "X";
  same.text.insert = start;
  same.text.halign = H::Center;
  same.text.align_pt = align;
  doc::set_attrib_value_text(same, "X");
  EXPECT_EQ(same.text.insert, start);
}

// Matching and find and replace

TEST(AttributeMatching, PatternListsAndBoundedReplacement) {
  // A comma separates alternatives, spaces around them don't count and case is ignored. # stands
  // for one digit, so "W#1" takes w31 but not WA1. A lone backslash matches only the empty text,
  // and the empty item after the comma in "a," matches it as well.
  const struct {
    std::string pattern, text;
    bool match;
  } cases[] = {
      {"PART*, SIZE", "part1", true}, {"PART*, SIZE", "SIZE", true}, {"PART*, SIZE", "WIDTH", false},
      {"\\", "", true},               {"\\", "x", false},           {"W#1", "w31", true},
      {"W#1", "WA1", false},          {"a,", "", true},
  };
  for (const auto& c : cases) EXPECT_EQ(pattern_list_match(c.pattern, c.text), c.match) << c.pattern << " / " << c.text;

  // The inserted text isn't searched again; otherwise replacing a with aa would never end. Each of
  // the three original letters is doubled once: b-aa-n-aa-n-aa.
  EXPECT_EQ(replace_all_bounded("banana", "a", "aa"), "baanaanaa");
  // Unlike pattern matching, the search is case-sensitive. No match gives nullopt and not the
  // unchanged text, so a caller can tell that nothing needs to be written.
  EXPECT_EQ(replace_all_bounded("banana", "A", "x"), std::nullopt);
  EXPECT_EQ(replace_all_bounded("banana", "an", ""), "ba");
  EXPECT_EQ(replace_all_bounded("banana", "", "x"), std::nullopt);
  std::string big(40000, 'x');
  big[10] = big[20] = 'a';
  // Two replacements would make 39,998 + 2 * 20,000 = 79,998 characters. That is over the bound,
  // so the whole replacement is refused and not cut short.
  EXPECT_EQ(replace_all_bounded(big, "a", std::string(20000, 'b')), std::nullopt);
}

TEST_F(AttribFixture, GlobalReplaceSkipsConstantAndLockedAttributesAndOtherSpaces) {
  make_block("B", {{"PART", "banana"}, {"HIDDEN", "banana", true}});
  make_block("K", {{"PART", "banana", false, true}});
  lock_layer("L");
  const doc::Handle r = reference("B");
  const doc::Handle locked = reference("B", 5, "L");
  const doc::Handle constant = reference("K");
  auto res = call("-attedit", {{"find", "a"}, {"replace", "o"}});
  ASSERT_TRUE(res) << error_of(res);
  // Both come from the one reference on an unlocked layer, its visible and its invisible
  // attribute. The locked reference is skipped without an error, and the constant of block K has
  // no attribute to change.
  EXPECT_EQ(*res, (Json{{"changed", 2}}));
  EXPECT_EQ(value(r, 0), "bonono");
  EXPECT_EQ(value(r, 1), "bonono");  // invisible ones too, whatever ATTMODE holds
  EXPECT_EQ(value(locked, 0), "banana");
  EXPECT_TRUE(ref(constant).attribs.empty());
  // Without `replace` the found text is deleted, so "bonono" becomes "bnn". HID* leaves PART out,
  // and the locked reference is skipped even though its handle is named.
  res = call("-attedit", {{"find", "o"}, {"tag", "HID*"}, {"handles", {hex(r), hex(locked)}}});
  EXPECT_EQ(*res, (Json{{"changed", 1}}));
  EXPECT_EQ(value(r, 1), "bnn");
  EXPECT_EQ(error_of(call("-attedit", {{"find", ""}})),
            "invalid parameters for `-attedit`: `find` (a non-empty string) is required");
}

// -ATTEDIT

TEST_F(AttribFixture, DashAtteditGlobalReplacesInEveryMatch) {
  make_block("B", {{"N", "1"}});
  const doc::Handle a = reference("B");
  const doc::Handle b = reference("B", 5);
  edit();
  (void)call("attedit", {{"handle", hex(b)}, {"values", {{"N", "11"}}}});
  type("-attedit");
  type("No");
  EXPECT_EQ(last_echo(), "Performing global editing of attribute values.");
  // This answers whether only visible attributes are to be edited. The three Enters after it
  // accept "*" for the block, tag and value specifications.
  type("No");
  enter();
  enter();
  enter();
  EXPECT_EQ(last_echo(), "2 attributes selected.");
  enter();
  EXPECT_NE(last_echo().find("Requires the string to change."), std::string::npos) << last_echo();
  type("1");
  type("2");
  // Attributes are counted, not replacements: "11" holds the string twice but counts once, so the
  // total is 2 and not 3.
  EXPECT_EQ(last_echo(), "2 attributes changed.");
  EXPECT_EQ(value(a, 0), "2");
  EXPECT_EQ(value(b, 0), "22");
  EXPECT_FALSE(s.running.has_value());
}

TEST_F(AttribFixture, DashAtteditOneAtATimeEditsValueLayerAndColour) {
  make_block("B", {{"PART", "p"}, {"SIZE", "s", true}});
  const doc::Handle r = reference("B");
  edit().layers.push_back(doc::Layer{.name = "Notes"});
  type("-attedit");
  // Yes chooses one at a time. The three Enters accept the default specifications, the pick adds
  // the reference, and one more Enter closes the selection and shows the first match.
  type("Yes");
  enter();
  enter();
  enter();
  input(CommandInput::handles({r}));
  enter();
  EXPECT_EQ(last_echo(), "PART = p");  // ATTMODE 1: the invisible SIZE is not offered
  type("P");
  EXPECT_NE(last_echo().find("Position is not available yet."), std::string::npos) << last_echo();
  type("Value");
  enter();  // Replace
  type("new");
  // The value is written as soon as it is typed, while the command is still running, unlike
  // ATTEDIT, which holds its values until the last answer.
  EXPECT_EQ(value(r, 0), "new");
  type("Layer");
  type("nopes");
  EXPECT_NE(last_echo().find("Cannot find layer \"nopes\"."), std::string::npos) << last_echo();
  type("notes");
  // "notes" finds the layer in any case, and the attribute gets the name as the layer spells it.
  EXPECT_EQ(ref(r).attribs[0].props.layer, "Notes");
  type("Color");
  type("Truecolor");
  type("red");
  EXPECT_NE(last_echo().find("Enter three values from 0 to 255, separated by commas."), std::string::npos);
  type("255,0,0");
  EXPECT_EQ(ref(r).attribs[0].props.color, doc::Color::rgb(255, 0, 0));
  enter();  // Next: past the last match
  EXPECT_FALSE(s.running.has_value());
}

// ATTSYNC

TEST_F(AttribFixture, AttsyncRebuildsEveryReferenceKeepingValues) {
  make_block("B", {{"PART", "p"}, {"OLD", "o"}});
  const doc::Handle r = reference("B");
  (void)call("attedit", {{"handle", hex(r)}, {"values", {{"PART", "kept"}}}});
  // the outer block holds a reference of B and is rebuilt too
  make_block("OUTER", {});
  nest_reference("OUTER", "B");
  // Covers each way a definition can differ from the old one: "part" matches PART in another case,
  // NEW has no value yet, K is constant, and OLD is gone.
  make_block("B", {{"part", "default"}, {"NEW", "n"}, {"K", "k", false, true}});
  const std::size_t steps = undo_steps();
  type("attsync");
  type("Name");
  type("b");
  // One is the reference in model space, the other the one nested in OUTER. Both are rebuilt
  // within a single undo step.
  EXPECT_EQ(last_echo(), "ATTSYNC block B: 2 references synchronized.");
  EXPECT_EQ(undo_steps(), steps + 1);
  ASSERT_EQ(ref(r).attribs.size(), 2u);
  // The tag takes the spelling of the new definition while the value stays the one typed earlier,
  // so tags are compared without regard to case but not kept from the reference.
  EXPECT_EQ(ref(r).attribs[0].tag, "part");
  EXPECT_EQ(value(r, 0), "kept");
  EXPECT_EQ(value(r, 1), "n");

  make_block("K", {{"K", "k", false, true}});
  // Only constant definitions: the typed command refuses the block, the call synchronises it.
  doc::Insert stale;
  // Built by hand, because the fixture's reference() would give a block with only constants no
  // attributes at all. The copied one has no definition in K, so the synchronisation has to remove
  // it.
  stale.block = "K";
  stale.attribs.push_back(ref(r).attribs[0]);
  const doc::Handle k = add(stale, "0");
  type("attsync");
  type("Name");
  type("K");
  EXPECT_EQ(last_echo(), "Block \"K\" has no attribute definitions.");
  EXPECT_EQ(*call("attsync", {{"name", "K"}}), (Json{{"block", "K"}, {"references", 1}}));
  EXPECT_TRUE(ref(k).attribs.empty());
  EXPECT_EQ(error_of(call("attsync", {{"name", "none"}})), "Block \"none\" not found.");
  // A handle only serves to find the block: both references of B are synchronised, not just the
  // one named.
  EXPECT_EQ(*call("attsync", {{"handle", hex(r)}}), (Json{{"block", "B"}, {"references", 2}}));
  const doc::Handle l = line(0, 0, 1, 0);
  const std::string bad = "invalid parameters for `attsync`: ";
  EXPECT_EQ(error_of(call("attsync", {{"handle", hex(l)}})), bad + "`handle` is not a block reference");
  EXPECT_EQ(error_of(call("attsync", {{"handles", Json::array()}})),
            bad + "`name` (or `handle` of a block reference) is required");
}

// With the Block Editor open on another block, the references of the drawing itself
// (parked beside the edited block) are brought in line too, by ATTSYNC and BATTMAN.
TEST_F(AttribFixture, AttsyncInTheBlockEditorReachesTheWholeDrawing) {
  make_block("X", {{"P", "p"}});
  const doc::Handle r = reference("X");
  make_block("E", {});
  ASSERT_TRUE(open_block_editor(doc(), "E", false));
  // Redefines X while the editor shows E, so the reference in the drawing is out of date at a
  // moment when it isn't in the space being edited.
  make_block("X", {{"P", "default"}, {"NEW", "n"}});
  EXPECT_EQ(*call("attsync", {{"name", "X"}}), (Json{{"block", "X"}, {"references", 1}}));
  ASSERT_TRUE(doc().block_editor_open);
  // The session's current drawing shows the edited block, so the reference has to be looked up in
  // the drawing put together again from the editor's state and the parked rest.
  const DrawingPtr whole = whole_drawing(doc()).value();
  const doc::SharedEntity* e = doc::entity_by_handle(*whole, r);
  ASSERT_TRUE(e);
  const auto& attribs = (*e)->kind.get_if<doc::Insert>()->attribs;
  ASSERT_EQ(attribs.size(), 2u);
  EXPECT_EQ(attribs[0].text.value, "p");
  EXPECT_EQ(attribs[1].tag, "NEW");
  // BATTMAN counts and changes them too.
  type("battman");
  type("X");
  // Searches the history and not the last echo, because the list of definitions is printed after
  // this line.
  EXPECT_NE(std::find(s.history.begin(), s.history.end(), "Block X: 1 reference in the drawing."), s.history.end());
  type("Edit");
  type("new");
  type("Tag");
  type("added");
  const doc::SharedEntity* changed = doc::entity_by_handle(*whole_drawing(doc()).value(), r);
  EXPECT_EQ((*changed)->kind.get_if<doc::Insert>()->attribs.at(1).tag, "ADDED");
}

// A renamed definition's references take the new tag text as given, every attribute of
// the old tag in any case, in the spaces and in other blocks but not inside the block itself.
TEST_F(AttribFixture, RenamedTagReachesEveryReferenceButTheBlocksOwn) {
  make_block("B", {{"TAG", "v"}, {"tag", "w"}});
  make_block("OUTER", {});
  const doc::Handle r = reference("B");
  nest_reference("OUTER", "B");
  // Puts a reference of B into B itself, to show that the rename leaves the block's own content
  // alone.
  nest_reference("B", "B");
  // Collects the tags of all references nested directly in a block, in their stored order.
  auto nested_tags = [&](const std::string& holder) {
    std::vector<std::string> tags;
    doc::block_by_name(drawing(), holder)->entities.for_each([&](const doc::Entity& e) {
      if (const auto* i = e.kind.get_if<doc::Insert>())
        for (const doc::Attrib& a : i->attribs) tags.push_back(a.tag);
    });
    return tags;
  };
  // The block name is given in another case than its key, and "TAG" selects both the TAG and the
  // tag attribute.
  ASSERT_TRUE(rename_attribute_tag_in_references(s, "b", "TAG", "Tag"));
  EXPECT_EQ(ref(r).attribs[0].tag, "Tag");
  EXPECT_EQ(ref(r).attribs[1].tag, "Tag");
  EXPECT_EQ(nested_tags("OUTER"), (std::vector<std::string>{"Tag", "Tag"}));
  EXPECT_EQ(nested_tags("B"), (std::vector<std::string>{"TAG", "tag"}));
}

TEST_F(AttribFixture, RebuiltAttributesArePlacedThroughTheReferenceTransform) {
  make_block("B", {});
  {
    // The base point is away from the origin, so a transform that forgot to subtract it would put
    // the attribute in the wrong place.
    doc::BlockDefinition& b = doc::make_block_unique(edit().blocks["B"]);
    b.base_point = {1, 0, 0};
    doc::AttDef def;
    def.tag = "P";
    def.text.insert = {1, 1, 0};
    def.text.value = "default";
    def.prompt = "Part?";
    def.props.layer = "DEFS";
    def.modes = {.verify = true, .preset = true, .lock_position = true};
    doc::Entity e{*doc::parse_hex_handle("FFF0"), doc::default_common(), def};
    doc::store_upsert_entity(b.entities, e);
  }
  doc::Insert ref;
  ref.block = "B";
  ref.insert = {10, 5, 0};
  ref.scale = {2, 2, 1};
  ref.rotation = std::numbers::pi / 2;
  ref.attribs.push_back(doc::Attrib{.tag = "gone"});
  doc::Entity e{{}, {}, ref};
  const doc::BlockDefinition& b = *doc::block_by_name(drawing(), "B");
  doc::rebuild_reference_attributes(b, doc::block_attribute_definitions(b))(e);
  const auto& placed = e.kind.get_if<doc::Insert>()->attribs;
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed[0].text.value, "default");
  // Taken from the base point, (1, 1) becomes (0, 1). The scale makes it (0, 2), a quarter turn
  // (-2, 0), and adding the insertion point (10, 5) gives (8, 5).
  EXPECT_NEAR(placed[0].text.insert.x, 8, 1e-12);
  EXPECT_NEAR(placed[0].text.insert.y, 5, 1e-12);
  // The prompt, the layer and the verify and preset modes belong to the definition and aren't
  // passed on; of its modes only the lock position reaches the attribute.
  EXPECT_EQ(placed[0].prompt, "");
  EXPECT_EQ(placed[0].props, doc::AttribProps{});
  EXPECT_EQ(placed[0].modes, (doc::AttribModes{.lock_position = true}));
}

// One attribute per definition in their order: a value found by tag ignoring case (the
// first of two), the default otherwise, and a tag no definition carries dropped.
TEST(AttributeSync, AttributesFromDefinitionsMatchTagsIgnoringCase) {
  doc::AttDef name, area;
  name.tag = "NAME";
  name.text.value = "unnamed";
  area.tag = "AREA";
  area.text.value = "0";
  std::vector<doc::Attrib> current{doc::Attrib{.tag = "area"}, doc::Attrib{.tag = "OLD"}, doc::Attrib{.tag = "AREA"}};
  current[0].text.value = "12 m\u00b2";
  current[2].text.value = "later";
  const std::vector<const doc::AttDef*> defs{&name, &area};
  const std::vector<doc::Attrib> made = doc::attributes_from_definitions(defs, geom::Affine2{}, current);
  ASSERT_EQ(made.size(), 2u);
  // No current attribute has the tag NAME, so it gets the default. AREA finds "area" first and
  // takes its value; "later", under the second equal tag, is lost, and so is OLD.
  EXPECT_EQ(std::tuple(made[0].tag, made[0].text.value), std::tuple("NAME", "unnamed"));
  EXPECT_EQ(std::tuple(made[1].tag, made[1].text.value), std::tuple("AREA", "12 m\u00b2"));
}

TEST_F(AttribFixture, AttsyncListsBlocksWithAttributes) {
  make_block("B", {{"PART", "p"}});
  make_block("A", {{"X", "x"}});
  make_block("K", {{"K", "k", false, true}});
  type("attsync");
  type("?");
  enter();
  // Sorted by name, although B was made first. K is left out because its only definition is
  // constant.
  EXPECT_EQ(last_echo(), "Blocks with attributes: A, B");
  type("Select");
  const doc::Handle l = line(0, 0, 1, 0);
  input(CommandInput::handles({l}));
  enter();
  EXPECT_NE(last_echo().find("That object is not a block reference."), std::string::npos) << last_echo();
}

TEST_F(AttribFixture, AttsyncJudgesABlockOpenInTheBlockEditorByItsContent) {
  make_block("Door", {});
  ASSERT_TRUE(call("bedit", {{"name", "Door"}}));
  // Goes into the block being edited, as the editor is open on Door; the block was created without
  // definitions.
  add(doc::AttDef{{.tag = "NO"}});
  type("attsync");
  type("?");
  enter();
  EXPECT_EQ(last_echo(), "Blocks with attributes: Door") << "an unsaved attribute definition counts";
  input(CommandInput::cancel());
  // A block without references is no error: the call reports 0, and the name comes back in its
  // stored spelling.
  EXPECT_EQ(*call("attsync", {{"name", "door"}}), (Json{{"block", "Door"}, {"references", 0}}));
}

// Attribute manager

TEST_F(AttribFixture, BattmanEditsMovesAndReordersDefinitionsWithReferencesFollowing) {
  make_block("B", {{"PART", "p"}, {"SIZE", "s"}, {"NOTE", "n"}});
  const doc::Handle r = reference("B");
  (void)call("attedit", {{"handle", hex(r)}, {"values", {{"PART", "typed"}}}});
  auto list = call("battman", {{"name", "b"}});
  ASSERT_TRUE(list) << error_of(list);
  EXPECT_EQ((*list)["block"], "B");
  EXPECT_EQ((*list)["references"], 1);
  EXPECT_EQ((*list)["attributes"][0], (Json{{"tag", "PART"}, {"prompt", ""}, {"default", "p"}, {"invisible", false},
                                           {"constant", false}, {"height", 1.0}, {"layer", "0"}}));
  // The key appears only when references were brought in line, so a plain list doesn't have it.
  EXPECT_FALSE(list->contains("synced"));

  auto tags = [&](const Json& l) {
    std::vector<std::string> out;
    for (const Json& a : l["attributes"]) out.push_back(a["tag"]);
    return out;
  };
  // a renamed tag keeps the values typed into the references
  auto res = call("battman", {{"name", "B"}, {"action", "EDIT"}, {"tag", " part "}, {"newTag", "item"}});
  ASSERT_TRUE(res) << error_of(res);
  EXPECT_EQ((*res)["synced"], 1);
  EXPECT_EQ(ref(r).attribs[0].tag, "ITEM");
  EXPECT_EQ(value(r, 0), "typed");

  // Moving the first definition up is accepted and changes nothing, so a caller needs no check for
  // the ends of the list.
  res = call("battman", {{"name", "B"}, {"action", "up"}, {"tag", "item"}});  // first up: unchanged
  EXPECT_EQ(tags(*res), (std::vector<std::string>{"ITEM", "SIZE", "NOTE"}));
  res = call("battman", {{"name", "B"}, {"action", "order"}, {"order", {"note", "item", "size"}}});
  ASSERT_TRUE(res) << error_of(res);
  EXPECT_EQ(tags(*res), (std::vector<std::string>{"NOTE", "ITEM", "SIZE"}));
  EXPECT_EQ(ref(r).attribs[1].tag, "ITEM");
  // the line of the block keeps its place before the definitions
  std::vector<bool> is_line;
  // Reordering moves only the definitions among themselves. One true in front of three false means
  // that the line wasn't pushed behind them.
  doc::block_by_name(drawing(), "B")->entities.for_each([&](const doc::Entity& e) { is_line.push_back(e.kind.is<doc::Line>()); });
  EXPECT_EQ(is_line, (std::vector<bool>{true, false, false, false}));

  res = call("battman", {{"name", "B"}, {"action", "remove"}, {"tag", "SIZE"}, {"sync", false}});
  EXPECT_EQ(tags(*res).size(), 2u);
  EXPECT_FALSE(res->contains("synced"));
  // The definition is gone, but with sync off the reference keeps its SIZE attribute until the
  // block is synchronised.
  EXPECT_EQ(ref(r).attribs.size(), 3u);  // not synchronised
}

TEST_F(AttribFixture, BattmanRefusalsLeaveTheBlockAsItWas) {
  make_block("B", {{"PART", "p"}, {"SIZE", "s"}});
  // Keeps the shared pointer and not a copy, so the comparison at the end also notices a
  // definition that was replaced by an equal one.
  const doc::SharedBlock before = doc::block_by_name(drawing(), "B");
  // Arguments of the wrong type or missing ones carry the "invalid parameters" prefix; refusals by
  // the block's own rules don't. Tags are trimmed and compared in any case first, so " part "
  // repeats PART and "size" collides with SIZE, though the message for a repeated tag quotes it as
  // given.
  const struct {
    Json args;
    std::string error;
  } cases[] = {
      {{{"name", "B"}, {"action", "order"}, {"order", {"PART", " part "}}}, "\" part \" is listed twice."},
      {{{"name", "B"}, {"action", "order"}, {"order", {"PART"}}}, "The order must list each of the 2 attribute tags once."},
      {{{"name", "B"}, {"action", "order"}, {"order", "PART"}}, "invalid parameters for `battman`: `order` (an array of tags) is required"},
      {{{"name", "B"}, {"action", "edit"}, {"tag", "PART"}, {"newTag", "size"}}, "Block \"B\" already has an attribute tagged \"SIZE\"."},
      {{{"name", "B"}, {"action", "edit"}, {"tag", "PART"}, {"newTag", "a b"}}, "A tag must be non-empty and without spaces."},
      {{{"name", "B"}, {"action", "edit"}, {"tag", "PART"}, {"height", 0}}, "The text height must be a positive number."},
      {{{"name", "B"}, {"action", "edit"}, {"tag", "PART"}, {"height", "2"}}, "invalid parameters for `battman`: `height` must be a number"},
      {{{"name", "B"}, {"action", "edit"}, {"tag", "PART"}, {"layer", "none"}}, "Layer \"none\" not found."},
      {{{"name", "B"}, {"action", "remove"}, {"tag", "X"}}, "Block \"B\" has no attribute tagged \"X\"."},
      {{{"name", "B"}, {"action", "up"}}, "invalid parameters for `battman`: `tag` is required for \"up\""},
      {{{"name", "B"}, {"action", ""}}, "invalid parameters for `battman`: unknown action \"\" (list, edit, remove, up, down, order or sync)"},
      {{{"name", "Q"}}, "Block \"Q\" not found."},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of(call("battman", c.args)), c.error) << c.args.dump();
  EXPECT_EQ(doc::block_by_name(drawing(), "B"), before);
}

TEST_F(AttribFixture, BattmanTypedStartsOnTheSelectedReferenceAndEditsOnePropertyAtATime) {
  make_block("B", {{"PART", "p"}, {"SIZE", "s", true}});
  const doc::Handle r = reference("B");
  (void)call("attedit", {{"handle", hex(r)}, {"values", {{"PART", "typed"}}}});
  // The line comes first in the selection and has to be passed over. The command then starts on
  // the block of the reference and clears the selection.
  set_selection(s, {line(0, 0, 1, 0), r});
  type("battman");
  EXPECT_TRUE(selection_handles(s).empty());
  EXPECT_EQ(last_echo(), "  SIZE  prompt \"\"  default \"s\" (invisible)");
  type("Edit");
  type("part");
  type("Tag");
  type("item");
  // Each property is written to the definition and passed on to the references as soon as it is
  // entered, so the reference can be checked while the command runs.
  EXPECT_EQ(ref(r).attribs[0].tag, "ITEM");
  EXPECT_EQ(value(r, 0), "typed");
  type("Invisible");
  type("maybe");
  EXPECT_NE(last_echo().find("Enter Yes or No."), std::string::npos) << last_echo();
  type("y");
  EXPECT_TRUE(ref(r).attribs[0].invisible);
  type("Height");
  type("0");
  EXPECT_NE(last_echo().find("The text height must be a positive number."), std::string::npos) << last_echo();
  type("2.5");
  EXPECT_DOUBLE_EQ(ref(r).attribs[0].text.height, 2.5);
  type("Height");  // the current height is offered with at most four decimals
  EXPECT_EQ(s.running->command->prompt(s).default_keyword, "2.5");
  enter();  // back to the properties without a change
  enter();  // back to the block options
  type("moveDown");
  type("ITEM");
  // ITEM moved below SIZE, and the attributes of the reference follow the new order.
  EXPECT_EQ(ref(r).attribs[0].tag, "SIZE");
  enter();
  EXPECT_FALSE(s.running.has_value());
}

// ATTDISP

TEST_F(AttribFixture, AttdispSetsAttmode) {
  // Text is trimmed and matched in any case, and a unique beginning is enough: "n" can only be
  // normal, while "o" could be on or off and is refused. The number 2 is refused too, although it
  // is the value that "on" stores.
  const struct {
    Json mode;
    int attmode;  // -1: refused
  } cases[] = {{" ON ", 2}, {"n", 1}, {"off", 0}, {"o", -1}, {2, -1}};
  for (const auto& c : cases) {
    // 7 is none of the values the command sets, so it shows both that a refused call wrote nothing
    // and that an accepted one did write.
    set_var("ATTMODE", std::int64_t{7});
    auto r = call("attdisp", {{"mode", c.mode}});
    if (c.attmode < 0) {
      EXPECT_EQ(error_of(r), "invalid parameters for `attdisp`: `mode` (\"normal\", \"on\" or \"off\") is required");
      EXPECT_EQ(doc::header_int_or(drawing().header, "ATTMODE", 0), 7);
    } else {
      EXPECT_EQ(*r, (Json{{"attmode", c.attmode}})) << c.mode;
    }
  }
  EXPECT_EQ(*call("attdisp.off", Json::object()), (Json{{"attmode", 0}}));
  // The variable now holds text and not an integer, and the prompt must still read it as 2 and
  // offer ON.
  set_var("ATTMODE", std::string("2"));
  type("attdisp");
  EXPECT_EQ(s.running->command->prompt(s).default_keyword, "ON");
  type("bogus");
  EXPECT_NE(last_echo().find("Invalid option keyword."), std::string::npos);
  type("off");
  // The fallback of 9 tells a stored 0 from a missing variable.
  EXPECT_EQ(doc::header_int_or(drawing().header, "ATTMODE", 9), 0);
}

}  // namespace
}  // namespace quodra::engine
