// Every way the window can fail to come up or go down shows its own box, in
// order, and leaves nothing behind that it should have released.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "driver/driver.h"
#include "tests/support/art_dir.h"
#include "tests/support/box_recorder.h"
#include "tests/support/gl_window.h"

namespace {

// A step made to fail, and the message the user must see for it.
struct StepFailure {
  PlatformStep step;
  const char* message;
};

// Each row is a step that fails after the video subsystem has started; that earlier failure has
// its own test below.
const StepFailure kCreationFailures[] = {
    {PlatformStep::ChoosePixelFormat, "Can't Find A Suitable PixelFormat."},
    {PlatformStep::CreateWindow, "Window Creation Error."},
    {PlatformStep::GetDeviceContext, "Can't Create A GL Device Context."},
    {PlatformStep::SetPixelFormat, "Can't Set The PixelFormat."},
    {PlatformStep::CreateContext, "Can't Create A GL Rendering Context."},
    {PlatformStep::MakeCurrent, "Can't Activate The GL Rendering Context."},
};

// Asks the platform about the current context as well as reading the globals, so clearing the
// pointers without letting go of the context would not pass.
void ExpectNothingLeft() {
  EXPECT_EQ(g_hWnd, nullptr);
  EXPECT_EQ(g_hDC, nullptr);
  EXPECT_EQ(g_hRC, nullptr);
  EXPECT_FALSE(g_hInstance);
  EXPECT_FALSE(PlatformHasCurrentContext());
}

TEST(CreateMainWindow, EachFailingStepShowsItsErrorAndReleasesEverything) {
  for (const StepFailure& row : kCreationFailures) {
    SCOPED_TRACE(row.message);
    // A new recorder for each row, so that the count below covers this row's boxes alone.
    BoxRecorder boxes;
    ScriptedPlatform().failingStep = row.step;
    EXPECT_FALSE(OpenProgramWindow());
    // Exactly one box: cleaning up a half-built window must not complain about the parts that were
    // never made. The assertion also guards the indexing that follows.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, row.message);
    EXPECT_EQ(boxes.boxes()[0].caption, "ERROR");
    EXPECT_EQ(boxes.boxes()[0].icon, BoxIcon::Exclamation);
    EXPECT_EQ(boxes.boxes()[0].buttons, BoxButtons::Ok);
    ExpectNothingLeft();
  }
}

TEST(CreateMainWindow, VideoSubsystemFailureReleasesNothing) {
  BoxRecorder boxes;
  ScriptedPlatform().failingStep = PlatformStep::StartVideo;
  EXPECT_FALSE(OpenProgramWindow());
  // Comparing the whole list checks the number of boxes along with the text.
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Failed To Register The Window Class."});
  EXPECT_EQ(boxes.boxes()[0].caption, "ERROR");
  EXPECT_EQ(g_hWnd, nullptr);
}

// The offscreen display offers no 800 x 600 mode, as a large desktop would not.
TEST(CreateMainWindow, RefusedFullscreenAnsweredNoClosesWithTwoBoxes) {
  BoxRecorder boxes(BoxAnswer::No);
  // Called directly because OpenProgramWindow takes no arguments, and this case needs fullscreen
  // at a given size.
  EXPECT_FALSE(CreateMainWindow("Glarescope", 800, 600, 32, true));
  ASSERT_EQ(boxes.boxes().size(), 2u);
  EXPECT_EQ(boxes.boxes()[0].text,
            "The Requested Fullscreen Mode Is Not Supported By\nYour Video Card. Use Windowed "
            "Mode Instead?");
  EXPECT_EQ(boxes.boxes()[0].caption, "Korvel GL");
  EXPECT_EQ(boxes.boxes()[0].buttons, BoxButtons::YesNo);
  EXPECT_EQ(boxes.boxes()[0].icon, BoxIcon::Exclamation);
  EXPECT_EQ(boxes.boxes()[1].text, "Program Will Now Close.");
  EXPECT_EQ(boxes.boxes()[1].caption, "ERROR");
  EXPECT_EQ(boxes.boxes()[1].icon, BoxIcon::Stop);
  EXPECT_EQ(g_hWnd, nullptr);
  // Only the window handle is checked above; this takes down whatever else is still up before the
  // next test.
  DestroyMainWindow();
}

TEST(CreateMainWindow, RefusedFullscreenAnsweredYesOpensAWindow) {
  BoxRecorder boxes(BoxAnswer::Yes);
  ASSERT_TRUE(CreateMainWindow("Glarescope", 800, 600, 32, true));
  EXPECT_EQ(boxes.boxes().size(), 1u);
  // Fullscreen was asked for, so false here shows that the flag now follows the mode in force.
  EXPECT_FALSE(g_Fullscreen);
  int width = 0;
  int height = 0;
  // The client area must have the requested size, so borders and title bar are not counted in it.
  PlatformGetClientSize(g_hWnd, &width, &height);
  EXPECT_EQ(width, 800);
  EXPECT_EQ(height, 600);
  EXPECT_STREQ(PlatformGetWindowTitle(g_hWnd), "Glarescope");
  DestroyMainWindow();
  ExpectNothingLeft();
}

TEST(CreateMainWindow, MissingFlareArtShowsTwoBoxesAndStopsLoading) {
  ArtDirectory art({"BigGlow3.bmp"});
  BoxRecorder boxes;
  EXPECT_FALSE(OpenProgramWindow());
  // The texture's own box comes first, then the general one from the failed start. A third box
  // would mean that loading went on after the first failure.
  EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"Failed to load Big Glow texture.",
                                                     "Initialization Failed."}));
  // The captions differ in case, "Error" for the texture and "ERROR" for the start, and both
  // spellings are checked.
  EXPECT_EQ(boxes.boxes()[0].caption, "Error");
  EXPECT_EQ(boxes.boxes()[0].icon, BoxIcon::None);
  EXPECT_EQ(boxes.boxes()[1].caption, "ERROR");
  ExpectNothingLeft();
}

// Unlike a missing flare texture, a missing font is not fatal: the window opens after one box, and
// the test has to close it.
TEST(CreateMainWindow, MissingFontStillStartsAfterOneBox) {
  ArtDirectory art({"Font.bmp"});
  BoxRecorder boxes;
  ASSERT_TRUE(OpenProgramWindow());
  EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Failed to load font texture."});
  DestroyMainWindow();
}

// The messages for failures while closing, each expected under the caption "SHUTDOWN ERROR".
const StepFailure kTeardownFailures[] = {
    {PlatformStep::ReleaseCurrent, "Release Of DC And RC Failed."},
    {PlatformStep::DeleteContext, "Release Rendering Context Failed."},
    {PlatformStep::ReleaseDeviceContext, "Release Device Context Failed."},
    {PlatformStep::DestroyWindow, "Could Not Release hWnd."},
    {PlatformStep::StopVideo, "Could Not Unregister Class."},
};

TEST(DestroyMainWindow, EachFailingReleaseIsReportedAndTeardownGoesOn) {
  for (const StepFailure& row : kTeardownFailures) {
    SCOPED_TRACE(row.message);
    BoxRecorder boxes;
    ASSERT_TRUE(OpenProgramWindow());
    // Set only once the window is open, so that the failure falls in the teardown and not in the
    // opening.
    ScriptedPlatform().failingStep = row.step;
    DestroyMainWindow();
    // One failed release gives one box, so the steps after it must still succeed.
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, row.message);
    EXPECT_EQ(boxes.boxes()[0].caption, "SHUTDOWN ERROR");
    EXPECT_EQ(boxes.boxes()[0].icon, BoxIcon::Information);
    // Holds for every row, so a handle is cleared even when its own release reports failure. After
    // ReleaseCurrent fails, for instance, no context may remain current.
    ExpectNothingLeft();
  }
}

// The first call finds only null handles and the second repeats it; no box may appear, so a handle
// that is null must be passed over and not reported as a failed release.
TEST(DestroyMainWindow, IsSafeWithNothingCreated) {
  BoxRecorder boxes;
  DestroyMainWindow();
  DestroyMainWindow();
  EXPECT_TRUE(boxes.boxes().empty());
  ExpectNothingLeft();
}

}  // namespace
