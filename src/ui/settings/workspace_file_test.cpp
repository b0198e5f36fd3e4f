// workspace.json: restore with defaults, refusal of damaged files without touching
// them, throttled atomic writes, and the reports the frame loop passes on.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/files/atomic_write.h"
#include "engine/files/temp_dir_for_tests.h"
#include "ui/settings/workspace_file.h"
#include "ui/shell/files_for_tests.h"

namespace quodra::ui {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

using testing::slurp;

void put(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

unsigned mode_of(const fs::path& p) {
  struct stat st{};
  ::stat(p.c_str(), &st);
  return st.st_mode & 0777;
}

const MonotonicTime t0 = MonotonicTime() + 1000s;

TEST(WorkspaceFileTest, FirstStartSavesPrivatelyAndRestoresWhatWasSaved) {
  engine::TempDir tmp;
  const fs::path folder = tmp.path / "config" / "quodra";
  RestoredWorkspace r = restore_workspace(folder);
  EXPECT_FALSE(r.state);
  EXPECT_FALSE(r.message);
  ASSERT_TRUE(r.file.path);

  // Nothing changed from the defaults: nothing is written.
  UiState s = default_ui_state();
  EXPECT_FALSE(save_workspace(r.file, s, t0).error);
  EXPECT_FALSE(fs::exists(*r.file.path));

  s.show_status_bar = false;
  s.history_lines = 7;
  s.collapsed_groups = {"Draw"};
  s.recent_files = {"/not/in/this/file.dwg"};
  s.dialog = "block";
  switch_workspace(s, WorkspaceKind::Ribbon);
  SaveOutcome out = save_workspace(r.file, s, t0);
  EXPECT_FALSE(out.error);
  EXPECT_FALSE(out.retry_after);
  EXPECT_EQ(mode_of(*r.file.path), 0600u);
  EXPECT_EQ(mode_of(folder), 0700u);
  const std::string text = slurp(*r.file.path);
  EXPECT_TRUE(text.starts_with("{\n  \"version\": 1,\n  \"workspace\": {\n    \"collapsedGroups\": [\n")) << text;
  EXPECT_NE(text.back(), '\n');
  EXPECT_EQ(text.find("recentFiles"), std::string::npos);

  RestoredWorkspace again = restore_workspace(folder);
  ASSERT_TRUE(again.state) << again.message.value_or("");
  UiState expected = s;
  expected.recent_files.clear();  // kept with the preferences, not here
  expected.dialog.reset();        // a dialog is never reopened at start
  EXPECT_EQ(ui_state_to_json(*again.state), ui_state_to_json(expected));
  // Restored as written: saving the same state writes nothing.
  EXPECT_FALSE(save_workspace(again.file, *again.state, t0).error);
  EXPECT_FALSE(again.file.last_write);
}

TEST(WorkspaceFileTest, ToolsHiddenFromTheToolSetsAreKept) {
  engine::TempDir tmp;
  RestoredWorkspace r = restore_workspace(tmp.path);
  UiState s = default_ui_state();
  s.hidden_tools = {"arc", "gcfix"};
  ASSERT_FALSE(save_workspace(r.file, s, t0).error);
  RestoredWorkspace again = restore_workspace(tmp.path);
  ASSERT_TRUE(again.state) << again.message.value_or("");
  EXPECT_EQ(again.state->hidden_tools, s.hidden_tools);

  // A list too long for the file is refused, not written in part.
  s.hidden_tools.assign(300, "arc");
  EXPECT_TRUE(save_workspace(again.file, s, t0 + 1s).error);
  EXPECT_EQ(restore_workspace(tmp.path).state->hidden_tools, (std::vector<std::string>{"arc", "gcfix"}));
}

TEST(WorkspaceFileTest, DamagedFilesAreLeftUnchangedForTheRun) {
  engine::TempDir tmp;
  std::string deep(200, '[');
  deep += std::string(200, ']');
  struct Case {
    std::string bytes;
    std::string reason;  // what follows the path
  } cases[] = {
      {"{\"version\": 1, \"workspace\": {", ": invalid workspace JSON: "},
      {"{\"version\": 1, \"workspace\": " + deep + "}", ": invalid workspace JSON: JSON nests deeper than 128 levels"},
      {R"({"version": 1.0, "workspace": {}})", ": unsupported workspace version"},
      {R"({"workspace": {}})", ": unsupported workspace version"},
      {R"({"version": 1, "workspace": []})", ": missing workspace object"},
      {R"({"version": 1, "workspace": {"showToolbar": "yes"}})",
       ": invalid workspace: invalid type: string \"yes\", expected a boolean"},
      {R"({"version": 1, "workspace": {"historyLines": 13}})",
       ": invalid workspace: historyLines must be between 0 and 12"},
      {R"({"version": 1, "workspace": {"toolsetTab": "Other"}})",
       ": invalid workspace: toolsetTab must be Drafting or Modeling"},
      {std::string(kWorkspaceFileLimit + 1, ' '), ": workspace file exceeds 64 KiB"},
  };
  for (const Case& c : cases) {
    const fs::path file = tmp.path / "workspace.json";
    put(file, c.bytes);
    RestoredWorkspace r = restore_workspace(tmp.path);
    EXPECT_FALSE(r.state);
    ASSERT_TRUE(r.message) << c.reason;
    EXPECT_TRUE(r.message->starts_with("Workspace could not be restored; its file was left unchanged. " +
                                       file.string() + c.reason))
        << *r.message;
    EXPECT_TRUE(r.file.disabled);
    UiState changed = default_ui_state();
    changed.show_toolbar = false;
    std::optional<std::string> reported;
    EXPECT_FALSE(persist_workspace(r.file, reported, changed, t0, true).notice);
    EXPECT_EQ(slurp(file), c.bytes) << c.reason;
  }
}

TEST(WorkspaceFileTest, DockPartsOfAnOlderOrNewerFormFallBackToTheDefault) {
  engine::TempDir tmp;
  const fs::path file = tmp.path / "workspace.json";
  json layout = {{"root", {{"Tabs", {{"panels", {"canvas"}}, {"active", 0}}}}}, {"floating", json::array()}};
  auto restore_with = [&](json workspace) {
    put(file, json{{"version", 1}, {"workspace", workspace}}.dump());
    RestoredWorkspace r = restore_workspace(tmp.path);
    EXPECT_TRUE(r.state) << r.message.value_or("");
    // The layout is dropped quietly: the file as a whole was readable.
    EXPECT_FALSE(r.message);
    return r.state.value_or(UiState{});
  };
  EXPECT_EQ(restore_with({{"docking", {{"layout", layout}}}, {"dockingVersion", 2}}).docking.layout.get(), layout);
  // Our earlier files stored a floating window as [x, y, width, height]: one that lies
  // right of its width has no extent as corners, and comes back where and as large as it was.
  const json sized = json::parse(R"({"root": {"Tabs": {"panels": ["canvas"], "active": 0}},
      "floating": [{"id": 4, "panels": ["layers"], "active": 0, "rect": [900, 500, 320, 400]}]})");
  EXPECT_EQ(restore_with({{"docking", {{"layout", sized}}}, {"dockingVersion", 2}}).docking.layout.get()["floating"][0]["rect"],
            json::parse("[900.0, 500.0, 1220.0, 900.0]"));
  // Without the form's version the dock members are not trusted.
  for (const json& version : {json(), json(1), json(2.0)}) {
    json workspace = {{"docking", {{"layout", layout}}}};
    if (!version.is_null()) workspace["dockingVersion"] = version;
    EXPECT_EQ(restore_with(workspace).docking, default_workspace_for_kind(WorkspaceKind::Toolsets)) << version;
  }
  // A dock tree this version cannot read, or one from a newer version, leaves the rest restored.
  UiState s = restore_with({{"docking", {{"version", 3}, {"layout", layout}}}, {"dockingVersion", 2}, {"showToolbar", false}});
  EXPECT_EQ(s.docking, default_workspace_for_kind(WorkspaceKind::Toolsets));
  EXPECT_FALSE(s.show_toolbar);
  // A tree naming a panel this version does not know, breaking a document-view rule, or
  // with sizes it cannot lay out.
  for (const char* damaged : {R"({"root": {"Tabs": {"panels": ["notes"], "active": 0}}, "floating": []})",
                              R"({"root": {"Tabs": {"panels": ["canvas", "layers"], "active": 0}}, "floating": []})",
                              R"({"root": {"Tabs": {"panels": ["canvas"], "active": 0}},
                                  "floating": [{"panels": ["layers"], "rect": [0, 0, -4, 1e30]}]})"})
    EXPECT_EQ(restore_with({{"docking", {{"layout", json::parse(damaged)}}}, {"dockingVersion", 2}}).docking,
              default_workspace_for_kind(WorkspaceKind::Toolsets))
        << damaged;
  s = restore_with({{"docking", 7}, {"otherWorkspace", {{"showRibbon", 5}}}, {"dockingVersion", 2}, {"ribbonTab", "Nope"}});
  EXPECT_EQ(s.docking, default_workspace_for_kind(WorkspaceKind::Toolsets));
  EXPECT_FALSE(s.other_workspace);
  EXPECT_EQ(s.ribbon_tab, "Home");
}

TEST(WorkspaceFileTest, WritesAtMostTwiceASecondAndOnceMoreAtExit) {
  engine::TempDir tmp;
  RestoredWorkspace r = restore_workspace(tmp.path);
  std::optional<std::string> reported;
  UiState s = default_ui_state();
  s.show_toolbar = false;
  EXPECT_FALSE(persist_workspace(r.file, reported, s, t0, false).repaint_after);
  s.show_palettes = false;
  WorkspaceReport soon = persist_workspace(r.file, reported, s, t0 + 200ms, false);
  ASSERT_TRUE(soon.repaint_after);
  EXPECT_EQ(*soon.repaint_after, 300ms);
  EXPECT_NE(slurp(*r.file.path).find("\"showPalettes\": true"), std::string::npos);
  EXPECT_FALSE(persist_workspace(r.file, reported, s, t0 + 500ms, false).repaint_after);
  EXPECT_NE(slurp(*r.file.path).find("\"showPalettes\": false"), std::string::npos);

  // At exit the last change is written at once.
  s.show_command_line = false;
  persist_workspace(r.file, reported, s, t0 + 600ms, true);
  EXPECT_NE(slurp(*r.file.path).find("\"showCommandLine\": false"), std::string::npos);
}

TEST(WorkspaceFileTest, AFailingWriteIsReportedOnceAndTriedAgainAtExit) {
  engine::TempDir tmp;
  const fs::path blocker = tmp.path / "file";
  put(blocker, "x");
  RestoredWorkspace r = restore_workspace(blocker / "quodra");  // its folder cannot be made
  std::optional<std::string> reported;
  UiState s = default_ui_state();
  s.show_toolbar = false;
  WorkspaceReport first = persist_workspace(r.file, reported, s, t0, false);
  ASSERT_TRUE(first.notice);
  EXPECT_TRUE(first.notice->starts_with("Workspace could not be saved: " + blocker.string()));
  EXPECT_EQ(*first.stderr_line, "Quodra workspace: " + first.notice->substr(30));
  EXPECT_FALSE(persist_workspace(r.file, reported, s, t0 + 1s, false).notice);  // same error, said once

  fs::remove(blocker);
  WorkspaceReport exit = persist_workspace(r.file, reported, s, t0 + 2s, true);
  EXPECT_FALSE(exit.notice);
  EXPECT_FALSE(reported);
  EXPECT_NE(slurp(blocker / "quodra" / "workspace.json").find("\"showToolbar\": false"), std::string::npos);

  // A record the file refuses is reported and not written.
  s.history_lines = 13;
  EXPECT_EQ(save_workspace(r.file, s, t0 + 10s).error, "historyLines must be between 0 and 12");
}

TEST(WorkspaceFileTest, AnInterruptedWriteLeavesTheOldFileWhole) {
  engine::TempDir tmp;
  RestoredWorkspace r = restore_workspace(tmp.path);
  UiState s = default_ui_state();
  s.show_toolbar = false;
  ASSERT_FALSE(save_workspace(r.file, s, t0).error);
  const std::string old = slurp(*r.file.path);

  s.show_palettes = false;
  engine::set_atomic_write_fault(engine::AtomicWriteFault::AfterPartialWrite);
  SaveOutcome out = save_workspace(r.file, s, t0 + 1s);
  engine::set_atomic_write_fault(std::nullopt);
  ASSERT_TRUE(out.error);
  EXPECT_TRUE(out.error->starts_with(r.file.path->string() + ": could not save workspace: ")) << *out.error;
  EXPECT_EQ(slurp(*r.file.path), old);
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path), fs::directory_iterator()), 1);  // no temporary left
  // Not retried every frame while nothing changes; the exit tries once more.
  EXPECT_EQ(save_workspace(r.file, s, t0 + 2s).error, out.error);
  std::optional<std::string> reported = out.error;
  EXPECT_FALSE(persist_workspace(r.file, reported, s, t0 + 3s, true).notice);
  EXPECT_NE(slurp(*r.file.path).find("\"showPalettes\": false"), std::string::npos);
}

TEST(WorkspaceFileTest, WithoutSettingsFolderNothingIsReadOrWritten) {
  RestoredWorkspace r = restore_workspace(std::nullopt);
  EXPECT_FALSE(r.file.path);
  EXPECT_FALSE(r.state);
  UiState s = default_ui_state();
  s.show_toolbar = false;
  SaveOutcome out = save_workspace(r.file, s, t0);
  EXPECT_FALSE(out.error);
  EXPECT_FALSE(out.retry_after);
}

}  // namespace
}  // namespace quodra::ui
