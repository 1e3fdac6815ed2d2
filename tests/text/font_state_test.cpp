// The GL state that Print leaves behind, on a real GL, and the font's
// ownership of its texture and lists.
#include <GL/gl.h>

#include "state/state.h"
#include "tests/support/gl_matrices.h"
#include "tests/support/gl_readback.h"
#include "tests/text/font_fixture.h"

namespace {

void SetEnabled(GLenum cap, bool on) {
  if (on) {
    glEnable(cap);
  } else {
    glDisable(cap);
  }
}

// Distinct matrices on both stacks, so that "as before" means something.
void LoadSceneMatrices() {
  UseProjection([] { glFrustum(-1.0, 1.0, -0.75, 0.75, 1.0, 1000.0); });
  glTranslatef(1.0f, -2.0f, -30.0f);
  glRotatef(30.0f, 0.0f, 1.0f, 0.0f);
}

struct StateCase {
  const char* name;
  bool enabledBefore;  // depth test off and blending, texturing on when true
  int set;
  const char* text;
  GLint listBaseOffset;  // the list base Print leaves, relative to m_ListBase
};

// The offsets turn a text byte into a list number within the font. In set 1 'A' (65) gives 65 + 96
// = 161, row 10 and column 1 of the sheet; in set 0 it gives 65 - 32 = 33, row 2 and column 1.
const StateCase kStateCases[] = {
    {"text in set 1 over the opposite states", true, 1, "Glare", 96},
    {"text in set 0 over the same states", false, 0, "Glare", -32},
    {"empty text still changes and restores", true, 1, "", 96},
    {"set 7 leaves the base of set 1", true, 7, "x", 96},
};

TEST_F(FontOnGl, PrintLeavesDepthOnBlendAndTextureOffMatricesAsBefore) {
  m_Font.BuildFont(1.0f);
  for (const StateCase& c : kStateCases) {
    SCOPED_TRACE(c.name);
    LoadSceneMatrices();
    // The depth test takes the opposite value, so a true row starts with all three switches
    // against what Print leaves, and a false row with all three already there.
    SetEnabled(GL_DEPTH_TEST, !c.enabledBefore);
    SetEnabled(GL_BLEND, c.enabledBefore);
    SetEnabled(GL_TEXTURE_2D, c.enabledBefore);
    // The previous case left the font's texture bound; without this the binding check below could
    // pass even if Print bound nothing.
    glBindTexture(GL_TEXTURE_2D, 0);
    const GlMatrix projection = ReadMatrix(GL_PROJECTION_MATRIX);
    const GlMatrix modelview = ReadMatrix(GL_MODELVIEW_MATRIX);
    // The depths are compared as well as the matrices, because a push without its pop copies the
    // top matrix and would leave the matrices equal.
    const GLint projectionDepth = GlInteger(GL_PROJECTION_STACK_DEPTH);
    const GLint modelviewDepth = GlInteger(GL_MODELVIEW_STACK_DEPTH);

    m_Font.Print(10, 20, c.set, "%s", c.text);

    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(GlInteger(GL_MATRIX_MODE), GL_MODELVIEW);
    EXPECT_EQ(ReadMatrix(GL_MODELVIEW_MATRIX), modelview);
    EXPECT_EQ(ReadMatrix(GL_PROJECTION_MATRIX), projection);
    EXPECT_EQ(GlInteger(GL_PROJECTION_STACK_DEPTH), projectionDepth);
    EXPECT_EQ(GlInteger(GL_MODELVIEW_STACK_DEPTH), modelviewDepth);
    EXPECT_EQ(static_cast<GLuint>(GlInteger(GL_TEXTURE_BINDING_2D)), m_Font.GetTexture());
    EXPECT_EQ(GlInteger(GL_LIST_BASE),
              static_cast<GLint>(m_Font.GetListBase()) + c.listBaseOffset);
    EXPECT_EQ(GlInteger(GL_BLEND_SRC), GL_SRC_COLOR);
    EXPECT_EQ(GlInteger(GL_BLEND_DST), GL_ONE_MINUS_SRC_COLOR);
  }
}

// Each state set here differs from what a normal Print leaves, so a null format that got even
// partly through the drawing code would show in one of the checks.
TEST_F(FontOnGl, NullFormatTouchesNoState) {
  m_Font.BuildFont(1.0f);
  LoadSceneMatrices();
  glMatrixMode(GL_PROJECTION);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);
  // A Print in set 1 would leave the font's list base plus 96, which can never be 7.
  glListBase(7);
  const GlMatrix projection = ReadMatrix(GL_PROJECTION_MATRIX);
  const char* none = nullptr;

  const std::vector<CapturedGlyph> glyphs =
      CaptureGlyphs([&] { m_Font.Print(10, 20, 1, none); });

  EXPECT_TRUE(glyphs.empty());
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_EQ(GlInteger(GL_MATRIX_MODE), GL_PROJECTION);
  EXPECT_EQ(ReadMatrix(GL_PROJECTION_MATRIX), projection);
  EXPECT_EQ(GlInteger(GL_TEXTURE_BINDING_2D), 0);
  EXPECT_EQ(GlInteger(GL_LIST_BASE), 7);
}

// No window is made here: the setters and getters are checked on stored values alone.
TEST(BitmapFontNames, ZeroTextureIsIgnoredAndScreenSizeIsStored) {
  BitmapFont font;
  EXPECT_EQ(font.GetTexture(), 0u);
  EXPECT_EQ(font.GetListBase(), 0u);
  font.SetFontTexture(12);
  font.SetFontTexture(0);
  EXPECT_EQ(font.GetTexture(), 12u);
  font.SetScreenSize(1024, 768);
  EXPECT_EQ(font.m_ScreenWidth, 1024.0);
  EXPECT_EQ(font.m_ScreenHeight, 768.0);
  // Cleared through the field because SetFontTexture ignores 0, as shown above; the destructor
  // then finds no texture name to delete.
  font.m_Texture = 0;  // not a name of any context
}

TEST(BitmapFontLifetime, DeletesItsTextureAndAll256ListsInACurrentContext) {
  TestGlWindow window;
  ASSERT_TRUE(window.ok());
  Bitmap image;
  GLuint texture = 0;
  GLuint base = 0;
  {
    // The inner block ends the font's life while the window's context is still current, which its
    // destructor needs in order to delete anything.
    BitmapFont font;
    texture = LoadFontTexture(&image);
    font.SetFontTexture(texture);
    font.BuildFont(1.0f);
    base = font.GetListBase();
    ASSERT_TRUE(glIsTexture(texture));
    // The first and last of the 256 names stand for the whole range, base to base + 255.
    ASSERT_TRUE(glIsList(base) && glIsList(base + 255));
  }
  // The names were copied out of the font, since it no longer exists to be asked.
  EXPECT_FALSE(glIsTexture(texture));
  EXPECT_FALSE(glIsList(base));
  EXPECT_FALSE(glIsList(base + 255));
}

// The global font is destroyed after the program's context is gone: with no
// context current it must leave GL alone, here shown on a context that is
// made current again afterwards.
TEST(BitmapFontLifetime, WithoutACurrentContextDeletesNothing) {
  TestGlWindow window;
  ASSERT_TRUE(window.ok());
  Bitmap image;
  // Made with new so that the font can be destroyed at a chosen moment, between releasing the
  // context and making it current again, while the window lives on.
  auto* font = new BitmapFont;
  const GLuint texture = LoadFontTexture(&image);
  ASSERT_NE(texture, 0u) << "Art/Font.bmp";
  font->SetFontTexture(texture);
  font->BuildFont(1.0f);
  const GLuint base = font->GetListBase();

  ASSERT_TRUE(PlatformReleaseCurrent());
  ASSERT_FALSE(PlatformHasCurrentContext());
  delete font;
  // GL can only be asked about the names with a context current, so this has to come before the
  // checks and after the delete.
  ASSERT_TRUE(PlatformMakeCurrent(g_hDC, g_hRC));

  EXPECT_TRUE(glIsTexture(texture));
  EXPECT_TRUE(glIsList(base));
}

}  // namespace
