// Screenshot names: the local moment to the second, then -2, -3, ... for
// the names after a taken one.
#include <gtest/gtest.h>

#include <ctime>

#include "scene/screenshot.h"

namespace {

TEST(ScreenshotName, TheMomentThenANumberFromTheSecondTry) {
  std::tm when = {};
  when.tm_year = 2026 - 1900;
  when.tm_mon = 0;  // January
  when.tm_mday = 5;
  when.tm_hour = 7;
  when.tm_min = 8;
  when.tm_sec = 9;
  EXPECT_EQ(ScreenshotName(when, 1), "glarescope-20260105-070809.png");
  EXPECT_EQ(ScreenshotName(when, 2), "glarescope-20260105-070809-2.png");
  EXPECT_EQ(ScreenshotName(when, kScreenshotNameAttempts), "glarescope-20260105-070809-99.png");
}

}  // namespace
