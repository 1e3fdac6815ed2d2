// The diagnostic overlay's twenty-four lines (and soft occlusion's one more)
// and the frame-rate counter.
#include "text/overlay.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "camera/camera.h"
#include "flare/lens_chain.h"
#include "flare/soft_occlusion.h"
#include "platform/platform.h"
#include "state/state.h"
#include "text/bitmap_font.h"

int32_t g_FpsFrameCount = 0;
float g_Fps = 0.0f;

namespace {

constexpr int kInfoSet = 1;
constexpr int kFpsLineY = 160;
constexpr int kSoftOcclusionLineY = 140;  // one row spacing below the frame rate
constexpr char kFourValues[] = "%.02f, %.02f, %.02f, %.02f";
// The projection's last two columns end in small numbers that need a third decimal.
constexpr char kFourValuesFine[] = "%.02f, %.02f, %.03f, %.03f";

struct InfoRow {
  int y;
  const char* format;  // names at most four values; title rows name none
};

// The labels are padded with dots to 23 characters so that the " = " line up.
const InfoRow kInfoRows[kInfoRowCount] = {
    {720, "m_Position............. = %.02f, %.02f, %.02f"},
    {700, "m_DirectionVector...... = %.02f, %.02f, %.02f"},
    {680, "m_LightSourcePos....... = %.02f, %.02f, %.02f"},
    {660, "ptIntersect............ = %.02f, %.02f, %.02f"},
    {640, "vLightSourceToCamera... = %.02f, %.02f, %.02f"},
    {620, "vLightSourceToIntersect = %.02f, %.02f, %.02f"},
    {580, "GL_MODELVIEW_MATRIX"},
    {560, kFourValues},
    {540, kFourValues},
    {520, kFourValues},
    {500, kFourValues},
    {460, "GL_PROJECTION_MATRIX"},
    {440, kFourValues},
    {420, kFourValues},
    {400, kFourValuesFine},
    {380, kFourValuesFine},
    {320, "FRUSTUM CLIPPING PLANES"},
    {300, kFourValues},
    {280, kFourValues},
    {260, kFourValues},
    {240, kFourValues},
    {220, kFourValues},
    {200, kFourValues},
};

// Where each group of rows starts in the table.
constexpr int kFirstVectorRow = 0;
constexpr int kFirstModelviewRow = 7;
constexpr int kFirstProjectionRow = 12;
constexpr int kFirstPlaneRow = 17;

using RowValues = double[4];

template <class Xyz>
void PutXyz(const Xyz& v, RowValues& out) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

void PutFour(const float* four, RowValues& out) {
  for (int i = 0; i < 4; ++i) {
    out[i] = four[i];
  }
}

// The values each row shows, in the order its format names them. A matrix
// row is one column of the GL matrix.
void GatherValues(const Camera& camera, const float modelview[16], const float projection[16],
                  RowValues values[kInfoRowCount]) {
  PutXyz(camera.m_Position, values[kFirstVectorRow + 0]);
  PutXyz(camera.m_DirectionVector, values[kFirstVectorRow + 1]);
  PutXyz(camera.m_LightSourcePos, values[kFirstVectorRow + 2]);
  PutXyz(camera.ptIntersect, values[kFirstVectorRow + 3]);
  PutXyz(camera.vLightSourceToCamera, values[kFirstVectorRow + 4]);
  PutXyz(camera.vLightSourceToIntersect, values[kFirstVectorRow + 5]);
  for (int column = 0; column < 4; ++column) {
    PutFour(modelview + 4 * column, values[kFirstModelviewRow + column]);
    PutFour(projection + 4 * column, values[kFirstProjectionRow + column]);
  }
  for (int plane = 0; plane < 6; ++plane) {
    PutFour(camera.m_FrustumPlanes[plane], values[kFirstPlaneRow + plane]);
  }
}

// The composed lines hold no per-cent sign, but they go through "%s" all the
// same so that no text is ever taken as a format.
void PrintLine(const InfoLine& line) {
  g_Font.Print(kInfoLineX, line.y, kInfoSet, "%s", line.text);
}

// A line of text at row y, cut to the line's size; allocates nothing.
InfoLine CutToLine(const char* text, int y) {
  InfoLine line{y, {}};
  const size_t kept = std::min(std::strlen(text), sizeof line.text - 1);
  std::memcpy(line.text, text, kept);
  line.text[kept] = '\0';
  return line;
}

}  // namespace

void ComposeInfoLines(const Camera& camera, const float modelview[16],
                      const float projection[16], InfoLine lines[kInfoRowCount]) {
  RowValues values[kInfoRowCount] = {};
  GatherValues(camera, modelview, projection, values);
  for (int row = 0; row < kInfoRowCount; ++row) {
    const RowValues& v = values[row];
    lines[row].y = kInfoRows[row].y;
    // Values a format does not name are ignored; snprintf cuts a long line.
    snprintf(lines[row].text, sizeof lines[row].text, kInfoRows[row].format, v[0], v[1], v[2],
             v[3]);
  }
}

InfoLine ComposeFpsLine(float fps) {
  InfoLine line{kFpsLineY, {}};
  snprintf(line.text, sizeof line.text, "FPS %.02f", static_cast<double>(fps));
  return line;
}

InfoLine ComposeSoftOcclusionLine(float fraction, float intensity) {
  InfoLine line{kSoftOcclusionLineY, {}};
  snprintf(line.text, sizeof line.text, "SOFT OCCLUSION fraction %.03f intensity %.03f",
           static_cast<double>(fraction), static_cast<double>(intensity));
  return line;
}

InfoLine ComposeFileLine(const char* title, const char* message, int y) {
  char text[512];
  snprintf(text, sizeof text, "%.63s %.255s", title, message);
  return CutToLine(text, y);
}

InfoLine ComposeLensLine(const char* name, const char* fnumber, int drawn, int all, int y) {
  char text[256];
  snprintf(text, sizeof text, "LENS %.63s F/%.15s GHOSTS %d OF %d", name, fnumber, drawn, all);
  return CutToLine(text, y);
}

void CountOverlayFrame() {
  if (g_FpsFrameCount < kFpsWindowFrames) {
    ++g_FpsFrameCount;
    return;
  }
  const uint32_t now = PlatformMilliseconds();
  const uint32_t elapsed = now - g_LastFpsTime;  // unsigned, so a wrap does no harm
  if (elapsed != 0) {
    g_Fps = static_cast<float>(g_FpsFrameCount) / static_cast<float>(elapsed) * 1000.0f;
  }
  g_LastFpsTime = now;
  g_FpsFrameCount = 1;
}

void DrawInfoOverlay() {
  // Read before any text is printed: Print sets up matrices of its own.
  float projection[16];
  float modelview[16];
  glGetFloatv(GL_PROJECTION_MATRIX, projection);
  glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);

  InfoLine lines[kInfoRowCount];
  ComposeInfoLines(g_Camera, modelview, projection, lines);
  for (const InfoLine& line : lines) {
    PrintLine(line);
  }
  CountOverlayFrame();
  PrintLine(ComposeFpsLine(g_Fps));
  constexpr int kRowStep = kFpsLineY - kSoftOcclusionLineY;
  int nextRow = kSoftOcclusionLineY;
  if (g_SoftOcclusion) {
    PrintLine(ComposeSoftOcclusionLine(g_FlareFade.fraction, g_FlareFade.intensity));
    nextRow -= kRowStep;
  }
  if (LensInUse()) {
    PrintLine(ComposeLensLine(LensName(), LensFNumberLabel(), LensGhostsDrawn(),
                              LensGhostCount(), nextRow));
    nextRow -= kRowStep;
  }
  if (g_LensFileMessage[0] != '\0') {
    PrintLine(ComposeFileLine("LENS FILE", g_LensFileMessage, nextRow));
    nextRow -= kRowStep;
  }
  if (g_FlareFileMessage[0] != '\0') {
    PrintLine(ComposeFileLine("FLARE FILE", g_FlareFileMessage, nextRow));
  }
}
