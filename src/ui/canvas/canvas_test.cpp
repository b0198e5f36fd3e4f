// The canvas widget frame by frame under a window-less toolkit: the wheel zooms about
// the pointer and two fingers about the point between them, a middle drag carries the
// drawing with the pointer, a middle double click fits the drawing, clicks select or
// give points, drags open windows.
#include <imgui.h>
#include <imgui_internal.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "doc/drawing.h"
#include "doc/drawing_lookup.h"
#include "doc/plot_style_binary.h"
#include "doc/plot_style_lookup.h"
#include "engine/canvas_input/canvas_input.h"
#include "engine/canvas_input/canvas_input_testing.h"
#include "engine/cmd/grip/hot_grip_command.h"
#include "engine/files/plot_style_folder.h"
#include "engine/files/settings_folder.h"
#include "engine/files/temp_dir_for_tests.h"
#include "engine/session/guarded_command.h"
#include "engine/session/lisp_hooks.h"
#include "engine/session/operations.h"

#include "engine/snap/osnap_modes.h"
#include "ui/canvas/canvas.h"
#include "ui/canvas/frame_paint.h"
#include "ui/look/paint_helpers.h"
#include "ui/cmdline/command_line.h"
#include "ui/dialogs/blocks/block_dialogs.h"
#include "ui/shell/app_state.h"
#include "ui/shell/keys.h"
#include "ui/shell/run_commands.h"

namespace quodra::ui {
namespace {

constexpr float kX = 0, kY = 20, kW = 1000, kH = 800;

// The wheel of the next frame in notches, as the desktop loop hands it over: the frame's
// wheel event, which the canvas reads, and the toolkit's sum of it, which scrolls the
// windows under the pointer.
void set_frame_wheel(AppState& app, float notches) {
  ImGui::GetIO().MouseWheel = notches;
  std::vector<RawEvent>& events = command_line_state(app).frame_events;
  std::erase_if(events, [](const RawEvent& e) { return std::holds_alternative<ScrollEvent>(e); });
  if (notches != 0) events.push_back(ScrollEvent{0, notches});
}

struct Canvas {
  std::unique_ptr<AppState> app = new_app_state(engine::new_session());

  Canvas() {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1000, 820);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    engine::new_drawing_document(app->session, false);
    frame();  // lays out and fits the (empty) drawing
  }
  ~Canvas() { ImGui::DestroyContext(); }

  engine::DocumentSlot& doc() { return *app->session.current_document(); }
  doc::Handle add_line(double x0, double y0, double x1, double y1) {
    doc::Drawing& d = doc::drawing_make_mut(doc().drawing);
    const doc::Handle h =
        *doc::add_entity(d, doc::Space::model(), doc::default_common(), doc::Line{{x0, y0, 0}, {x1, y1, 0}});
    ++doc().change_counter;
    return h;
  }
  void frame(float wheel = 0, float seconds = 1.0f / 60) {
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = seconds;
    set_frame_wheel(*app, wheel);
    ImGui::NewFrame();
    canvas_widget(*app, kX, kY, kW, kH);
    ImGui::Render();
  }
  void move(float x, float y) {
    ImGui::GetIO().MousePos = {x, y};
    frame();
  }
  void button(int b, bool down) {
    ImGui::GetIO().MouseDown[b] = down;
    frame();
  }
  void click(float x, float y, int b = 0) {
    move(x, y);
    button(b, true);
    button(b, false);
    frame(0, 1.0f);  // past the double-click time before the next click
  }
  WorldPoint under(float x, float y) { return screen_to_world(*canvas_state(*app).transform, x, y); }
  void double_click(float x, float y) {
    move(x, y);
    for (int i = 0; i < 2; ++i) {
      button(0, true);
      button(0, false);
    }
    frame(0, 1.0f);
  }
  void right_click(float x, float y) {
    move(x, y);
    button(1, true);
    button(1, false);
  }
  void press_tab() {
    command_line_state(*app).frame_events.push_back(KeyEvent{kKeyTab, 0, KeyRole::Tab, true, false, {}});
    frame();
  }
};

TEST(CanvasWidget, WheelZoomKeepsThePointUnderThePointer) {
  Canvas c;
  engine::store_layout_view(c.doc(), {0, 0}, 100);
  c.move(700, 300);
  const WorldPoint before = c.under(700, 300);
  c.frame(1.0f);  // one notch away from the user: zoom in
  const engine::SpaceView v = engine::current_view(c.doc());
  EXPECT_NEAR(v.height, 100 / wheel_zoom_factor(50, 60), 1e-9);
  c.frame();
  const WorldPoint after = c.under(700, 300);
  EXPECT_NEAR(after.x, before.x, 1e-9);
  EXPECT_NEAR(after.y, before.y, 1e-9);
}

// The expanded command history hides the drawing under it: the wheel there scrolls the
// history and leaves the view alone; beside it the wheel zooms as ever.
TEST(CanvasWidget, TheWheelOverTheExpandedHistoryScrollsIt) {
  Canvas c;
  for (int i = 0; i < 200; ++i) engine::session_echo(c.app->session, "line " + std::to_string(i));
  command_line_state(*c.app);  // installs the history toggle
  ASSERT_TRUE(run_command_from_ui(*c.app, "ui.toggle.history", base::JsonValue(nlohmann::json::object())));
  // The whole frame: the canvas, then the command line over it.
  const auto frame = [&](float wheel) {
    ImGuiIO& io = ImGui::GetIO();
    io.DeltaTime = 1.0f / 60;
    set_frame_wheel(*c.app, wheel);
    ImGui::NewFrame();
    canvas_widget(*c.app, kX, kY, kW, kH);
    CanvasPlace place;
    place.canvas = {kX, kY, kX + kW, kY + kH};
    command_line_panel(*c.app, place);
    ImGui::Render();
  };
  const auto list_scroll = [] {
    for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
      if (std::string_view(w->Name).find("cmd_history") != std::string_view::npos) return w->Scroll.y;
    return -1.0f;
  };
  for (int i = 0; i < 3; ++i) frame(0);
  const std::optional<CmdRect> r = command_line_state(*c.app).history_rect;
  ASSERT_TRUE(r);
  ImGui::GetIO().MousePos = {(r->min_x + r->max_x) / 2, (r->min_y + r->max_y) / 2};
  frame(0);
  const double height = engine::current_view(c.doc()).height;
  const float scrolled = list_scroll();
  ASSERT_GT(scrolled, 0);  // at the newest line, far from the top
  for (int i = 0; i < 3; ++i) frame(1.0f);
  frame(0);
  EXPECT_EQ(engine::current_view(c.doc()).height, height);
  EXPECT_LT(list_scroll(), scrolled);
  EXPECT_FALSE(command_line_state(*c.app).history_at_end);

  ImGui::GetIO().MousePos = {(r->min_x + r->max_x) / 2, r->min_y - 50};
  frame(0);
  frame(1.0f);
  EXPECT_LT(engine::current_view(c.doc()).height, height);
}

TEST(CanvasZoomInput, ATouchGestureStandsInForTheWheel) {
  const double nan = std::nan("");
  using E = std::vector<RawEvent>;
  const struct {
    const char* what;
    E events;
    double wheel, factor;
    std::optional<ScreenPoint> centre;
  } cases[] = {
      {"no gesture: the wheel", E{ScrollEvent{0, 1}}, 1.2, 1.2, std::nullopt},
      {"no gesture, no wheel", E{}, 1, 1, std::nullopt},
      {"a gesture replaces the wheel, about its centre", E{TouchZoomEvent{2, 10, 20}}, 1.2, 2, ScreenPoint{10, 20}},
      {"its steps multiply, about the last centre", E{TouchZoomEvent{2, 10, 20}, TouchZoomEvent{1.5, 30, 40}}, 1, 3,
       ScreenPoint{30, 40}},
      {"a centre that is no point: about the pointer", E{TouchZoomEvent{2, nan, 5}}, 1, 2, std::nullopt},
      {"a factor of 0 is no zoom", E{TouchZoomEvent{0, 10, 20}}, 1.2, 1, ScreenPoint{10, 20}},
      {"nor is one that is no number", E{TouchZoomEvent{nan, 10, 20}}, 1.2, 1, ScreenPoint{10, 20}},
      {"nor a wheel that is none", E{}, std::numeric_limits<double>::infinity(), 1, std::nullopt},
      {"a step within 0.0001 of 1 is none", E{TouchZoomEvent{1.00005, 10, 20}}, 1, 1, ScreenPoint{10, 20}},
  };
  for (const auto& c : cases) {
    const CanvasZoom z = canvas_zoom_input(c.events, c.wheel);
    EXPECT_DOUBLE_EQ(z.factor, c.factor) << c.what;
    EXPECT_EQ(z.centre, c.centre) << c.what;
  }
}

TEST(CanvasWidget, TwoFingersZoomAboutThePointBetweenThemOnTheCanvasOnly) {
  Canvas c;
  engine::store_layout_view(c.doc(), {0, 0}, 100);
  c.move(100, 100);  // the pointer is elsewhere: the gesture's centre stays put
  const WorldPoint before = c.under(600, 300);
  std::vector<RawEvent>& events = command_line_state(*c.app).frame_events;
  events = {TouchZoomEvent{1.25, 600, 300}, TouchZoomEvent{1.6, 600, 300}};
  c.frame();
  events.clear();
  EXPECT_NEAR(engine::current_view(c.doc()).height, 50, 1e-9);
  c.frame();
  const WorldPoint after = c.under(600, 300);
  EXPECT_NEAR(after.x, before.x, 1e-9);
  EXPECT_NEAR(after.y, before.y, 1e-9);
  // Between the fingers lies the menu bar over the canvas, not the drawing.
  events = {TouchZoomEvent{2, 600, 10}};
  c.frame();
  events.clear();
  EXPECT_NEAR(engine::current_view(c.doc()).height, 50, 1e-9);
}

TEST(CanvasWidget, MiddleDragCarriesTheDrawing) {
  Canvas c;
  engine::store_layout_view(c.doc(), {0, 0}, 100);
  c.move(500, 400);
  const WorldPoint grabbed = c.under(500, 400);
  c.button(2, true);
  for (int i = 1; i <= 5; ++i) c.move(500 + 30 * i, 400 - 10 * i);
  // Released, then moved on before the next frame: the drawing stays where it was let go.
  ImGui::GetIO().MousePos = {100, 100};
  c.button(2, false);
  const WorldPoint now = c.under(650, 350);
  EXPECT_NEAR(now.x, grabbed.x, 1e-9);
  EXPECT_NEAR(now.y, grabbed.y, 1e-9);
  // Once released, moving the pointer no longer pans.
  const engine::SpaceView v = engine::current_view(c.doc());
  c.move(300, 200);
  EXPECT_EQ(engine::current_view(c.doc()).center, v.center);
}

TEST(CanvasWidget, MiddleDoubleClickFitsTheDrawing) {
  Canvas c;
  c.add_line(1000, 1000, 1010, 1000);
  engine::store_layout_view(c.doc(), {0, 0}, 100);
  c.move(500, 400);
  c.button(2, true);
  c.button(2, false);
  c.button(2, true);
  c.button(2, false);
  EXPECT_NEAR(engine::current_view(c.doc()).center.x, 1005, 1e-6);
}

TEST(CanvasWidget, ClicksAndDragsSelect) {
  Canvas c;
  engine::store_layout_view(c.doc(), {0, 0}, 100);  // 8 points per unit, centre at (500, 420)
  const doc::Handle a = c.add_line(-10, 0, 10, 0);
  const doc::Handle b = c.add_line(20, 20, 30, 30);
  c.click(500, 420);
  EXPECT_EQ(c.doc().selection, std::vector<doc::Handle>{a});

  // A drag from right to left is a crossing: it takes the line it only touches.
  c.doc().selection.clear();
  c.move(700, 150);  // right of and above the second line's upper end
  c.button(0, true);
  c.move(680, 200);
  c.move(620, 250);  // over the middle of the second line, left of where the drag began
  const CanvasState& s = canvas_state(*c.app);
  ASSERT_TRUE(s.selection_window);
  EXPECT_TRUE(s.selection_window->crossing);
  c.button(0, false);
  EXPECT_EQ(c.doc().selection, std::vector<doc::Handle>{b});
  EXPECT_FALSE(c.app->session.window_corner);
}

TEST(CanvasWidget, AGripIsDraggedOrClickedThenClicked) {
  Canvas c;
  engine::store_layout_view(c.doc(), {0, 0}, 100);  // 8 points per unit, centre at (500, 420)
  engine::Session& s = c.app->session;
  s.settings.osmode = 0;
  const doc::Handle a = c.add_line(-10, 0, 10, 0);
  auto end_near = [&](double x, double y) {
    const geom::Vec3 b = (*doc::entity_by_handle(*c.doc().drawing, a))->kind.get_if<doc::Line>()->b;
    return std::hypot(b.x - x, b.y - y) < 1e-9;
  };
  c.doc().selection = {a};
  // Pressed on the end grip, dragged with the button held, let go: the end is there.
  c.move(580, 420);
  c.button(0, true);
  for (int i = 1; i <= 4; ++i) c.move(580 + 12 * i, 420 - 8 * i);  // to (16, 4)
  EXPECT_TRUE(s.running);  // the grip follows the pointer while the button is held
  c.button(0, false);
  EXPECT_FALSE(s.running);
  EXPECT_TRUE(end_near(16, 4));
  // Let go where it was pressed, it is a click: the grip is hot and the next click ends it.
  c.doc().selection = {a};
  c.click(628, 388);
  ASSERT_TRUE(s.running);
  EXPECT_EQ(s.running->name, "grip");
  EXPECT_TRUE(end_near(16, 4));
  c.click(604, 444);
  EXPECT_FALSE(s.running);
  EXPECT_TRUE(end_near(13, -3));
}

TEST(CanvasWidget, GripsAreHitAFewPointsPastTheirSquareInEverySpaceButNotOnLockedLayers) {
  Canvas c;
  doc::Drawing& d = doc::drawing_make_mut(c.doc().drawing);
  doc::Layer locked;
  locked.name = "Locked";
  locked.locked = true;
  d.layers.push_back(locked);
  doc::Common on_locked = doc::default_common();
  on_locked.layer = "locked";  // layer names match without regard to case
  const std::string sheet = d.layouts.at(0).name;
  const doc::Handle paper = *doc::add_entity(d, doc::Space::paper(sheet), doc::default_common(), doc::Line{{0, 0, 0}, {5, 0, 0}});
  const doc::Handle pline = *doc::add_entity(d, doc::Space::model(), doc::default_common(),
                                             doc::LwPolyline{{{{0, 10}}, {{10, 10}}}, false});
  const doc::Handle frozen = *doc::add_entity(d, doc::Space::model(), on_locked, doc::Line{{0, 20, 0}, {5, 20, 0}});
  ++c.doc().change_counter;
  c.app->session.settings.gripsize = 5;
  // 10 points per unit, the drawing's origin at (100, 300).
  const CanvasTransform t{0, 0, 400, 400, 10, 10, 10, 0};
  auto hit = [&](doc::Handle h, float x, float y) {
    c.doc().selection = {h};
    return grip_at_point(*c.app, t, {x, y});
  };
  // The paper-space line's end grip at (150, 300): 5 points of square and 3 more.
  EXPECT_EQ(hit(paper, 158, 297), (std::pair{paper, std::size_t(2)}));
  EXPECT_FALSE(hit(paper, 159, 300));
  // A polyline segment's midpoint grip at (150, 200) is half the size.
  EXPECT_EQ(hit(pline, 155.5f, 200), (std::pair{pline, std::size_t(1)}));
  EXPECT_FALSE(hit(pline, 156, 200));
  EXPECT_FALSE(hit(frozen, 150, 100));
}

TEST(CanvasWidget, ShiftClickedGripsAreHotAndTheNextClickEditsFromAllOfThem) {
  Canvas c;
  engine::store_layout_view(c.doc(), {0, 0}, 100);  // 8 points per unit, centre at (500, 420)
  engine::Session& s = c.app->session;
  s.settings.osmode = 0;
  const doc::Handle a = c.add_line(-10, 0, 10, 0);  // grips at 420, 500 and 580 across
  c.doc().selection = {a};
  const std::pair start{a, std::size_t(0)}, end{a, std::size_t(2)}, mid{a, std::size_t(1)};
  auto hot_grips = [](engine::Session& s) {
    auto* grip = dynamic_cast<engine::HotGripCommand*>(engine::unguarded_command(s.running->command.get()));
    return grip ? grip->hot_grips() : std::vector<engine::GripRef>{};
  };
  auto shift_click = [&](float x) {
    ImGui::GetIO().KeyShift = true;
    c.click(x, 420);
    ImGui::GetIO().KeyShift = false;
  };
  shift_click(420);
  shift_click(580);
  shift_click(500);
  shift_click(500);  // a second Shift-click makes it cold again
  EXPECT_FALSE(s.running);
  EXPECT_EQ(canvas_state(*c.app).hot_grips, (std::vector{start, end}));
  c.click(580, 420);  // a hot grip: it leads, the others stay hot
  ASSERT_TRUE(s.running);
  EXPECT_EQ(hot_grips(s), (std::vector{end, start}));
  engine::cancel_command(s);
  c.doc().selection = {a};
  c.click(500, 420);  // a cold grip: alone
  ASSERT_TRUE(s.running);
  EXPECT_EQ(hot_grips(s), (std::vector{mid}));
}

// Whether this frame painted a grip square (their outline colour is theirs alone).
bool grips_painted() {
  const ImDrawData* data = ImGui::GetDrawData();
  for (int l = 0; data && l < data->CmdListsCount; ++l)
    for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer)
      if (v.col == packed(kGripOutline)) return true;
  return false;
}

engine::Prompt waiting_point_prompt(engine::Session&) {
  engine::Prompt p;
  p.text = "Point: ";
  p.point = true;
  return p;
}

TEST(CanvasWidget, AWaitingLispPointRequestHidesTheSelectionsGrips) {
  Canvas c;
  engine::store_layout_view(c.doc(), {0, 0}, 100);
  c.doc().selection = {c.add_line(-10, 0, 10, 0)};
  c.move(300, 300);
  EXPECT_TRUE(grips_painted());
  const engine::LispWaitHooks saved = engine::lisp_wait_hooks();
  engine::LispWaitHooks hooks = saved;
  hooks.prompt = [](engine::Session& s) -> std::optional<engine::Prompt> { return waiting_point_prompt(s); };
  engine::set_lisp_wait_hooks(hooks);
  c.move(310, 300);
  const bool shown_while_waiting = grips_painted();
  engine::set_lisp_wait_hooks(saved);
  EXPECT_FALSE(shown_while_waiting);
}

TEST(CanvasWidget, AClickOffTheCanvasOrOnTheViewLabelOpensAndLeavesNoWindow) {
  Canvas c;
  engine::store_layout_view(c.doc(), {0, 0}, 100);
  engine::Session& s = c.app->session;
  c.click(kX + 45, kY + 14);  // on the view label's "Top"
  EXPECT_FALSE(s.window_corner);
  for (const ScreenPoint off : {ScreenPoint{500, 10}, ScreenPoint{kX + 45, kY + 14}}) {
    c.click(800, 700);  // empty canvas opens a window
    ASSERT_TRUE(s.window_corner);
    c.click(off.x, off.y);
    EXPECT_FALSE(s.window_corner) << off.x << "," << off.y;
  }
}

TEST(CanvasWidget, ClicksGivePointsToTheRunningCommand) {
  Canvas c;
  engine::store_layout_view(c.doc(), {0, 0}, 100);
  c.app->session.settings.osmode = 0;
  ASSERT_TRUE(engine::start_command(c.app->session, "line"));
  const std::size_t before = c.doc().drawing->model.count();
  c.click(500, 420);  // (0, 0)
  c.click(580, 340);  // (10, 10)
  EXPECT_EQ(c.doc().drawing->model.count(), before + 1);
  // A press dragged beyond 16 points gives its point at the press.
  c.move(500, 420);
  c.button(0, true);
  c.move(510, 420);  // 10 points: still a click
  EXPECT_EQ(c.doc().drawing->model.count(), before + 1);
  c.move(520, 420);
  EXPECT_EQ(c.doc().drawing->model.count(), before + 2);
  c.button(0, false);
}

// A page setup that shows plot styles colours the canvas by its table wherever the name
// resolves: a built-in table, one of the plot styles folder, or the drawing's own.
TEST(CanvasWidget, ShownPlotStylesColourTheDrawingByTheirTableWhereverItLives) {
  engine::TempDir settings;
  engine::store_settings_folder(settings.path);
  std::filesystem::create_directories(settings.path / "plotstyles");
  {
    std::ofstream out(settings.path / "plotstyles" / "Office.CTB", std::ios::binary);
    const auto bytes = doc::write_ctb_stb(*doc::builtin_plot_style_table("monochrome.ctb")).bytes;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  engine::clear_plot_style_cache();
  Canvas c;
  engine::store_layout_view(c.doc(), {0, 0}, 100);
  doc::Common red = doc::default_common();
  red.color = doc::Color::index(1);
  (void)doc::add_entity(doc::drawing_make_mut(c.doc().drawing), doc::Space::model(), red, doc::Circle{{0, 0, 0}, 10});
  ++c.doc().change_counter;
  ASSERT_TRUE(run_command_from_ui(*c.app, "stylesmanager",
                                  nlohmann::json{{"action", "new"}, {"name", "mono2.ctb"}, {"from", "monochrome.ctb"}}));
  // The painted vertices of the drawing in pure red and in pure black.
  const auto painted = [&] {
    c.frame();
    std::pair<int, int> red_black{0, 0};
    const ImDrawData* data = ImGui::GetDrawData();
    for (int i = 0; i < data->CmdListsCount; ++i)
      for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer) {
        if ((v.col & 0xFFFFFF) == 0x0000FF) ++red_black.first;
        if ((v.col & 0xFFFFFF) == 0 && (v.col >> 24) != 0) ++red_black.second;
      }
    return red_black;
  };
  const auto [red_before, black_before] = painted();
  ASSERT_GT(red_before, 0);
  for (const char* table : {"monochrome.ctb", "office.ctb", "mono2.ctb"}) {
    ASSERT_TRUE(run_command_from_ui(*c.app, "pagesetup",
                                    nlohmann::json{{"layout", "Model"}, {"plotStyleTable", table},
                                                   {"displayPlotStyles", true}}));
    const auto [r, black] = painted();
    EXPECT_EQ(r, 0) << table;
    EXPECT_GT(black, black_before) << table;
  }
  engine::store_settings_folder(std::nullopt);
  engine::clear_plot_style_cache();
}

// The rubber band of a line drawn with a heavy current lineweight shows that weight
// while the drawing shows lineweights, and the thinnest line while it does not.
TEST(CanvasWidget, ThePreviewShowsItsLineweightAsTheDrawingDoes) {
  Canvas c;
  engine::store_layout_view(c.doc(), {0, 0}, 100);
  c.app->session.settings.osmode = 0;
  ASSERT_TRUE(run_command_from_ui(*c.app, "setvar", nlohmann::json{{"name", "CELWEIGHT"}, {"value", 100}}));
  // How thick the band from (500, 300) to (580, 380) is drawn at its start, well away
  // from the crosshair through the pointer at its end (its smoothing fringe included).
  const auto band_thickness = [&](bool lwdisplay) {
    c.app->session.settings.lwdisplay = lwdisplay;
    c.click(500, 300);
    c.move(580, 380);
    float reach = 0;
    const ImDrawData* data = ImGui::GetDrawData();
    for (int i = 0; i < data->CmdListsCount; ++i)
      for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer)
        if (std::hypot(v.pos.x - 500, v.pos.y - 300) < 10)
          reach = std::max(reach, std::fabs((v.pos.x - 500) - (v.pos.y - 300)) / std::sqrt(2.0f));
    engine::cancel_command(c.app->session);
    return 2 * reach;
  };
  ASSERT_TRUE(engine::start_command(c.app->session, "line"));
  const float heavy = band_thickness(true);  // 1 mm at 3.78 points a millimetre
  ASSERT_TRUE(engine::start_command(c.app->session, "line"));
  const float thin = band_thickness(false);  // the thinnest line, 1 point
  EXPECT_GT(heavy, thin + 1.0f) << heavy << " " << thin;
}

TEST(CanvasWidget, ADoubleClickOnALayoutEntersAViewportAndOnThePaperLeavesIt) {
  Canvas c;
  const nlohmann::json viewport{{"p1", {0, 0}}, {"p2", {40, 40}}};
  ASSERT_TRUE(run_command_from_ui(*c.app, "layout.set", base::JsonValue(nlohmann::json{{"name", "Layout1"}})));
  ASSERT_TRUE(run_command_from_ui(*c.app, "mview", base::JsonValue(viewport)));
  engine::store_layout_view(c.doc(), {60, 20}, 100);
  c.frame();
  // Where the sheet points (20, 20), in the viewport, and (90, 20), on the paper beside
  // it, are shown; through the viewport the canvas shows model space over the same spots.
  const ScreenPoint inside = world_to_screen(*canvas_state(*c.app).transform, 20, 20);
  const ScreenPoint outside = world_to_screen(*canvas_state(*c.app).transform, 90, 20);
  c.double_click(inside.x, inside.y);
  ASSERT_TRUE(c.doc().active_viewport_handle);
  const doc::Handle entered = *c.doc().active_viewport_handle;
  c.double_click(inside.x, inside.y);  // inside the active viewport: it stays
  EXPECT_EQ(c.doc().active_viewport_handle, entered);
  c.double_click(outside.x, outside.y);  // on the paper outside it: back to the paper
  EXPECT_FALSE(c.doc().active_viewport_handle);
  c.double_click(outside.x, outside.y);  // on the paper again: nothing to switch
  EXPECT_FALSE(c.doc().active_viewport_handle);
  EXPECT_EQ(c.doc().current_layout, "Layout1");
}

TEST(CanvasWidget, NothingWhileTheAssistantWorks) {
  Canvas c;
  engine::store_layout_view(c.doc(), {0, 0}, 100);
  const doc::Handle a = c.add_line(-10, 0, 10, 0);
  c.app->assistant_turn = AssistantTurn{c.doc().id, false};
  c.click(500, 420);
  EXPECT_TRUE(c.doc().selection.empty());
  EXPECT_FALSE(canvas_state(*c.app).cursor_point);
  c.app->inside_control_request = true;  // a control request's click still counts
  c.click(500, 420);
  EXPECT_EQ(c.doc().selection, std::vector<doc::Handle>{a});
}

TEST(CanvasWidget, DoubleClickOnATextOpensTheTextEditor) {
  Canvas c;
  engine::store_layout_view(c.doc(), {0, 0}, 100);  // 8 points per unit, centre at (500, 420)
  doc::Drawing& d = doc::drawing_make_mut(c.doc().drawing);
  doc::Text text;
  text.insert = {0, 0, 0};
  text.height = 2;
  text.value = "NOTE";
  (void)*doc::add_entity(d, doc::Space::model(), doc::default_common(), text);
  ++c.doc().change_counter;
  c.double_click(504, 412);  // on the first letter
  ASSERT_TRUE(c.app->session.running);
  EXPECT_EQ(c.app->session.running->name, "textedit");
  EXPECT_EQ(engine::active_prompt(c.app->session)->text, "Enter new text");
  engine::cancel_command(c.app->session);

  // With DBLCLKEDIT off, or on empty canvas, nothing starts and no window stays open.
  c.app->session.settings.dblclkedit = false;
  c.double_click(504, 412);
  EXPECT_FALSE(c.app->session.running);
  c.app->session.settings.dblclkedit = true;
  c.double_click(800, 700);
  EXPECT_FALSE(c.app->session.running);
  EXPECT_FALSE(c.app->session.window_corner);
}

// A block reference opens the attribute editor on itself when it has attributes to edit,
// else the block editor: through its dialog, on this block, when the dialog lists it.
TEST(CanvasWidget, DoubleClickOnABlockReferenceOpensItsEditor) {
  Canvas c;
  std::vector<std::string> asked;
  c.app->services.ui_command = [&](AppState&, std::string_view id, const base::JsonValue&) {
    asked.emplace_back(id);
    // The dialog host's part: here it only records that the dialog was asked for.
    return id == "bedit" ? UiCommandResult{UiCommandResult::Kind::Done, {}} : UiCommandResult{};
  };
  c.app->services.edit_block_in_dialog = edit_block_in_dialog;
  engine::store_layout_view(c.doc(), {0, 0}, 100);  // 8 points per unit, centre at (500, 420)
  auto reference = [&](const std::string& block, double y, bool editable) {
    doc::Drawing& d = doc::drawing_make_mut(c.doc().drawing);
    if (!d.blocks.count(block)) {
      doc::BlockDefinition b = doc::new_block_definition(block);
      b.anonymous = block.starts_with('*');
      doc::store_upsert_entity(b.entities, doc::Entity{*doc::take_handle(d), doc::default_common(),
                                                       doc::Line{{0, 0, 0}, {10, 0, 0}}});
      d.blocks[block] = std::make_shared<const doc::BlockDefinition>(std::move(b));
    }
    doc::Insert insert;
    insert.block = block;
    insert.insert = {0, y, 0};
    doc::Attrib a;
    a.tag = "TAG";
    a.constant = !editable;
    a.text.insert = {0, y, 0};  // attributes are placed in the drawing, not in the block
    insert.attribs.push_back(a);
    const doc::Handle h = *doc::add_entity(d, doc::Space::model(), doc::default_common(), insert);
    ++c.doc().change_counter;
    return h;
  };
  const doc::Handle fixed = reference("Door", 0, false);
  const doc::Handle anonymous = reference("*U3", -20, false);
  reference("Tag", 20, true);

  // Attributes all constant: the dialog, on this block (as the drawing spells it).
  block_dialogs(*c.app).block_name_input = "Other";
  engine::set_selection(c.app->session, {fixed});
  c.double_click(570, 420);
  EXPECT_EQ(asked, std::vector<std::string>{"bedit"});
  EXPECT_EQ(block_dialogs(*c.app).block_name_input, "Door");
  EXPECT_TRUE(c.doc().selection.empty());
  // An anonymous block, which the dialog does not list: the command on the reference.
  asked.clear();
  c.double_click(570, 580);
  EXPECT_EQ(asked, std::vector<std::string>{"bedit"});
  EXPECT_EQ(c.doc().selection, std::vector<doc::Handle>{anonymous});
  // Attributes to edit: the attribute editor, given the reference itself.
  asked.clear();
  c.double_click(570, 260);
  ASSERT_TRUE(c.app->session.running);
  EXPECT_EQ(c.app->session.running->name, "attedit");
  engine::cancel_command(c.app->session);

  // While a reference is edited in place, only the working set's references answer.
  doc::ReferenceEdit in_place;
  in_place.block_name = "Door";
  in_place.reference = fixed;
  doc::drawing_make_mut(c.doc().drawing).reference_edit = in_place;
  ++c.doc().change_counter;
  asked.clear();
  for (float y : {420.0f, 260.0f}) c.double_click(570, y);
  EXPECT_TRUE(asked.empty());
  EXPECT_FALSE(c.app->session.running);
}

TEST(CanvasWidget, ShortRightClickIsEnterWhileACommandRuns) {
  Canvas c;
  engine::store_layout_view(c.doc(), {0, 0}, 100);
  c.app->session.settings.osmode = 0;
  ASSERT_TRUE(engine::start_command(c.app->session, "line"));
  c.click(500, 420);
  c.click(580, 340);
  ASSERT_TRUE(c.app->session.running);
  c.right_click(600, 300);
  EXPECT_FALSE(c.app->session.running);
  // With Shift the right click is the object snap menu's, not Enter.
  ASSERT_TRUE(engine::start_command(c.app->session, "line"));
  c.click(500, 420);
  ImGui::GetIO().KeyShift = true;
  c.right_click(600, 300);
  ImGui::GetIO().KeyShift = false;
  c.frame();
  EXPECT_TRUE(c.app->session.running);
  engine::cancel_command(c.app->session);
  // Idle, a right click changes nothing.
  const std::size_t count = c.doc().drawing->model.count();
  c.right_click(600, 300);
  EXPECT_FALSE(c.app->session.running);
  EXPECT_EQ(c.doc().drawing->model.count(), count);
}

TEST(CanvasWidget, RealtimePanShowsTheHand) {
  Canvas c;
  engine::store_layout_view(c.doc(), {0, 0}, 100);
  engine::testing::run_prompt(
      c.app->session, c.doc(), "pan",
      engine::new_prompt("Drag to move the view; press Esc or Enter to exit, or right-click for options", true, false,
                         false, false, true));
  ASSERT_TRUE(engine::realtime_pan_mode(c.app->session));
  c.move(300, 300);
  EXPECT_EQ(canvas_state(*c.app).last_hand, (ScreenPoint{300, 300}));
}

TEST(CanvasWidget, HoverFindsTheObjectUnderThePointerOncePerMove) {
  Canvas c;
  engine::store_layout_view(c.doc(), {0, 0}, 100);
  const doc::Handle a = c.add_line(-10, 0, 10, 0);
  c.move(520, 420);
  EXPECT_EQ(canvas_state(*c.app).hover.handle, a);
  // A resting pointer is not probed again: the answer stays until it moves.
  doc::remove_entity_by_handle(doc::drawing_make_mut(c.doc().drawing), a);
  ++c.doc().change_counter;
  c.frame();
  EXPECT_EQ(canvas_state(*c.app).hover.handle, a);
  c.move(521, 420);
  EXPECT_FALSE(canvas_state(*c.app).hover.handle);
  // Not while SELECTIONPREVIEW leaves the idle canvas out.
  const doc::Handle b = c.add_line(-10, 0, 10, 0);
  c.app->session.settings.selectionpreview = 2;
  c.move(522, 420);
  EXPECT_FALSE(canvas_state(*c.app).hover.handle);
  c.app->session.settings.selectionpreview = 3;
  c.move(523, 420);
  EXPECT_EQ(canvas_state(*c.app).hover.handle, b);
}

TEST(CanvasWidget, TabCyclesTheSnapAndTheClickTakesTheShownOne) {
  Canvas c;
  engine::store_layout_view(c.doc(), {0, 0}, 100);
  c.add_line(0, 0, 10, 0);
  c.add_line(0, 0, 0, 10);
  engine::Session& s = c.app->session;
  s.settings.osmode = engine::kOsnapEnd | engine::kOsnapMid | engine::kOsnapIntersection | engine::kOsnapNearest;
  s.settings.otrack = false;
  const CanvasState& cs = canvas_state(*c.app);
  c.move(502, 419);  // a quarter unit right of the corner
  EXPECT_EQ(cs.snap_marker.where, engine::SnapWhere::None);  // nothing snaps without a point prompt
  ASSERT_TRUE(engine::start_command(s, "line"));
  c.move(503, 419);
  c.move(502, 419);
  ASSERT_NE(cs.snap_marker.where, engine::SnapWhere::None);
  const engine::SnapResult running = cs.snap_marker;
  c.press_tab();
  EXPECT_TRUE(command_line_state(*c.app).frame_events.empty());  // the command line never sees it
  const engine::SnapResult second = cs.snap_marker;
  EXPECT_TRUE(second.mode != running.mode || second.point != running.point);
  c.frame();  // the cycle holds while the pointer rests
  EXPECT_EQ(cs.snap_marker.point, second.point);
  EXPECT_EQ(cs.snap_marker.mode, second.mode);
  // Moving beyond the aperture ends the cycle.
  c.move(560, 419);
  c.move(502, 419);
  EXPECT_EQ(cs.snap_marker.mode, running.mode);
  EXPECT_EQ(cs.snap_marker.point, running.point);
}

// A typed point takes what it leaves out from the snapped cursor point, magnet or not,
// both in the preview and on Enter; the snap marker itself gives way to the typed point.
TEST(CanvasWidget, ATypedPointTakesTheRestFromTheSnappedCursor) {
  struct Case {
    const char* name;
    std::uint32_t autosnap;
    float x, y;  // the pointer
    bool snaps;  // onto the line's end (15, 10)
  } cases[] = {
      {"magnet", 39, 702, 419, true},
      {"no magnet", 37, 702, 419, true},
      {"nothing near", 39, 600, 300, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Canvas c;
    engine::store_layout_view(c.doc(), {10, 10}, 20);  // 40 points a unit, (10, 10) at (500, 420)
    c.add_line(10, 10, 15, 10);
    engine::Session& s = c.app->session;
    s.settings.osmode = engine::kOsnapEnd;
    s.settings.otrack = false;
    s.settings.autosnap = k.autosnap;
    // The whole frame: the canvas, then the command line over it, as the window runs them.
    const auto frame = [&] {
      ImGui::GetIO().MousePos = {k.x, k.y};
      ImGui::NewFrame();
      canvas_widget(*c.app, kX, kY, kW, kH);
      const CanvasTransform& t = *canvas_state(*c.app).transform;
      CanvasPlace place;
      place.canvas = {kX, kY, kX + kW, kY + kH};
      place.cursor = std::pair{k.x, k.y};
      place.view = CanvasView{{t.center_x, t.center_y}, t.scale, t.twist, CmdRect{t.min_x, t.min_y, t.max_x, t.max_y}};
      command_line_panel(*c.app, place);
      ImGui::Render();
    };
    command_line_type(*c.app, "line 0,3 ");
    frame();
    frame();
    const CanvasState& cs = canvas_state(*c.app);
    EXPECT_EQ(cs.snap_marker.where != engine::SnapWhere::None, k.snaps);
    const double pointer_y = c.under(k.x, k.y).y;
    const double y = k.snaps ? 10 : pointer_y;
    command_line_type(*c.app, "12,");
    frame();
    EXPECT_EQ(cs.snap_marker.where, engine::SnapWhere::None);
    ASSERT_TRUE(cs.cursor_point);
    EXPECT_EQ(cs.cursor_point->x, 12);
    EXPECT_NEAR(cs.cursor_point->y, y, 1e-9);
    ASSERT_TRUE(command_line_press(*c.app, "enter"));
    std::optional<doc::Line> drawn;
    c.doc().drawing->model.for_each([&](const doc::Entity& e) {
      if (const auto* l = e.kind.get_if<doc::Line>(); l && l->a.y == 3) drawn = *l;
    });
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->b.x, 12);
    EXPECT_NEAR(drawn->b.y, y, 1e-9);
  }
}

TEST(CanvasWidget, CyclingBadgeShowsWhereObjectsOverlapUnderThePickBox) {
  Canvas c;
  engine::store_layout_view(c.doc(), {0, 0}, 100);  // 8 points a unit, (0, 0) at (500, 420)
  c.add_line(-10, 0, 10, 0);
  c.add_line(-10, 0.01, 10, 0.01);  // lying on the first
  c.add_line(-10, 20, 10, 20);
  engine::Session& s = c.app->session;
  const CanvasState& cs = canvas_state(*c.app);
  struct Case {
    float x, y;
    bool cycling;
    std::uint8_t display;
    bool shown;
  };
  const Case cases[] = {{520, 420, true, 2, true},  {521, 420, false, 2, false}, {522, 420, true, 0, false},
                        {520, 260, true, 2, false}, {540, 300, true, 2, false}};  // one line; none
  for (const Case& k : cases) {
    s.settings.selectionCycling = k.cycling;
    s.settings.selectionCyclingDisplay = k.display;
    c.move(k.x, k.y);
    EXPECT_EQ(cs.cycling_badge.shown, k.shown) << k.x << "," << k.y;
  }
  // Looked up again only when the pointer moves; leaving the canvas clears it.
  c.move(523, 420);
  ASSERT_TRUE(cs.cycling_badge.shown);
  s.settings.selectionCycling = false;
  c.frame();
  EXPECT_TRUE(cs.cycling_badge.shown);
  c.move(500, 900);
  EXPECT_FALSE(cs.cycling_badge.shown);
}

}  // namespace
}  // namespace quodra::ui
