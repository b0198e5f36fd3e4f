// What the save prompts say: the summary of object kinds a format can't keep, the lines
// of the save-loss warning chosen by what the save would do, and the failure notice.
#include <gtest/gtest.h>

#include "ui/documents/save_prompts.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "engine/session/operations.h"
#include "ui/look/theme.h"
#include "ui/shell/app_state.h"
#include "ui/shell/pointer_frames_for_tests.h"

namespace quodra::ui {
namespace {

std::vector<std::string> texts_of(const PromptLayout& layout) {
  std::vector<std::string> out;
  for (const PromptLine& line : layout.lines) out.push_back((line.secondary ? "~" : "") + line.text);
  return out;
}

TEST(SavePrompts, ObjectKindSummary) {
  EXPECT_EQ(summarize_object_types({}), "");
  // Byte order puts capitals first.
  EXPECT_EQ(summarize_object_types({{"mesh", 2}, {"MESH", 1}, {"3DSOLID", 12}}), "12 3DSOLID, 1 MESH, 2 mesh");
  std::map<std::string, std::uint64_t> nine;
  for (char c = 'A'; c <= 'I'; ++c) nine[std::string(1, c)] = 1;
  EXPECT_EQ(summarize_object_types(nine), "1 A, 1 B, 1 C, 1 D, 1 E, 1 F, 1 G, 1 H, 1 more types");
  nine.erase("I");
  EXPECT_EQ(summarize_object_types(nine), "1 A, 1 B, 1 C, 1 D, 1 E, 1 F, 1 G, 1 H");
  // Names are cut after 40 characters, never inside one.
  EXPECT_EQ(summarize_object_types({{std::string(50, 'X'), 3}}), "3 " + std::string(40, 'X'));
  std::string accented;
  for (int i = 0; i < 45; ++i) accented += "\u00e9";
  std::string forty;
  for (int i = 0; i < 40; ++i) forty += "\u00e9";
  EXPECT_EQ(summarize_object_types({{accented, 1}}), "1 " + forty);
}

TEST(SavePrompts, SaveLossLinesFollowWhatTheSaveWouldDo) {
  const std::string lost = "This format can't keep these objects yet: 1 3DSOLID.";
  const std::string dxf_hint = "~DXF keeps them. Use Save As to keep them in the drawing.";
  const std::string kept = "~The current file is kept as plan.bak until the next save.";
  const std::string broken =
      "~The current file doesn't look whole, so plan.bak stays as it is and the current file will be replaced.";
  const std::string off = "~Backup copies are off, so the current file will be replaced.";
  const std::string unread =
      "Part of this file could not be read when it was opened (records left out: 2). That part is still in the "
      "file, and saving removes it.";
  struct Case {
    std::uint64_t records;
    bool exists, backup_kept, backups_on;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {0, false, false, true, {lost, dxf_hint}},  // a new file: no backup line
      {0, true, true, true, {lost, dxf_hint, kept}},
      {0, true, false, true, {lost, dxf_hint, broken}},
      {0, true, false, false, {lost, dxf_hint, off}},
      {2, false, false, false, {unread, "~Use Save As to keep the file as it is.", lost, dxf_hint}},
  };
  for (const Case& c : cases) {
    SaveLossTexts t{"plan.DWG", "plan.bak", c.records, "1 3DSOLID", c.exists, c.backup_kept, c.backups_on};
    const PromptLayout layout = save_loss_layout(t);
    EXPECT_EQ(layout.title, "Saving plan.DWG will remove content");
    EXPECT_EQ(texts_of(layout), c.lines) << c.records << c.exists << c.backup_kept << c.backups_on;
  }
  // Nothing to list still shows the title and the buttons.
  const PromptLayout bare = save_loss_layout({"a.dwg", "a.bak", 0, "", false, false, false});
  EXPECT_TRUE(bare.lines.empty());
  EXPECT_EQ(bare.row, PromptRow::SaveLoss);
}

TEST(SavePrompts, FailureNoticeAndCloseQuestion) {
  const PromptLayout failed = save_failed_layout("Couldn't save /x/plan.dxf: permission denied");
  EXPECT_EQ(failed.title, "The drawing was not saved");
  EXPECT_EQ(texts_of(failed), (std::vector<std::string>{"Couldn't save /x/plan.dxf: permission denied",
                                                        "~Your changes are still in the open drawing."}));
  EXPECT_EQ(failed.row, PromptRow::SaveFailed);
  EXPECT_EQ(failed.width, 440);

  const PromptLayout close = close_prompt_layout("plan.dxf");
  EXPECT_EQ(close.title, "Quodra");
  EXPECT_EQ(texts_of(close), (std::vector<std::string>{"Save changes to plan.dxf?",
                                                       "~Your changes will be lost if you don't save them."}));
  EXPECT_EQ(close.row, PromptRow::SaveChanges);
  EXPECT_EQ(texts_of(text_save_question_layout()), std::vector<std::string>{"Save the changes to this text?"});

  // The LISP question names the file, and its folder only when there is one.
  const PromptLayout lisp = lisp_load_layout("tools.lsp", "/home/ann/lisp");
  EXPECT_EQ(lisp.title, "Load the LISP file tools.lsp?");
  EXPECT_EQ(texts_of(lisp),
            (std::vector<std::string>{
                "A LISP file is a program. It can change your drawings and write files on this computer.",
                "~Folder: /home/ann/lisp", "~Load it only if you trust where it came from."}));
  EXPECT_EQ(lisp.row, PromptRow::LispLoad);
  EXPECT_EQ(lisp.width, 440);
  EXPECT_EQ(texts_of(lisp_load_layout("tools.lsp", "")).size(), 2u);

  const std::vector<std::string> failed_opens{"/d/a.dxf could not be opened: unexpected end of file"};
  const PromptLayout opens = open_failed_layout(failed_opens, 3);
  EXPECT_EQ(opens.title, "Quodra");
  EXPECT_EQ(opens.width, 420);
  EXPECT_EQ(opens.row, PromptRow::OpenFailedOk);
  EXPECT_EQ(texts_of(opens), (std::vector<std::string>{failed_opens[0],
                                                        "~3 more files could not be opened; the command line lists them."}));
  EXPECT_EQ(texts_of(open_failed_layout(failed_opens, 0)), failed_opens);
}

// The buttons stand right to left from the body's right edge: the first of the row, the
// one a prompt's main answer has, is the rightmost.
TEST(SavePrompts, ButtonsStandRightToLeftFromTheRightEdge) {
  const struct {
    PromptLayout layout;
    std::vector<const char*> left_to_right;
  } cases[] = {
      {text_save_question_layout(), {"Don't Save", "Cancel", "Save"}},
      {close_prompt_layout("plan.dxf"), {"Don't Save", "Cancel", "Save"}},
      {save_failed_layout("disk full"), {"OK", "Save As..."}},
      {save_loss_layout({.name = "plan.dwg"}), {"Save Anyway", "Cancel", "Save As..."}},
  };
  auto app = new_app_state(engine::new_session());
  for (const auto& c : cases) {
    testing::PointerFrames f(*app);
    float left = 0;
    f.body = [&] {
      left = ImGui::GetCursorScreenPos().x;
      (void)draw_prompt_body(*app, c.layout);
    };
    f.build();
    f.build();
    float x = left - 1;
    for (const char* label : c.left_to_right) {
      const ObservedElement* b = f.find(label, "button");
      ASSERT_NE(b, nullptr) << label;
      EXPECT_GT(b->left, x) << label;
      x = b->left + b->width;
    }
    EXPECT_NEAR(x, left + c.layout.width, 1) << c.left_to_right.back();
  }
}

// Both questions keep 4 points below the title and 10 above the buttons. Each gap also
// holds the item spacing on both of its sides.
TEST(SavePrompts, GapsAroundTheLinesOfTheTextQuestionAndTheClosePrompt) {
  const struct {
    PromptLayout layout;
    const char *first, *last;
  } cases[] = {
      {text_save_question_layout(), "Save the changes to this text?", "Save the changes to this text?"},
      {close_prompt_layout("plan.dxf"), "Save changes to plan.dxf?",
       "Your changes will be lost if you don't save them."},
  };
  auto app = new_app_state(engine::new_session());
  for (const auto& c : cases) {
    testing::PointerFrames f(*app);
    float top = 0, spacing = 0, line = 0;
    f.body = [&] {
      top = ImGui::GetCursorScreenPos().y;
      spacing = ImGui::GetStyle().ItemSpacing.y;
      line = ImGui::GetTextLineHeight();
      (void)draw_prompt_body(*app, c.layout);
    };
    f.build();
    f.build();
    const ObservedElement* first = f.find(c.first, "text");
    const ObservedElement* last = f.find(c.last, "text");
    const ObservedElement* button = f.find("Save", "button");
    ASSERT_TRUE(first && last && button) << c.first;
    // The body opens with a line of no height that sets its width, then the title.
    const float title_bottom = top + spacing + line;
    EXPECT_FLOAT_EQ(first->top - title_bottom, 4 + 2 * spacing) << c.first;
    EXPECT_FLOAT_EQ(button->top - (last->top + last->height), 10 + 2 * spacing) << c.first;
  }
}

// The main answer's button is filled with the strong accent and labelled in the primary
// text colour; in the forest theme the strong accent is not the plain accent.
TEST(SavePrompts, MainButtonTakesTheStrongAccentAndThePrimaryText) {
  const struct {
    Theme theme;
    Rgba fill, text;
  } cases[] = {
      {Theme::Forest, {0x3b, 0x73, 0x57, 255}, {0xcf, 0xd5, 0xd1, 255}},
      {Theme::Dark, {0x3d, 0x8b, 0xfd, 255}, {0xd7, 0xdb, 0xe0, 255}},
      {Theme::Light, {0x2f, 0x7c, 0xf6, 255}, {0x1d, 0x23, 0x2b, 255}},
  };
  for (const auto& c : cases)
    std::thread([&] {
      select_frame_theme(c.theme, {}, std::nullopt);
      const PromptAccent a = save_prompt_accent();
      EXPECT_EQ(a.fill, c.fill) << theme_name(c.theme);
      EXPECT_EQ(a.text, c.text) << theme_name(c.theme);
    }).join();
}

// A bold title is its line struck twice a pixel apart, on the same baseline wherever it
// stands: alone, or first in a table cell whose row a framed control has lowered.
TEST(SavePrompts, BoldTitleIsStruckTwiceOnOneLine) {
  auto app = new_app_state(engine::new_session());
  for (const bool in_cell : {false, true}) {
    testing::PointerFrames f(*app);
    float first_top = 0, second_top = 0, first_left = 0, second_left = 0;
    f.body = [&] {
      const bool table = in_cell && ImGui::BeginTable("grid", 2);
      if (table) {
        ImGui::TableNextColumn();
        bool on = false;
        ImGui::Checkbox("framed", &on);
        ImGui::TableNextColumn();
      }
      ImDrawList* draw = ImGui::GetWindowDrawList();
      const int from = draw->VtxBuffer.Size;
      draw_prompt_title("Grip size");
      const int half = (draw->VtxBuffer.Size - from) / 2;
      ASSERT_GT(half, 0);
      first_top = second_top = first_left = second_left = 1e9f;
      for (int n = 0; n < 2 * half; ++n) {
        const ImVec2 p = draw->VtxBuffer[from + n].pos;
        float& top = n < half ? first_top : second_top;
        float& left = n < half ? first_left : second_left;
        top = std::min(top, p.y);
        left = std::min(left, p.x);
      }
      if (table) ImGui::EndTable();
    };
    f.build();
    f.build();
    EXPECT_FLOAT_EQ(second_top, first_top) << in_cell;
    EXPECT_NEAR(std::abs(second_left - first_left), 1, 0.01) << in_cell;
  }
}

}  // namespace
}  // namespace quodra::ui
