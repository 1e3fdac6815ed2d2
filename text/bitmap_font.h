// Text over the scene from a 16 x 16-cell font texture: 256 glyph display
// lists on a fixed pitch, printed in a virtual screen mapped onto the viewport.
#pragma once

#include <cstdint>

class BitmapFont {
 public:
  BitmapFont();
  // Deletes the texture and the glyph lists, when a GL context is current.
  virtual ~BitmapFont();

  void SetFontTexture(uint32_t texture);  // 0 is ignored
  void SetScreenSize(int width, int height);
  uint32_t GetTexture() const;
  uint32_t GetListBase() const;
  // Generates the 256 glyph lists; compiles them only when a texture is set.
  void BuildFont(float scale);
  // printf-style text with its first glyph's lower-left corner at (x, y),
  // y counted up from the bottom; set 0 or 1 (above 1 counts as 1). Text
  // longer than 255 characters is cut. A byte whose set selects none of the
  // font's 256 glyphs draws nothing and leaves the pen where it is. Leaves
  // depth test on, blending and texturing off, the matrices as they were.
  // A null format does nothing at all.
  void Print(int x, int y, int set, const char* format, ...)
      __attribute__((format(printf, 5, 6)));

  double m_ScreenWidth;
  double m_ScreenHeight;
  uint32_t m_ListBase;
  uint32_t m_Texture;
};

// Drawing in a virtual screen of width x height mapped onto the viewport:
// Begin pushes both matrices, loads that mapping and turns depth test off;
// End pops them and leaves depth test on, blending and texturing off, as
// every text drawing step ends. The caller sets its own blending and texture.
void BeginScreenDrawing(double width, double height);
void EndScreenDrawing();

// The overlay's font; defined with the scene's globals (scene/scene_state.cpp)
// and reset by ResetSceneState.
extern BitmapFont g_Font;
