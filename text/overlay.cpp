// The diagnostic overlay's twenty-four lines (and soft occlusion's one more)
// and the frame-rate counter.
#include "text/overlay.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstring>

#include "camera/camera.h"
#include "flare/lens_chain.h"
#include "flare/lens_exposure.h"
#include "flare/soft_occlusion.h"
#include "platform/platform.h"
#include "state/state.h"
#include "text/bitmap_font.h"

int32_t g_FpsFrameCount = 0;
float g_Fps = 0.0f;

void ResetOverlayState() {
  g_FpsFrameCount = 0;
  g_Fps = 0.0f;
}

namespace {

const bool kOverlayResetAdded = AddStateReset(ResetOverlayState);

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

constexpr float kGlyphSide = 16.0f;     // the overlay's font is built at scale 1
constexpr float kGlyphPitch = 10.0f;
constexpr float kBackingMargin = 2.0f;  // rows 20 apart: the boxes of adjacent rows touch
constexpr float kBackingAlpha = 0.8f;   // what is left of the scene under a box: a fifth

// A dark box over the scene under `line`, so that white text stays readable
// over bright ghosts: the scene darkened to a fifth across the row's full 63
// characters and a margin, in the font's screen; the boxes of the status rows
// make one band whatever each row's length. Leaves depth test on, blending
// and texturing off, the matrices as they were and the colour white, as
// Print does.
void DrawBacking(const InfoLine& line) {
  constexpr float kRowWidth = (kInfoLineSize - 1) * kGlyphPitch;
  const float left = static_cast<float>(kInfoLineX) - kBackingMargin;
  const float right = static_cast<float>(kInfoLineX) + kRowWidth + kBackingMargin;
  const float bottom = static_cast<float>(line.y) - kBackingMargin;
  const float top = static_cast<float>(line.y) + kGlyphSide + kBackingMargin;
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  BeginScreenDrawing(g_Font.m_ScreenWidth, g_Font.m_ScreenHeight);
  glColor4f(0.0f, 0.0f, 0.0f, kBackingAlpha);
  glRectf(left, bottom, right, top);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  EndScreenDrawing();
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

namespace {

// Where a row of `text` from `start`, with room for `room` characters but too
// short for the rest, ends. When the rest fits on one more row, after the
// row's last comma, so that no clause is split ("BFD 36.11" from its "mm");
// else before its last space or after its last '/'; either only when that
// leaves the row more than half full, else where it is full.
size_t RowBreak(const char* text, size_t start, size_t room) {
  const size_t full = start + room;
  const size_t length = std::strlen(text);
  for (size_t end = full; end > start + room / 2; --end) {
    if (text[end] == ' ' && text[end - 1] == ',' && length - (end + 1) <= room) {
      return end;
    }
  }
  for (size_t end = full; end > start + room / 2; --end) {
    if (text[end] == ' ' || text[end - 1] == '/') {
      return end;
    }
  }
  return full;
}

}  // namespace

void ComposeLensRows(const LensRowsFigures& figures, int y, InfoLine rows[kLensRowCount]) {
  char tail[kInfoLineSize];
  snprintf(tail, sizeof tail, " F/%.15s GHOSTS %d OF %d", figures.fnumber, figures.drawn,
           figures.all);
  // "LENS " and the tail take what they need; the name gets the rest.
  const int room = kInfoLineSize - 1 - 5 - static_cast<int>(std::strlen(tail));
  char text[2 * kInfoLineSize];
  snprintf(text, sizeof text, "LENS %.*s%s", room > 0 ? room : 0, figures.name, tail);
  rows[0].y = y;
  snprintf(rows[0].text, sizeof rows[0].text, "%.63s", text);
  snprintf(text, sizeof text, "EXPOSURE %s %+d EV EFL %.2f MM",
           figures.autoExposure ? "AUTO" : "FIXED", figures.exposureSteps, figures.efl);
  rows[1].y = y - kInfoRowSpacing;
  snprintf(rows[1].text, sizeof rows[1].text, "%.63s", text);
}

int ComposeMessageRows(const char* label, const char* message, int y,
                       InfoLine rows[kMessageRowsMax]) {
  // Every row's message part starts where the first row's does.
  const int lead = static_cast<int>(std::strlen(label)) + 1;
  const size_t room = lead < kInfoLineSize - 1 ? static_cast<size_t>(kInfoLineSize - 1 - lead) : 1;
  const size_t length = std::strlen(message);
  size_t start = 0;
  int used = 0;
  do {
    const size_t end = start + room < length ? RowBreak(message, start, room) : length;
    rows[used].y = y - used * kInfoRowSpacing;
    snprintf(rows[used].text, sizeof rows[used].text, "%-*s%.*s", lead, used == 0 ? label : "",
             static_cast<int>(end - start), message + start);
    ++used;
    start = end;
    while (start < length && message[start] == ' ') {
      ++start;  // a break's space opens no row
    }
  } while (used < kMessageRowsMax && start < length);
  return used;
}

namespace {

// Adds a labelled message's rows at *y and moves *y below them, leaving out
// rows under the screen's bottom (y below 0).
void AddMessageRows(const char* label, const char* message, int* y, InfoLine rows[],
                    int* count) {
  InfoLine messageRows[kMessageRowsMax];
  const int used = ComposeMessageRows(label, message, *y, messageRows);
  for (int i = 0; i < used && messageRows[i].y >= 0 && *count < kStatusRowsMax; ++i) {
    rows[(*count)++] = messageRows[i];
  }
  *y -= used * kInfoRowSpacing;
}

}  // namespace

int ComposeStatusRows(uint32_t now, InfoLine rows[kStatusRowsMax]) {
  int count = 0;
  int y = kSoftOcclusionLineY;
  if (g_SoftOcclusion) {
    rows[count++] = ComposeSoftOcclusionLine(g_FlareFade.fraction, g_FlareFade.intensity);
    y -= kInfoRowSpacing;
  }
  if (g_Paused) {
    rows[count] = InfoLine{y, "PAUSED"};
    ++count;
    y -= kInfoRowSpacing;
  }
  if (LensInUse()) {
    const LensRowsFigures figures = {LensName(),      LensFNumberLabel(),
                                     LensGhostsDrawn(), LensGhostCount(),
                                     g_ExposureMode == ExposureMode::Auto,
                                     g_ExposureSteps, LensEfl()};
    ComposeLensRows(figures, y, &rows[count]);
    count += kLensRowCount;
    y -= kLensRowCount * kInfoRowSpacing;
  }
  // Signed, so that a wrap of the clock between the two does no harm.
  if (g_ScreenshotMessage[0] != '\0' &&
      static_cast<int32_t>(g_ScreenshotMessageUntil - now) > 0) {
    AddMessageRows("SCREENSHOT", g_ScreenshotMessage, &y, rows, &count);
  }
  if (g_LensFileMessage[0] != '\0') {
    AddMessageRows("LENS FILE", g_LensFileMessage, &y, rows, &count);
  }
  if (g_FlareFileMessage[0] != '\0') {
    AddMessageRows("FLARE FILE", g_FlareFileMessage, &y, rows, &count);
  }
  return count;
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
  // The clock is read only while a screenshot's outcome may still be shown.
  const bool screenshotShown = g_ScreenshotMessage[0] != '\0';
  const uint32_t now = screenshotShown ? PlatformMilliseconds() : 0;
  InfoLine status[kStatusRowsMax];
  const int count = ComposeStatusRows(now, status);
  // The status rows say what the user acts on (the lens, its exposure, a
  // file's problem) and lie where a light's ghosts fall: each on a dark box.
  for (int i = 0; i < count; ++i) {
    DrawBacking(status[i]);
    PrintLine(status[i]);
  }
  if (screenshotShown && static_cast<int32_t>(g_ScreenshotMessageUntil - now) <= 0) {
    g_ScreenshotMessage[0] = '\0';
  }
}
