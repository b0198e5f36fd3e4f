#include "ui/shell/window_keys.h"

#include <SDL_scancode.h>
#include <gtest/gtest.h>

#include "ui/shell/keys.h"

namespace quodra::ui {
namespace {

// The keys whose numbers do not run alongside in the two numberings, and the ends of
// the runs that do.
TEST(WindowKeys, KeysAndScancodesMatchByPlace) {
  const struct {
    int key;
    SDL_Scancode scancode;
  } cases[] = {
      {kKeyA, SDL_SCANCODE_A},         {kKeyZ, SDL_SCANCODE_Z},           {kKey1, SDL_SCANCODE_1},
      {kKey9, SDL_SCANCODE_9},         {kKey0, SDL_SCANCODE_0},           {kKeyF1, SDL_SCANCODE_F1},
      {kKeyF12, SDL_SCANCODE_F12},     {kKeyF13, SDL_SCANCODE_F13},       {kKeyKp0, SDL_SCANCODE_KP_0},
      {kKeyKp9, SDL_SCANCODE_KP_9},    {kKeyEnter, SDL_SCANCODE_RETURN},  {kKeyKpEnter, SDL_SCANCODE_KP_ENTER},
      {kKeyEqual, SDL_SCANCODE_EQUALS}, {kKeyMenu, SDL_SCANCODE_APPLICATION}, {kKeyRightSuper, SDL_SCANCODE_RGUI},
      {kKeyGraveAccent, SDL_SCANCODE_GRAVE},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(scancode_of_key(c.key), int(c.scancode)) << c.key;
    EXPECT_EQ(key_of_scancode(int(c.scancode)), c.key) << c.key;
  }
}

// Every code the program has goes to a scancode that comes back as the same code; what
// either side lacks is 0, also for numbers out of range.
TEST(WindowKeys, EveryKeyGoesAndComesBack) {
  int mapped = 0;
  for (int key = 0; key < kKeyCodeCount; ++key) {
    const int scancode = scancode_of_key(key);
    if (scancode == 0) continue;
    ++mapped;
    EXPECT_EQ(key_of_scancode(scancode), key) << key;
  }
  EXPECT_GE(mapped, 115);
  for (int outside : {-1, 0, kKeyCodeCount, 100000}) EXPECT_EQ(scancode_of_key(outside), 0) << outside;
  for (int outside : {-1, 0, kScancodeCount, int(SDL_SCANCODE_NONUSHASH)}) EXPECT_EQ(key_of_scancode(outside), 0) << outside;
}

}  // namespace
}  // namespace quodra::ui
