// The texts of the recovery rows.
#include "ui/documents/recovery_rows.h"

#include <gtest/gtest.h>

namespace quodra::ui {
namespace {

TEST(RecoveryRows, AgeOfACopy) {
  const std::uint64_t now = 1'000'000;
  // The ages sit on both sides of each change of wording, such as 3599 and 3600. Division drops
  // the remainder: 900000 / 86400 is 10.4, shown as 10 days.
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "just now"},         {59, "just now"},      {60, "1 min ago"},         {3599, "59 min ago"},
      {3600, "1 h ago"},       {86399, "23 h ago"},   {86400, "1 day ago"},      {172799, "1 day ago"},
      {172800, "2 days ago"},  {900000, "10 days ago"},
  };
  for (const auto& [age, text] : cases) EXPECT_EQ(relative_time_text(now, now - age), text) << age;
  EXPECT_EQ(relative_time_text(now, now + 5000), "just now");  // saved ahead of the clock
}

TEST(RecoveryRows, UtcTimeSizeAndTimeCell) {
  EXPECT_EQ(utc_date_time_text(0), "1970-01-01 00:00");
  // Month, day, hour and minute are all single digits here, which checks the zero padding.
  EXPECT_EQ(utc_date_time_text(1741338300), "2025-03-07 09:05");
  // A century year is a leap year only when 400 divides it, so 2000 has this day.
  EXPECT_EQ(utc_date_time_text(951782400), "2000-02-29 00:00");
  const std::pair<std::uint64_t, std::uint64_t> sizes[] = {{0, 0}, {1, 1}, {1024, 1}, {1025, 2}, {1u << 20, 1024}};
  for (const auto& [bytes, kb] : sizes) EXPECT_EQ(kilobytes_rounded_up(bytes), kb) << bytes;
  // 1000 - 880 is 120 s, hence 2 min, and 1025 bytes round up to 2 KB.
  EXPECT_EQ(recovery_time_cell(1000, 880, 1025), "2 min ago \xC2\xB7 2 KB");
  // Without a clock the cell names the time itself.
  EXPECT_EQ(recovery_time_cell(0, 0, 10), "1970-01-01 00:00 UTC \xC2\xB7 1 KB");
  EXPECT_EQ(recovery_saved_tooltip(1741338300), "Autosaved 2025-03-07 09:05 UTC");
}

TEST(RecoveryRows, NamePartOfAPath) {
  // The root, the drive, the ".." path and the empty text have no usable name part and must come
  // back unchanged, trailing separators included.
  const std::pair<const char*, const char*> cases[] = {
      {"/home/u/autosave/Plan_1-a_2.sv$", "Plan_1-a_2.sv$"},
      {"C:\\work\\Plan.dwg", "Plan.dwg"},
      {"mixed/dir\\name/", "name"},
      {"plain", "plain"},
      {"/", "/"},
      {"C:\\", "C:\\"},
      {"a/b/..", "a/b/.."},
      {"", ""},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(path_to_string_lossy(path), name) << path;
}

}  // namespace
}  // namespace quodra::ui
