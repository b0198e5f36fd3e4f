/*
 * Shows the interface's recorded controls to assistive technology as a tree of ATK accessible
 * objects. The drawing side hands whole snapshots to `publish`; a thread of the bridge's own,
 * running a GLib main loop, takes the newest, compares it with the tree it holds, updates the
 * objects and emits signals for what changed. Requests from a reader travel the other way: ATK
 * callbacks queue them under the same mutex and wake the program, which collects them with
 * `take_requests`. The tree belongs to the bridge's thread and needs no lock. Order matters:
 * `turn_on` makes the application and window nodes before `active` becomes true, and the
 * accessibility bus is joined after the first snapshot has been applied.
 */
#include "ui/observe/atspi_bridge.h"

#include <atk-bridge.h>
#include <atk/atk.h>
#include <gio/gio.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace quodra::ui {

// A focus recorded with the controls wins over the toolkit's own. Otherwise ImGui's navigation id
// counts, where 0 means no item, and only while some window has the navigation. It reads the
// current ImGui context, so it belongs on the thread that draws.
std::optional<std::uint64_t> access_focus(const ObservedControls& controls) {
  if (controls.focused_id) return controls.focused_id;
  const ImGuiContext* g = ImGui::GetCurrentContext();
  if (g && g->NavId != 0 && g->NavWindow) return g->NavId;
  return std::nullopt;
}

namespace {

constexpr const char* kToolkit = "Quodra";
// A bus that does not answer must not hold the bridge's thread (and so the program's
// close, which waits for it) for long.
constexpr int kBusTimeoutMs = 3000;

// `Control` covers the regions that hold controls as well; both are backed by an
// `ObservedElement`, which the other two kinds never have.
enum class NodeKind : std::uint8_t { Application, Window, Control };

}  // namespace

// ---- The GObject side: one accessible object per control ----

struct QuodraAccessible {
  // Must stay the first member: GObject hands out the same address as an `AtkObject*`, and
  // `node_of` casts it straight back.
  AtkObject parent;
  AtspiBridge::Impl* impl;
  NodeKind kind;
  std::uint64_t id;  ///< the control's
  int index;         ///< among its holder's children
  // Points into the snapshot in `Impl::shown`, so `apply` has to set it anew for each surviving
  // node whenever that snapshot is replaced.
  const ObservedElement* element;  ///< none once the control is gone
  QuodraAccessible* holder;        ///< the node holding it; none: the window
};
// Adds no virtual methods of its own; GObject needs the struct to know the size of the class.
struct QuodraAccessibleClass {
  AtkObjectClass parent_class;
};

struct AtspiBridge::Impl {
  // Called from the bridge's thread, by `turn_on` and `request`, so it must be fit to run off the
  // drawing thread. It may be empty.
  std::function<void()> wake;
  // Goes from false to true once, in `turn_on`, and is not set back; atomic because
  // `AtspiBridge::active` reads it without the mutex.
  std::atomic<bool> active{false};
  std::thread thread;

  GMainContext* context = nullptr;  // the bridge's thread's, made before it starts
  GMainLoop* loop = nullptr;

  std::mutex mutex;  // guards what the frame and the bridge's thread share, from here to `requests`
  // A full copy kept for comparison, so that a frame in which nothing changed costs the bridge's
  // thread no work.
  std::optional<AccessSnapshot> last_published;
  // Holds one snapshot, not a queue: a newer one replaces one not yet applied, since only the
  // latest state is of interest to a reader.
  std::optional<AccessSnapshot> pending;
  // True while a callback that will take `pending` is waiting on the loop, so that at most one
  // waits at a time.
  bool apply_scheduled = false;
  std::vector<AccessRequest> requests;

  // The bridge's thread alone touches these.
  AtkObject* application = nullptr;
  AtkObject* window = nullptr;
  // The snapshot the tree now stands for; names, text and elements handed out by the callbacks
  // point into it.
  AccessSnapshot shown;
  // Holds the bridge's own reference to each node; `children` and `by_id` point to the same
  // objects without counting.
  std::vector<QuodraAccessible*> nodes;  // the controls and what holds them, in the frame's order
  std::unordered_map<const QuodraAccessible*, std::vector<QuodraAccessible*>> children;  // the window's too
  std::unordered_map<std::uint64_t, QuodraAccessible*> by_id;
  bool bridge_up = false;
  // Remembers a refusal, so that later snapshots do not try to join again.
  bool joining_failed = false;

  void run();
  void watch_status(GDBusConnection* bus);
  void turn_on();
  void join_bus();
  void apply(AccessSnapshot next);
  // Queues what a reader asked for and returns at once; the control itself changes only when the
  // program has collected the request.
  void request(std::uint64_t target, dock::HandleRequest r) {
    {
      // The lock ends before `wake` is called, so that a `wake` leading straight to
      // `take_requests` cannot deadlock on the mutex.
      std::lock_guard lock(mutex);
      requests.push_back({target, r});
    }
    if (wake) wake();
  }
};

namespace {

AtkObject* make_node(AtspiBridge::Impl* impl, NodeKind kind, GType type);

// Works for interface pointers such as `AtkComponent*` and `AtkText*` too, since GObject gives
// them the instance's own address. The type is not checked.
QuodraAccessible* node_of(gpointer p) { return reinterpret_cast<QuodraAccessible*>(p); }

struct RoleName {
  std::string_view role;
  AtkRole atk;
};
// The roles the interface records, as assistive technology names them; others are unknown.
constexpr RoleName kRoles[] = {
    {"button", ATK_ROLE_PUSH_BUTTON},   {"colorbutton", ATK_ROLE_PUSH_BUTTON}, {"swatch", ATK_ROLE_PUSH_BUTTON},
    {"tile", ATK_ROLE_PUSH_BUTTON},     {"dialog", ATK_ROLE_DIALOG},           {"text", ATK_ROLE_LABEL},
    {"label", ATK_ROLE_LABEL},          {"value", ATK_ROLE_LABEL},             {"badge", ATK_ROLE_LABEL},
    {"combobox", ATK_ROLE_COMBO_BOX},   {"combo", ATK_ROLE_COMBO_BOX},         {"textbox", ATK_ROLE_ENTRY},
    {"field", ATK_ROLE_ENTRY},          {"checkbox", ATK_ROLE_CHECK_BOX},      {"radio", ATK_ROLE_RADIO_BUTTON},
    {"menuitem", ATK_ROLE_MENU_ITEM},   {"menu", ATK_ROLE_MENU},               {"menubar", ATK_ROLE_MENU_BAR},
    {"listitem", ATK_ROLE_LIST_ITEM},   {"option", ATK_ROLE_LIST_ITEM},        {"item", ATK_ROLE_LIST_ITEM},
    {"row", ATK_ROLE_LIST_ITEM},        {"selectable", ATK_ROLE_LIST_ITEM},    {"list", ATK_ROLE_LIST},
    {"tree", ATK_ROLE_TREE},            {"tab", ATK_ROLE_PAGE_TAB},            {"tabbar", ATK_ROLE_PAGE_TAB_LIST},
    {"page", ATK_ROLE_PAGE_TAB},        {"panel", ATK_ROLE_PANEL},             {"popup", ATK_ROLE_WINDOW},
    {"image", ATK_ROLE_IMAGE},          {"toolbar", ATK_ROLE_TOOL_BAR},        {"notice", ATK_ROLE_NOTIFICATION},
    {"refusal", ATK_ROLE_ALERT},        {"status", ATK_ROLE_STATUSBAR},        {"statusbar", ATK_ROLE_STATUSBAR},
    {"spinbutton", ATK_ROLE_SPIN_BUTTON}, {"slider", ATK_ROLE_SLIDER},         {"progress", ATK_ROLE_PROGRESS_BAR},
    {"link", ATK_ROLE_LINK},            {"heading", ATK_ROLE_HEADING},         {"titlebar", ATK_ROLE_TITLE_BAR},
    {"canvas", ATK_ROLE_CANVAS},        {"group", ATK_ROLE_GROUPING},          {"region", ATK_ROLE_PANEL},
    // A splitter is a separator that takes the focus and carries a value.
    {"splitter", ATK_ROLE_SEPARATOR},
};

AtkRole atk_role_of(std::string_view role) {
  for (const RoleName& r : kRoles)
    if (r.role == role) return r.atk;
  return ATK_ROLE_UNKNOWN;
}

// Decided by the ATK role, so recorded roles that share one behave alike: "tile" and "swatch" take
// the focus as "button" does.
bool takes_focus(AtkRole r) {
  switch (r) {
    case ATK_ROLE_PUSH_BUTTON: case ATK_ROLE_COMBO_BOX: case ATK_ROLE_ENTRY: case ATK_ROLE_CHECK_BOX:
    case ATK_ROLE_RADIO_BUTTON: case ATK_ROLE_MENU_ITEM: case ATK_ROLE_LIST_ITEM: case ATK_ROLE_PAGE_TAB:
    case ATK_ROLE_SPIN_BUTTON: case ATK_ROLE_SLIDER: case ATK_ROLE_LINK: case ATK_ROLE_SEPARATOR:
      return true;
    default:
      return false;
  }
}

// The string is lent, not copied: it lives as long as the snapshot or the node's element. A spoken
// name takes the place of the visible label, and a control that has gone answers with an empty
// name.
const gchar* node_name(AtkObject* o) {
  const QuodraAccessible* n = node_of(o);
  switch (n->kind) {
    case NodeKind::Application: return kToolkit;
    case NodeKind::Window: return n->impl->shown.title.c_str();
    case NodeKind::Control:
      if (!n->element) return "";
      return n->element->spoken_name ? n->element->spoken_name->c_str() : n->element->label.c_str();
  }
  return "";
}

AtkRole node_role(AtkObject* o) {
  const QuodraAccessible* n = node_of(o);
  switch (n->kind) {
    case NodeKind::Application: return ATK_ROLE_APPLICATION;
    case NodeKind::Window: return ATK_ROLE_FRAME;
    case NodeKind::Control: return n->element ? atk_role_of(n->element->role) : ATK_ROLE_UNKNOWN;
  }
  return ATK_ROLE_UNKNOWN;
}

// Null for a node without children. The window has an entry, perhaps an empty one, from the first
// `apply` on.
const std::vector<QuodraAccessible*>* children_of(const QuodraAccessible* n) {
  const auto it = n->impl->children.find(n);
  return it == n->impl->children.end() ? nullptr : &it->second;
}

// The application's one child, the window, is not in the `children` map, hence the case of its
// own.
gint node_child_count(AtkObject* o) {
  const QuodraAccessible* n = node_of(o);
  if (n->kind == NodeKind::Application) return n->impl->window ? 1 : 0;
  const auto* kids = children_of(n);
  return kids ? static_cast<gint>(kids->size()) : 0;
}

// ATK's `ref_child` gives the caller a reference to release, so the child is counted up here. A
// negative index or one past the end gives null.
AtkObject* node_child(AtkObject* o, gint i) {
  const QuodraAccessible* n = node_of(o);
  AtkObject* child = nullptr;
  if (n->kind == NodeKind::Application && i == 0) child = n->impl->window;
  if (const auto* kids = n->kind == NodeKind::Application ? nullptr : children_of(n))
    if (i >= 0 && std::size_t(i) < kids->size()) child = ATK_OBJECT((*kids)[std::size_t(i)]);
  return child ? ATK_OBJECT(g_object_ref(child)) : nullptr;
}

// A control that has gone answers -1, although its `index` field keeps the old position: `apply`
// still needs that to announce the removal.
gint node_index(AtkObject* o) {
  const QuodraAccessible* n = node_of(o);
  if (n->kind == NodeKind::Application) return -1;
  if (n->kind == NodeKind::Window) return 0;
  return n->element ? n->index : -1;
}

// Unlike `node_child`, this lends the parent without a new reference, as ATK's `get_parent`
// expects. A control without a holder belongs to the window.
AtkObject* node_parent(AtkObject* o) {
  const QuodraAccessible* n = node_of(o);
  if (n->kind == NodeKind::Window) return n->impl->application;
  if (n->kind == NodeKind::Control) return n->holder ? ATK_OBJECT(n->holder) : n->impl->window;
  return nullptr;
}

// Builds a new set at each call, which the caller releases.
AtkStateSet* node_states(AtkObject* o) {
  const QuodraAccessible* n = node_of(o);
  AtkStateSet* s = atk_state_set_new();
  if (n->kind == NodeKind::Window) {
    for (AtkStateType t : {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_VISIBLE, ATK_STATE_SHOWING,
                           ATK_STATE_ACTIVE, ATK_STATE_RESIZABLE})
      atk_state_set_add_state(s, t);
    return s;
  }
  const ObservedElement* e = n->element;
  // The application gets an empty set. A control that has gone says only that it is defunct, since
  // nothing else about it is known any more.
  if (n->kind != NodeKind::Control || !e) {
    if (n->kind == NodeKind::Control) atk_state_set_add_state(s, ATK_STATE_DEFUNCT);
    return s;
  }
  const AtkRole role = atk_role_of(e->role);
  if (e->enabled) {
    atk_state_set_add_state(s, ATK_STATE_ENABLED);
    atk_state_set_add_state(s, ATK_STATE_SENSITIVE);
  }
  if (e->visible) {
    atk_state_set_add_state(s, ATK_STATE_VISIBLE);
    atk_state_set_add_state(s, ATK_STATE_SHOWING);
  }
  // A window's edge grips have no role of their own, but take the keyboard.
  if (takes_focus(role) || e->role == "grip") atk_state_set_add_state(s, ATK_STATE_FOCUSABLE);
  if (n->impl->shown.focused == e->id) atk_state_set_add_state(s, ATK_STATE_FOCUSED);
  // `selected` has three cases. Absent: the control cannot be selected and says nothing. False: a
  // check box is checkable, a list item selectable. True: it is checked or selected as well.
  if (e->selected) {
    const bool checks = role == ATK_ROLE_CHECK_BOX || role == ATK_ROLE_RADIO_BUTTON;
    atk_state_set_add_state(s, checks ? ATK_STATE_CHECKABLE : ATK_STATE_SELECTABLE);
    if (*e->selected) atk_state_set_add_state(s, checks ? ATK_STATE_CHECKED : ATK_STATE_SELECTED);
  }
  if (e->horizontal) atk_state_set_add_state(s, *e->horizontal ? ATK_STATE_HORIZONTAL : ATK_STATE_VERTICAL);
  if (role == ATK_ROLE_ENTRY) {
    atk_state_set_add_state(s, ATK_STATE_EDITABLE);
    atk_state_set_add_state(s, ATK_STATE_SINGLE_LINE);
  }
  return s;
}

// The label is looked up by id among the current nodes. A label that was not drawn in this frame
// gives an empty set, not a null one.
AtkRelationSet* node_relations(AtkObject* o) {
  const QuodraAccessible* n = node_of(o);
  AtkRelationSet* set = atk_relation_set_new();
  if (n->kind != NodeKind::Control || !n->element || !n->element->labelled_by) return set;
  const auto label = n->impl->by_id.find(*n->element->labelled_by);
  if (label == n->impl->by_id.end()) return set;
  AtkObject* targets[] = {ATK_OBJECT(label->second)};
  AtkRelation* r = atk_relation_new(targets, 1, ATK_RELATION_LABELLED_BY);
  atk_relation_set_add(set, r);
  // The set has taken its own reference to the relation, so the one from `atk_relation_new` is
  // released here.
  g_object_unref(r);
  return set;
}

// Elements are recorded in the interface's units from the window's corner; a reader wants pixels.
// With a zoom of 1.5 and the window at x 200, a left edge of 10 gives 15 within the window and 215
// on the screen. A control that has gone gives four zeros.
void node_extents(AtkComponent* c, gint* x, gint* y, gint* width, gint* height, AtkCoordType coords) {
  const QuodraAccessible* n = node_of(c);
  const AccessSnapshot& shown = n->impl->shown;
  *x = *y = *width = *height = 0;
  const bool on_screen = coords == ATK_XY_SCREEN;
  if (n->kind == NodeKind::Window) {
    if (on_screen) *x = shown.window_x, *y = shown.window_y;
    return;
  }
  const ObservedElement* e = n->element;
  if (n->kind != NodeKind::Control || !e) return;
  // Multiplies in double and rounds to the nearest pixel instead of cutting off: 10.5 at a zoom of
  // 1.5 is 15.75 and becomes 16.
  const auto px = [&](float v) { return static_cast<gint>(std::lround(double(v) * shown.zoom)); };
  *x = px(e->left) + (on_screen ? shown.window_x : 0);
  *y = px(e->top) + (on_screen ? shown.window_y : 0);
  *width = px(e->width);
  *height = px(e->height);
}

void component_init(AtkComponentIface* iface) { iface->get_extents = node_extents; }

// An adjustable control: increase and decrease actions, which the next frame answers.
constexpr const char* kActionNames[] = {"increase", "decrease"};

gint action_count(AtkAction*) { return 2; }
// TRUE means the request was queued, not that the control has moved. Index 0 increases and 1
// decreases, in the order of `kActionNames`; any other index, or a control that has gone, is
// refused.
gboolean action_do(AtkAction* a, gint i) {
  const QuodraAccessible* n = node_of(a);
  if (!n->element || i < 0 || i > 1) return FALSE;
  using Kind = dock::HandleRequest::Kind;
  n->impl->request(n->id, {i == 0 ? Kind::Increase : Kind::Decrease, std::nullopt});
  return TRUE;
}
const gchar* action_name(AtkAction*, gint i) { return i >= 0 && i <= 1 ? kActionNames[i] : nullptr; }

// The localized name is the same fixed English word as the plain name.
void action_init(AtkActionIface* iface) {
  iface->get_n_actions = action_count;
  iface->do_action = action_do;
  iface->get_name = action_name;
  iface->get_localized_name = action_name;
}

// A control with a range: its value, and a request to set it.
ObservedValue value_of(gpointer p) {
  const QuodraAccessible* n = node_of(p);
  // A control that has gone, or that carries no value, answers with a default `ObservedValue`, so
  // the callers below need no check of their own.
  return n->element && n->element->value ? *n->element->value : ObservedValue{};
}
void value_and_text(AtkValue* v, gdouble* value, gchar** text) {
  *value = value_of(v).value;
  // The caller may pass null when it does not want the text; no description is offered besides the
  // number.
  if (text) *text = nullptr;
}
// The range is newly made and belongs to the caller.
AtkRange* value_range(AtkValue* v) {
  const ObservedValue o = value_of(v);
  return atk_range_new(o.minimum, o.maximum, nullptr);
}
gdouble value_increment(AtkValue* v) { return value_of(v).step; }
// Passes the wanted number on as a request. Reading the value back gives the old one until a later
// snapshot brings the new.
void value_set(AtkValue* v, gdouble to) {
  const QuodraAccessible* n = node_of(v);
  if (n->element) n->impl->request(n->id, {dock::HandleRequest::Kind::SetValue, to});
}
// The older calls, which some readers still make.
void double_value(GValue* out, double d) {
  // Needs a zeroed `GValue`: `g_value_init` refuses one that already holds a type.
  g_value_init(out, G_TYPE_DOUBLE);
  g_value_set_double(out, d);
}
void value_current(AtkValue* v, GValue* out) { double_value(out, value_of(v).value); }
void value_minimum(AtkValue* v, GValue* out) { double_value(out, value_of(v).minimum); }
void value_maximum(AtkValue* v, GValue* out) { double_value(out, value_of(v).maximum); }
void value_step(AtkValue* v, GValue* out) { double_value(out, value_of(v).step); }
gboolean value_set_current(AtkValue* v, const GValue* to) {
  // Takes a double and nothing else, because `g_value_get_double` must not be called on another
  // type; a value holding an integer is refused.
  if (!G_VALUE_HOLDS_DOUBLE(to)) return FALSE;
  value_set(v, g_value_get_double(to));
  return TRUE;
}

// A text field: its text, caret and selection, in characters.
const ObservedText* text_of(gpointer p) {
  const QuodraAccessible* n = node_of(p);
  // Null when the control has gone or its text is not known; otherwise it points into the current
  // snapshot.
  return n->element && n->element->text ? &*n->element->text : nullptr;
}
const gchar* text_chars(gpointer p) {
  const ObservedText* t = text_of(p);
  // An empty string in place of null lets the counting and decoding below run on any node and find
  // no characters.
  return t ? t->text.c_str() : "";
}
// Counts characters, not bytes: "é" is one character but two bytes in UTF-8. All offsets exchanged
// with a reader are counted this way.
gint text_count(AtkText* t) { return static_cast<gint>(g_utf8_strlen(text_chars(t), -1)); }
// An `end` that is negative or too large means the end of the text. It is settled first, since it
// then bounds `start`: for "plan", 2 to -1 gives "an", and 9 to -1 gives an empty string. The
// caller frees the result.
gchar* text_between(AtkText* t, gint start, gint end) {
  const gint count = text_count(t);
  if (end < 0 || end > count) end = count;
  start = std::clamp(start, 0, end);
  return g_utf8_substring(text_chars(t), start, end);
}
gunichar text_character(AtkText* t, gint at) {
  // The check must come first, as `g_utf8_offset_to_pointer` does not look for the end of the
  // string.
  if (at < 0 || at >= text_count(t)) return 0;
  return g_utf8_get_char(g_utf8_offset_to_pointer(text_chars(t), at));
}
// -1 tells the reader that there is no caret to speak of.
gint text_caret(AtkText* t) {
  const ObservedText* o = text_of(t);
  return o ? o->caret : -1;
}
// There is at most one selection, and it counts only while the caret is known and stands apart
// from the anchor.
gint text_selections(AtkText* t) {
  const ObservedText* o = text_of(t);
  return o && o->caret >= 0 && o->anchor != o->caret ? 1 : 0;
}
gchar* text_selection(AtkText* t, gint i, gint* start, gint* end) {
  const ObservedText* o = text_of(t);
  *start = *end = 0;
  // No selection also covers missing text, so `o` is not null below this line. Start and end are
  // then put in order, whichever way the user selected: caret 2 and anchor 5 give 2 to 5.
  if (i != 0 || text_selections(t) == 0) return nullptr;
  *start = std::min(o->caret, o->anchor), *end = std::max(o->caret, o->anchor);
  return text_between(t, *start, *end);
}

// The character, word or line around a character, as a reader steps through the text.
gchar* text_piece(AtkText* t, gint at, AtkTextGranularity unit, gint* start, gint* end) {
  // Decoded to one element per character, so that the reader's offsets index it directly.
  const std::u32string chars = [&] {
    std::u32string out;
    for (const gchar* c = text_chars(t); *c; c = g_utf8_next_char(c)) out.push_back(g_utf8_get_char(c));
    return out;
  }();
  const gint count = static_cast<gint>(chars.size());
  // `count` itself is allowed, as a caret may stand after the last character; the piece for a
  // single character is then empty.
  at = std::clamp(at, 0, count);
  gint from = at, to = at;
  const auto in_word = [&](gint i) { return !g_unichar_isspace(chars[std::size_t(i)]); };
  switch (unit) {
    case ATK_TEXT_GRANULARITY_CHAR:
      to = std::min(at + 1, count);
      break;
    // In "plan view" at offset 1, `from` goes back to 0 and `to` runs over the word to 4 and over
    // the blank to 5, giving "plan ". The next piece then begins exactly where this one ends.
    case ATK_TEXT_GRANULARITY_WORD:
      // A word and the blanks after it.
      while (from > 0 && in_word(from - 1)) --from;
      while (to < count && in_word(to)) ++to;
      while (to < count && !in_word(to)) ++to;
      break;
    default:  // a line, a sentence or a paragraph: the line, with its break
      while (from > 0 && chars[std::size_t(from - 1)] != U'\n') --from;
      while (to < count && chars[std::size_t(to)] != U'\n') ++to;
      // Takes the line break in, so that successive lines join without a gap: "ab\ncd" at 1 gives
      // 0 to 3, and at 3 gives 3 to 5. The last line has no break to take.
      if (to < count) ++to;
      break;
  }
  *start = from, *end = to;
  return text_between(t, from, to);
}
// The older call names boundaries instead of units. Both word boundaries lead to the same word
// piece, and whatever is neither character nor word is read as a line.
gchar* text_at(AtkText* t, gint at, AtkTextBoundary boundary, gint* start, gint* end) {
  AtkTextGranularity unit = ATK_TEXT_GRANULARITY_LINE;
  if (boundary == ATK_TEXT_BOUNDARY_CHAR) unit = ATK_TEXT_GRANULARITY_CHAR;
  if (boundary == ATK_TEXT_BOUNDARY_WORD_START || boundary == ATK_TEXT_BOUNDARY_WORD_END)
    unit = ATK_TEXT_GRANULARITY_WORD;
  return text_piece(t, at, unit, start, end);
}

void text_init(AtkTextIface* iface) {
  iface->get_text = text_between;
  iface->get_character_count = text_count;
  iface->get_character_at_offset = text_character;
  iface->get_caret_offset = text_caret;
  iface->get_n_selections = text_selections;
  iface->get_selection = text_selection;
  iface->get_string_at_offset = text_piece;
  iface->get_text_at_offset = text_at;
}

void value_init(AtkValueIface* iface) {
  iface->get_value_and_text = value_and_text;
  iface->get_range = value_range;
  iface->get_increment = value_increment;
  iface->set_value = value_set;
  iface->get_current_value = value_current;
  iface->get_minimum_value = value_minimum;
  iface->get_maximum_value = value_maximum;
  iface->get_minimum_increment = value_step;
  iface->set_current_value = value_set_current;
}

}  // namespace

// Three types, so that only controls that take requests say they do: a plain node, an
// adjustable one, and one with a range too.
G_DEFINE_TYPE_WITH_CODE(QuodraAccessible, quodra_accessible, ATK_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_COMPONENT, component_init))

static void quodra_accessible_init(QuodraAccessible*) {}
// Replaces AtkObject's methods so that the answers come from the current snapshot and not from
// properties stored in the object. The derived types below inherit these entries.
static void quodra_accessible_class_init(QuodraAccessibleClass* klass) {
  AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
  atk->get_name = node_name;
  atk->get_role = node_role;
  atk->get_n_children = node_child_count;
  atk->ref_child = node_child;
  atk->get_index_in_parent = node_index;
  atk->get_parent = node_parent;
  atk->ref_state_set = node_states;
  atk->ref_relation_set = node_relations;
}

using QuodraAdjustable = QuodraAccessible;
using QuodraAdjustableClass = QuodraAccessibleClass;
// The macro derives its names from the type's name, hence the alias: the subtype has the same
// fields as `QuodraAccessible` and differs by its interface alone.
G_DEFINE_TYPE_WITH_CODE(QuodraAdjustable, quodra_adjustable, quodra_accessible_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, action_init))
static void quodra_adjustable_init(QuodraAdjustable*) {}
// Empty because GObject has already copied the parent's class, with its methods, before this is
// called.
static void quodra_adjustable_class_init(QuodraAdjustableClass*) {}

using QuodraRanged = QuodraAccessible;
using QuodraRangedClass = QuodraAccessibleClass;
// Derived from the adjustable type, so a control with a range answers the increase and decrease
// actions as well as the value calls.
G_DEFINE_TYPE_WITH_CODE(QuodraRanged, quodra_ranged, quodra_adjustable_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_VALUE, value_init))
static void quodra_ranged_init(QuodraRanged*) {}
static void quodra_ranged_class_init(QuodraRangedClass*) {}

using QuodraTexted = QuodraAccessible;
using QuodraTextedClass = QuodraAccessibleClass;
// A fourth type, for text fields. It derives from the plain one, so a field offers no increase or
// decrease.
G_DEFINE_TYPE_WITH_CODE(QuodraTexted, quodra_texted, quodra_accessible_get_type(),
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_TEXT, text_init))
static void quodra_texted_init(QuodraTexted*) {}
static void quodra_texted_class_init(QuodraTextedClass*) {}

namespace {

// Being adjustable is tested first: an adjustable control that also has text gets no text
// interface. A value on a control that is not adjustable is not offered either. An object cannot
// change its GType, so `apply` replaces the node when this answer changes.
GType type_for(const ObservedElement& e) {
  if (e.adjustable) return e.value ? quodra_ranged_get_type() : quodra_adjustable_get_type();
  // A field keeps its type whether or not its text is known.
  if (e.text || atk_role_of(e.role) == ATK_ROLE_ENTRY) return quodra_texted_get_type();
  return quodra_accessible_get_type();
}

// The caller owns the reference returned. The callbacks follow `impl` and `kind`, so both are set
// before ATK initializes the object; a control's id, element and place are filled in by `apply`.
AtkObject* make_node(AtspiBridge::Impl* impl, NodeKind kind, GType type) {
  auto* n = static_cast<QuodraAccessible*>(g_object_new(type, nullptr));
  n->impl = impl;
  n->kind = kind;
  n->id = 0;
  n->index = -1;
  n->element = nullptr;
  n->holder = nullptr;
  AtkObject* o = ATK_OBJECT(n);
  atk_object_initialize(o, nullptr);
  return o;
}

// The toolkit's root and names, read by the bridge; one application per process.
AtspiBridge::Impl* g_root_owner = nullptr;

// Null until `turn_on` has made the application node, and again once the owning bridge has gone.
AtkObject* util_root() { return g_root_owner ? g_root_owner->application : nullptr; }
const gchar* util_toolkit_name() { return kToolkit; }
const gchar* util_toolkit_version() { return "1"; }

// The bridge hears the objects' signals through the toolkit's global listeners, named
// "toolkit:Type:signal" with an optional ":detail"; each is an emission hook.
struct Listener {
  guint signal;
  gulong hook;
};
std::map<guint, Listener> g_listeners;
// Starts at 1 because 0 is what `util_add_listener` returns when it could not listen.
guint g_next_listener = 1;

// For "Gtk:AtkObject:children-changed" the first part is ignored, the type is AtkObject, the
// signal is children-changed and, without a fourth part, the hook hears any detail. Fewer than
// three parts, a type not registered yet or an unknown signal gives 0.
guint util_add_listener(GSignalEmissionHook hook, const gchar* event_type) {
  gchar** parts = g_strsplit(event_type ? event_type : "", ":", 4);
  guint id = 0;
  if (g_strv_length(parts) >= 3) {
    const GType type = g_type_from_name(parts[1]);
    const guint signal = type ? g_signal_lookup(parts[2], type) : 0;
    if (signal != 0) {
      const GQuark detail = parts[3] ? g_quark_from_string(parts[3]) : 0;
      // The hook gets its own copy of the event's name as data; `g_free` releases it when the hook
      // is removed.
      const gulong h = g_signal_add_emission_hook(signal, detail, hook, g_strdup(event_type), g_free);
      id = g_next_listener++;
      g_listeners[id] = {signal, h};
    }
  }
  g_strfreev(parts);
  return id;
}

// Removing a hook needs the signal as well as the hook's number, which is why `Listener` keeps
// both. An unknown id is ignored.
void util_remove_listener(guint id) {
  const auto it = g_listeners.find(id);
  if (it == g_listeners.end()) return;
  g_signal_remove_emission_hook(it->second.signal, it->second.hook);
  g_listeners.erase(it);
}

void notify_state(AtkObject* o, AtkStateType state, bool on) { atk_object_notify_state_change(o, state, on); }

std::u32string code_points(const std::optional<ObservedText>& t) {
  std::u32string out;
  if (t)
    for (const gchar* c = t->text.c_str(); *c; c = g_utf8_next_char(c)) out.push_back(g_utf8_get_char(c));
  return out;
}

std::string utf8_of(std::u32string_view chars) {
  std::string out;
  for (char32_t c : chars) {
    // Six bytes is the most `g_unichar_to_utf8` writes. It adds no terminating zero, so the length
    // it returns is used.
    gchar bytes[6];
    out.append(bytes, std::size_t(g_unichar_to_utf8(c, bytes)));
  }
  return out;
}

// A field's text or caret changed: what went out and what came in (one stretch each,
// between what both texts start and end with), and where the caret and the selection are.
void tell_text_change(AtkObject* o, const std::optional<ObservedText>& was, const std::optional<ObservedText>& is) {
  // Compared by character, so that the offsets are those a reader counts in and no character is
  // cut within its bytes.
  const std::u32string a = code_points(was), b = code_points(is);
  if (a != b) {
    std::size_t head = 0;
    while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
    // The common end may not reach into the common start. From "aa" to "aaa" the head is 2, so the
    // tail stays 0 and one "a" comes in at 2; counted freely the tail would be 2 and `gone` would
    // wrap below zero.
    std::size_t tail = 0;
    while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) ++tail;
    // One offset serves both signals because the removal is told first. From "12 mm" to "15 mm"
    // the head is 1 and the tail 3: "2" goes out at 1, then "5" comes in at 1.
    const auto at = static_cast<gint>(head);
    if (const std::size_t gone = a.size() - head - tail; gone > 0)
      g_signal_emit_by_name(o, "text-remove", at, static_cast<gint>(gone),
                            utf8_of(std::u32string_view(a).substr(head, gone)).c_str());
    if (const std::size_t came = b.size() - head - tail; came > 0)
      g_signal_emit_by_name(o, "text-insert", at, static_cast<gint>(came),
                            utf8_of(std::u32string_view(b).substr(head, came)).c_str());
  }
  const int caret = is ? is->caret : -1;
  if (caret >= 0 && caret != (was ? was->caret : -1)) g_signal_emit_by_name(o, "text-caret-moved", caret);
  // No selection is (0, 0) wherever the caret stands, so moving a bare caret does not count as a
  // change of selection.
  const auto selected = [](const std::optional<ObservedText>& t) {
    return t && t->caret != t->anchor ? std::pair(std::min(t->caret, t->anchor), std::max(t->caret, t->anchor))
                                      : std::pair(0, 0);
  };
  if (selected(was) != selected(is)) g_signal_emit_by_name(o, "text-selection-changed");
}

// Runs `f` on the bridge's thread, whichever thread asks.
void run_on(GMainContext* context, GSourceFunc f, gpointer data) {
  // Attaching a source is allowed from any thread and wakes the loop. The context keeps its own
  // reference until the callback asks to be removed, so the local one can go at once. `data` is
  // not copied and must outlive the call.
  GSource* source = g_idle_source_new();
  g_source_set_callback(source, f, data, nullptr);
  g_source_attach(source, context);
  g_source_unref(source);
}

bool assistive_technology_on(GVariant* properties) {
  // `g_variant_lookup` leaves its target alone when the key is missing. A change notice need not
  // carry both properties, so both start as FALSE, and either one is enough.
  gboolean enabled = FALSE, reader = FALSE;
  g_variant_lookup(properties, "IsEnabled", "b", &enabled);
  g_variant_lookup(properties, "ScreenReaderEnabled", "b", &reader);
  return enabled || reader;
}

}  // namespace

void AtspiBridge::Impl::run() {
  // Must come before the subscription in `watch_status`: GIO delivers signals to the context that
  // is the thread's default when subscribing.
  g_main_context_push_thread_default(context);
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  // Without a bus the thread goes straight to its end and the bridge stays inactive.
  if (!bus) {
    g_clear_error(&error);
  } else {
    watch_status(bus);
    // Blocks here until the destructor's callback quits the loop; snapshots are applied from
    // within it.
    g_main_loop_run(loop);
    // Leaves the accessibility bus while the nodes still exist, so that the adaptor does not meet
    // released objects.
    if (bridge_up) atk_bridge_adaptor_cleanup();
    g_object_unref(bus);
  }
  for (QuodraAccessible* c : nodes) g_object_unref(c);
  nodes.clear();
  children.clear();
  by_id.clear();
  if (window) g_object_unref(window);
  if (application) g_object_unref(application);
  window = application = nullptr;
  g_main_context_pop_thread_default(context);
}

// The desktop says whether assistive technology is on in the accessibility bus's status,
// which it changes when a screen reader starts.
void AtspiBridge::Impl::watch_status(GDBusConnection* bus) {
  // Subscribes before asking for the present state, so that a change between the two steps is not
  // lost. Both may report that it is on; the second `turn_on` returns at once.
  g_dbus_connection_signal_subscribe(
      bus, "org.a11y.Bus", "org.freedesktop.DBus.Properties", "PropertiesChanged", "/org/a11y/bus", "org.a11y.Status",
      G_DBUS_SIGNAL_FLAGS_NONE,
      [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
         gpointer self) {
        // The signal carries the interface's name, the changed properties and the invalidated
        // ones; the second, at index 1, is the dictionary wanted. A change to off has no effect.
        GVariant* changed = g_variant_get_child_value(parameters, 1);
        if (assistive_technology_on(changed)) static_cast<Impl*>(self)->turn_on();
        g_variant_unref(changed);
      },
      this, nullptr);
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties",
                                                "GetAll", g_variant_new("(s)", "org.a11y.Status"),
                                                G_VARIANT_TYPE("(a{sv})"), G_DBUS_CALL_FLAGS_NONE, kBusTimeoutMs,
                                                nullptr, &error);
  // No answer in time is no error for the program: the subscription stands, and a later change can
  // still turn the bridge on.
  if (!reply) {
    g_clear_error(&error);
    return;
  }
  GVariant* properties = g_variant_get_child_value(reply, 0);
  if (assistive_technology_on(properties)) turn_on();
  g_variant_unref(properties);
  g_variant_unref(reply);
}

void AtspiBridge::Impl::turn_on() {
  // Makes repeated calls harmless, and leaves the root to the bridge that took it first, as ATK
  // has one root per process.
  if (g_root_owner) return;
  g_root_owner = this;
  // ATK finds its root and listeners through this class's function pointers. The reference is
  // kept, so the class stays loaded with the functions set here.
  auto* util = static_cast<AtkUtilClass*>(g_type_class_ref(ATK_TYPE_UTIL));
  util->get_root = util_root;
  util->get_toolkit_name = util_toolkit_name;
  util->get_toolkit_version = util_toolkit_version;
  util->add_global_event_listener = util_add_listener;
  util->remove_global_event_listener = util_remove_listener;
  application = make_node(this, NodeKind::Application, quodra_accessible_get_type());
  window = make_node(this, NodeKind::Window, quodra_accessible_get_type());
  // The frames publish from now on; the bus is joined with the first tree (`join_bus`),
  // so that a reader never meets the window empty.
  active = true;
  if (wake) wake();
}

// Called after each snapshot, but acts once: either flag, once set, ends the matter.
void AtspiBridge::Impl::join_bus() {
  if (bridge_up || joining_failed) return;
  if (atk_bridge_adaptor_init(nullptr, nullptr) != 0) {
    joining_failed = true;
    return;
  }
  // The bridge answers on this thread's loop, not on the process's default one.
  atk_bridge_set_event_context(context);
  // Tells `run` that there is an adaptor to clean up.
  bridge_up = true;
}

// Runs on the bridge's thread and needs `window`, hence a `turn_on` before it. It picks the
// elements, matches them to the old nodes by id, links the tree anew and only then emits signals,
// so that a listener asking for children meanwhile finds the new ones.
void AtspiBridge::Impl::apply(AccessSnapshot next) {
  // The old snapshot has to live to the end of this function: the nodes' elements still lead into
  // it, and the comparisons below read it.
  const AccessSnapshot before = std::exchange(shown, std::move(next));
  if (before.title != shown.title) g_object_notify(G_OBJECT(window), "accessible-name");

  // The nodes of this frame, in the order it drew them: its controls, and the regions
  // that hold one and are no control themselves (a dialog recorded as a control stands
  // in its window's region). A region is made after the one holding it, so from the last
  // back each region in use puts its holder in use.
  std::unordered_set<std::uint64_t> control_ids, holders;
  for (const ObservedElement& e : shown.controls) control_ids.insert(e.id), holders.insert(e.parent);
  std::vector<const ObservedElement*> elements;
  elements.reserve(shown.controls.size() + shown.regions.size());
  // With region A holding region B, and B holding a button, `holders` starts with B alone. Going
  // backwards, B is taken and adds A, so A is taken next; going forwards, A would be passed over
  // before it was known to be needed.
  for (auto r = shown.regions.rbegin(); r != shown.regions.rend(); ++r)
    if (holders.contains(r->id) && !control_ids.contains(r->id)) {
      elements.push_back(&*r);
      holders.insert(r->parent);
    }
  for (const ObservedElement& e : shown.controls) elements.push_back(&e);
  // The regions were gathered back to front, so drawing order is restored here. The stable sort
  // keeps a region before a control with the same sequence number.
  std::ranges::stable_sort(elements, {}, &ObservedElement::sequence);

  std::unordered_map<std::uint64_t, QuodraAccessible*> kept;
  std::unordered_map<const QuodraAccessible*, std::uint64_t> held_before;  // 0: by the window
  std::vector<QuodraAccessible*> now;
  std::vector<std::pair<QuodraAccessible*, const ObservedElement*>> changed;  // with the element of before
  now.reserve(elements.size());
  for (const ObservedElement* e : elements) {
    // Ids are unique in the tree: of two elements with the same id, the first in drawing order
    // gets the node.
    if (kept.contains(e->id)) continue;
    QuodraAccessible* n = nullptr;
    // An object is kept from frame to frame as long as its type fits, so that a reader's reference
    // to it stays good. With another type the old node is left in `by_id` to be removed, and a new
    // one is made.
    if (auto it = by_id.find(e->id); it != by_id.end() && G_OBJECT_TYPE(it->second) == type_for(*e)) {
      n = it->second;
      // What is used again is taken out, so that after this loop `by_id` holds exactly the nodes
      // that went away.
      by_id.erase(it);
      // Recorded now because the holders are rewritten below. An id is stored, not a pointer, as
      // the old holder may not survive this frame.
      held_before[n] = n->holder ? n->holder->id : 0;
      changed.emplace_back(n, n->element);  // the previous snapshot's element, still alive in `before`
    } else {
      n = node_of(make_node(this, NodeKind::Control, type_for(*e)));
      n->id = e->id;
    }
    n->element = e;
    kept[e->id] = n;
    now.push_back(n);
  }
  // Each node hangs from what holds it; one whose holders lead back to itself, or lead
  // on too far, hangs from the window.
  for (QuodraAccessible* n : now) {
    // A holder that is absent from this frame, an id of 0 or an element naming itself as parent
    // all lead to the window.
    const auto it = kept.find(n->element->parent);
    n->holder = n->element->parent != 0 && it != kept.end() && it->second != n ? it->second : nullptr;
  }
  for (QuodraAccessible* n : now) {
    const QuodraAccessible* h = n->holder;
    // Ends with `h` null when the chain reaches the window. If A and B hold each other, the walk
    // from A comes back to A and A is hung from the window; the walk from B then goes over A and
    // ends properly, so B stays under A. The limit of 64 also stops a walk into a loop that the
    // node is not part of.
    for (int steps = 0; h && h != n && steps < 64; ++steps) h = h->holder;
    if (h) n->holder = nullptr;
  }
  children.clear();
  // Gives the window an entry even when the frame recorded nothing.
  children[node_of(window)];
  for (QuodraAccessible* n : now) {
    std::vector<QuodraAccessible*>& siblings = children[n->holder ? n->holder : node_of(window)];
    // The position in the holder's list, which keeps `node_index` and `node_child` in agreement.
    n->index = static_cast<int>(siblings.size());
    siblings.push_back(n);
  }
  const auto holder_object = [&](QuodraAccessible* h) { return h ? ATK_OBJECT(h) : window; };

  // What is left went away in this frame.
  for (auto& [id, n] : by_id) {
    // Cleared before the signal, so that a listener asking back already finds the node defunct.
    n->element = nullptr;
    notify_state(ATK_OBJECT(n), ATK_STATE_DEFUNCT, true);
  }
  // For a closed panel with ten buttons, this announces one removal, that of the panel. `index` is
  // still the position the node had before this frame.
  for (auto& [id, n] : by_id) {
    // A holder that went too was told first that it is gone.
    if (!n->holder || !by_id.contains(n->holder->id))
      g_signal_emit_by_name(holder_object(n->holder), "children-changed::remove", n->index, n);
  }
  // A pass of its own, because the loop above still reads the holders' ids. A reader that keeps a
  // reference still has the object, which answers as defunct.
  for (auto& [id, n] : by_id) g_object_unref(n);
  by_id = std::move(kept);
  nodes = std::move(now);
  // A node new in this frame, or moved to another holder, is added there.
  for (QuodraAccessible* n : nodes) {
    // Not found means new in this frame, and only the addition is told. With the same holder as
    // before nothing is told; with another, the removal comes first and the addition after it.
    const auto moved = held_before.find(n);
    if (moved != held_before.end()) {
      if (moved->second == (n->holder ? n->holder->id : 0)) continue;
      // The index is -1 because the old position is no longer known: `index` was overwritten with
      // the new one.
      if (moved->second == 0) g_signal_emit_by_name(window, "children-changed::remove", -1, n);
      else if (auto was = by_id.find(moved->second); was != by_id.end())
        g_signal_emit_by_name(ATK_OBJECT(was->second), "children-changed::remove", -1, n);
    }
    g_signal_emit_by_name(holder_object(n->holder), "children-changed::add", n->index, n);
  }
  // Nodes made in this frame are not in `changed`: their addition has been told, and there is no
  // earlier state to compare with.
  for (const auto& [n, old] : changed) {
    const ObservedElement& e = *n->element;
    AtkObject* o = ATK_OBJECT(n);
    if (old->label != e.label || old->spoken_name != e.spoken_name) g_object_notify(G_OBJECT(o), "accessible-name");
    if (old->enabled != e.enabled) notify_state(o, ATK_STATE_ENABLED, e.enabled);
    if (old->visible != e.visible) notify_state(o, ATK_STATE_SHOWING, e.visible);
    if (old->selected != e.selected) notify_state(o, ATK_STATE_SELECTED, e.selected.value_or(false));
    if (old->value != e.value) g_object_notify(G_OBJECT(o), "accessible-value");
    if (old->text != e.text) tell_text_change(o, old->text, e.text);
  }
  // Told last, when the newly focused node is already in the tree. The loss comes before the gain,
  // and a node that lost the focus by going away is not found in `by_id` and needs no notice.
  if (before.focused != shown.focused) {
    if (before.focused)
      if (auto it = by_id.find(*before.focused); it != by_id.end()) notify_state(ATK_OBJECT(it->second), ATK_STATE_FOCUSED, false);
    if (shown.focused)
      if (auto it = by_id.find(*shown.focused); it != by_id.end()) notify_state(ATK_OBJECT(it->second), ATK_STATE_FOCUSED, true);
  }
}

AtspiBridge::AtspiBridge(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

std::unique_ptr<AtspiBridge> AtspiBridge::start(std::function<void()> wake) {
  // Without a session bus there is no desktop to tell; asking for one would start one.
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // A null result means there is no bridge at all, which the caller must allow for.
  if (!address || !*address) return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->wake = std::move(wake);
  // Made here and not on the new thread, so that `publish` and the destructor can queue work
  // before that thread has got going.
  impl->context = g_main_context_new();
  impl->loop = g_main_loop_new(impl->context, FALSE);
  // Stays valid while the owning pointer is moved about, since the `Impl` itself does not move,
  // and the destructor joins the thread before releasing it.
  Impl* raw = impl.get();
  impl->thread = std::thread([raw] { raw->run(); });
  return std::unique_ptr<AtspiBridge>(new AtspiBridge(std::move(impl)));
}

AtspiBridge::~AtspiBridge() {
  // Queued on the loop's context, so that a loop not yet running still ends once it runs.
  run_on(impl_->context, [](gpointer loop) -> gboolean {
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
  }, impl_->loop);
  // Must come before anything is released: the thread uses the context, the loop and the nodes
  // until it ends.
  if (impl_->thread.joinable()) impl_->thread.join();
  // Done after the join, as the adaptor's clean-up may still ask for the root. With the root given
  // up, a later bridge can be turned on.
  if (g_root_owner == impl_.get()) g_root_owner = nullptr;
  g_main_loop_unref(impl_->loop);
  g_main_context_unref(impl_->context);
}

// Relaxed order is enough: the flag hands over no data. Snapshots pass through the mutex, and the
// nodes are made and used on the one thread.
bool AtspiBridge::active() const { return impl_->active.load(std::memory_order_relaxed); }

void AtspiBridge::publish(AccessSnapshot snapshot) {
  std::lock_guard lock(impl_->mutex);
  // An equal snapshot is dropped, so an idle interface that goes on drawing does not disturb the
  // bridge's thread.
  if (impl_->last_published == snapshot) return;
  impl_->last_published = snapshot;
  impl_->pending = std::move(snapshot);
  // When a callback is already waiting, it will find the snapshot just stored. Three calls before
  // it runs lead to a single `apply`, with the third snapshot.
  if (std::exchange(impl_->apply_scheduled, true)) return;
  run_on(
      impl_->context,
      [](gpointer p) -> gboolean {
        auto* impl = static_cast<Impl*>(p);
        std::optional<AccessSnapshot> next;
        {
          // Held just for the handover, since `apply` emits signals and may take long, and a frame
          // calling `publish` would wait meanwhile. Taking the snapshot and clearing the flag
          // under one lock means that a snapshot stored later schedules its own callback.
          std::lock_guard lock(impl->mutex);
          next = std::exchange(impl->pending, std::nullopt);
          impl->apply_scheduled = false;
        }
        if (next) impl->apply(std::move(*next));
        impl->join_bus();
        return G_SOURCE_REMOVE;
      },
      impl_.get());
}

// Empties the queue in the order the requests came, so each is handed out once. The control named
// may have gone by then, as requests carry just its id.
std::vector<AccessRequest> AtspiBridge::take_requests() {
  std::lock_guard lock(impl_->mutex);
  return std::exchange(impl_->requests, {});
}

}  // namespace quodra::ui
