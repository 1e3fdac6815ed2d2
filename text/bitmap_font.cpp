// The bitmap font: glyph display lists over a 16 x 16-cell texture, and the
// printing of one line of text in the font's virtual screen.
#include "text/bitmap_font.h"

#include <GL/gl.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace {

constexpr int kGlyphCount = 256;
constexpr float kCellSide = 1.0f / 16.0f;  // one cell of the image, in texture units
constexpr float kGlyphSide = 16.0f;        // a glyph's square, in units at scale 1
constexpr float kGlyphPitch = 10.0f;       // the pen advance, in units at scale 1
constexpr int kTextCapacity = 256;         // formatted text, terminator included

// One glyph: a textured square on the pen, then the pen moves right. The cell
// of glyph i is column i mod 16, row i div 16 counted from the image's top.
void CompileGlyph(GLuint list, int glyph, float scale) {
  const float cx = static_cast<float>(glyph % 16) / 16.0f;
  const float cy = static_cast<float>(glyph / 16) / 16.0f;
  const float side = kGlyphSide * scale;
  glNewList(list, GL_COMPILE);
  glBegin(GL_QUADS);
  glTexCoord2f(cx, 1.0f - cy - kCellSide);
  glVertex2f(0.0f, 0.0f);
  glTexCoord2f(cx + kCellSide, 1.0f - cy - kCellSide);
  glVertex2f(side, 0.0f);
  glTexCoord2f(cx + kCellSide, 1.0f - cy);
  glVertex2f(side, side);
  glTexCoord2f(cx, 1.0f - cy);
  glVertex2f(0.0f, side);
  glEnd();
  glTranslated(static_cast<double>(kGlyphPitch * scale), 0.0, 0.0);
  glEndList();
}

// The offset from the list base that each text byte selects (the byte taken
// as signed), keeping only bytes whose list is one of the font's glyphs. A byte
// that selects any other name draws nothing and does not move the pen, just as
// a call of a list that does not exist. Returns the number of offsets kept.
int GlyphOffsets(const char* text, int length, long long firstGlyphOfByteZero, GLint* offsets) {
  int kept = 0;
  for (int i = 0; i < length; ++i) {
    const signed char byte = static_cast<signed char>(text[i]);
    const long long glyph = firstGlyphOfByteZero + byte;
    if (glyph >= 0 && glyph < kGlyphCount) {
      offsets[kept++] = byte;
    }
  }
  return kept;
}

// Texturing and blending on (black texels leave the scene as it is, white
// ones replace it), depth test off, and a projection that maps the virtual
// screen onto the viewport with the pen at (x, y).
void BeginText(GLuint texture, double width, double height, int x, int y) {
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR);
  glBindTexture(GL_TEXTURE_2D, texture);
  BeginScreenDrawing(width, height);
  glTranslated(x, y, 0.0);
}

}  // namespace

void BeginScreenDrawing(double width, double height) {
  glDisable(GL_DEPTH_TEST);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
}

void EndScreenDrawing() {
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
}

// The screen size stays 0 until SetScreenSize.
BitmapFont::BitmapFont() : m_ScreenWidth(0.0), m_ScreenHeight(0.0), m_ListBase(0), m_Texture(0) {}

BitmapFont::~BitmapFont() {
  // The global font outlives the program's context; its names went with it.
  if (!PlatformHasCurrentContext()) {
    return;
  }
  if (m_Texture != 0) {
    glDeleteTextures(1, &m_Texture);
  }
  if (m_ListBase != 0) {
    glDeleteLists(m_ListBase, kGlyphCount);
  }
}

void BitmapFont::SetFontTexture(uint32_t texture) {
  if (texture != 0) {
    m_Texture = texture;
  }
}

void BitmapFont::SetScreenSize(int width, int height) {
  m_ScreenWidth = width;
  m_ScreenHeight = height;
}

uint32_t BitmapFont::GetTexture() const { return m_Texture; }

uint32_t BitmapFont::GetListBase() const { return m_ListBase; }

void BitmapFont::BuildFont(float scale) {
  m_ListBase = glGenLists(kGlyphCount);
  if (m_Texture == 0) {
    return;  // the names stay reserved, the lists empty
  }
  glBindTexture(GL_TEXTURE_2D, m_Texture);
  for (int glyph = 0; glyph < kGlyphCount; ++glyph) {
    CompileGlyph(m_ListBase + static_cast<GLuint>(glyph), glyph, scale);
  }
}

void BitmapFont::Print(int x, int y, int set, const char* format, ...) {
  if (format == nullptr) {
    return;
  }
  char text[kTextCapacity] = {};
  va_list values;
  va_start(values, format);
  vsnprintf(text, sizeof text, format, values);  // longer text is cut
  va_end(values);
  const int length = static_cast<int>(strlen(text));

  if (set > 1) {
    set = 1;
  }
  // Byte b selects list m_ListBase - 32 + 128 * set + b; no font glyph when
  // m_ListBase is 0, since then the font owns no lists at all.
  const long long firstGlyphOfByteZero = -32 + 128LL * set;
  GLint offsets[kTextCapacity];
  const int glyphs =
      m_ListBase == 0 ? 0 : GlyphOffsets(text, length, firstGlyphOfByteZero, offsets);

  BeginText(m_Texture, m_ScreenWidth, m_ScreenHeight, x, y);
  glListBase(static_cast<GLuint>(m_ListBase + firstGlyphOfByteZero));
  glCallLists(glyphs, GL_INT, offsets);
  EndScreenDrawing();
}
