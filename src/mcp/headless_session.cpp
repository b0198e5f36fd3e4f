// Control methods on a headless session: typed lines, keys and scripts with the lines
// they echoed, structured commands, drawing inspection, open and save, and rendering.
#include "mcp/headless_session.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "doc/drawing.h"
#include "engine/files/guarded_files.h"
#include "engine/session/operations.h"
#include "engine/session/run_for_call.h"
#include "mcp/base64.h"
#include "mcp/command_info.h"
#include "render/raster_output.h"
#include "render/render_view.h"

namespace quodra::mcp {

// Answers control methods, named by text and given JSON parameters, on an engine session.
// run_control_method() picks the branch by name: commands go through handler_answer(), typed input
// and keys through input_answer(), scripts through script_answer() and pictures through
// render_answer(). The two input paths mark the history before they act and report the lines added
// after it. A failure is returned as text, but a refused typed line is a normal answer with an
// "error" member. This table is what `control.methods` lists; routing has its own comparisons, so
// a new method needs both.
const std::array<HeadlessMethod, 12> HEADLESS_METHODS = {{
    {"cmdline.input", "{text}",
     "Type a line at the command line exactly like a user (commands, prompts, keywords; empty = Enter)."},
    {"cmdline.script", "{text}", "Run a multi-line script, like a .scr file."},
    {"cmdline.key", "{key: \"enter\"|\"escape\"}", "Press Enter or Escape at the command line."},
    {"cmdline.state", "", "Current prompt, keywords, accepted input kinds and history tail."},
    {"engine.execute", "{command, params}", "Run any command with JSON parameters. Never opens a dialog."},
    {"engine.commands", "", "Every command: id, label, menu path, shortcut, aliases, params doc, enabled."},
    {"drawing.inspect", "{entities?, limit?}", "Drawing summary and entities with handles and geometry."},
    {"ui.render", "{path?, width?, height?, fit?}", "Render the drawing; replies pngBase64."},
    {"app.open", "{path}", "Open a drawing."},
    {"app.save", "{path?}", "Save the drawing (Save As with a path)."},
    {"control.methods", "", "This list."},
    {"ping", "", "Replies \"pong\"."},
}};

namespace {

constexpr std::size_t kHistoryTail = 20;

CallResult handler_answer(engine::Session& s, std::string_view command, const Json& params) {
  engine::HandlerResult r = engine::run_command_for_call(s, command, params);
  if (!r) return std::unexpected(r.error().text());
  return std::move(*r);
}

// Gives null when params is no object, so arrays and null are accepted as having no members. A
// member holding JSON null still gives a pointer, which callers tell apart. The pointer reaches
// into params and lasts only as long as it.
const Json* member(const Json& params, const char* key) {
  if (!params.is_object()) return nullptr;
  auto it = params.find(key);
  return it == params.end() ? nullptr : &*it;
}

// A missing or non-string member reads as empty text, which for `cmdline.input` is the same as
// Enter.
std::string text_member(const Json& params, const char* key) {
  const Json* v = member(params, key);
  return v && v->is_string() ? v->get<std::string>() : std::string();
}

// Where the history stood before an input, so that the lines it added can be told even
// when the history was cut to its newest lines meanwhile.
struct HistoryMark {
  std::size_t size = 0;
  std::vector<std::string> tail;
};

HistoryMark mark_history(const engine::Session& s) {
  HistoryMark m{s.history.size(), {}};
  // Up to eight lines are kept to recognise the place again; the minimum keeps the iterator from
  // stepping before the start of a shorter history.
  std::size_t n = std::min<std::size_t>(s.history.size(), 8);
  m.tail.assign(s.history.end() - std::ptrdiff_t(n), s.history.end());
  return m;
}

Json lines_since(const engine::Session& s, const HistoryMark& m) {
  const auto& h = s.history;
  std::size_t start = m.size;
  // The index holds only if the line just before it is still the marked last line. The size test
  // comes first so that h[m.size - 1] exists, and m.size > 0 keeps tail.back() off an empty tail.
  if (h.size() < m.size || (m.size > 0 && h[m.size - 1] != m.tail.back())) {
    // Cut meanwhile: find the newest place where the old tail ends.
    start = 0;
    // Searching from the end finds the latest match of the whole tail: with 8 marked lines and end
    // at 12 it compares h[4] to h[11], and a match makes 12 the first new line. Without a match
    // start stays 0 and the whole history is reported.
    for (std::size_t end = h.size(); end >= m.tail.size() && end > 0; --end)
      if (std::equal(m.tail.begin(), m.tail.end(), h.begin() + std::ptrdiff_t(end - m.tail.size()))) {
        start = end;
        break;
      }
  }
  Json out = Json::array();
  for (std::size_t i = start; i < h.size(); ++i) out.push_back(h[i]);
  return out;
}

// Delivers one input and answers the state with what it echoed; a refused input is an
// answer too, with its error. What the line only echoed as refused (an unknown command,
// a failed LISP run, an answer a prompt would not take) is its error as well, so that
// the caller is not told it went through. A command the line itself started and then
// refused an answer of is cancelled: the caller never saw its prompt, and would have
// its next line taken for the answer. One that was already asking keeps asking.
template <class Deliver>
Json input_answer(engine::Session& s, Deliver deliver) {
  HistoryMark mark = mark_history(s);
  // Read before delivery, since afterwards a command started by this line looks the same as one
  // that was already asking.
  const bool was_running = s.running.has_value();
  engine::ScriptWatch watch(s, false);
  engine::Outcome r = deliver();
  std::optional<std::string> error;
  if (!r) {
    error = r.error().text();
    // Echoed before lines_since() runs, so the error is part of "output" as well.
    engine::session_echo(s, *error);
  } else if (std::optional<engine::ScriptRefusal> refused = watch.take_refusal()) {
    error = engine::script_refusal_text(*refused);
    if (s.running && !was_running) engine::cancel_command(s);
  }
  Json state = cmdline_state_json(s);
  if (state.is_object()) {
    state["output"] = lines_since(s, mark);
    if (error) state["error"] = *error;
  }
  return state;
}

// Unlike input_answer(), a failed run fails the call with the error text alone; the lines echoed
// up to then are not returned.
CallResult script_answer(engine::Session& s, std::string_view text) {
  HistoryMark mark = mark_history(s);
  engine::Outcome r = engine::run_script_for_call(s, text);
  if (!r) return std::unexpected(r.error().text());
  Json o = Json::object();
  o["output"] = lines_since(s, mark);
  o["state"] = cmdline_state_json(s);
  return o;
}

// ui.render: the current space as a PNG.
struct RenderWindow {
  double x0, y0, x1, y1;
};

// Takes two corners in either order, such as [[20,10],[0,0]], which becomes 0, 0, 20, 10. Anything
// malformed gives nullopt, and render_answer() then goes on as if no window had been given.
std::optional<RenderWindow> read_window(const Json* w) {
  if (!w || !w->is_array() || w->size() != 2) return std::nullopt;
  double c[4];
  for (int i = 0; i < 2; ++i) {
    const Json& p = (*w)[std::size_t(i)];
    if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) return std::nullopt;
    c[2 * i] = p[0].get<double>();
    c[2 * i + 1] = p[1].get<double>();
  }
  for (double v : c)
    if (!std::isfinite(v)) return std::nullopt;
  RenderWindow r{std::min(c[0], c[2]), std::min(c[1], c[3]), std::max(c[0], c[2]), std::max(c[1], c[3])};
  // Rejects a zero side and one whose difference overflows, as from -1e308 to 1e308, so ratio and
  // scale divide by a usable number.
  if (!std::isnormal(r.x1 - r.x0) || !std::isnormal(r.y1 - r.y0)) return std::nullopt;
  return r;
}

std::optional<double> number_member(const Json& params, const char* key) {
  const Json* v = member(params, key);
  if (!v || !v->is_number()) return std::nullopt;
  return v->get<double>();
}

// Whole pixels from a real: negative and NaN count as zero, huge values saturate.
std::uint32_t whole_pixels(double v) {
  if (!(v > 0)) return 0;
  // Converting a double beyond the range of uint32_t is undefined, so the limit is tested before
  // the cast; 300.9 becomes 300.
  return v >= 4294967295.0 ? 4294967295u : std::uint32_t(v);
}

// The rasteriser is asked for no side above this; bigger pictures are "render failed".
constexpr std::uint32_t kMaxRenderSide = 8192;

CallResult render_answer(engine::Session& s, const Json& params) {
  std::optional<double> width = number_member(params, "width");
  std::optional<double> height = number_member(params, "height");
  std::optional<RenderWindow> window = read_window(member(params, "window"));
  const Json* path = member(params, "path");
  const Json* fit = member(params, "fit");

  engine::DocumentSlot* doc = s.current_document();
  if (!doc) return std::unexpected(engine::CommandError::no_active_document().text());

  std::optional<std::string> layout = engine::current_space(s);
  render::DisplayList list = render::render_view(*doc->drawing, layout, render::RenderOptions{}, false);

  render::ImageView view;
  if (window) {
    double ww = window->x1 - window->x0, wh = window->y1 - window->y0;
    // A single given side sets the other from this ratio: width 1000 on a 20 by 10 window gives
    // height 500, height 100 gives width 200. With neither, the width is 1600. A derived side of
    // less than 16 is raised to 16, so the picture can then differ in shape from the window.
    double ratio = ww / wh;
    std::uint32_t w, h;
    if (width && height) {
      w = whole_pixels(*width);
      h = whole_pixels(*height);
    } else if (width) {
      w = std::max<std::uint32_t>(16, whole_pixels(*width));
      h = whole_pixels(std::round(w / ratio));
    } else if (height) {
      h = whole_pixels(*height);
      w = std::max<std::uint32_t>(16, whole_pixels(std::round(ratio * h)));
    } else {
      w = 1600;
      h = whole_pixels(std::round(1600 / ratio));
    }
    h = std::max<std::uint32_t>(16, h);
    view.width = w;
    view.height = h;
    // Halving each corner first keeps the sum from overflowing for very large coordinates.
    view.center_x = window->x0 / 2 + window->x1 / 2;
    view.center_y = window->y0 / 2 + window->y1 / 2;
    // The smaller scale fits the whole window in: 20 by 10 units on 400 by 300 pixels give min(20,
    // 30) = 20, leaving spare room above and below.
    view.scale = std::min(w / ww, h / wh);
  } else {
    auto side = [](std::optional<double> v, double fallback) {
      double x = v ? *v : fallback;
      // std::clamp() would pass NaN through, and casting that to an integer is undefined.
      if (std::isnan(x)) x = fallback;
      return std::uint32_t(std::clamp(x, 16.0, 8192.0));
    };
    view.width = side(width, 1600);
    view.height = side(height, 1000);
    // Only a literal false keeps the current view; a missing or non-boolean "fit" still fits the
    // drawing.
    if (fit && fit->is_boolean() && !fit->get<bool>()) {
      engine::SpaceView current = engine::current_view(*doc);
      view.center_x = current.center.x;
      view.center_y = current.center.y;
      // Pixels per drawing unit: 200 pixels for a view 50 units high give 4. The lower bound keeps
      // a zero height from dividing by zero.
      view.scale = view.height / std::max(current.height, 1e-12);
    } else if (list.extents.is_empty()) {
      view.center_x = view.center_y = 0;
      view.scale = 1;
    } else {
      view = render::fit_view_to_image(list.extents, view.width, view.height, 0.05);
    }
  }

  std::optional<std::vector<std::uint8_t>> png;
  // The window branch sets no upper limit on its sides, can get a zero width from a negative one
  // when both sides are given, and its scale can overflow for a tiny window. Such views leave png
  // empty and end as "render failed".
  if (view.width >= 1 && view.height >= 1 && view.width <= kMaxRenderSide && view.height <= kMaxRenderSide &&
      std::isfinite(view.scale) && view.scale > 0)
    png = render::render_png(list, view, render::RasterStyle{});
  if (!png) return std::unexpected(std::string("render failed"));

  if (path && path->is_string()) {
    std::string p = path->get<std::string>();
    // Asked only when a file is wanted: under the flag a picture can still be returned in the
    // answer. The check stands before the write, so a refusal leaves the target alone.
    if (engine::assistant_file_flag()) return std::unexpected(std::string(engine::kAssistantFileRefusal));
    std::string_view bytes(reinterpret_cast<const char*>(png->data()), png->size());
    if (auto w = engine::write_file_atomic(p, bytes); !w)
      return std::unexpected(fmt::format("{}: {}", p, w.error().message));
  }
  Json o = Json::object();
  o["pngBase64"] = base64_encode(*png);
  o["width"] = view.width;
  o["height"] = view.height;
  return o;
}

}  // namespace

Json cmdline_state_json(engine::Session& s) {
  Json o = Json::object();
  o["prompt"] = engine::prompt_line(s);
  o["running"] = s.running ? Json(s.running->name) : Json(nullptr);
  std::optional<engine::Prompt> p = engine::active_prompt(s);
  o["keywords"] = p ? Json(p->keywords) : Json::array();
  if (p) {
    o["accept"] = Json{{"point", p->point},
                       {"number", p->number},
                       {"text", p->text_input},
                       {"select", p->select},
                       {"enter", p->enter}};
  } else {
    o["accept"] = nullptr;
  }
  o["historyExpanded"] = false;
  if (!engine::assistant_file_flag()) {
    o["buffer"] = "";
    Json tail = Json::array();
    std::size_t n = std::min(s.history.size(), kHistoryTail);
    for (std::size_t i = s.history.size() - n; i < s.history.size(); ++i) tail.push_back(s.history[i]);
    o["history"] = std::move(tail);
  }
  return o;
}

CallResult HeadlessSession::call(std::string_view method, const Json& params) {
  return run_control_method(session_, method, params);
}

CallResult run_control_method(engine::Session& s, std::string_view method, const Json& params) {
  if (method == "ping") return Json("pong");
  if (method == "command" || method == "engine.execute") {
    const Json* command = member(params, "command");
    if (!command || !command->is_string()) return std::unexpected(std::string("missing `command`"));
    const Json* args = member(params, "params");
    // Missing or null parameters become an empty object; other values pass on unchanged.
    return handler_answer(s, command->get<std::string>(), args && !args->is_null() ? *args : Json::object());
  }
  if (method == "drawing.inspect" || method == "document.inspect") return handler_answer(s, "drawing.inspect", params);
  if (method == "app.open") {
    const Json* path = member(params, "path");
    if (!path || !path->is_string()) return std::unexpected(std::string("missing path"));
    // Builds a new object with the path alone, so other members of params do not reach the
    // command.
    return handler_answer(s, "open", Json{{"path", *path}});
  }
  // The presence of "path" decides, not its type: even {"path":null} goes to saveas.
  if (method == "app.save") return handler_answer(s, member(params, "path") ? "saveas" : "qsave", params);
  if (method == "cmdline.input") {
    std::string text = text_member(params, "text");
    return input_answer(s, [&] { return engine::submit_typed_line(s, text); });
  }
  if (method == "cmdline.key") {
    std::string key = text_member(params, "key");
    // Any key other than these two spellings, in upper or lower case, counts as Enter, a missing
    // one included.
    bool escape = base::ascii_iequal(key, "esc") || base::ascii_iequal(key, "escape");
    return input_answer(s, [&]() -> engine::Outcome {
      if (!escape) return engine::submit_input(s, engine::CommandInput::enter());
      // As the keyboard's Esc: a waiting LISP request or a transparent command goes first.
      engine::handle_escape(s);
      return {};
    });
  }
  if (method == "cmdline.script") return script_answer(s, text_member(params, "text"));
  if (method == "cmdline.state") return cmdline_state_json(s);
  if (method == "engine.commands") return command_catalog_json(s, engine::assistant_file_flag());
  if (method == "ui.render") return render_answer(s, params);
  if (method == "control.methods") {
    Json rows = Json::array();
    for (const HeadlessMethod& m : HEADLESS_METHODS)
      rows.push_back(Json{{"method", m.method}, {"params", m.params}, {"description", m.description}});
    return rows;
  }
  // Every other interface method (screenshot, inspect, pointer, keys, menus…) needs the
  // desktop window; the caller is pointed at the one picture a headless drawing gives.
  if (method.starts_with("ui.")) return std::unexpected(std::string("no UI in headless mode; use render"));
  return std::unexpected(
      fmt::format("unknown method `{}`; `control.methods` lists them (docs/control-protocol.md)", method));
}

std::unique_ptr<HeadlessSession> headless_control_session() {
  engine::Session s = engine::new_session();
  engine::new_drawing_document(s, s.settings.measureinit, "arial.ttf");
  return std::make_unique<HeadlessSession>(std::move(s));
}

}  // namespace quodra::mcp
