// Font settings: cleaning names, the fallback list and clearing with ".".
#include "text/font_settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

namespace quodra::text {
namespace {

// These tests write settings through the public setters and compare what the getters return. The
// settings outlive a single test, so each test declares a SettingsGuard first, and its destructor
// clears both values on leaving. The environment test also sets process variables, which the guard
// does not touch.
struct SettingsGuard {
  ~SettingsGuard() {
    set_font_alt("");
    set_font_fallback("");
  }
};

TEST(FontSettings, AltIsCleanedAndCutByCharacters) {
  SettingsGuard guard;
  set_font_alt("  Arial \t");
  EXPECT_EQ(font_alt_setting(), "Arial");
  set_font_alt(" . ");
  EXPECT_EQ(font_alt_setting(), "");
  set_font_alt(std::string(300, 'x'));
  EXPECT_EQ(font_alt_setting().size(), 255u);
  std::string greek;
  for (int i = 0; i < 300; ++i) greek += "\xce\xb1";  // α, two bytes each
  set_font_alt(greek);
  // 255 letters of two bytes make 510 bytes, so the limit counts characters, not bytes.
  EXPECT_EQ(font_alt_setting().size(), 510u);
  set_font_alt("\xe3\x80\x80times.ttf\xe3\x80\x80");  // ideographic spaces trimmed
  EXPECT_EQ(font_alt_setting(), "times.ttf");
}

TEST(FontSettings, FallbackListSplitsCleansAndCaps) {
  SettingsGuard guard;
  struct Case { const char* in; const char* out; };
  // The first input splits into four pieces; the empty one and " . " both clean to nothing,
  // leaving two names.
  for (const Case& c : {Case{"  Noto Sans  ,, . ;Arial", "Noto Sans, Arial"},
                        Case{"a,,b;c", "a, b, c"},
                        Case{"", ""},
                        Case{" , ; ", ""},
                        Case{".", ""},
                        Case{"x.ttf", "x.ttf"}}) {
    set_font_fallback(c.in);
    EXPECT_EQ(font_fallback_setting(), c.out) << c.in;
  }
  std::string many;
  // Makes f0 to f16; sixteen are kept from the front, so f16 is dropped and f15 ends the list.
  for (int i = 0; i < 17; ++i) many += "f" + std::to_string(i) + ",";
  set_font_fallback(many);
  EXPECT_EQ(font_settings_snapshot().font_fallback.size(), 16u);
  EXPECT_EQ(font_settings_snapshot().font_fallback.back(), "f15");
}

}  // namespace
}  // namespace quodra::text

namespace quodra::text {
namespace {

TEST(FontSettings, EnvironmentAtStartUp) {
  SettingsGuard guard;
  setenv("VANTEL_FONTALT", "  DejaVu Sans ", 1);
  setenv("VANTEL_FONTFALLBACK", "DejaVu Serif;WenQuanYi Micro Hei", 1);
  apply_font_settings_from_environment();
  EXPECT_EQ(font_alt_setting(), "DejaVu Sans");
  EXPECT_EQ(font_fallback_setting(), "DejaVu Serif, WenQuanYi Micro Hei");
  setenv("VANTEL_FONTALT", "   ", 1);
  unsetenv("VANTEL_FONTFALLBACK");
  apply_font_settings_from_environment();
  EXPECT_EQ(font_alt_setting(), "Arial");
  EXPECT_EQ(font_fallback_setting(), "DejaVu Serif, WenQuanYi Micro Hei");  // left as it was
  // Neither byte can occur in valid UTF-8, so decoding yields U+FFFD although the raw text does
  // not spell that character, and the default is used.
  setenv("VANTEL_FONTALT", "\xff\xfe", 1);
  apply_font_settings_from_environment();
  EXPECT_EQ(font_alt_setting(), "Arial");
  // Removed by hand so that the value does not leak into later code in this process.
  unsetenv("VANTEL_FONTALT");
}

}  // namespace
}  // namespace quodra::text
