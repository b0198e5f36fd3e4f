#include "ui/statusbar/toggle_popup.h"

#include <gtest/gtest.h>

namespace quodra::ui {
namespace {

TEST(TogglePopup, WhatKeepsItOpen) {
  const dock::ScreenRect popup{100, 100, 200, 300}, button{100, 80, 120, 100};
  auto frame = [&](std::optional<dock::ScreenPoint> press) {
    TogglePopupFrame f;
    f.shown = true;
    f.popup = popup;
    f.button = button;
    f.press = press;
    return f;
  };
  struct Case {
    const char* what;
    TogglePopupFrame f;
    bool open;
  } cases[] = {
      {"no press", frame(std::nullopt), true},
      {"press inside", frame(dock::ScreenPoint{150, 150}), true},
      {"press on the popup's edge", frame(dock::ScreenPoint{200, 300}), true},
      {"press on the button", frame(dock::ScreenPoint{110, 90}), true},
      {"press on the canvas", frame(dock::ScreenPoint{500, 500}), false},
      {"not shown", [&] { auto f = frame(std::nullopt); f.shown = false; return f; }(), false},
      {"close asked", [&] { auto f = frame(std::nullopt); f.close_requested = true; return f; }(), false},
      {"escape inside", [&] { auto f = frame(dock::ScreenPoint{150, 150}); f.escape = true; return f; }(), false},
      {"press on a floating window",
       [&] { auto f = frame(dock::ScreenPoint{500, 500}); f.press_on_floating_window = true; return f; }(), true},
  };
  for (const Case& c : cases) EXPECT_EQ(toggle_popup_stays_open(c.f), c.open) << c.what;
}

}  // namespace
}  // namespace quodra::ui
