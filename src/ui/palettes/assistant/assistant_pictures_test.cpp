/*
 * Checks how pictures reach a chat's pending list and how they are laid out there. Every attaching
 * path, whether file, paste, dialog or drop, ends in the same two fields of the chat state,
 * `pending_pictures` and `picture_notice`, so the tests read those after each step. Dialog answers
 * and pastes pass through a queue that `take_delivered_pictures` empties, while a drop is attached
 * at once and gives back the paths left over. Tests that need real files write them to a temporary
 * folder named after the process id and remove it at their end.
 */
#include "ui/palettes/assistant/assistant_pictures.h"

#include <gtest/gtest.h>
#include <imgui.h>
#include <unistd.h>

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "assistant/assistant_host.h"
#include "assistant/hosted_backend.h"
#include "assistant/picture_codecs.h"
#include "engine/session/session.h"
#include "ui/documents/file_dialogs.h"
#include "ui/palettes/assistant/assistant_chat.h"
#include "ui/palettes/assistant/assistant_panel.h"
#include "ui/palettes/assistant/turned_on_panel_for_tests.h"
#include "ui/shell/app_state.h"
#include "ui/shell/headless_frame_for_tests.h"
#include "ui/shell/window_drop.h"

namespace quodra::ui {
namespace {

namespace fs = std::filesystem;

// A 0 × 0 picture fills the box. Otherwise the longer side takes the box and the other follows in
// proportion: 400 × 300 in 56 gives 56 × 42, and 10000 × 10 in 32 would be 0.032 high, which is
// raised to 1.
TEST(AssistantPictures, ThumbnailsKeepTheirShapeWithinTheBox) {
  struct Case {
    std::uint32_t w, h;
    float box, dw, dh;
  };
  for (const Case& c : {Case{0, 0, 32, 32, 32}, Case{10000, 10, 32, 32, 1}, Case{10, 1000, 32, 1, 32},
                        Case{400, 300, 56, 56, 42}}) {
    const auto [w, h] = thumbnail_size(c.w, c.h, c.box);
    EXPECT_FLOAT_EQ(w, c.dw) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(h, c.dh) << c.w << "x" << c.h;
  }
  // A chip's box takes the preview's shape: a wide picture whose preview is 0 x 0 is a full square.
  assistant::AssistantPicture wide;
  wide.width = 1000;
  wide.height = 10;
  // The picture's own 1000 × 10 plays no part here: its preview is still 0 × 0, so the box stays
  // square. With a 10 × 1000 preview the width would be 0.32 and is raised to 1.
  EXPECT_EQ(preview_box_size(wide, 32), (std::pair<float, float>{32, 32}));
  wide.preview_width = 10;
  wide.preview_height = 1000;
  EXPECT_EQ(preview_box_size(wide, 32), (std::pair<float, float>{1, 32}));
}

TEST(AssistantPictures, ASentPictureKeepsItsShapeAndAChipItsCaptionColour) {
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());
  testing::HeadlessFrame toolkit;
  PictureTextures textures;
  ImGui::SetNextWindowPos({0, 0});
  ImGui::SetNextWindowSize({400, 300});
  ImGui::Begin("pictures");
  // The preview of a 300 x 200 picture is 128 x 85, a little wider than the picture.
  assistant::AssistantPicture picture;
  picture.width = 300;
  picture.height = 200;
  picture.preview_width = 128;
  picture.preview_height = 85;
  // The height tells the two sources apart: from the picture it is 56 × 200 / 300 = 37.33, from
  // the preview it would be 56 × 85 / 128 = 37.19. The size read back is that of the last item
  // drawn, so nothing may be drawn between this call and the two checks.
  message_pictures(*app, textures, {picture});
  EXPECT_FLOAT_EQ(ImGui::GetItemRectSize().x, 56);
  EXPECT_FLOAT_EQ(ImGui::GetItemRectSize().y, 56.0f * 200 / 300);

  constexpr ImU32 kCaption = IM_COL32(10, 200, 30, 255);
  const ImDrawList* list = ImGui::GetWindowDrawList();
  // The list already holds the thumbnail's vertices; starting at this count limits the search for
  // the caption's colour to what the chip adds.
  const int before = list->VtxBuffer.Size;
  pending_picture_chip(*app, textures, picture, "about 80 tokens", kCaption, 0);
  EXPECT_TRUE(std::any_of(list->VtxBuffer.begin() + before, list->VtxBuffer.end(),
                          [](const ImDrawVert& v) { return v.col == kCaption; }));
  ImGui::End();
}

TEST(AssistantPictures, AChipFramesItsLabelAndPreview) {
  struct Case {
    float label_w, label_h, preview_w, w, h;
  };
  // The first width is 4 + 32 + 2 + 60 + 6 + 14 + 4 = 122. The height is the taller of label and
  // 32-point box plus both margins: 32 + 8 = 40 for a 14-point label, 40 + 8 = 48 for a 40-point
  // one. An empty label still keeps both gaps.
  for (const Case& c : {Case{60, 14, 32, 122, 40}, Case{60, 40, 1, 91, 48}, Case{0, 0, 32, 62, 40}}) {
    const auto [w, h] = picture_chip_size(c.label_w, c.label_h, c.preview_w);
    EXPECT_FLOAT_EQ(w, c.w) << c.label_w << " " << c.preview_w;
    EXPECT_FLOAT_EQ(h, c.h) << c.label_h;
  }
}

TEST(AssistantPictures, HintTexts) {
  // The literal is split after the dash because a hex escape takes in every hex digit that
  // follows, so an unbroken `\x9320` would be read as one number.
  EXPECT_EQ(tier_hover_text(false), "For most drawing work\nAbout 2\xE2\x80\x93" "20 credits an instruction");
  EXPECT_EQ(tier_hover_text(true),
            "For complex changes, checked with more care\nAbout 5\xE2\x80\x93" "45 credits an instruction");
  EXPECT_EQ(picture_cost_sentence(std::nullopt), "");
  // Costs are rounded to thousandths of a dollar: 499999 billionths is just below 0.0005 and would
  // round to zero, so the sentence says "Under"; 500000 is the first to round up to 0.001.
  EXPECT_EQ(picture_cost_sentence(499999), "Under USD 0.001 to send.");
  EXPECT_EQ(picture_cost_sentence(500000), "About USD 0.001 to send.");
  EXPECT_EQ(picture_cost_sentence(12345678), "About USD 0.012 to send.");
  EXPECT_EQ(picture_notice_text(kNoPictureNotice), "");
  // A code without a sentence of its own, such as 9, falls back to the one for a full chat.
  EXPECT_EQ(picture_notice_text(9), picture_notice_text(kChatFullOfPictures));
}

// A 2 × 1 PNG, red and blue.
constexpr unsigned char kTinyPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x7b, 0x40, 0xe8, 0xdd, 0x00, 0x00, 0x00,
    0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0x00, 0x04, 0xff, 0x01, 0x07, 0x00, 0x01, 0xff,
    0xe2, 0x23, 0x9e, 0x59, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

TEST(AssistantPictures, FilesAreAttachedWithinTheLimitsOrSayWhyNot) {
  const fs::path dir = fs::temp_directory_path() / ("quodra_pictures_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string png = (dir / "a.png").string(), text = (dir / "a.txt").string();
  // Both streams are temporaries, so each file is flushed and closed at the end of its statement,
  // before anything reads it.
  std::ofstream(png, std::ios::binary).write(reinterpret_cast<const char*>(kTinyPng), sizeof kTinyPng);
  std::ofstream(text) << "not a picture";

  AssistantChatState chat;
  add_picture_file(chat, 7, png);
  ASSERT_EQ(chat.pending_pictures.size(), 1u);
  EXPECT_EQ(chat.pending_pictures[0].width, 2u);
  EXPECT_EQ(chat.picture_notice, kNoPictureNotice);
  // A refusal sets the notice and leaves the pending list alone: after the text file (0) and the
  // missing file (3) the one good picture is still there.
  add_picture_file(chat, 7, text);
  EXPECT_EQ(chat.picture_notice, 0);  // unreadable as a picture
  add_picture_file(chat, 7, (dir / "missing.png").string());
  EXPECT_EQ(chat.picture_notice, 3);
  EXPECT_EQ(chat.pending_pictures.size(), 1u);

  // 18 in the chat and one pending: one more fits; then the chat is full.
  chat.chats[7].pictures = 18;
  // Pending pictures count towards the chat's limit as well: 18 sent, one pending and this one
  // make 20, which still fits; the next would be the twenty-first.
  add_picture_file(chat, 7, png);
  EXPECT_EQ(chat.pending_pictures.size(), 2u);
  add_picture_file(chat, 7, png);
  EXPECT_EQ(chat.picture_notice, kChatFullOfPictures);
  EXPECT_EQ(chat.pending_pictures.size(), 2u);
  // Four pending are a message's limit, whatever the chat holds.
  chat.chats[7].pictures = 0;
  // Two are pending already, so the first two calls fill the message and the third is the one
  // refused.
  add_picture_file(chat, 7, png);
  add_picture_file(chat, 7, png);
  add_picture_file(chat, 7, png);
  EXPECT_EQ(chat.pending_pictures.size(), 4u);
  EXPECT_EQ(chat.picture_notice, kFourPendingNotice);

  // The picture button's dialog lets several files be chosen; each is attached in turn.
  auto app = new_app_state(engine::new_session());
  FileDialogRequest asked;
  app->services.choose_file = [&](AppState& a, const FileDialogRequest& request, auto answer) {
    asked = request;
    answer(a, png + "\n" + text);
    return true;
  };
  AssistantChatState chosen;
  ASSERT_TRUE(choose_picture_file(*app, chosen));
  EXPECT_TRUE(chosen.pending_pictures.empty()) << "handed over, taken by the panel's request";
  // The answer has already arrived, yet nothing is attached until this call empties the queue. The
  // picture comes first and the text file second, so the second one's refusal is the notice that
  // remains.
  take_delivered_pictures(*app, chosen, true);
  EXPECT_TRUE(asked.multiple);
  EXPECT_EQ(asked.title, "Add a picture");
  EXPECT_EQ(chosen.pending_pictures.size(), 1u);
  EXPECT_EQ(chosen.picture_notice, 0) << "the second file is not a picture";
  fs::remove_all(dir);
}

// A pasted picture is held to the reader's limits, a picture file to the chat's shorter
// long side; both limits are on the size as read, not on the scaled-down copy sent.
TEST(AssistantPictures, PastesAndFilesHaveTheirOwnPixelLimits) {
  struct Case {
    std::uint32_t w, h;
    bool taken;
  };
  // 6000 pixels is past the limit for files but fine for a paste. The reader's limit holds for
  // either side, with 16384 the largest taken and 16385 refused as width or as height.
  for (const Case& c : {Case{6000, 10, true}, Case{16384, 1, true}, Case{16385, 1, false}, Case{1, 16385, false}}) {
    AssistantChatState chat;
    // Starting from a notice makes the accepted cases prove that a successful paste clears it.
    chat.picture_notice = 0;
    // Four bytes a pixel, as `attach_capture_picture` expects RGBA rows.
    std::vector<std::uint8_t> pixels(std::size_t(c.w) * c.h * 4, 90);
    attach_capture_picture(chat, c.w, c.h, std::move(pixels));
    EXPECT_EQ(chat.pending_pictures.size(), c.taken ? 1u : 0u) << c.w << "x" << c.h;
    EXPECT_EQ(chat.picture_notice, c.taken ? kNoPictureNotice : 2) << c.w << "x" << c.h;
  }
  const fs::path dir = fs::temp_directory_path() / ("quodra_wide_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // The long side of a file is inclusive: 5000 is taken, 5001 gets notice 2, the same number as a
  // paste above the reader's limit.
  for (const Case& c : {Case{5000, 1, true}, Case{5001, 1, false}}) {
    const std::string file = (dir / fmt::format("{}x{}.png", c.w, c.h)).string();
    const std::optional<std::string> png =
        assistant::codecs::encode_png_rgba(std::vector<std::uint8_t>(std::size_t(c.w) * c.h * 4, 200), c.w, c.h);
    // Stops the test here when encoding failed, since the next line dereferences the result.
    ASSERT_TRUE(png);
    std::ofstream(file, std::ios::binary) << *png;
    AssistantChatState chat;
    add_picture_file(chat, 7, file);
    EXPECT_EQ(chat.pending_pictures.size(), c.taken ? 1u : 0u) << file;
    EXPECT_EQ(chat.picture_notice, c.taken ? kNoPictureNotice : 2) << file;
  }
  fs::remove_all(dir);
}

// While a turn runs, a paste, a dialog's late answer and a drop all join the pictures
// of the next message.
TEST(AssistantPictures, PicturesAddedDuringATurnWaitForTheNextMessage) {
  struct NoSteps final : assistant::StepBackend {
    assistant::StepOutcome step(const assistant::StepRequest&, const std::atomic<bool>&,
                                const assistant::LineHandler&) override {
      return {};
    }
  };
  struct NoTargets final : assistant::ToolTargetSource {
    std::unique_ptr<mcp::ToolTarget> make_tool_target() override { return nullptr; }
  };
  const fs::path dir = fs::temp_directory_path() / ("quodra_turn_pictures_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string png = (dir / "a.png").string(), dxf = (dir / "plan.dxf").string();
  std::ofstream(png, std::ios::binary).write(reinterpret_cast<const char*>(kTinyPng), sizeof kTinyPng);

  testing::TurnedOnPanel panel;
  auto& [app, state, prefs] = panel;
  app->assistant = assistant::new_assistant_host(std::make_shared<NoSteps>(), std::make_shared<NoTargets>(), {});
  // Marks a turn as running by hand, in the chat state and in the application, without any worker
  // behind it.
  state.chat.pending = PendingTurn{};
  app->assistant_turn.emplace();
  // The drop further down asks the application itself whether pictures are taken, so this must
  // hold even with the turn marked as running.
  ASSERT_TRUE(assistant_takes_pictures(*app, prefs));

  // 2 × 2 pixels of four bytes make the 16 bytes given here.
  state.chat.delivered.emplace_back(ClipboardOffer{ClipboardPicture{2, 2, std::vector<std::uint8_t>(16, 255)}});
  take_delivered_pictures(*app, state.chat, true);
  EXPECT_EQ(state.chat.pending_pictures.size(), 1u) << "pasted";

  app->services.choose_file = [&](AppState& a, const FileDialogRequest&, auto answer) {
    answer(a, png);
    return true;
  };
  ASSERT_TRUE(choose_picture_file(*app, state.chat));
  take_delivered_pictures(*app, state.chat, true);
  EXPECT_EQ(state.chat.pending_pictures.size(), 2u) << "chosen";

  int toolkit = 0;
  // The address of a local variable serves as the toolkit context, which is only an identity to
  // compare. Zone and drop share it and frame 10, and the pointer is unknown, so the chat takes
  // the drop.
  state.picture_drop_zone = PictureDropZone{10, {0, 0, 300, 400}, &toolkit};
  // The picture goes to the chat and the drawing comes back to be opened, even while the turn
  // runs.
  EXPECT_EQ(take_dropped_pictures(*app, state, prefs, {png, dxf}, DropSite{&toolkit, 10, std::nullopt}),
            std::vector<std::string>{dxf});
  EXPECT_EQ(state.chat.pending_pictures.size(), 3u) << "dropped";
  EXPECT_EQ(state.chat.picture_notice, kNoPictureNotice);
  fs::remove_all(dir);
}

TEST(AssistantPictures, PictureFilesAreKnownByTheirLastExtension) {
  for (const char* name : {"a.png", "shot.PNG", "/home/u/site.Jpeg", "scan.TIFF", "phone.heic", "x.y.webp"})
    EXPECT_TRUE(is_picture_file_name(name)) << name;
  // Near misses: `.png` has no name before its dot, `photos.png.zip` ends in another extension,
  // and in `pictures.png/notes` the dot belongs to the folder.
  for (const char* name : {"plan.dxf", ".png", "photos.png.zip", "png", "a.", "dir/", "..", "pictures.png/notes",
                           ""})
    EXPECT_FALSE(is_picture_file_name(name)) << name;
}

TEST(AssistantPictures, DropsGoToTheChatOnlyOverAFreshZone) {
  const fs::path dir = fs::temp_directory_path() / ("quodra_drops_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string png = (dir / "red.PNG").string(), dxf = (dir / "plan.dxf").string();
  std::ofstream(png, std::ios::binary).write(reinterpret_cast<const char*>(kTinyPng), sizeof kTinyPng);
  int main_toolkit = 0, floating_toolkit = 0;
  // The rectangle is given by its corners, not by a width and height: a pointer at x = 300 is on
  // its right edge and still inside, one at 301 is outside.
  const PictureDropZone zone{10, {100, 50, 300, 400}, &main_toolkit};
  auto at = [&](std::uint64_t frame, std::optional<dock::ScreenPoint> pointer) {
    return DropMoment{frame, pointer, &main_toolkit, true, 7};
  };
  struct Case {
    const char* what;
    std::optional<PictureDropZone> zone;
    DropMoment now;
    bool taken;
  };
  DropMoment off = at(10, dock::ScreenPoint{150, 60});
  off.takes_pictures = false;
  // Copied from `off`, so taking pictures has to be switched on again; after that the toolkit
  // context is its sole difference from a drop that is taken.
  DropMoment elsewhere = off;
  elsewhere.takes_pictures = true;
  elsewhere.toolkit = &floating_toolkit;
  // Each refused case breaks one condition and keeps the others, so a failure points at the
  // condition at fault. Frame 11 is one after the zone's frame 10 and counts; frame 12 does not.
  const Case cases[] = {
      {"inside, this frame", zone, at(10, dock::ScreenPoint{150, 60}), true},
      {"on the edge, the next frame", zone, at(11, dock::ScreenPoint{300, 400}), true},
      {"pointer unknown", zone, at(11, std::nullopt), true},
      {"zone two frames old", zone, at(12, dock::ScreenPoint{150, 60}), false},
      {"pointer outside", zone, at(10, dock::ScreenPoint{301, 60}), false},
      {"panel never shown", std::nullopt, at(10, std::nullopt), false},
      {"assistant takes no pictures", zone, off, false},
      {"zone of a floating window", zone, elsewhere, false},
      {"a floating window's drop onto its own zone", PictureDropZone{10, {100, 50, 300, 400}, &floating_toolkit},
       elsewhere, true},
  };
  for (const Case& c : cases) {
    AssistantChatState chat;
    const std::vector<std::string> rest = take_dropped_pictures(chat, c.zone, c.now, {png, dxf});
    if (c.taken) {
      EXPECT_EQ(rest, std::vector<std::string>{dxf}) << c.what;
      EXPECT_EQ(chat.pending_pictures.size(), 1u) << c.what;
    } else {
      // A drop the chat does not take comes back whole and in order, the picture included.
      EXPECT_EQ(rest, (std::vector<std::string>{png, dxf})) << c.what;
      EXPECT_TRUE(chat.pending_pictures.empty()) << c.what;
    }
  }

  // A picture the chat takes but its limits refuse is not opened as a drawing either.
  AssistantChatState chat;
  // With three pending, the first dropped picture fills the message and the other two are refused.
  // All three are still left out of the returned list, so just the drawing is opened.
  for (int i = 0; i < 3; ++i) add_picture_file(chat, 7, png);
  EXPECT_EQ(take_dropped_pictures(chat, zone, at(10, std::nullopt), {png, dxf, png, png}),
            std::vector<std::string>{dxf});
  EXPECT_EQ(chat.pending_pictures.size(), 4u);
  EXPECT_EQ(chat.picture_notice, kFourPendingNotice);
  chat.pending_pictures.clear();
  // Nothing is pending now, so the refusal comes from the chat's own count for drawing 7, which
  // `at` puts in every drop.
  chat.chats[7].pictures = kChatPictureLimit;
  EXPECT_TRUE(take_dropped_pictures(chat, zone, at(10, std::nullopt), {png}).empty());
  EXPECT_TRUE(chat.pending_pictures.empty());
  EXPECT_EQ(chat.picture_notice, kChatFullOfPictures);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace quodra::ui
