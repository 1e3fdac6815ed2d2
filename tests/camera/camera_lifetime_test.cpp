// Construction zeroes every member, as the static g_Camera starts. (The
// flare's textures belong to their table: tests/flare/flare_textures_test.cpp.)
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <set>
#include <type_traits>

#include "camera/camera.h"

namespace {

// Storage for one object of type T, every byte `fill` until something is built in it.
template <typename T>
struct Storage {
  explicit Storage(unsigned char fill) { std::memset(bytes, fill, sizeof bytes); }
  alignas(T) unsigned char bytes[sizeof(T)];
};

// The first pointer-sized word of a polymorphic object: its vtable pointer.
template <typename T>
uintptr_t VtablePointer() {
  static_assert(std::is_polymorphic_v<T>);
  const T object;
  uintptr_t word = 0;
  std::memcpy(&word, static_cast<const void*>(&object), sizeof word);
  return word;
}

// Camera, Point3 and Vector3 carry vtable pointers, and a Point3 ends in
// padding that no constructor writes; so the camera built on dirty storage is
// copied member by member into zeroed storage, which leaves the padding 0.
// A member the constructor leaves alone then shows as 0xA5 bytes in the copy.
TEST(CameraLifetime, ConstructionZeroesEveryMemberEvenOnDirtyStorage) {
  Storage<Camera> dirty(0xA5), copied(0), clean(0);
  Camera* camera = new (dirty.bytes) Camera;
  Camera* copy = new (copied.bytes) Camera(*camera);
  Camera* reference = new (clean.bytes) Camera;
  EXPECT_EQ(std::memcmp(copied.bytes, clean.bytes, sizeof(Camera)), 0)
      << "a member keeps what its storage held";

  // Built on zeroed storage, every aligned word is 0 or a vtable pointer.
  const std::set<uintptr_t> vtables = {VtablePointer<Camera>(), VtablePointer<Point3>(),
                                       VtablePointer<Vector3>()};
  static_assert(sizeof(Camera) % sizeof(uintptr_t) == 0);
  for (size_t at = 0; at < sizeof(Camera); at += sizeof(uintptr_t)) {
    uintptr_t word = 0;
    std::memcpy(&word, clean.bytes + at, sizeof word);
    EXPECT_TRUE(word == 0 || vtables.count(word) == 1) << "a member is not zero at byte " << at;
  }
  for (Camera* built : {camera, copy, reference}) {
    built->~Camera();
  }
}

}  // namespace
