// Whole turns through the HTTP transport against the fake service, the drawing saved
// and read back by an independent DXF reader (/usr/bin/python3 with ezdxf). Runs only as
// the "interop" CTest entry (QUODRA_INTEROP set).
#include <stdlib.h>

#include <cstdio>
#include <filesystem>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "assistant/agent_turn.h"
#include "assistant/testing/fake_service.h"
#include "assistant/tool_guard.h"
#include "engine/cmd/file/drawing_codec.h"
#include "engine/session/operations.h"
#include "mcp/headless_session.h"

namespace quodra::assistant {
namespace {

using testing::FakeService;
using testing::reply_lines;
using testing::streamed;
using testing::text;

Json call(std::string id, Json input) {
  return Json{{"type", "tool_use"}, {"id", std::move(id)}, {"name", "command_line"}, {"input", std::move(input)}};
}
Json execute(std::string id, std::string command, Json params) {
  return Json{{"type", "tool_use"}, {"id", std::move(id)}, {"name", "execute"},
              {"input", {{"command", std::move(command)}, {"params", std::move(params)}}}};
}

// The script is put between single quotes for the shell, so it must not contain one itself. Error
// output is merged into the result, so a Python traceback shows up in the failed comparison.
std::string run_python(const std::string& script) {
  std::string out;
  FILE* p = popen(("/usr/bin/python3 -c '" + script + "' 2>&1").c_str(), "r");
  if (!p) return "popen failed";
  char buf[512];
  while (std::size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  pclose(p);
  return out;
}

TEST(AssistantInterop, TurnsThroughTheServiceDrawAndEditTheDrawing) {
  if (!std::getenv("QUODRA_INTEROP")) GTEST_SKIP() << "runs as the interop test";
  Json usage{{"used_mcredits", 250}, {"balance_mcredits", 9000}};
  // Two replies for each instruction: one with tool calls, which makes the turn post another step
  // with their results, and one with "end_turn", which closes it. A radius that is no number and
  // an empty command line are mixed in; the turn has to get past both and still end as Done.
  FakeService service(Json::array({
      streamed(reply_lines(Json::array({execute("a", "line", {{"points", {{0, 0}, {100, 0}}}}),
                                        execute("b", "circle", {{"center", {50, 50}}, {"radius", 10}}),
                                        execute("c", "circle", {{"center", {0, 0}}, {"radius", "huge"}})}),
                           "tool_use", usage)),
      streamed(reply_lines(Json::array({text("A line and a circle.")}), "end_turn", usage)),
      streamed(reply_lines(Json::array({call("d", {{"text", "erase l"}}), call("e", {{"text", ""}})}), "tool_use", usage)),
      streamed(reply_lines(Json::array({text("Erased the circle.")}), "end_turn", usage)),
  }));
  ASSERT_TRUE(service.running());
  auto account = std::make_shared<SharedAccount>(new_memory_credential_store());
  account->set_token("device-token-xyz");
  HostedBackend backend(service.url(), "1.0.12", account);
  auto session = mcp::headless_control_session();
  AssistantTarget target(*session);
  Conversation conversation = new_conversation();
  std::atomic<bool> stop{false};
  engine::Session& s = session->session();

  std::vector<Json> summaries;
  // Each turn runs between assistant.begin and assistant.end. The end returns the summary of what
  // changed and makes the whole turn a single undo step.
  for (const char* words : {"draw a line and a circle", "erase the circle"}) {
    auto begun = engine::run_command_handler(s, "assistant.begin", Json::object());
    ASSERT_TRUE(begun) << begun.error().text();
    Instruction instruction;
    instruction.text = words;
    TurnOutcome out = agent_turn(conversation, instruction, backend, target, 25, stop, {});
    ASSERT_EQ(out.end.kind(), TurnEndKind::Done) << out.end.text().value_or("");
    auto summary = engine::run_command_handler(s, "assistant.end", Json{{"label", words}});
    ASSERT_TRUE(summary) << summary.error().text();
    summaries.push_back(*summary);
  }
  // Three objects were asked for, but the circle with the radius "huge" is not drawn, which leaves
  // the line and one circle.
  EXPECT_EQ(summaries[0]["counts"]["added"], 2);
  EXPECT_EQ(summaries[1]["counts"]["erased"], 1);
  // "erase l" takes the object drawn last, which is the circle and not the line.
  EXPECT_EQ(summaries[1]["erased"][0]["type"], "Circle");
  // Four steps at 250 each.
  EXPECT_EQ(account->used_credits_total(), 1000u);
  // The second instruction's steps carry turn 2 and the whole chat so far.
  auto requests = service.requests();
  ASSERT_EQ(requests.size(), 4u);
  Json last = Json::parse(requests[3]["body"].get<std::string>());
  EXPECT_EQ(last["turn"], 2);
  // From the first turn: the user's words, the tool calls, their results and the closing text.
  // From the second: the user's words, the calls and their results. The closing text of the second
  // turn is the reply to this request, so it is not among the 7.
  EXPECT_EQ(last["messages"].size(), 7u);

  // Two undo steps, one per turn.
  EXPECT_EQ(s.current_document()->undo.steps.size(), 2u);

  engine::install_drawing_hooks();
  // mkdtemp writes the final name over the X characters, so this has to be a writable array and
  // not a pointer to a literal.
  char folder[] = "/tmp/quodra-assistant-turns-XXXXXX";
  ASSERT_TRUE(mkdtemp(folder));
  const std::string path = std::string(folder) + "/turns.dxf";
  auto saved = engine::run_command_handler(s, "saveas", Json{{"path", path}});
  ASSERT_TRUE(saved) << saved.error().text();
  // Prints the number of lines, the number of circles and the end point of each line. The Python
  // strings use double quotes because run_python wraps the script in single ones.
  std::string report = run_python(
      "import ezdxf; d = ezdxf.readfile(\"" + path +
      "\"); m = d.modelspace(); print(len(m.query(\"LINE\")), len(m.query(\"CIRCLE\")), "
      "[tuple(round(c, 6) for c in l.dxf.end) for l in m.query(\"LINE\")])");
  EXPECT_EQ(report, "1 0 [(100.0, 0.0, 0.0)]\n");
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quodra::assistant
