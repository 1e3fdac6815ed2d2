/*
 * Decodes a buffer into a bitmap filled beforehand with marker values, then judges the result.
 * After a success the sides, the pixel count and the buffer size are checked in that order; after
 * a failure the markers must still be there. A fault travels back as text in the returned struct.
 */
#include "tests/fuzz/bitmap_fuzz_check.h"

#include "platform/platform.h"

namespace {

bool SideInRange(int side) { return side >= 1 && side <= kMaxBitmapSide; }

// Stops at the first fault. The sides must pass first, because a negative one cast to size_t below
// would become a huge count.
std::string FaultOfDecoded(const Bitmap& bitmap, size_t inputSize) {
  if (!SideInRange(bitmap.width) || !SideInRange(bitmap.height)) {
    return "decoded sides out of range: " + std::to_string(bitmap.width) + " x " +
           std::to_string(bitmap.height);
  }
  // No kind of file holds more: run-length data at best gives 255 pixels for two bytes.
  const size_t pixelCount = static_cast<size_t>(bitmap.width) * static_cast<size_t>(bitmap.height);
  // The division comes first and drops an odd byte: 11 input bytes allow 5 * 255 = 1275 pixels.
  if (pixelCount > inputSize / 2 * 255) {
    return "decoded " + std::to_string(pixelCount) + " pixels from only " +
           std::to_string(inputSize) + " bytes";
  }
  const size_t expected = PaddedRowSize(bitmap.width) * static_cast<size_t>(bitmap.height);
  if (bitmap.pixels.size() != expected) {
    return "decoded " + std::to_string(bitmap.pixels.size()) + " pixel bytes, expected " +
           std::to_string(expected);
  }
  return "";
}

}  // namespace

DecodeCheck CheckBitmapDecode(const uint8_t* bytes, size_t size) {
  Bitmap bitmap;
  bitmap.width = -1;  // an earlier picture that a failure must not touch
  bitmap.height = -2;
  bitmap.pixels = {0xA5};
  DecodeCheck check;
  check.decoded = PlatformDecodeBitmap(bytes, size, &bitmap);
  if (check.decoded) {
    check.width = bitmap.width;
    check.height = bitmap.height;
    check.fault = FaultOfDecoded(bitmap, size);
  } else if (bitmap.width != -1 || bitmap.height != -2 || bitmap.pixels.size() != 1 ||
             bitmap.pixels[0] != 0xA5) {
    check.fault = "a failed decode changed the bitmap";
  }
  return check;
}
