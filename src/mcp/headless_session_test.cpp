// The headless control session: method routing and its error texts, the command-line
// state with the lines an input echoed, Enter and Escape, and the picture sizes of
// ui.render.
#include "mcp/headless_session.h"

#include <filesystem>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "engine/files/temp_dir_for_tests.h"
#include "engine/session/operations.h"
#include "mcp/tool_catalog.h"

namespace quodra::mcp {
namespace {

// Drives a fresh headless session, one per test, mostly through call() with JSON written as text.
// The fixture's error() is for calls that must fail: it returns their text, or an empty string
// after recording a failure if the call succeeded, so that no error is read from a good result.
// Some tests reach into target->session() to swap the catalog, fill the history or drop the
// documents, then look at the answers. Since a session keeps its running command between calls,
// tests press Escape where the next input must start at an idle prompt.
struct HeadlessFixture : ::testing::Test {
  std::unique_ptr<HeadlessSession> target = headless_control_session();
  CallResult call(std::string_view method, std::string_view params = "{}") {
    return target->call(method, Json::parse(params));
  }
  std::string error(std::string_view method, std::string_view params = "{}") {
    CallResult r = call(method, params);
    EXPECT_FALSE(r.has_value()) << method << " " << params;
    return r ? std::string() : r.error();
  }
};

TEST_F(HeadlessFixture, StartsWithOneMetricDrawingOnTheStandardFont) {
  engine::Session& s = target->session();
  ASSERT_EQ(s.documents.size(), 1u);
  const engine::DocumentSlot& doc = *s.current_document();
  EXPECT_FALSE(doc.modified());
  bool found = false;
  // A missing Standard style fails the test just as one on another font does.
  for (const doc::TextStyle& st : doc.drawing->text_styles)
    if (st.name == "Standard") found = st.font == "arial.ttf";
  EXPECT_TRUE(found);
  EXPECT_FALSE(target->has_interface());
  EXPECT_EQ(target->description(), "headless Quodra session");
}

TEST_F(HeadlessFixture, MethodsAndTheirErrors) {
  EXPECT_EQ(call("ping", "[1,2]").value(), "pong");
  EXPECT_EQ(error("engine.execute", R"({"params":{}})"), "missing `command`");
  EXPECT_EQ(error("command", R"({"command":7})"), "missing `command`");
  EXPECT_EQ(error("engine.execute", R"({"command":"nosuchcommand"})"), "unknown command `nosuchcommand`");
  EXPECT_EQ(error("app.open", R"({"path":3})"), "missing path");
  for (const char* window_method : {"ui.screenshot", "ui.inspect", "ui.pointer", "ui.menu.invoke"})
    EXPECT_EQ(error(window_method), "no UI in headless mode; use render") << window_method;
  // Names are case-sensitive, so `Ping` falls through to the last branch.
  EXPECT_EQ(error("Ping"), "unknown method `Ping`; `control.methods` lists them (docs/control-protocol.md)");

  Json methods = call("control.methods").value();
  ASSERT_EQ(methods.size(), 12u);
  EXPECT_EQ(methods[0], (Json{{"description", std::string(HEADLESS_METHODS[0].description)},
                              {"method", "cmdline.input"},
                              {"params", "{text}"}}));
  EXPECT_EQ(methods[11]["method"], "ping");
  EXPECT_EQ(methods[3]["params"], "");
}

// A catalog whose handlers answer their own id and the arguments they were given.
template <const char* Id>
engine::HandlerResult echo(engine::Session&, const engine::Json& args) {
  return engine::Json{{"args", args}, {"id", Id}};
}
// A string literal cannot be a template argument, but a named array with static storage can, so
// each id gets its own echo<> function, which can answer the id without any captured state.
constexpr char kLine[] = "line", kInspect[] = "drawing.inspect", kOpen[] = "open", kSave[] = "qsave",
               kSaveAs[] = "saveas";

TEST_F(HeadlessFixture, StructuredCallsReachTheNamedCommandsWithTheirArguments) {
  engine::Catalog catalog;
  // The first element spells out std::pair so that the list's element type can be deduced; the
  // bare braces after it convert to that type.
  for (auto [id, handler] : {std::pair{kLine, &echo<kLine>}, {kInspect, &echo<kInspect>}, {kOpen, &echo<kOpen>},
                             {kSave, &echo<kSave>}, {kSaveAs, &echo<kSaveAs>}}) {
    engine::CommandSpec entry;
    entry.id = id;
    entry.handler = handler;
    catalog.entries.push_back(entry);
  }
  // The session holds only a pointer, so the catalog has to outlive the calls below.
  target->session().catalog = &catalog;
  struct Case {
    std::string_view method, params, id, args;
  };
  // The arguments pin what the router changes: null params become {} for engine.execute but stay
  // null for document.inspect, app.open drops everything except path, and app.save picks saveas as
  // soon as path is present, even as null.
  const Case cases[] = {
      {"command", R"({"command":"line"})", "line", "{}"},
      {"engine.execute", R"({"command":"LINE","params":null})", "line", "{}"},
      {"engine.execute", R"({"command":"line","params":{"a":[1]}})", "line", R"({"a":[1]})"},
      {"drawing.inspect", R"({"entities":false})", "drawing.inspect", R"({"entities":false})"},
      {"document.inspect", "null", "drawing.inspect", "null"},
      {"app.open", R"({"path":"a.dxf","extra":1})", "open", R"({"path":"a.dxf"})"},
      {"app.save", "{}", "qsave", "{}"},
      {"app.save", R"({"path":null})", "saveas", R"({"path":null})"},
      {"app.save", R"({"path":"b.dxf","version":3})", "saveas", R"({"path":"b.dxf","version":3})"},
  };
  for (const Case& c : cases) {
    CallResult r = call(c.method, c.params);
    ASSERT_TRUE(r) << c.method << " " << c.params << ": " << r.error();
    EXPECT_EQ((*r)["id"], c.id) << c.method << " " << c.params;
    EXPECT_EQ((*r)["args"], Json::parse(c.args)) << c.method << " " << c.params;
  }

  engine::Catalog empty;
  target->session().catalog = &empty;
  EXPECT_EQ(error("engine.execute", R"({"command":"line"})"), "unknown command `line`");
  EXPECT_EQ(call("engine.commands").value(), Json::array());
}

TEST_F(HeadlessFixture, ACommandStartedByALineGoesOnWithTheNextInput) {
  Json started = call("cmdline.input", R"({"text":"zoom"})").value();
  ASSERT_EQ(started["running"], "zoom") << started;
  EXPECT_TRUE(started["prompt"].get<std::string>().starts_with("ZOOM ")) << started;
  EXPECT_TRUE(started["accept"].is_object());
  EXPECT_FALSE(started["keywords"].empty());
  EXPECT_FALSE(started.contains("error"));
  EXPECT_EQ(call("cmdline.state").value()["running"], "zoom");
  // The key is matched without regard to case; after it no command runs and the idle prompt is
  // back.
  Json cancelled = call("cmdline.key", R"({"key":"ESC"})").value();
  EXPECT_TRUE(cancelled["running"].is_null()) << cancelled;
  EXPECT_EQ(cancelled["prompt"], "Command:");
  // Escape stops a LISP request waiting for input as the keyboard's Esc does, so the next
  // line is a command again rather than an answer to the request.
  Json asking = call("cmdline.input", R"j({"text":"(getpoint \"P: \")"})j").value();
  ASSERT_EQ(asking["prompt"], "P: ") << asking;
  Json stopped = call("cmdline.key", R"({"key":"escape"})").value();
  EXPECT_EQ(stopped["prompt"], "Command:") << stopped;
}

TEST_F(HeadlessFixture, TypedLinesAnswerTheStateWithTheirOutput) {
  Json idle = call("cmdline.state").value();
  EXPECT_EQ(idle["prompt"], "Command:");
  EXPECT_TRUE(idle["running"].is_null());
  EXPECT_TRUE(idle["accept"].is_null());
  EXPECT_EQ(idle["keywords"], Json::array());
  EXPECT_EQ(idle["buffer"], "");
  EXPECT_EQ(idle["historyExpanded"], false);

  Json refused = call("cmdline.input", R"({"text":"nosuchcommand"})").value();
  ASSERT_TRUE(refused.contains("error"));
  ASSERT_FALSE(refused["output"].empty());
  // One refusal shows up three times with the same text: as the error, as the last echoed line and
  // as the end of the history.
  EXPECT_EQ(refused["output"].back(), refused["error"]);
  EXPECT_EQ(refused["history"].back(), refused["error"]);

  // The history tail keeps the last 20 lines.
  for (int i = 0; i < 25; ++i) engine::session_echo(target->session(), "line " + std::to_string(i));
  Json state = call("cmdline.state").value();
  ASSERT_EQ(state["history"].size(), 20u);
  EXPECT_EQ(state["history"].back(), "line 24");

  {
    // The scope holds the assistant flag until the block ends; buffer and history are then absent
    // rather than empty.
    engine::AssistantScope assistant(true);
    Json quiet = call("cmdline.state").value();
    EXPECT_FALSE(quiet.contains("history"));
    EXPECT_FALSE(quiet.contains("buffer"));
  }
}

// A typed line that was refused, though the command line only echoed it, comes back
// with its error in the state, the prompt beside it; the call itself did not fail.
TEST_F(HeadlessFixture, RefusedTypedLinesSayWhyInTheirState) {
  const struct {
    const char* line;
    const char* error;  // how the error begins; empty: the line went through
  } cases[] = {
      {"FROBNICATE", "unknown command `FROBNICATE`"},
      {"(/ 1 0)", "; error: divide by zero"},
      {R"((command "NOSUCH"))", "unknown command `NOSUCH`"},
      {"LINE garbage", "Point or option keyword required."},
      {"LTSCALE -1", "Requires a positive number."},
      {"(while t (setq a 1))", "; error: routine stopped after "},
      {"(+ 1 2)", ""},
      {"line 0,0 10,0 ", ""},
  };
  for (const auto& c : cases) {
    // The tool wraps the state as JSON text in its first content item, so that text is parsed
    // separately here.
    Json r = call_tool(*target, "command_line", Json{{"text", c.line}}).value();
    Json state = Json::parse(r["content"][0]["text"].get<std::string>());
    // The first character tells the two kinds apart: an empty error is a line that must go through
    // without an "error" member.
    if (*c.error) {
      EXPECT_FALSE(r.contains("isError")) << c.line << ": the call itself ran";
      EXPECT_TRUE(state.value("error", "").starts_with(c.error)) << c.line << ": " << state.dump();
    } else {
      EXPECT_FALSE(r.contains("isError")) << c.line << ": " << state.dump();
      EXPECT_FALSE(state.contains("error")) << c.line;
    }
    (void)call("cmdline.key", R"({"key":"escape"})");
  }
  // The command the refused line started is gone: the next line is no answer of it.
  (void)call_tool(*target, "command_line", Json{{"text", "LTSCALE -1"}});
  // input_answer() cancelled LTSCALE because it was not running before its own line, so nothing is
  // running here.
  Json lisp = call("cmdline.input", R"j({"text":"(+ 1 2)"})j").value();
  EXPECT_TRUE(lisp["running"].is_null()) << lisp;
  EXPECT_EQ(lisp["output"].back(), "3") << lisp;
  // A command that was already asking keeps asking after a refused answer.
  (void)call("cmdline.input", R"({"text":"LTSCALE"})");
  // This time the command was running before the refused line, so it is not cancelled and asks
  // again.
  Json refused = call("cmdline.input", R"({"text":"-1"})").value();
  EXPECT_EQ(refused["error"], "Requires a positive number.");
  EXPECT_EQ(refused["running"], "ltscale") << refused;
}

TEST_F(HeadlessFixture, OutputIsFoundAfterTheHistoryWasCut) {
  engine::Session& s = target->session();
  // The many old lines are there so that the history drops its oldest ones around the next call,
  // when a position noted by size alone would no longer fit.
  for (int i = 0; i < 4999; ++i) engine::session_echo(s, "old " + std::to_string(i));
  Json r = call("cmdline.input", R"({"text":"nosuchcommand"})").value();
  ASSERT_TRUE(r.contains("error"));
  ASSERT_FALSE(r["output"].empty());
  EXPECT_EQ(r["output"].back(), r["error"]);
  // Falling back to the start of the history would return a great many old lines; fewer than 10
  // shows that the marked place was found again.
  EXPECT_LT(r["output"].size(), 10u);
}

TEST_F(HeadlessFixture, KeysEnterOrEscape) {
  // Without a running command Enter repeats nothing and Escape clears the selection;
  // neither fails the call.
  for (std::string_view params : {R"({"key":"ESC"})", R"({"key":"Escape"})", R"({"key":"enter"})", R"({"key":"tab"})", "{}"}) {
    // "tab" and a missing key are sent as Enter, since only esc and escape are singled out.
    CallResult r = call("cmdline.key", params);
    ASSERT_TRUE(r) << params;
    EXPECT_EQ((*r)["prompt"], "Command:") << params;
    EXPECT_TRUE((*r).contains("output"));
  }
}

TEST_F(HeadlessFixture, ScriptAnswersOutputAndState) {
  Json r = call("cmdline.script", R"({"text":""})").value();
  EXPECT_EQ(r["output"], Json::array());
  EXPECT_EQ(r["state"]["prompt"], "Command:");
  Json zoom = call("cmdline.script", R"({"text":"zoom"})").value();
  EXPECT_FALSE(zoom["output"].empty());
  EXPECT_EQ(zoom["state"]["running"], "zoom");
  // Lines go to the running command; with none, an unknown command fails the script.
  call("cmdline.key", R"({"key":"esc"})");
  // A script failure comes back as the call's error, not inside the state as with cmdline.input.
  EXPECT_EQ(error("cmdline.script", R"({"text":"nosuchcommand\nzoom"})"), "unknown command `nosuchcommand`");
  // Input a line had refused, and a LISP run that failed, fail the call as the command
  // line's own run does, and leave no prompt open to take the next call's input.
  EXPECT_EQ(error("cmdline.script", R"({"text":"OSMODE abc\nzoom"})"),
            "line 1: `OSMODE abc`: invalid parameters for `setvar`: invalid value for OSMODE");
  EXPECT_EQ(call("cmdline.state", "{}").value()["running"], nullptr);
  EXPECT_EQ(error("engine.execute", R"j({"command":"lisp","params":{"code":"(car 1)"}})j"),
            "; error: bad argument type: consp: 1");
}

TEST_F(HeadlessFixture, RenderSizes) {
  struct Case {
    std::string_view params;
    unsigned width, height;
  };
  // Without a window each side is clamped to 16..8192 and cut to whole pixels: 5 becomes 16, 300.9
  // becomes 300. With one, the missing side follows its ratio: height 100 on 20 by 10 gives width
  // 200. Width -4 counts as 0 and is raised to 16, and 16 / 0.01 gives height 1600.
  const Case cases[] = {
      {"{}", 1600, 1000},
      {R"({"width":5,"height":100000})", 16, 8192},
      {R"({"width":300.9,"height":200,"fit":false})", 300, 200},
      {R"({"width":1000,"window":[[0,0],[20,10]]})", 1000, 500},
      {R"({"height":100,"window":[[20,10],[0,0]]})", 200, 100},
      {R"({"window":[[0,0],[20,10]]})", 1600, 800},
      {R"({"width":-4,"window":[[0,0],[1,100]]})", 16, 1600},
      // corners that coincide in one coordinate: the window is ignored
      {R"({"width":400,"height":300,"window":[[0,0],[0,10]]})", 400, 300},
      {R"({"width":400,"height":300,"window":[[0,0],[10]]})", 400, 300},
  };
  for (const Case& c : cases) {
    CallResult r = call("ui.render", c.params);
    ASSERT_TRUE(r) << c.params << ": " << r.error();
    EXPECT_EQ((*r)["width"], c.width) << c.params;
    EXPECT_EQ((*r)["height"], c.height) << c.params;
    std::string png = (*r)["pngBase64"].get<std::string>();
    EXPECT_TRUE(png.starts_with("iVBORw0KGgo")) << c.params;  // the PNG signature
  }
  // With a window the sides are not clamped from above: 100000 is more than 8192, so the call
  // fails instead of shrinking the picture.
  EXPECT_EQ(error("ui.render", R"({"width":100000,"height":10,"window":[[0,0],[1,1]]})"), "render failed");
}

TEST_F(HeadlessFixture, RenderWithoutADrawingAndToAFile) {
  // The process id keeps test runs at the same time out of each other's folder.
  auto dir = std::filesystem::temp_directory_path() / ("mcp-render-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string path = (dir / "out.png").string();
  CallResult r = call("ui.render", R"({"width":64,"height":32,"path":")" + path + "\"}");
  ASSERT_TRUE(r) << r.error();
  // Base64 turns 3 bytes into 4 characters and pads with '=': 8 characters with one '=' stand for
  // 8 / 4 * 3 - 1 = 5 bytes. The file must have exactly the size of the picture in the answer.
  EXPECT_EQ(std::filesystem::file_size(path), std::size_t(0) + [&] {
    std::string b64 = (*r)["pngBase64"].get<std::string>();
    return b64.size() / 4 * 3 - std::count(b64.begin(), b64.end(), '=');
  }());
  std::string missing = (dir / "no" / "such" / "out.png").string();
  // A failed write fails the whole call, and its text opens with the path; the picture is not
  // returned.
  EXPECT_TRUE(error("ui.render", R"({"path":")" + missing + "\"}").starts_with(missing + ": "));
  {
    engine::AssistantScope assistant(true);
    EXPECT_EQ(error("ui.render", R"({"path":")" + path + "\"}"), "Scrivel can't open or save files; ask the user.");
  }
  std::filesystem::remove_all(dir);

  // Emptying the list leaves no current document, which is tested before any drawing is touched.
  target->session().documents.clear();
  EXPECT_EQ(error("ui.render"), "no active document");
}

// A target the one write road refuses is answered in its words, and left as it was.
TEST_F(HeadlessFixture, RenderToATargetThatIsRefusedSaysWhy) {
  engine::TempDir dir;
  // Both targets exist before the calls, so the checks at the end can tell whether they were
  // changed.
  const engine::RefusedTargets t = engine::make_refused_targets(dir.path, ".png");
  EXPECT_EQ(error("ui.render", R"({"width":16,"height":16,"path":")" + t.read_only + "\"}"),
            t.read_only + ": the file is read-only");
  EXPECT_EQ(error("ui.render", R"({"width":16,"height":16,"path":")" + t.fifo + "\"}"), t.fifo + ": not a regular file");
  // The file keeps its 4 bytes and the pipe is still a pipe, so the refusal came before anything
  // was replaced.
  EXPECT_EQ(std::filesystem::file_size(t.read_only), 4u);
  EXPECT_TRUE(std::filesystem::is_fifo(t.fifo));
}

}  // namespace
}  // namespace quodra::mcp
