// The shortcut menus' item lists, access keys and the right click's choice.
#include "ui/menus/menu_items.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "engine/session/prompt.h"

namespace quodra::ui {
namespace {

// Items only for the commands this test's "catalog" knows.
MenuContext context(std::vector<std::string_view> known) {
  // The other fields keep their defaults, so a test sets just the facts it is about and a missing
  // group or item can be traced to them.
  MenuContext c;
  // The list is captured by copy, so the returned context can outlive the argument. The views in
  // it still need text that lasts, which string literals give.
  c.item_for = [known](std::string_view id, std::optional<std::string_view> label) -> std::optional<MenuItem> {
    // An unknown id gives no item, which is how a menu builder learns to leave the entry out.
    if (std::ranges::find(known, id) == known.end()) return std::nullopt;
    // Without a label the id itself is shown, so a test can tell a label the builder passed ("Copy
    // Selection") from none at all. Only u has a shortcut and only redo is disabled.
    return MenuItem{std::string(label.value_or(id)), std::string(id), id == "u" ? "Ctrl+Z" : std::optional<std::string>{},
                    id != "redo"};
  };
  return c;
}

// Every command of the three menus, as a catalog holding them all would give them.
const std::vector<std::string_view> kAll = {
    "bsave", "bsaveas", "bclose", "refset.add", "refset.remove", "refclose.save", "refclose.discard", "cutclip",
    "copyclip", "copybase", "pasteclip", "pasteblock", "pasteorig", "isolateobjects", "hideobjects",
    "unisolateobjects", "erase", "move", "copy", "scale", "rotate", "draworder.front", "draworder.back",
    "draworder.above", "draworder.under", "group", "ungroup", "pedit", "splinedit", "textedit", "bedit", "refedit",
    "attedit", "dimtedit", "mleaderedit", "hatchedit", "vpclip", "viewport.lock", "imageclip", "dimtedit.home",
    "dimtedit.angle", "dimtedit.left", "dimtedit.center", "dimtedit.right", "dimstyle.saveas", "dimoverride.clear",
    "addselected", "selectsimilar", "ai_deselect", "u", "redo", "pan", "zoom", "qselect", "find", "properties",
    "options", "zoom.extents", "zoom.all", "zoom.previous", "zoom.in", "zoom.out", "line"};

// The ids of a list of entries, a submenu as [title: its ids].
std::string ids_of(const std::vector<MenuEntry>& entries) {
  // Recursion writes a submenu in place: Isolate holding one command becomes "[Isolate:
  // isolateobjects]". An empty list gives an empty string, which the edit item cases use to expect
  // no entries.
  std::string out;
  for (const MenuEntry& e : entries) {
    if (!out.empty()) out += " ";
    if (const MenuItem* it = std::get_if<MenuItem>(&e.v))
      out += it->id;
    else
      out += "[" + std::get<SubMenu>(e.v).title + ": " + ids_of(std::get<SubMenu>(e.v).entries) + "]";
  }
  return out;
}

// The groups, one text each.
std::vector<std::string> groups(const Menu& m) {
  // Groups stay separate texts, so an entry that slips into the neighbouring group fails the
  // comparison even when the overall order is unchanged.
  std::vector<std::string> out;
  for (const MenuGroup& g : m) out.push_back(ids_of(g));
  return out;
}

// Searches depth first and returns a reference into the list given, so that list must outlive the
// use of the result. A miss gives an item with an empty id rather than an error, so a later label
// check fails instead of crashing.
const MenuItem& find_item(const std::vector<MenuEntry>& entries, std::string_view id) {
  for (const MenuEntry& e : entries) {
    if (const MenuItem* it = std::get_if<MenuItem>(&e.v)) {
      if (it->id == id) return *it;
    } else if (const MenuItem* found = &find_item(std::get<SubMenu>(e.v).entries, id); !found->id.empty()) {
      // The address of a reference is never null, so the empty id is what tells a miss; the loop
      // then goes on with the next entry.
      return *found;
    }
  }
  // Static, because the reference returned must stay valid after the call.
  static const MenuItem none;
  return none;
}

// The first group with a hit wins. An id that stands in two groups, as zoom can, has to be looked
// up in the wanted group instead.
const MenuItem& find_item(const Menu& m, std::string_view id) {
  for (const MenuGroup& g : m)
    if (const MenuItem& it = find_item(g, id); !it.id.empty()) return it;
  // Searching an empty group is the way to the shared empty item; nothing of the temporary group
  // is returned.
  return find_item(MenuGroup{}, id);
}

// Compares whole menus, first with a small catalog and no state, then with a full catalog and
// every group called for, so both the order of groups and the conditions for them are pinned.
TEST(CanvasMenus, SelectionMenuFollowsTheState) {
  // Nothing selected, nothing run, no editor open: four groups of what the catalog has.
  MenuContext c = context({"u", "redo", "zoom", "cutclip", "pasteclip", "isolateobjects", "find", "options", "erase"});
  // The catalog knows erase, yet it is not expected: the editing group needs a selection. Groups
  // left without any known command do not appear as empty ones either.
  EXPECT_EQ(groups(build_selection_menu(c)),
            (std::vector<std::string>{"[Clipboard: cutclip pasteclip] [Isolate: isolateobjects]", "u redo zoom",
                                      "find", "options"}));

  // With all commands known, whatever is absent from the menu below is absent because of the
  // state.
  c = context(kAll);
  c.repeat_id = "line";
  c.repeat_label = "Repeat LINE";
  // Ten ids for a list of eight: "gone" is unknown and takes up no place, so scale is the eighth
  // shown and rotate is cut off.
  c.recent_commands = {"line", "gone", "zoom", "u", "redo", "pan", "erase", "move", "scale", "rotate"};
  // Each flag brings its own group: the block editor's bsave line and the reference edit's refset
  // line.
  c.block_editor = c.reference_edit = true;
  // Two circles have no editor of their own, so the editing group starts directly with erase.
  c.selection = {.selected = 2, .found = 2, .kind = "Circle"};
  const Menu m = build_selection_menu(c);
  EXPECT_EQ(groups(m),
            (std::vector<std::string>{
                "repeat:line [Recent Commands: line zoom u redo pan erase move scale]", "bsave bsaveas bclose",
                "refset.add refset.remove refclose.save refclose.discard",
                "[Clipboard: cutclip copyclip copybase pasteclip pasteblock pasteorig] [Isolate: isolateobjects "
                "hideobjects unisolateobjects]",
                "erase move copy scale rotate [Draw Order: draworder.front draworder.back draworder.above "
                "draworder.under] group ungroup",
                "addselected selectsimilar ai_deselect", "u redo pan zoom", "qselect find", "properties options"}));
  // This reference points into m, which is why the menu is kept in a named variable.
  const MenuItem& repeat = find_item(m, "repeat:line");
  EXPECT_EQ(repeat.label, "Repeat LINE");
  // Looked up in the first group alone, since zoom also stands in a later one.
  EXPECT_EQ(find_item(m[0], "zoom").label, "ZOOM");  // recent commands by their ids
  EXPECT_EQ(find_item(m, "copy").label, "Copy Selection");

  // A last command the catalog no longer knows gives no Repeat; the recent ones stay.
  c.repeat_id = "gone";
  // Emptying the selection as well shows that the first group does not depend on it.
  c.selection = {};
  EXPECT_EQ(groups(build_selection_menu(c))[0], "[Recent Commands: line zoom u redo pan erase move scale]");
}

// Checks which editing entries a selection gets from the kind its objects share; a selection
// without a common kind gets none.
TEST(CanvasMenus, EditItemsByKindOfSelection) {
  // A kind left unset stands for objects of different kinds, or for none found.
  struct Case {
    SelectionFacts facts;
    const char* expected;
  };
  // These names return as dimstyle:Standard and dimstyle:Arch, in this order and ahead of
  // dimstyle.saveas.
  const std::vector<std::string> styles{"Standard", "Arch"};
  // The rows vary one fact at a time where it matters: the same Block Reference kind gains attedit
  // only with attributes, and a dimension beside a line gets nothing although the dimension count
  // is 1.
  const Case cases[] = {
      {{.selected = 1, .found = 1, .kind = "Polyline"}, "pedit"},
      {{.selected = 1, .found = 1, .kind = "3D Polyline"}, "pedit"},
      {{.selected = 1, .found = 1, .kind = "Spline"}, "splinedit"},
      {{.selected = 2, .found = 2, .kind = "MText"}, "textedit"},
      {{.selected = 1, .found = 1, .kind = "Attribute Definition"}, "textedit"},
      {{.selected = 1, .found = 1, .kind = "Block Reference"}, "bedit refedit"},
      {{.selected = 2, .found = 2, .kind = "Block Reference", .attributes = true}, "bedit refedit attedit"},
      {{.selected = 1, .found = 1, .kind = "Multileader"}, "mleaderedit"},
      {{.selected = 1, .found = 1, .kind = "Hatch"}, "hatchedit"},
      {{.selected = 1, .found = 1, .kind = "Raster Image"}, "imageclip"},
      {{.selected = 3, .found = 3, .kind = "Viewport", .viewports_locked = true}, "vpclip viewport.lock"},
      {{.selected = 3}, ""},  // none found
      {{.selected = 3, .found = 3}, ""},  // two circles and a line: mixed kinds
      {{.selected = 1, .found = 1, .kind = "Line"}, ""},
      {{.selected = 2, .found = 2, .dimensions = 1}, ""},  // a dimension and a line
      {{.selected = 2, .found = 2, .kind = "Dimension", .dimensions = 2, .dim_styles = styles},
       "dimtedit [Align Text: dimtedit.home dimtedit.angle dimtedit.left dimtedit.center dimtedit.right] "
       "[Dimension Style: dimstyle:Standard dimstyle:Arch dimstyle.saveas] [Precision: dimprecision:0 "
       "dimprecision:1 dimprecision:2 dimprecision:3 dimprecision:4 dimprecision:5 dimprecision:6 dimprecision:7 "
       "dimprecision:8] dimoverride.clear"},
  };
  for (const Case& k : cases) {
    // A fresh context for each row keeps the facts of one case out of the next.
    MenuContext c = context(kAll);
    c.selection = k.facts;
    // The kind is added to the failure text to tell which row failed, with "mixed" for an unset
    // one.
    EXPECT_EQ(ids_of(build_edit_items(c)), k.expected) << k.facts.kind.value_or("mixed");
  }

  MenuContext c = context(kAll);
  c.selection = {.selected = 2, .found = 2, .kind = "Viewport", .viewports_locked = false};
  // The reference returned points into a temporary list that lives until the end of this
  // statement; bound to a name for later use, it would dangle.
  EXPECT_EQ(find_item(build_edit_items(c), "viewport.lock").label, "Lock Viewport");
  // The id stays viewport.lock in both states; only the label changes.
  c.selection.viewports_locked = true;
  EXPECT_EQ(find_item(build_edit_items(c), "viewport.lock").label, "Unlock Viewport");
  c.selection = {.selected = 1, .found = 1, .kind = "Block Reference", .attributes = true};
  EXPECT_EQ(find_item(build_edit_items(c), "attedit").label, "Edit Attributes...");

  // The dimension entries: precision labels, the style items, and the overrides item
  // greyed until a dimension carries overrides.
  c.selection = {.selected = 1, .found = 1, .kind = "Dimension", .dimensions = 1, .dim_styles = styles};
  // Kept in a variable because several lookups follow. It reflects the facts at the time of
  // building, so the change to the overrides further down needs a new build.
  std::vector<MenuEntry> dims = build_edit_items(c);
  EXPECT_EQ(find_item(dims, "dimprecision:0").label, "0");
  // The label is a zero written with that many decimals, so 3 gives "0.000" and 0 gives a bare "0"
  // without a point.
  EXPECT_EQ(find_item(dims, "dimprecision:3").label, "0.000");
  EXPECT_EQ(find_item(dims, "dimprecision:8").label, "0.00000000");
  EXPECT_EQ(find_item(dims, "dimstyle:Arch").label, "Arch");
  EXPECT_FALSE(find_item(dims, "dimoverride.clear").enabled);
  c.selection.dimension_overrides = true;
  EXPECT_TRUE(find_item(build_edit_items(c), "dimoverride.clear").enabled);
}

// Builds the prompt menu from one context changed step by step, so settings of an earlier step
// still hold in a later one unless they are reset.
TEST(CanvasMenus, PromptMenuAndItsSnapOverrides) {
  MenuContext c = context(kAll);
  // No keywords, no recent input, a point prompt: Enter/Cancel, snaps, pan and zoom only.
  c.snaps = true;
  // With no recent input and no keywords their groups are left out, which puts the snaps at index
  // 1 and pan and zoom at index 2.
  Menu m = build_prompt_menu(c);
  // An assertion that stops the test, since the indexing below would run past the end of a shorter
  // menu.
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(ids_of(m[0]), "key:enter key:cancel");
  EXPECT_EQ(ids_of(m[2]),
            "type:'pan [Zoom: type:'zoom.extents type:'zoom.all type:'zoom.previous type:'zoom.in type:'zoom.out]");
  // Every snap override, the point filters inside their submenu too, is prefixed.
  EXPECT_EQ(ids_of(m[1]),
            "[Snap Overrides: snap:_tt snap:_from snap:_m2p [Point Filters: snap:.x snap:.y snap:.z snap:.xy snap:.xz "
            "snap:.yz] snap:_endp snap:_mid snap:_int snap:_app snap:_ext snap:_cen snap:_gcen snap:_qua snap:_tan "
            "snap:_per snap:_par snap:_nod snap:_ins snap:_nea snap:_non snap:dsettings]");

  // Recent input newest first, at most eight; the options in the prompt's order; no
  // snaps at a prompt that takes none.
  c.snaps = false;
  // Stored oldest first, so the menu reads it backwards; of nine inputs the oldest, "1", falls
  // away.
  c.recent = {"1", "2", "3", "4", "5", "6", "7", "8", "@5<45"};
  // Each keyword becomes one entry whose id is "keyword:" and the word.
  c.keywords = {"Close", "Undo"};
  EXPECT_EQ(groups(build_prompt_menu(c)),
            (std::vector<std::string>{
                "key:enter key:cancel",
                "[Recent Input: type:@5<45 type:8 type:7 type:6 type:5 type:4 type:3 type:2]",
                "keyword:Close keyword:Undo",
                "type:'pan [Zoom: type:'zoom.extents type:'zoom.all type:'zoom.previous type:'zoom.in "
                "type:'zoom.out]"}));

  // PAN's drag step offers its three options alone, under names that say what they do.
  c.realtime_pan = true;
  // The keywords and recent input set above are still in the context, so the single group shows
  // that the drag step replaces the usual groups rather than adding to them.
  const Menu pan = build_prompt_menu(c);
  ASSERT_EQ(pan.size(), 1u);
  EXPECT_EQ(ids_of(pan[0]), "keyword:Exit keyword:Extents keyword:Start");
  std::vector<std::string> labels;
  // std::get throws on a submenu, so this also checks that all three entries are plain items.
  for (const MenuEntry& e : pan[0]) labels.push_back(std::get<MenuItem>(e.v).label);
  EXPECT_EQ(labels, (std::vector<std::string>{"Exit", "Zoom Extents", "Back to Start View"}));
}

// The ids here lack the "snap:" prefix that the same entries carry inside the prompt menu.
TEST(CanvasMenus, SnapMenuNamesTheModesAndGreysThemWithoutAPointPrompt) {
  // No command is known, and still the full menu is expected: its entries do not depend on the
  // catalog.
  MenuContext c = context({});
  const Menu off = build_snap_menu(c);
  EXPECT_EQ(groups(off), (std::vector<std::string>{"_tt _from _m2p [Point Filters: .x .y .z .xy .xz .yz]",
                                                   "_endp _mid _int _app _ext", "_cen _gcen _qua _tan",
                                                   "_per _par _nod _ins _nea", "_non", "dsettings"}));
  std::vector<std::string> labels;
  // Only top-level items are gathered; the Point Filters submenu is passed over and sampled
  // through .xz below.
  for (const MenuGroup& g : off)
    for (const MenuEntry& e : g)
      if (const MenuItem* it = std::get_if<MenuItem>(&e.v)) {
        labels.push_back(it->label);
        // Without a point prompt the settings entry alone stays usable, since it does not answer
        // the prompt.
        EXPECT_EQ(it->enabled, it->id == "dsettings") << it->id;
        EXPECT_FALSE(it->shortcut);
      }
  EXPECT_EQ(labels, (std::vector<std::string>{"Temporary track point", "From", "Mid Between 2 Points", "Endpoint",
                                              "Midpoint", "Intersection", "Apparent Intersection", "Extension",
                                              "Center", "Geometric Center", "Quadrant", "Tangent", "Perpendicular",
                                              "Parallel", "Node", "Insertion", "Nearest", "None",
                                              "Osnap Settings..."}));
  EXPECT_EQ(find_item(off, ".xz").label, ".XZ");
  // The same context with snaps allowed turns a greyed mode on, so the flag alone decides.
  c.snaps = true;
  EXPECT_TRUE(find_item(build_snap_menu(c), "_gcen").enabled);
}

// Shows which prompts offer object snaps, including how the wording "Select" and the prompt's
// flags weigh against each other.
TEST(CanvasMenus, ObjectSnapsAtPointPromptsOnly) {
  struct Case {
    engine::Prompt prompt;
    bool snaps;
  };
  // The flag after the text is set for all prompts made here; the number prompt in the table
  // clears it and offers no snaps.
  auto point = [](std::string text) {
    engine::Prompt p = engine::new_prompt(text, true, false, false, false, false);
    return p;
  };
  // The text begins with "Select", which denies snaps to "Select base point"; the request flag
  // lifts that rule.
  engine::Prompt routine_select = point("Select a corner");
  routine_select.request = true;
  // The request flag is set here too, so this case shows that single_object still denies the
  // snaps.
  engine::Prompt one_object = point("Select object: ");
  one_object.single_object = one_object.request = true;
  // The text does not begin with "Select", so the refusal can come only from the select flag.
  engine::Prompt objects = point("Pick objects");
  objects.select = true;
  const Case cases[] = {
      {point("Specify next point or [Undo]"), true},
      {point("Selec"), true},  // too short to begin "Select"
      {point("Select base point"), false},
      {routine_select, true},
      {one_object, false},
      {objects, false},
      {engine::new_prompt("Enter a number", false, true, false, false, false), false},
  };
  for (const Case& k : cases) EXPECT_EQ(offers_object_snaps(k.prompt), k.snaps) << k.prompt.text;
}

// Adds real entities to a drawing and reads the facts back by handle, covering unknown handles,
// shared kinds and facts that one object is enough to set.
TEST(CanvasMenus, SelectionFactsReadTheDrawing) {
  doc::Drawing d = doc::new_drawing();
  auto add = [&](doc::EntityKind k, doc::Space space = doc::Space::model()) {
    return *doc::add_entity(d, space, doc::default_common(), std::move(k));
  };
  doc::Dimension dim;
  const doc::Handle plain = add(dim);
  // The first add took a copy of dim, so this change reaches only the second dimension.
  dim.overrides = doc::DimOverrides{{"decimals", base::JsonValue(nlohmann::json(2))}};
  const doc::Handle overridden = add(dim);
  doc::Insert with_attributes;
  // One empty attribute is enough to make the block count as having attributes.
  with_attributes.attribs.emplace_back();
  const doc::Handle block = add(with_attributes);
  const doc::Handle line = add(doc::Line{{0, 0, 0}, {1, 1, 0}});

  // The middle handle names no entity: it counts as selected (3) but not as found (2), and it does
  // not make the kind mixed.
  SelectionFacts f = selection_facts(d, {plain, doc::Handle{0xFFFFFF}, overridden});
  EXPECT_EQ(f.selected, 3u);
  EXPECT_EQ(f.found, 2u);
  EXPECT_EQ(f.kind, "Dimension");
  EXPECT_EQ(f.dimensions, 2u);
  // One of the two dimensions carries overrides, and one is enough.
  EXPECT_TRUE(f.dimension_overrides);
  EXPECT_FALSE(f.dim_styles.empty());
  // Different kinds clear the common kind, yet the block's attributes are still reported.
  f = selection_facts(d, {block, line});
  EXPECT_EQ(f.kind, std::nullopt);
  EXPECT_TRUE(f.attributes);
  EXPECT_EQ(selection_facts(d, {plain}).dimension_overrides, false);
}

TEST(CanvasMenus, AccessKeys) {
  struct Case {
    const char* label;
    char letter;
    const char* shown;
    std::size_t marked;
  };
  // Case is ignored in the search, so 'y' marks position 3 of "Copy Selection". A letter the label
  // lacks is added in brackets ahead of any dots: in "Quick Select (X)..." the X stands at
  // position 14, counted from 0.
  for (const Case& c : {Case{"Erase", 'E', "Erase", 0}, Case{"Copy Selection", 'y', "Copy Selection", 3},
                        Case{"Pan", 'A', "Pan", 1}, Case{"Quick Select...", 'x', "Quick Select (X)...", 14},
                        Case{"Zoom\u2026", 'q', "Zoom (Q)\u2026", 6}, Case{"Exit", 'b', "Exit (B)", 6}}) {
    const auto [shown, marked] = access_key_label(c.label, c.letter);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(marked, c.marked) << c.label;
  }
  EXPECT_EQ(menu_access_key("keyword:Exit"), 'X');
  EXPECT_EQ(menu_access_key("Erase"), std::nullopt);  // ids compare exactly

  Menu m = build_prompt_menu(context({}));
  // This item is enabled and its id has a key, so its absence from the first list below is due to
  // the false argument.
  m[0].push_back({MenuItem{"Exit", "keyword:Exit", {}, true}});
  m[0].push_back({MenuItem{"Undo", "u", {}, false}});  // disabled: no key
  using Pairs = std::vector<std::pair<char, std::string>>;
  EXPECT_EQ(access_key_entries(m, false), (Pairs{{'E', "key:enter"}, {'C', "key:cancel"}}));
  EXPECT_EQ(access_key_entries(m, true), (Pairs{{'E', "key:enter"}, {'C', "key:cancel"}, {'X', "keyword:Exit"}}));
}

TEST(CanvasMenus, AccessKeyPressesChooseTheFirstItemOfTheirLetter) {
  // Two entries share E; the earlier one must win.
  const std::vector<std::pair<char, std::string>> pairs{{'E', "key:enter"}, {'E', "erase"}, {'C', "key:cancel"}};
  auto key = [](int code, bool pressed, Modifiers m = {}) { return RawEvent{KeyEvent{code, 0, KeyRole::Other, pressed, false, m}}; };
  // Ctrl+E and Shift+E pick nothing; the plain E that follows picks the first E item.
  std::vector<RawEvent> events{key('E', true, {.ctrl = true}), key('Q', true), key('E', true, {.shift = true}),
                               RawEvent{TextEvent{U'E'}}, key('E', true), RawEvent{TextEvent{U'e'}},
                               key('E', false), key('C', true)};
  // Five of the eight events are taken out: the three E presses, including those with modifiers,
  // the E release and the typed "e".
  EXPECT_EQ(take_access_key_press(events, pairs), "key:enter");
  // Every event of that key and the letter it typed are gone; the others stay.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(std::get<KeyEvent>(events[0]).key, 'Q');
  // This capital came from Shift+E, ahead of the press that chose, so it is left for others.
  EXPECT_EQ(std::get<TextEvent>(events[1]).code_point, U'E');
  // The C press was still waiting in the list: one call picks one entry.
  EXPECT_EQ(take_access_key_press(events, pairs), "key:cancel");
  // A press with Alt and a lone release choose nothing, and then the list must stay as it was.
  std::vector<RawEvent> none{key('E', true, {.alt = true}), key('E', false)};
  EXPECT_EQ(take_access_key_press(none, pairs), std::nullopt);
  EXPECT_EQ(none.size(), 2u);
}

TEST(CanvasMenus, RightClickFollowsShortcutMenu) {
  struct Case {
    int bits;
    RightClickFacts facts;
    RightClick expected;
  };
  // The rows also fix which fact wins: realtime_pan over snap_modifier, and moved over long_press.
  // With bits 8 a running command gets its menu only when it has options, with bits 4 it gets the
  // menu without them.
  const Case cases[] = {
      {kDefaultShortcutMenu, {.busy = true}, RightClick::Enter},
      {kDefaultShortcutMenu, {.busy = true, .long_press = true}, RightClick::CommandMenu},
      {kDefaultShortcutMenu, {.busy = true, .snap_modifier = true}, RightClick::SnapMenu},
      {kDefaultShortcutMenu, {.busy = true, .snap_modifier = true, .realtime_pan = true}, RightClick::CommandMenu},
      {kDefaultShortcutMenu, {}, RightClick::DefaultMenu},
      {kDefaultShortcutMenu, {.selection = true}, RightClick::EditMenu},
      {kDefaultShortcutMenu, {.snap_modifier = true}, RightClick::SnapMenu},
      {0, {}, RightClick::Enter},
      {1, {.selection = true}, RightClick::Enter},
      {8, {.busy = true}, RightClick::Enter},
      {8, {.busy = true, .options = true}, RightClick::CommandMenu},
      {4, {.busy = true}, RightClick::CommandMenu},
      // A press released further than 6 points away is Enter during a command, else nothing.
      {kDefaultShortcutMenu, {.busy = true, .long_press = true, .moved = true}, RightClick::Enter},
      {kDefaultShortcutMenu, {.busy = true, .realtime_pan = true, .moved = true}, RightClick::Nothing},
      {kDefaultShortcutMenu, {.selection = true, .moved = true}, RightClick::Nothing},
  };
  for (const Case& c : cases)
    EXPECT_EQ(right_click_action(c.bits, c.facts), c.expected) << c.bits << " " << c.facts.busy << c.facts.long_press;
}

}  // namespace
}  // namespace quodra::ui
