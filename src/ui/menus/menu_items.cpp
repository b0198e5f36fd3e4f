#include "ui/menus/menu_items.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "base/ascii.h"

namespace quodra::ui {

namespace {

MenuEntry item(std::string label, std::string id) { return {MenuItem{std::move(label), std::move(id), {}, true}}; }

// (command id, the menu's label) pairs; "ai_deselect" is the canvas's own.
using CommandRow = std::pair<std::string_view, std::string_view>;

// The catalog or interface commands of a group, with the menu's own labels; a command
// neither table has is left out.
MenuGroup command_group(const MenuContext& c, std::initializer_list<CommandRow> rows) {
  MenuGroup group;
  for (const auto& [id, label] : rows) {
    if (id == "ai_deselect") {
      group.push_back(item(std::string(label), std::string(id)));
      continue;
    }
    if (c.item_for)
      if (std::optional<MenuItem> it = c.item_for(id, label)) group.push_back({std::move(*it)});
  }
  return group;
}

void add_group(Menu& menu, MenuGroup group) {
  if (!group.empty()) menu.push_back(std::move(group));
}

// "Repeat LINE" and the inputs to give again, newest first.
MenuGroup repeat_group(const MenuContext& c, bool with_repeat) {
  MenuGroup g;
  if (with_repeat && c.repeat_title) g.push_back(item("Repeat " + *c.repeat_title, "repeat"));
  SubMenu recent{"Recent Input", {}};
  for (auto it = c.recent.rbegin(); it != c.recent.rend(); ++it) recent.entries.push_back(item(*it, "recent:" + *it));
  if (!recent.entries.empty()) g.push_back({std::move(recent)});
  return g;
}

struct Snap {
  const char* label;
  const char* typed;
};
constexpr std::array<Snap, 13> kSnaps{{{"Endpoint", "end"},
                                       {"Midpoint", "mid"},
                                       {"Intersection", "int"},
                                       {"Apparent Intersect", "app"},
                                       {"Extension", "ext"},
                                       {"Center", "cen"},
                                       {"Quadrant", "qua"},
                                       {"Tangent", "tan"},
                                       {"Perpendicular", "per"},
                                       {"Parallel", "par"},
                                       {"Node", "nod"},
                                       {"Insert", "ins"},
                                       {"Nearest", "nea"}}};

MenuGroup snap_points_group() {
  MenuGroup g;
  for (const Snap& s : kSnaps) g.push_back(item(s.label, std::string("snap:") + s.typed));
  return g;
}

}  // namespace

Menu default_menu(const MenuContext& c) {
  Menu m;
  add_group(m, repeat_group(c, true));
  add_group(m, command_group(c, {{"u", "Undo"}, {"redo", "Redo"}}));
  add_group(m, command_group(c, {{"pan", "Pan"}, {"zoom", "Zoom"}}));
  add_group(m, command_group(c, {{"qselect", "Quick Select..."}, {"find", "Find..."}, {"options", "Options..."}}));
  return m;
}

Menu edit_menu(const MenuContext& c) {
  Menu m;
  add_group(m, repeat_group(c, true));
  add_group(m, command_group(c, {{"erase", "Erase"},
                                 {"move", "Move"},
                                 {"copy", "Copy Selection"},
                                 {"scale", "Scale"},
                                 {"rotate", "Rotate"}}));
  add_group(m, command_group(c, {{"group", "Group"}, {"ungroup", "Ungroup"}}));
  add_group(m, command_group(c, {{"addselected", "Add Selected"},
                                 {"selectsimilar", "Select Similar"},
                                 {"ai_deselect", "Deselect All"},
                                 {"qselect", "Quick Select..."},
                                 {"find", "Find..."},
                                 {"properties", "Properties"}}));
  return m;
}

Menu command_menu(const MenuContext& c) {
  Menu m;
  // Dragging the view, Enter and snaps mean nothing; the options are named for what they do.
  if (c.realtime_pan) {
    m.push_back({item("Exit", "keyword:Exit"), item("Zoom Extents", "keyword:Extents"),
                 item("Back to Start View", "keyword:Start")});
    return m;
  }
  m.push_back({item("Enter", "key:enter"), item("Cancel", "key:cancel")});
  add_group(m, repeat_group(c, false));
  MenuGroup options;
  for (const std::string& k : c.keywords) options.push_back(item(k, "keyword:" + k));
  add_group(m, std::move(options));
  MenuGroup more;
  SubMenu snaps{"Snap Overrides", {}};
  snaps.entries.push_back(item("Temporary track point", "snap:tt"));
  snaps.entries.push_back(item("From", "snap:from"));
  snaps.entries.push_back(item("Mid Between 2 Points", "snap:m2p"));
  for (MenuEntry& e : snap_points_group()) snaps.entries.push_back(std::move(e));
  snaps.entries.push_back(item("None", "snap:non"));
  more.push_back({std::move(snaps)});
  more.push_back(item("Pan", "type:'pan"));
  more.push_back(item("Zoom", "type:'zoom"));
  m.push_back(std::move(more));
  return m;
}

Menu snap_menu(const MenuContext& c) {
  Menu m;
  m.push_back({item("Temporary track point", "snap:tt"), item("From", "snap:from"),
               item("Mid Between 2 Points", "snap:m2p")});
  m.push_back(snap_points_group());
  m.push_back({item("None", "snap:non")});
  add_group(m, command_group(c, {{"dsettings", "Object Snap Settings..."}}));
  return m;
}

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

std::pair<std::string, std::size_t> access_key_label(std::string_view label, char letter) {
  const char upper = base::ascii_upper(letter);
  for (std::size_t i = 0; i < label.size(); ++i)
    if (base::ascii_upper(label[i]) == upper) return {std::string(label), i};
  std::string_view stem = label, ending;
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
  for (std::size_t i = 0; i < events.size(); ++i) {
    const auto* k = std::get_if<KeyEvent>(&events[i]);
    if (!k || !k->pressed || k->modifiers.ctrl || k->modifiers.alt || k->modifiers.super) continue;
    if (k->key < kA || k->key > kZ) continue;
    const auto pair = std::ranges::find_if(pairs, [&](const auto& p) { return p.first == char(k->key); });
    if (pair == pairs.end()) continue;
    const int key = k->key;
    const bool typed = i + 1 < events.size() && std::holds_alternative<TextEvent>(events[i + 1]);
    if (typed) events.erase(events.begin() + std::ptrdiff_t(i) + 1);
    std::erase_if(events, [&](const RawEvent& e) {
      const auto* other = std::get_if<KeyEvent>(&e);
      return other && other->key == key;
    });
    return pair->second;
  }
  return std::nullopt;
}

RightClick right_click_action(int shortcutmenu, const RightClickFacts& f) {
  if (f.realtime_pan) return RightClick::CommandMenu;
  if (f.snap_modifier) return RightClick::SnapMenu;
  if (f.busy) {
    if (shortcutmenu & 16) return f.long_press ? RightClick::CommandMenu : RightClick::Enter;
    const bool menu = (shortcutmenu & 4) || ((shortcutmenu & 8) && f.options);
    return menu ? RightClick::CommandMenu : RightClick::Enter;
  }
  if (f.selection) return shortcutmenu & 2 ? RightClick::EditMenu : RightClick::Enter;
  return shortcutmenu & 1 ? RightClick::DefaultMenu : RightClick::Enter;
}

}  // namespace quodra::ui
