// The scene: textures from bitmap files, the set-up of each rendering
// context, the frame, the keys that steer it, and the scene's globals with
// their reset (scene_state.cpp, which also defines g_Font and g_Camera).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GLUquadric;

extern uint32_t g_CylinderList;          // display list of the tumbling cylinder
extern GLUquadric* g_CylinderQuadric;    // the quadric that built it
extern bool g_ShowInfo;                  // the diagnostic overlay is shown
extern bool g_SoftOcclusionLatch;        // key O is down and its release not yet seen
extern bool g_StopDownLatch;             // the same for [ (a lens stopped down)
extern bool g_OpenUpLatch;               // and for ] (a lens opened up)
extern bool g_ExposureModeLatch;         // and for E (AUTO / FIXED)
extern bool g_DarkenLatch;               // and for - (one EV less)
extern bool g_BrightenLatch;             // and for = (one EV more)
extern bool g_PauseLatch;                // key P is down and has acted
extern bool g_LensStepLatch;             // and the same for L (the next lens file)
extern bool g_ScreenshotLatch;           // key F12 is down and has acted
extern bool g_Dragging;                  // the left button was held at the last frame
extern int g_DragX, g_DragY;             // where the pointer was then (g_Pointer's units)

// One key the program reads and what it does.
struct KeyBinding {
  enum class Trigger {
    Held,       // acts once a frame while held
    Press,      // acts once, in the frame that first sees it down
    Release,    // acts once, in the frame that first sees it up after a press
    Elsewhere,  // acted on by the maze step or the main loop, not by ProcessKeys
  };
  int key;            // virtual-key code
  const char* name;   // as the help shows it: "W", "F12", "Escape"
  Trigger trigger;
  void (*action)();   // null for Elsewhere
  bool* latch;        // for Press and Release: set from the press until the release
  const char* description;
};

// Every key the program reads, in the order ProcessKeys acts on them; *count
// gets their number.
const KeyBinding* KeyBindings(int* count);
// The latches of the key table's press and release rows back to up.
void ResetKeyLatches();

// Keys L and Shift+L (`step` 1 and -1): the lens file after (before) the
// watched one in its folder, sorted by name and round from the last to the
// first, is watched instead, and read with the next look; the f-number in
// use carries over where the new lens allows it. Without a lens file, the
// presets folder ("lenses", found as the art is) gives the first (last) one,
// in place of a watched flare file. Nothing where there is no lens file.
void StepLensFile(int step);

// The globals above, g_Font and g_Camera back to their start values: no
// cylinder list or quadric (the quadric is freed), the overlay hidden, a new
// camera and font that name no GL objects.
void ResetSceneState();

// The file an art path names relative to the working directory ("Art/Font.bmp"):
// the path itself when the file is there; else the same path in
// executableDirectory (a build tree holds a copy of Art/); else in
// <executableDirectory>/../share/glarescope (an installed program in
// <prefix>/bin finds <prefix>/share/glarescope/Art). The path unchanged when
// it is absolute or found nowhere, so that the error names what was asked for.
std::string FindArtFile(const char* path, const std::string& executableDirectory);
// The places FindArtFile tries, in its order: the path itself, then (for a
// relative path and a known executableDirectory) the two copies beside the program.
std::vector<std::string> ArtSearchPlaces(const char* path, const std::string& executableDirectory);
// Tells standard error that the art file was found nowhere, naming every place tried.
void ReportArtNotFound(const char* path, const std::string& executableDirectory);

// Generates a texture name into `texture` (even on failure), then uploads the
// bitmap file at FindArtFile(path, the executable's folder) into it. True when
// the picture is in the texture, which is then the one bound.
bool LoadBitmapTexture(const char* path, uint32_t& texture);

// Fixed GL state, font, camera start values, flare textures, cylinder list and
// the frame-rate start in the current context. False after showing which art
// file failed.
bool InitScene();

class Camera;

// The flare scene's part of a frame, in the order the flare depends on. First
// the light goes 50 units ahead of where the camera stood last frame, and the
// occluders are drawn with the identity view (as the cylinder is); then the
// camera's view, a lens's ghosts for the light's angle (with --lens), the lens
// flare tested against last frame's frustum planes, and this frame's planes
// for the next one.
void DrawFlareScene(Camera& camera, void (*drawOccluders)());
void ViewAndFlare(Camera& camera);

// Draws one frame into the back buffer and reads the keys: the maze's quarters
// when on, then the flare scene in its own view (camera/view_projection.h),
// with the maze on or off and in any window size. Always true.
bool DrawScene();

// Acts on the keys at the end of a frame, row by row of KeyBindings: the held
// keys, then O (soft occlusion, on release), P (pause), F12 (a screenshot
// of this frame, saved before the swap), [ and ] (a lens one full stop
// slower or faster, on release), E, - and = (the exposure, on release); ends
// with the maze step.
void ProcessKeys();
// Acts on the mouse at the end of a frame (g_Pointer), after the keys: while
// the left button is held, the view turns so that the scene point that was
// under the pointer at the last frame, or where the button went down since,
// is under it now (camera/view_drag.h), wherever in the frame or outside it;
// the wheel's notches step the lens, one full stop a notch, away from the
// user opening it up. Empties the notches and the pending press.
void ProcessPointer();
// No drag under way: the drag's globals above back to their start.
void ResetPointerDrag();
