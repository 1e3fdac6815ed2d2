// The two global objects. Defined together so that the font is constructed
// before the camera and destroyed after it.
#include "camera/camera.h"
#include "text/bitmap_font.h"

BitmapFont g_Font;
Camera g_Camera;
