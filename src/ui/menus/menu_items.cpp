/*
 * Turns the current selection, prompt and settings into right-click menus, and turns a letter
 * press into the id of a menu entry. `selection_facts` condenses the selected handles, and the
 * builders read those facts from a `MenuContext`. Catalog commands pass through its `item_for`
 * lookup, so a menu shrinks when a command is unknown. Nothing is executed here: entries carry
 * string ids, some with a prefix that tells what to do with the rest. For keyboard use,
 * `access_key_entries` flattens a finished menu into pairs that `take_access_key_press` matches
 * against input events. The functions keep no state between calls.
 */
#include "ui/menus/menu_items.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "engine/forms/entity_names.h"
#include "engine/session/prompt.h"
#include "ui/menus/entry_lists.h"

namespace quodra::ui {

namespace {

// Builds an entry directly, without asking `item_for`, so it appears whatever the command tables
// hold. The empty braces leave it without a shortcut.
MenuEntry item(std::string label, std::string id, bool enabled = true) {
  return {MenuItem{std::move(label), std::move(id), {}, enabled}};
}

// (command id, the menu's own label or none for the catalog title) pairs.
using CommandRow = std::pair<std::string_view, std::optional<std::string_view>>;

// The catalog or interface commands, in order; a command neither table has is left out.
std::vector<MenuEntry> command_items(const MenuContext& c, std::initializer_list<CommandRow> rows) {
  // An empty `item_for` yields no entries, because calling an empty `std::function` would throw.
  // Every entry returned holds a `MenuItem`, never a `SubMenu`, and `build_edit_items` relies on
  // that.
  std::vector<MenuEntry> out;
  if (!c.item_for) return out;
  for (const auto& [id, label] : rows)
    if (std::optional<MenuItem> it = c.item_for(id, label)) out.push_back({std::move(*it)});
  return out;
}

void append_items(std::vector<MenuEntry>& to, std::vector<MenuEntry> items) {
  for (MenuEntry& e : items) to.push_back(std::move(e));
}

// Adds nothing when `items` is empty, so callers can pass whatever the command lookup left over.
void append_submenu(std::vector<MenuEntry>& to, std::string_view label, std::vector<MenuEntry> items) {
  if (std::optional<MenuEntry> sub = make_submenu(label, std::move(items))) to.push_back(std::move(*sub));
}

// Keeps empty groups out of the menu, so the builders can add groups without checking whether any
// of their commands were found.
void add_group(Menu& menu, MenuGroup group) {
  if (!group.empty()) menu.push_back(std::move(group));
}

// An item of a known command under a label of the menu's own, without its shortcut and
// with its action replaced.
std::optional<MenuEntry> command_with_action(const MenuContext& c, std::string_view id, std::string_view label,
                                             std::string action) {
  // The lookup uses `id` while the finished entry acts on `action`: repeating "line" looks up
  // "line" but carries "repeat:line".
  if (!c.item_for) return std::nullopt;
  std::optional<MenuItem> it = c.item_for(id, label);
  if (!it) return std::nullopt;
  it->id = std::move(action);
  it->shortcut.reset();
  return MenuEntry{std::move(*it)};
}

// The repeat item needs both a last command and a successful lookup. With neither that nor any
// recent command found, the group stays empty and `add_group` drops it.
MenuGroup repeat_group(const MenuContext& c) {
  MenuGroup g;
  if (c.repeat_id)
    if (auto it = command_with_action(c, *c.repeat_id, c.repeat_label, "repeat:" + *c.repeat_id))
      g.push_back(std::move(*it));
  std::vector<MenuEntry> recent;
  for (const std::string& id : c.recent_commands) {
    // The limit counts entries added, not ids examined. Of ten recent commands with two unknown to
    // the lookup, the other eight are all shown.
    if (recent.size() == 8) break;
    if (auto it = command_with_action(c, id, base::ascii_to_upper(id), id)) recent.push_back(std::move(*it));
  }
  append_submenu(g, "Recent Commands", std::move(recent));
  return g;
}

MenuGroup as_entries(std::vector<MenuItem> items) {
  MenuGroup g;
  for (MenuItem& i : items) g.push_back(MenuEntry{std::move(i)});
  return g;
}

}  // namespace

// Handles are counted as given: a handle listed twice raises `selected` twice and, if it resolves,
// `found` twice. The style names are filled in even for an empty selection.
SelectionFacts selection_facts(const doc::Drawing& drawing, const std::vector<doc::Handle>& selection) {
  SelectionFacts f;
  f.selected = selection.size();
  for (const doc::DimStyle& st : drawing.dim_styles) f.dim_styles.push_back(st.name);
  // `all_locked` starts true and is cleared by the first unlocked viewport. The separate
  // `viewport` flag keeps a selection without viewports from being reported as locked.
  bool mixed = false, viewport = false, all_locked = true;
  for (doc::Handle h : selection) {
    const doc::SharedEntity* e = doc::entity_by_handle(drawing, h);
    if (!e) continue;
    ++f.found;
    const std::string name(engine::entity_display_name((*e)->kind));
    if (!f.kind) f.kind = name;
    else if (*f.kind != name) mixed = true;
    if (const doc::Dimension* d = (*e)->kind.get_if<doc::Dimension>()) {
      ++f.dimensions;
      if (d->overrides && !d->overrides->empty()) f.dimension_overrides = true;
    } else if (const doc::Insert* i = (*e)->kind.get_if<doc::Insert>()) {
      if (!i->attribs.empty()) f.attributes = true;
    } else if (const doc::Viewport* v = (*e)->kind.get_if<doc::Viewport>()) {
      viewport = true;
      all_locked = all_locked && v->locked;
    }
  }
  // The kind is cleared only after the loop. Clearing it at the first mismatch would let the next
  // object set it again, so line, circle, circle would end up as circle.
  if (mixed) f.kind.reset();
  f.viewports_locked = viewport && all_locked;
  return f;
}

std::optional<MenuEntry> make_submenu(std::string_view label, std::vector<MenuEntry> items) {
  if (items.empty()) return std::nullopt;
  return MenuEntry{SubMenu{std::string(label), std::move(items)}};
}

// Changes ids only; labels and submenu titles stay as they are. With the prefix "type:'", the id
// "zoom.in" becomes "type:'zoom.in".
MenuEntry prefix_menu_actions(MenuEntry entry, std::string_view prefix) {
  if (MenuItem* it = std::get_if<MenuItem>(&entry.v)) {
    it->id.insert(0, prefix);
  } else {
    // Each child is moved out, rewritten and assigned back to its own place, so order and nesting
    // are kept.
    for (MenuEntry& e : std::get<SubMenu>(entry.v).entries) e = prefix_menu_actions(std::move(e), prefix);
  }
  return entry;
}

// The kind is compared with display names as text, so these literals must match what
// `entity_display_name` returns; a name that differs silently loses its edit items. A mixed
// selection has no kind and skips that whole chain.
std::vector<MenuEntry> build_edit_items(const MenuContext& c) {
  const SelectionFacts& f = c.selection;
  std::vector<MenuEntry> out;
  if (f.found == 0) return out;
  if (f.kind) {
    const std::string& k = *f.kind;
    if (k == "Polyline" || k == "3D Polyline") append_items(out, command_items(c, {{"pedit", "Polyline Edit"}}));
    else if (k == "Spline") append_items(out, command_items(c, {{"splinedit", "Spline Edit"}}));
    else if (k == "Text" || k == "MText" || k == "Attribute Definition") append_items(out, command_items(c, {{"textedit", {}}}));
    else if (k == "Block Reference") {
      append_items(out, command_items(c, {{"bedit", {}}, {"refedit", {}}}));
      if (f.attributes) append_items(out, command_items(c, {{"attedit", "Edit Attributes..."}}));
    } else if (k == "Dimension") append_items(out, command_items(c, {{"dimtedit", {}}}));
    else if (k == "Multileader") append_items(out, command_items(c, {{"mleaderedit", {}}}));
    else if (k == "Hatch") append_items(out, command_items(c, {{"hatchedit", {}}}));
    else if (k == "Viewport")
      append_items(out, command_items(c, {{"vpclip", {}},
                                          {"viewport.lock", f.viewports_locked ? "Unlock Viewport" : "Lock Viewport"}}));
    else if (k == "Raster Image") append_items(out, command_items(c, {{"imageclip", {}}}));
  }
  // The submenus need every selected handle to be a dimension that was found. Two dimensions plus
  // one handle missing from the drawing give 2 against 3 and stop here, although `kind` is still
  // set.
  if (f.dimensions == 0 || f.dimensions != f.selected) return out;
  append_submenu(out, "Align Text",
                 command_items(c, {{"dimtedit.home", {}}, {"dimtedit.angle", {}}, {"dimtedit.left", {}},
                                   {"dimtedit.center", {}}, {"dimtedit.right", {}}}));
  std::vector<MenuEntry> styles;
  // Style entries come straight from the drawing, so this submenu can appear even if the save
  // command is not in the tables.
  for (const std::string& name : f.dim_styles) styles.push_back(item(name, "dimstyle:" + name));
  append_items(styles, command_items(c, {{"dimstyle.saveas", {}}}));
  append_submenu(out, "Dimension Style", std::move(styles));
  append_submenu(out, "Precision", as_entries(dim_precision_entries()));
  // The loop runs at most once and not at all when the command is unknown. The item stays visible
  // but is disabled when no selected dimension carries overrides.
  for (MenuEntry& e : command_items(c, {{"dimoverride.clear", {}}})) {
    std::get<MenuItem>(e.v).enabled = f.dimension_overrides;
    out.push_back(std::move(e));
  }
  return out;
}

// Groups are added in display order.
Menu build_selection_menu(const MenuContext& c) {
  Menu m;
  add_group(m, repeat_group(c));
  if (c.block_editor) add_group(m, command_items(c, {{"bsave", {}}, {"bsaveas", {}}, {"bclose", {}}}));
  if (c.reference_edit)
    add_group(m, command_items(c, {{"refset.add", {}}, {"refset.remove", {}}, {"refclose.save", {}},
                                   {"refclose.discard", {}}}));
  MenuGroup clipboard;
  append_submenu(clipboard, "Clipboard",
                 command_items(c, {{"cutclip", {}}, {"copyclip", {}}, {"copybase", {}}, {"pasteclip", {}},
                                   {"pasteblock", {}}, {"pasteorig", {}}}));
  append_submenu(clipboard, "Isolate",
                 command_items(c, {{"isolateobjects", {}}, {"hideobjects", {}}, {"unisolateobjects", {}}}));
  add_group(m, std::move(clipboard));
  // This tests handles selected, not objects found. If none of the handles resolves, the general
  // commands such as erase are still offered, while `build_edit_items` returns nothing and its
  // group is left out.
  const bool selected = c.selection.selected > 0;
  if (selected) {
    MenuGroup edit = command_items(c, {{"erase", {}}, {"move", {}}, {"copy", "Copy Selection"}, {"scale", {}}, {"rotate", {}}});
    append_submenu(edit, "Draw Order",
                   command_items(c, {{"draworder.front", {}}, {"draworder.back", {}}, {"draworder.above", {}},
                                     {"draworder.under", {}}}));
    append_items(edit, command_items(c, {{"group", {}}, {"ungroup", {}}}));
    add_group(m, std::move(edit));
    add_group(m, build_edit_items(c));
    add_group(m, command_items(c, {{"addselected", {}}, {"selectsimilar", {}}, {"ai_deselect", {}}}));
  }
  add_group(m, command_items(c, {{"u", {}}, {"redo", {}}, {"pan", {}}, {"zoom", {}}}));
  add_group(m, command_items(c, {{"qselect", {}}, {"find", {}}}));
  MenuGroup last;
  if (selected) append_items(last, command_items(c, {{"properties", {}}}));
  append_items(last, command_items(c, {{"options", {}}}));
  add_group(m, std::move(last));
  return m;
}

Menu build_prompt_menu(const MenuContext& c) {
  Menu m;
  // Dragging the view, Enter and snaps mean nothing; the options are named for what they do.
  if (c.realtime_pan) {
    m.push_back({item("Exit", "keyword:Exit"), item("Zoom Extents", "keyword:Extents"),
                 item("Back to Start View", "keyword:Start")});
    return m;
  }
  // These two are built without a lookup, so a waiting prompt can be answered or cancelled from
  // the menu even when `item_for` is empty.
  m.push_back({item("Enter", "key:enter"), item("Cancel", "key:cancel")});
  MenuGroup recent;
  std::vector<MenuEntry> inputs;
  // `recent` holds the newest input last, so walking it backwards puts the newest first and stops
  // after eight. Repeated inputs are not merged.
  for (auto it = c.recent.rbegin(); it != c.recent.rend() && inputs.size() < 8; ++it)
    inputs.push_back(item(*it, "type:" + *it));
  append_submenu(recent, "Recent Input", std::move(inputs));
  add_group(m, std::move(recent));
  MenuGroup options;
  for (const std::string& k : c.keywords) options.push_back(item(k, "keyword:" + k));
  add_group(m, std::move(options));
  if (c.snaps) {
    std::vector<MenuEntry> snaps;
    // The snap menu's groups are flattened into one list. Its Point Filters submenu stays nested,
    // and the recursive prefixing turns ".x" inside it into "snap:.x".
    for (MenuGroup& g : build_snap_menu(c))
      for (MenuEntry& e : g) snaps.push_back(prefix_menu_actions(std::move(e), "snap:"));
    MenuGroup g;
    append_submenu(g, "Snap Overrides", std::move(snaps));
    add_group(m, std::move(g));
  }
  MenuGroup view;
  // The prefix makes the entry a line to type instead of a command to start. `menu_access_key`
  // lists the resulting id "type:'pan" separately from "pan", so the two must change together.
  for (MenuEntry& e : command_items(c, {{"pan", {}}})) view.push_back(prefix_menu_actions(std::move(e), "type:'"));
  std::vector<MenuEntry> zoom;
  for (MenuEntry& e : command_items(c, {{"zoom.extents", {}}, {"zoom.all", {}}, {"zoom.previous", {}},
                                        {"zoom.in", {}}, {"zoom.out", {}}}))
    zoom.push_back(prefix_menu_actions(std::move(e), "type:'"));
  append_submenu(view, "Zoom", std::move(zoom));
  add_group(m, std::move(view));
  return m;
}

Menu build_snap_menu(const MenuContext& c) {
  // When the prompt takes no snaps the overrides are still listed, but disabled. The settings
  // entry at the end does not depend on this flag.
  const bool on = c.snaps;
  Menu m;
  MenuGroup tracking{item("Temporary track point", "_tt", on), item("From", "_from", on),
                     item("Mid Between 2 Points", "_m2p", on)};
  std::vector<MenuEntry> filters;
  // The label keeps its capitals while the id is lower case: ".XY" is shown and ".xy" is sent.
  for (const char* f : {".X", ".Y", ".Z", ".XY", ".XZ", ".YZ"}) filters.push_back(item(f, base::ascii_to_lower(f), on));
  append_submenu(tracking, "Point Filters", std::move(filters));
  m.push_back(std::move(tracking));
  for (std::span<const SnapOverride> group : SNAP_OVERRIDE_GROUPS) m.push_back(as_entries(snap_override_entries(group, on)));
  m.push_back({item("None", "_non", on)});
  m.push_back({item("Osnap Settings...", "dsettings")});
  return m;
}

bool offers_object_snaps(const engine::Prompt& p) {
  if (!p.point || p.single_object || p.select) return false;
  // The comparison is case-sensitive. A point prompt reading "Select base point" is refused when
  // `request` is not set and accepted when it is.
  return p.request || p.text.size() < 6 || !p.text.starts_with("Select");
}

// Letters belong to ids, not labels, so a translated label keeps its key. Some letters repeat,
// such as E for "erase", "key:enter" and "keyword:Extents"; when two of them share a menu, the
// earlier entry wins in `take_access_key_press`.
std::optional<char> menu_access_key(std::string_view id) {
  static constexpr std::pair<std::string_view, char> kKeys[] = {
      {"u", 'U'},           {"redo", 'R'},          {"pan", 'A'},        {"zoom", 'Z'},
      {"qselect", 'Q'},     {"find", 'F'},          {"properties", 'P'}, {"options", 'O'},
      {"erase", 'E'},       {"move", 'M'},          {"copy", 'Y'},       {"scale", 'L'},
      {"rotate", 'T'},      {"group", 'G'},         {"ungroup", 'N'},    {"addselected", 'D'},
      {"selectsimilar", 'I'}, {"ai_deselect", 'S'}, {"key:enter", 'E'},  {"key:cancel", 'C'},
      {"type:'pan", 'A'},   {"keyword:Exit", 'X'},  {"keyword:Extents", 'E'}, {"keyword:Start", 'B'},
  };
  for (const auto& [k, letter] : kKeys)
    if (k == id) return letter;
  return std::nullopt;
}

// The index counts bytes, not characters. "Copy Selection" with Y gives index 3, while
// "Settings..." with X becomes "Settings (X)..." and index 10.
std::pair<std::string, std::size_t> access_key_label(std::string_view label, char letter) {
  const char upper = base::ascii_upper(letter);
  for (std::size_t i = 0; i < label.size(); ++i)
    if (base::ascii_upper(label[i]) == upper) return {std::string(label), i};
  std::string_view stem = label, ending;
  // Only the original label is tested, so at most one ending is split off; it is put back after
  // the added letter.
  for (std::string_view dots : {std::string_view("..."), std::string_view("\u2026")})
    if (label.ends_with(dots)) stem = label.substr(0, label.size() - dots.size()), ending = dots;
  std::string out(stem);
  out += " (";
  const std::size_t at = out.size();
  out += upper;
  out += ")";
  out += ending;
  return {out, at};
}

std::vector<std::pair<char, std::string>> access_key_entries(const Menu& menu, bool allow_keyword_keys) {
  std::vector<std::pair<char, std::string>> out;
  for (const MenuGroup& g : menu)
    for (const MenuEntry& e : g) {
      const MenuItem* it = std::get_if<MenuItem>(&e.v);
      // Skipping submenus also keeps Recent Commands from adding a second pair for an id such as
      // "move" that is already at the top level.
      if (!it || !it->enabled) continue;
      if (it->id.size() >= 8 && it->id.starts_with("keyword:") && !allow_keyword_keys) continue;
      if (std::optional<char> letter = menu_access_key(it->id)) out.emplace_back(*letter, it->id);
    }
  return out;
}

std::optional<std::string> take_access_key_press(std::vector<RawEvent>& events,
                                                 const std::vector<std::pair<char, std::string>>& pairs) {
  if (pairs.empty()) return std::nullopt;
  // The window shell's codes of the letters are their upper-case ASCII codes.
  constexpr int kA = 'A', kZ = 'Z';
  // Only the first matching press is taken; presses with a modifier or without a pair stay in the
  // list for other handlers.
  for (std::size_t i = 0; i < events.size(); ++i) {
    const auto* k = std::get_if<KeyEvent>(&events[i]);
    if (!k || !k->pressed || k->modifiers.ctrl || k->modifiers.alt || k->modifiers.shift || k->modifiers.super) continue;
    if (k->key < kA || k->key > kZ) continue;
    const auto pair = std::ranges::find_if(pairs, [&](const auto& p) { return p.first == char(k->key); });
    if (pair == pairs.end()) continue;
    // The key code is copied because the erasures below invalidate `k`, which points into
    // `events`.
    const int key = k->key;
    const bool typed = i + 1 < events.size() && std::holds_alternative<TextEvent>(events[i + 1]);
    // Only a text event directly after the press counts as its character. It must go before the
    // key events do, since removing those shifts positions and `i` would no longer fit.
    if (typed) events.erase(events.begin() + std::ptrdiff_t(i) + 1);
    // Removes every event of this key in the batch, presses and releases alike, so a later release
    // is not seen without its press.
    std::erase_if(events, [&](const RawEvent& e) {
      const auto* other = std::get_if<KeyEvent>(&e);
      return other && other->key == key;
    });
    return pair->second;
  }
  return std::nullopt;
}

// The order of the tests sets the priority: movement, then the pan step, then the snap modifier,
// then a running command, then the selection. The snap modifier therefore opens the snap menu even
// when no command runs.
RightClick right_click_action(int shortcutmenu, const RightClickFacts& f) {
  if (f.moved)
    return f.busy && !f.realtime_pan && !f.snap_modifier && (shortcutmenu & 16) ? RightClick::Enter : RightClick::Nothing;
  if (f.realtime_pan) return RightClick::CommandMenu;
  if (f.snap_modifier) return RightClick::SnapMenu;
  if (f.busy) {
    // Bit 16 decides alone, so bits 4 and 8 have no effect beside it. Under the default 27
    // (16+8+2+1) a quick click during a command is Enter even if the prompt has options; under 11
    // (8+2+1) the options would open the menu.
    if (shortcutmenu & 16) return f.long_press ? RightClick::CommandMenu : RightClick::Enter;
    const bool menu = (shortcutmenu & 4) || ((shortcutmenu & 8) && f.options);
    return menu ? RightClick::CommandMenu : RightClick::Enter;
  }
  if (f.selection) return shortcutmenu & 2 ? RightClick::EditMenu : RightClick::Enter;
  return shortcutmenu & 1 ? RightClick::DefaultMenu : RightClick::Enter;
}

}  // namespace quodra::ui
