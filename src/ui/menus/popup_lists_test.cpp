/*
 * Draws the lists and forms inside an ImGui popup, reads back the elements they report, clicks on
 * them and checks what reaches the host; the alias name and suggestion functions are called
 * directly instead. A test hands its drawing lambda to ListPopupFrames, takes labels and
 * rectangles from listed, and passes one of those elements to click. Choices come back through
 * locals the lambdas capture by reference, so those locals must outlive the frames that are drawn.
 * An element describes the frame it was read from, so it has to be listed again once the contents
 * change.
 */
#include "ui/menus/popup_lists.h"

#include <imgui.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/ascii.h"
#include "engine/session/catalog.h"
#include "engine/session/operations.h"
#include "ui/shell/app_state.h"
#include "ui/shell/pointer_frames_for_tests.h"

namespace quodra::ui {
namespace {

// Frames of a pop-up opened at the first one, drawing `list` inside it.
struct ListPopupFrames {
  explicit ListPopupFrames(AppState& app) : f(app, {800, 600}) {
    // The frame body captures this, so the object must stay at its address: a copy or move would
    // leave the body pointing at the old one.
    f.body = [this] {
      // Opening is requested once and the flag cleared; a request in every frame would bring back
      // a popup that a click had just closed, and shown could not report the closing.
      if (open) ImGui::OpenPopup("list");
      open = false;
      // Without a set position ImGui opens a popup at the mouse, which moves with the clicks.
      ImGui::SetNextWindowPos({20, 20});
      shown = ImGui::BeginPopup("list");
      if (shown) {
        list();
        ImGui::EndPopup();
      }
    };
  }
  testing::PointerFrames f;
  std::function<void()> list;
  bool open = true;
  bool shown = false;

  void build(const std::function<void()>& body) {
    list = body;
    f.build();
  }
  std::vector<ObservedElement> listed(std::string_view role) const { return f.listed(role); }
  // The body is stored again, and the click lands on the centre of the rectangle e carried when it
  // was listed, so the layout must not have changed since.
  void click(const std::function<void()>& body, const ObservedElement& e) {
    list = body;
    f.click(testing::element_centre(e));
  }
};

std::vector<std::string> labels_of(const std::vector<ObservedElement>& elements) {
  std::vector<std::string> out;
  for (const ObservedElement& e : elements) out.push_back(e.label);
  return out;
}

TEST(PopupLists, ToolbarOverflowShowsTheGivenGroupsAndTakesAChoice) {
  auto app = new_app_state(engine::new_session());
  ListPopupFrames f(*app);
  std::optional<std::string> chosen;
  // Position 9 lies outside the eight groups and is skipped, so just the four buttons of group 0
  // appear.
  std::vector<std::size_t> groups = {0, 9};
  auto body = [&] { toolbar_overflow_list(*app, groups, chosen); };
  f.build(body);
  EXPECT_EQ(labels_of(f.listed("button")), (std::vector<std::string>{"New Drawing", "Open", "Save", "Save As"}));

  // Between two groups a separator adds room that the buttons of one group do not have.
  groups = {3, 5};
  f.build(body);
  const std::vector<ObservedElement> b = f.listed("button");
  ASSERT_EQ(labels_of(b), (std::vector<std::string>{"Import", "Export", "Attach", "Share", "Zoom Extents", "Properties",
                                                    "Layer Properties Manager", "Blocks"}));
  // b[3] ends group 3 and b[4] starts group 5, while b[2] and b[3] are neighbours within one
  // group.
  EXPECT_GT(b[4].top - b[3].top, b[3].top - b[2].top + 2);

  f.click(body, b[5]);
  EXPECT_EQ(chosen, std::optional<std::string>("ui.toggle.palettes"));
  // The popup stays closed here because the open request was used up in the first frame.
  EXPECT_FALSE(f.shown);
}

TEST(PopupLists, AliasCommandNamesAndSuggestions) {
  // Stars go only from the front and only ASCII letters change case, so "Ä*x" comes back whole,
  // while "  *li " loses its blanks first and then its star.
  struct Case {
    const char* typed;
    const char* name;
  } names[] = {{"**LINE", "line"}, {"*Circle", "circle"}, {"", ""}, {"***", ""}, {"Ä*x", "Ä*x"},
               {"  *li ", "li"}, {" * ", ""}};
  for (const Case& c : names) EXPECT_EQ(alias_command_lookup_name(c.typed), c.name) << c.typed;

  const engine::Catalog& catalog = engine::command_catalog();
  EXPECT_TRUE(alias_command_suggestions(catalog, "**LINE", 12).empty());
  EXPECT_TRUE(alias_command_suggestions(catalog, "", 12).empty());
  EXPECT_TRUE(alias_command_suggestions(catalog, "qqqz", 12).empty());
  const std::vector<std::string_view> circ = alias_command_suggestions(catalog, "*CIRC", 12);
  ASSERT_FALSE(circ.empty());
  EXPECT_NE(std::ranges::find(circ, "circle"), circ.end());
  for (std::string_view id : circ) EXPECT_TRUE(id.starts_with("circ")) << id;
  EXPECT_LE(alias_command_suggestions(catalog, "d", 3).size(), 3u);
}

// The form offers command names while its command text names none; a name clicked
// becomes the command, and the buttons report themselves for one frame.
TEST(PopupLists, AliasFormSuggestsCommandsAndReportsItsButtons) {
  auto app = new_app_state(engine::new_session());
  ListPopupFrames f(*app);
  AliasFormState form{"C", "*CIRC"};
  // form.save covers just the last frame, so the lambda latches it in saved, where a later frame
  // cannot clear it.
  bool saved = false;
  auto body = [&] {
    alias_form_body(*app, form);
    saved = saved || form.save;
  };
  f.build(body);
  const std::vector<std::string> offered = labels_of(f.listed("button"));
  ASSERT_NE(std::ranges::find(offered, "CIRCLE"), offered.end());
  EXPECT_EQ(offered.back(), "Discard");
  // The loop walks the list returned before the click, so frames drawn by the click do not disturb
  // it.
  for (const ObservedElement& e : f.listed("button"))
    if (e.label == "CIRCLE") f.click(body, e);
  EXPECT_EQ(form.command, "CIRCLE");
  EXPECT_EQ(labels_of(f.listed("button")), (std::vector<std::string>{"Save alias", "Discard"}));
  // With the command now naming CIRCLE no suggestions are left, which makes index 0 "Save alias".
  f.click(body, f.listed("button")[0]);
  EXPECT_TRUE(saved);
  EXPECT_FALSE(form.discard);
  EXPECT_EQ(form.alias, "C");

  // A key that begins many ids offers the first eight in catalog order.
  form.command = "d";
  f.build(body);
  std::vector<std::string> first_eight;
  for (std::string_view id : alias_command_suggestions(engine::command_catalog(), "d", 100))
    if (first_eight.size() < 8) first_eight.push_back(base::ascii_to_upper(id));
  // Fewer than eight matches in the catalog would leave the form's limit untested, so the test
  // stops here.
  ASSERT_EQ(first_eight.size(), 8u);
  first_eight.insert(first_eight.end(), {"Save alias", "Discard"});
  EXPECT_EQ(labels_of(f.listed("button")), first_eight);
}

TEST(PopupLists, SelectByTypeQueuesTheSelectionOfItsHandles) {
  auto app = new_app_state(engine::new_session());
  ListPopupFrames f(*app);
  const std::vector<SelectTypeEntry> entries = {{"Line", {"1A", "2B", "3C"}}, {"Circle", {"4D"}}};
  std::optional<RunWithArguments> chosen;
  auto body = [&] { select_by_type_list(*app, entries, chosen); };
  f.build(body);
  const std::vector<ObservedElement> b = f.listed("button");
  ASSERT_EQ(labels_of(b), (std::vector<std::string>{"Line (3)", "Circle (1)"}));
  f.click(body, b[0]);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->id, "select");
  // The outer braces build a JSON object with one key, and the inner list of strings becomes its
  // array.
  EXPECT_EQ(chosen->params.get(), (nlohmann::json{{"handles", {"1A", "2B", "3C"}}}));
}

// A short list takes its own height, a long one stops at the area's most.
TEST(PopupLists, ScrollAreasTakeTheirListsHeightUpToTheirMost) {
  auto app = new_app_state(engine::new_session());
  ListPopupFrames f(*app);
  for (auto [rows, most] : {std::pair<int, float>{3, 360}, {60, 360}, {60, 300}}) {
    float height = 0;
    auto body = [&] {
      auto list = [&] {
        for (int i = 0; i < rows; ++i) ImGui::Text("row %d", i);
      };
      if (most == 360) scroll_list_360(list);
      else properties_layer_menu_scroll(list);
      // Read straight after the scroll area ends, when the last item is the area itself and not
      // one of its rows.
      height = ImGui::GetItemRectSize().y;
    };
    f.open = true;
    f.build(body);
    // ImGui sizes a window from the contents measured in an earlier frame, so the height kept is
    // that of the second build.
    f.build(body);
    if (rows == 3) {
      EXPECT_LT(height, 100) << rows;
      EXPECT_GT(height, 3 * ImGui::GetTextLineHeight()) << rows;
    } else {
      EXPECT_EQ(height, most) << rows;
    }
  }
}

}  // namespace
}  // namespace quodra::ui
