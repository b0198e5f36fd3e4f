#include "ui/dialogs/aliases/alias_editor.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "ui/look/translation.h"
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "engine/session/alias_file.h"
#include "engine/session/catalog.h"
#include "engine/session/operations.h"
#include "engine/session/session.h"
#include "ui/settings/kept_aliases.h"
#include "ui/settings/ui_state.h"
#include "ui/shell/app_state.h"
#include "ui/shell/pointer_frames_for_tests.h"

namespace quodra::ui {
namespace {

using Json = nlohmann::json;

// The alias table is the process's: every test starts and ends with it empty.
struct CleanAliases {
  CleanAliases() { clear(); }
  ~CleanAliases() { clear(); }
  static void clear() { engine::load_alias_text("", std::nullopt); }
};

// The dialog itself, drawn in frames of its own, over an alias table emptied for it.
struct OpenEditor {
  CleanAliases clean;
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  UiState ui;
  bool keep_open = true;
  testing::PointerFrames f{*app};
  OpenEditor() {
    f.body = [this] { show_alias_editor(*app, ui, keep_open); };
  }
};

AliasEditorState with_form(AliasMap edited, std::string alias, std::string command,
                           std::optional<std::string> editing = std::nullopt) {
  AliasEditorState s;
  s.edited = std::move(edited);
  s.form = AliasEntryForm{{std::move(alias), std::move(command)}, std::move(editing)};
  return s;
}

TEST(AliasEditor, EntryChecksInTheirOrder) {
  struct Case {
    const char* alias;
    const char* command;
    std::optional<std::string> editing;
    const char* error;  // "": stored
  };
  const AliasMap existing = {{"lx", "line"}};
  const Case cases[] = {
      {"  ", "line", {}, "Type an alias name."},
      {"l x", "line", {}, "`l x` can't be an alias"},
      {"line", "circle", {}, "line is a command name; it stays the command"},
      {"zz", " * ", {}, "Choose the command the alias starts."},
      {"zz", "nothing", {}, "NOTHING is an unknown command."},
      {"LX", "circle", {}, "LX is already defined; select it and use Edit."},
      {"lx", "circle", "lx", ""},  // an edit under its own name is no duplicate
      {"zz", " *LINE ", {}, ""},
  };
  for (const Case& c : cases) {
    AliasEditorState s = with_form(existing, c.alias, c.command, c.editing);
    commit_alias_entry(s);
    if (*c.error) {
      EXPECT_EQ(s.error, c.error) << c.alias;
      EXPECT_TRUE(s.form) << c.alias;
      EXPECT_EQ(s.edited, existing) << c.alias;
    } else {
      EXPECT_FALSE(s.error) << c.alias;
      EXPECT_FALSE(s.form) << c.alias;
      EXPECT_EQ(s.selected, base::ascii_to_lower(c.alias));
    }
  }
  // The refusals speak the interface language.
  {
    ScopedInterfaceLanguage german("de");
    AliasEditorState s = with_form(existing, "zz", "nothing", {});
    commit_alias_entry(s);
    EXPECT_EQ(s.error, "NOTHING ist ein unbekannter Befehl.");
  }
  // An edit under a new name moves the entry.
  AliasEditorState moved = with_form(existing, "LY", "line", "lx");
  commit_alias_entry(moved);
  EXPECT_EQ(moved.edited, (AliasMap{{"ly", "line"}}));
}

TEST(AliasEditor, ChangesSendOnlyWhatDiffers) {
  CleanAliases clean;
  auto app = new_app_state(engine::new_session());
  AliasEditorState s;
  s.loaded = s.edited = {{"aa", "arc"}, {"cc", "circle"}};
  EXPECT_TRUE(apply_alias_changes(*app, s));  // nothing differs: nothing is sent

  s.edited.erase("cc");
  s.edited["ll"] = "line";
  s.edited["aa"] = "line";
  EXPECT_TRUE(apply_alias_changes(*app, s));
  EXPECT_EQ(s.loaded, (AliasMap{{"aa", "line"}, {"ll", "line"}}));
  EXPECT_EQ(engine::resolve_command_alias(*app->session.catalog, "ll"), "line");
  EXPECT_EQ(engine::resolve_command_alias(*app->session.catalog, "aa"), "line");

  // Kept for the next run and restored from what was kept; a damaged text is named.
  const std::string kept = user_aliases_to_keep();
  CleanAliases::clear();
  EXPECT_FALSE(restore_user_aliases(app->session, kept));
  EXPECT_EQ(load_aliases(app->session).aliases, s.loaded);
  EXPECT_TRUE(restore_user_aliases(app->session, "{not json"));
  EXPECT_EQ(restore_user_aliases(app->session, R"({"qq": "nothing", "ww": "line"})"),
            "kept command aliases left out: qq");
  EXPECT_EQ(engine::lookup_user_alias("ww"), "line");
}

TEST(AliasEditor, ListMarksBuiltInsAndFollowsTheFilter) {
  const AliasMap builtin = builtin_aliases(engine::command_catalog());
  ASSERT_EQ(builtin.at("l"), "line");
  EXPECT_FALSE(builtin.contains("line"));  // an alias that is a command's id is the command
  const AliasMap user = {{"l", "layer"}, {"zz", "zoom"}};
  const std::vector<std::string> names = alias_row_names(user, builtin);
  EXPECT_EQ(std::count(names.begin(), names.end(), "l"), 1);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));

  AppState app;
  testing::PointerFrames f(app);
  AliasEditorState s;
  s.filter = "zo";
  f.body = [&] {
    s.selection_shown = false;
    if (ImGui::BeginTable("alias_rows", 3)) {
      alias_rows_body(app, names, user, builtin, s);
      ImGui::EndTable();
    }
  };
  f.build();
  ASSERT_NE(f.find("ZZ", "row"), nullptr);
  EXPECT_EQ(f.find("L", "row"), nullptr);  // LAYER holds no "zo"
  f.click(testing::element_centre(*f.find("ZZ", "row")));
  EXPECT_EQ(s.selected, "zz");
  EXPECT_TRUE(s.selection_shown);
  s.filter = "circle";  // hides the selection, which stays
  f.build();
  EXPECT_FALSE(s.selection_shown);
  EXPECT_EQ(s.selected, "zz");
}

// The form's last complaint goes when the form is opened again or discarded, and the
// filter field keeps the text as typed while the list matches it trimmed and lower-cased.
TEST(AliasEditor, MessageClearedByAddAndDiscardFilterKeptAsTyped) {
  OpenEditor e;
  testing::PointerFrames& f = e.f;
  f.build();
  AliasEditorState& s = *e.app->alias_editor;
  s.edited = {{"zz", "zoom"}};
  s.filter = "  ZO ";
  f.build();
  EXPECT_EQ(s.filter, "  ZO ");
  EXPECT_NE(f.find("ZZ", "row"), nullptr);
  EXPECT_EQ(f.find("L", "row"), nullptr);

  s.error = "QQ is already defined; select it and use Edit.";
  f.click(testing::element_centre(*f.find("Add\xE2\x80\xA6", "button")));
  EXPECT_TRUE(s.form);
  EXPECT_FALSE(s.error);
  s.error = "Type an alias name.";
  f.build();
  f.click(testing::element_centre(*f.find("Discard", "button")));
  EXPECT_FALSE(s.form);
  EXPECT_FALSE(s.error);
}

// The list takes the dialog's spare height up to its cap; a taller dialog leaves it there.
TEST(AliasEditor, ListHeightStopsAtItsCap) {
  OpenEditor e;
  testing::PointerFrames& f = e.f;
  float dialog_height = 460;
  f.body = [&] {
    ImGui::SetWindowSize("###aliasedit_dialog", {480, dialog_height});
    show_alias_editor(*e.app, e.ui, e.keep_open);
  };
  const auto list_height = [&] {
    f.build();
    f.build();
    const ObservedElement* filter = f.find("Filter", "textbox");
    const ObservedElement* add = f.find("Add\xE2\x80\xA6", "button");
    EXPECT_TRUE(filter && add);
    return add->top - (filter->top + filter->height) - 2 * ImGui::GetStyle().ItemSpacing.y;
  };
  const float short_list = list_height();
  EXPECT_GT(short_list, 80.0f);
  EXPECT_LT(short_list, kAliasListMaxHeight);
  dialog_height = 780;
  EXPECT_FLOAT_EQ(list_height(), kAliasListMaxHeight);
}

// The open form keeps its margin inside the frame: its controls start that far in from
// the dialog's left edge, and the stretched fields stop that far short of the right one.
TEST(AliasEditor, OpenFormKeepsItsMarginInsideTheFrame) {
  OpenEditor e;
  testing::PointerFrames& f = e.f;
  f.build();
  const ObservedElement add = *f.find("Add\xE2\x80\xA6", "button");
  f.click(testing::element_centre(add));
  const ObservedElement* save = f.find("Save alias", "button");
  const ObservedElement* alias = f.find("Alias", "textbox");
  ASSERT_TRUE(save && alias);
  const ImGuiWindow* dialog = ImGui::FindWindowByName("###aliasedit_dialog");
  ASSERT_NE(dialog, nullptr);
  EXPECT_FLOAT_EQ(save->left, add.left + kAliasFormMargin);
  // The grid keeps a point at its right edge and above its first row, so those two sit
  // within a point of the margin.
  EXPECT_NEAR(alias->left + alias->width, dialog->ContentRegionRect.Max.x - kAliasFormMargin, 1.0f);
  const ImGuiStyle& style = ImGui::GetStyle();
  EXPECT_NEAR(alias->top, add.top + add.height + style.ItemSpacing.y + kAliasFormMargin + style.CellPadding.y, 1.0f);
}

}  // namespace
}  // namespace quodra::ui
