// Entry point, main loop, the windowed/fullscreen switch and the shutdown.
#include <GL/gl.h>
#include <GL/glu.h>

#include "app/app.h"
#include "camera/camera.h"
#include "flare/flare_watch.h"
#include "flare/lens_watch.h"
#include "maze/maze.h"
#include "scene/scene.h"
#include "scene/screenshot.h"

namespace {

const char* const kFirstTitle = "Glarescope";
const char* const kSwitchTitle = "Korvel's OpenGL Framework";

// Exit statuses: the user ended the demo, or its window or scene could not be made.
constexpr int kExitEnded = 0;
constexpr int kExitFailed = 1;

}  // namespace

const char* const kStartQuestionCaption = "Start FullScreen?";

bool AskFullscreen() {
  const BoxAnswer answer =
      PlatformMessageBox("Would You Like To Run In Fullscreen Mode?", kStartQuestionCaption,
                         BoxButtons::YesNo, BoxIcon::Question);
  return answer != BoxAnswer::No && answer != BoxAnswer::Failed;
}

bool HandlePendingEvent(bool* done) {
  PlatformEvent event;
  if (!PlatformPollEvent(&event)) {
    return false;
  }
  if (event.kind == EventKind::Quit) {
    *done = true;
  } else {
    MainWindowProc(event);
  }
  return true;
}

bool OpenFirstWindow(bool fullscreen) {
  return CreateMainWindow(kFirstTitle, 800, 600, 32, fullscreen);
}

bool SwitchMode() {
  g_Keys[VK_F1] = false;
  DestroyMainWindow();
  g_Fullscreen = !g_Fullscreen;
  return CreateMainWindow(kSwitchTitle, 800, 600, 16, g_Fullscreen);
}

bool IdleIteration(bool* done) {
  if (g_Active) {
    if (g_Keys[VK_ESCAPE]) {
      *done = true;
    } else {
      PollFlareFile();
      PollLensFile(true);  // a saved lens is fitted behind the frames
      DrawScene();
      SaveRequestedScreenshot();  // the frame just drawn, before the swap shows it
      PlatformSwapBuffers(g_hDC);
    }
  }
  return !g_Keys[VK_F1] || SwitchMode();
}

// While the context is still current, so that its GL objects can go too.
void EndProgramWindow() {
  gluDeleteQuadric(g_CylinderQuadric);
  g_CylinderQuadric = nullptr;
  glDeleteLists(g_CylinderList, 1);
  ShutdownMazeView();
  DestroyMainWindow();
}

void AimStartView(const StartView& view) {
  g_Camera.m_Heading = static_cast<float>(view.heading);
  g_Camera.m_Pitch = static_cast<float>(view.pitch);
}

int WinMain(StartAnswer startAnswer, const StartView& view) {
  g_Fullscreen =
      startAnswer == StartAnswer::Ask ? AskFullscreen() : startAnswer == StartAnswer::Yes;
  if (!OpenFirstWindow(g_Fullscreen)) {
    return kExitFailed;
  }
  AimStartView(view);
  bool done = false;
  while (!done) {
    if (!HandlePendingEvent(&done) && !IdleIteration(&done)) {
      return kExitFailed;
    }
  }
  EndProgramWindow();
  return kExitEnded;
}
