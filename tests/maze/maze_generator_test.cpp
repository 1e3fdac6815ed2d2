// The maze generator driven call by call with an injected tick count and
// pause: every step is checked against the rules of the walk, and finished
// mazes against the shape of a maze.
#include <gtest/gtest.h>

#include <algorithm>
#include <queue>
#include <string>
#include <vector>

#include "maze/maze.h"
#include "state/state.h"
#include "tests/support/gl_window.h"
#include "tests/support/maze_support.h"

namespace {

// Copies of the maze image and the walker's position, taken around an UpdateMaze call, feed a step
// check that accepts or refuses the change between them; the grown image then goes through a flood
// fill and a passage count that prove its shape. The other tests act through shared globals (keys,
// mode flag, angles, walker position) and read the outcome from those and from the seam, which
// supplies the tick count and records pauses and titles. The fixture allocates the image and
// resets the maze before a test and frees the image after it. A tick count must be set on the seam
// before the reset that is to use it.
constexpr int kLastRoom = kMazeSide - 2;
// Rooms sit on even coordinates, and the cell between two of them is their passage. With a side of
// 128, kLastRoom is 126 and there are 64 * 64 = 4096 rooms; column and row 127 stay wall.
constexpr int kRooms = (kMazeSide / 2) * (kMazeSide / 2);

struct Room {
  int x;
  int y;
  bool operator==(const Room& other) const { return x == other.x && y == other.y; }
};

std::ostream& operator<<(std::ostream& out, const Room& room) {
  return out << "(" << room.x << ", " << room.y << ")";
}

Room Walker() { return {g_MazeX, g_MazeY}; }

bool InGrid(const Room& room) {
  return room.x >= 0 && room.x <= kLastRoom && room.y >= 0 && room.y <= kLastRoom;
}

const Room kSteps[4] = {{2, 0}, {0, 2}, {-2, 0}, {0, -2}};

// Rooms beyond the edge are dropped, so a corner room has two neighbours and an edge room three.
std::vector<Room> Neighbours(const Room& room) {
  std::vector<Room> neighbours;
  for (const Room& step : kSteps) {
    const Room next{room.x + step.x, room.y + step.y};
    if (InGrid(next)) {
      neighbours.push_back(next);
    }
  }
  return neighbours;
}

// Neighbouring rooms differ by 2 in one coordinate, so the division is exact: (4, 6) and (6, 6)
// give the passage (5, 6).
Room Between(const Room& a, const Room& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

using ::IsCarved;
// The using-declaration is needed because this overload would otherwise hide the global ones by
// name.
bool IsCarved(const MazeImage& image, const Room& room) { return IsCarved(image, room.x, room.y); }

// Looks at the neighbouring rooms, not at the passages to them: a carved neighbour counts as used
// up even behind a wall.
bool IsDeadEnd(const MazeImage& image, const Room& room) {
  for (const Room& next : Neighbours(room)) {
    if (!IsCarved(image, next)) {
      return false;
    }
  }
  return true;
}

// What one call may do, judged from the outside: stay (marking its own room),
// jump to a carved room only from a dead end, and enter only an uncarved
// neighbour, carving the passage to it (the start room may be entered back
// through the passage that left it) and the room itself.
testing::AssertionResult StepIsLegal(const MazeImage& before, const Room& from,
                                     const MazeImage& after, const Room& to) {
  if (!InGrid(to) || to.x % 2 != 0 || to.y % 2 != 0) {
    return testing::AssertionFailure() << "walker left the rooms: " << to;
  }
  const bool deadEnd = IsDeadEnd(before, from);
  if (IsCarved(before, to)) {
    // Staying in a carved room is legal even with uncarved neighbours left, so a call may pass
    // without progress.
    if (!deadEnd && !(to == from)) {
      return testing::AssertionFailure() << "went from " << from << " into carved " << to;
    }
    if (after != before) {
      return testing::AssertionFailure() << "carved cells without entering a room at " << to;
    }
    return testing::AssertionSuccess();
  }
  MazeImage expected = before;
  SetCell(expected, to.x, to.y);
  // The walker's own room can be uncarved only before it has been entered, as after a reset; then
  // exactly that one cell may change.
  if (to == from) {
    if (deadEnd || expected != after) {
      return testing::AssertionFailure() << "stayed at " << from << " but changed the maze";
    }
    return testing::AssertionSuccess();
  }
  // Entered from the walker's room, or, after a jump, from a carved room.
  for (const Room& origin : Neighbours(to)) {
    // Without a dead end the only possible origin is the walker's room, which need not be carved:
    // the first step may leave the start room unmarked. After a dead end the jump and the entry
    // happen in one call, so the origin is unknown and each carved neighbour is tried.
    const bool possible = deadEnd ? IsCarved(before, origin) : origin == from;
    const Room passage = Between(origin, to);
    MazeImage entered = expected;
    SetCell(entered, passage.x, passage.y);
    // Comparing whole images also catches a stray cell carved anywhere else.
    if (possible && entered == after) {
      return testing::AssertionSuccess();
    }
  }
  return testing::AssertionFailure() << "entered " << to << " from neither the walker's room "
                                     << from << " nor, after a dead end, a carved room";
}

struct GrownMaze {
  MazeImage image;
  Room start;
  long calls = 0;
  bool legal = true;
};

// Resets and calls UpdateMaze, checking every step, until all rooms are carved.
GrownMaze GrowCheckedMaze(const MazeSeam& seam) {
  // The seam's list of pauses must be empty on entry, because a recorded pause counts as a failure
  // here.
  GrownMaze maze;
  ResetMaze();
  maze.start = Walker();
  MazeImage before = CopyMazeImage();
  while (maze.calls < 10'000'000) {
    const Room from = Walker();
    UpdateMaze();
    ++maze.calls;
    MazeImage after = CopyMazeImage();
    const testing::AssertionResult step = StepIsLegal(before, from, after, Walker());
    if (!step || !seam.sleeps.empty()) {
      ADD_FAILURE() << "call " << maze.calls << ": " << step.message() << " pauses "
                    << seam.sleeps.size();
      maze.legal = false;
      return maze;
    }
    // Returns before the call that would notice the completion, pause and wipe the image.
    if (AllRoomsCarved(after)) {
      maze.image = std::move(after);
      return maze;
    }
    before = std::move(after);
  }
  ADD_FAILURE() << "maze not finished";
  maze.legal = false;
  return maze;
}

int CountPassages(const MazeImage& image) {
  int passages = 0;
  for (int y = 0; y < kMazeSide; ++y) {
    // Passages have exactly one odd coordinate: even rows start at x = 1, odd rows at x = 0.
    // Column and row 127 are included, so a cell wrongly carved there would raise the count.
    for (int x = (y + 1) % 2; x < kMazeSide; x += 2) {
      passages += IsCarved(image, x, y) ? 1 : 0;
    }
  }
  return passages;
}

// Rooms reached from `start` through carved passages, one passage left out.
int ReachableRooms(const MazeImage& image, const Room& start, const Room& skipped = {-1, -1}) {
  std::vector<bool> seen(kRooms, false);
  // Packs a room into 0..4095; (6, 4) becomes 2 * 64 + 3 = 131.
  auto index = [](const Room& r) { return r.y / 2 * (kMazeSide / 2) + r.x / 2; };
  std::queue<Room> open;
  open.push(start);
  seen[index(start)] = true;
  int reached = 1;
  while (!open.empty()) {
    const Room room = open.front();
    open.pop();
    for (const Room& next : Neighbours(room)) {
      const Room passage = Between(room, next);
      // The default skipped cell (-1, -1) equals no passage, so nothing is left out then.
      if (passage == skipped || !IsCarved(image, passage) || seen[index(next)]) {
        continue;
      }
      seen[index(next)] = true;
      ++reached;
      open.push(next);
    }
  }
  return reached;
}

// A tree over all rooms, or a tree plus one passage at the start room (which
// a later walk may enter after the first step left it uncarved).
testing::AssertionResult IsSpanningTreeUpToStartRoom(const MazeImage& image, const Room& start) {
  if (ReachableRooms(image, start) != kRooms) {
    return testing::AssertionFailure() << "not every room is connected";
  }
  const int passages = CountPassages(image);
  // A connected graph of 4096 rooms with 4095 passages has no loop. With 4096 it has exactly one,
  // and the loop below accepts it only if dropping a passage of the start room keeps all rooms
  // connected, that is, if the loop runs through that room.
  if (passages == kRooms - 1) {
    return testing::AssertionSuccess();
  }
  if (passages != kRooms) {
    return testing::AssertionFailure() << passages << " passages";
  }
  for (const Room& next : Neighbours(start)) {
    const Room passage = Between(start, next);
    if (IsCarved(image, passage) && ReachableRooms(image, start, passage) == kRooms) {
      return testing::AssertionSuccess();
    }
  }
  return testing::AssertionFailure() << "the extra passage is not at the start room " << start;
}

testing::AssertionResult WallsStayBlack(const MazeImage& image) {
  for (int y = 0; y < kMazeSide; ++y) {
    for (int x = 0; x < kMazeSide; ++x) {
      const bool wall = x == kMazeSide - 1 || y == kMazeSide - 1 || (x % 2 == 1 && y % 2 == 1);
      if (wall && IsCarved(image, x, y)) {
        return testing::AssertionFailure() << "cell (" << x << ", " << y << ") carved";
      }
    }
  }
  return testing::AssertionSuccess();
}

class MazeGeneratorTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AllocateMazeImage());
    ResetMaze();
    // The reset above has already read the tick count; clearing the counter lets the tests count
    // from zero.
    m_Seam.tickReads = 0;
  }
  void TearDown() override { FreeMazeImage(); }

  void Call(int times) {
    for (int i = 0; i < times; ++i) {
      UpdateMaze();
    }
  }

  MazeSeam m_Seam;
};

TEST_F(MazeGeneratorTest, GrowsByLegalStepsIntoASpanningTreeForManySeeds) {
  for (uint32_t seed : {1u, 2u, 3u, 77u, 500u, 4096u, 65535u, 123456u, 987654321u, 0xFFFFFFFFu}) {
    SCOPED_TRACE("tick count " + std::to_string(seed));
    m_Seam.tick = seed;
    // The previous seed ended with a recorded pause, which GrowCheckedMaze would take for a
    // failure.
    m_Seam.sleeps.clear();
    const GrownMaze maze = GrowCheckedMaze(m_Seam);
    ASSERT_TRUE(maze.legal);
    // A legal step carves one room at most, so fewer calls than rooms cannot finish a maze.
    EXPECT_GE(maze.calls, kRooms);
    EXPECT_TRUE(WallsStayBlack(maze.image));
    EXPECT_TRUE(IsSpanningTreeUpToStartRoom(maze.image, maze.start));

    // The call after the last room was carved sees the maze complete.
    UpdateMaze();
    EXPECT_EQ(m_Seam.sleeps, std::vector<uint32_t>{5000});
  }
}

TEST_F(MazeGeneratorTest, ColoursAndStartRoomStayInTheirRanges) {
  for (uint32_t seed = 0; seed < 200; ++seed) {
    m_Seam.tick = seed * 7919u;
    ResetMaze();
    ASSERT_EQ(g_MazeX % 2, 0);
    ASSERT_EQ(g_MazeY % 2, 0);
    ASSERT_TRUE(InGrid(Walker()));
    for (int i = 0; i < 4; ++i) {
      ASSERT_GE(g_ViewportRed[i], 128);
      ASSERT_GE(g_ViewportGreen[i], 128);
      ASSERT_GE(g_ViewportBlue[i], 128);
    }
    EXPECT_EQ(CarvedCellCount(CopyMazeImage()), 0);
  }
}

struct MazeRun {
  std::vector<uint8_t> colours;
  Room start;
  MazeImage image;
};

MazeRun RunFromTick(MazeSeam& seam, uint32_t tick, int calls) {
  // The tick has to be in place before ResetMaze, and the colours and start room are taken before
  // the walk moves on.
  seam.tick = tick;
  ResetMaze();
  MazeRun run;
  run.start = Walker();
  for (int i = 0; i < 4; ++i) {
    run.colours.insert(run.colours.end(),
                       {g_ViewportRed[i], g_ViewportGreen[i], g_ViewportBlue[i]});
  }
  for (int i = 0; i < calls; ++i) {
    UpdateMaze();
  }
  run.image = CopyMazeImage();
  return run;
}

TEST_F(MazeGeneratorTest, EqualTickCountsGiveEqualMazes) {
  const MazeRun first = RunFromTick(m_Seam, 4242, 3000);
  const MazeRun second = RunFromTick(m_Seam, 4242, 3000);
  const MazeRun other = RunFromTick(m_Seam, 4243, 3000);
  EXPECT_EQ(first.colours, second.colours);
  EXPECT_EQ(first.start, second.start);
  EXPECT_TRUE(first.image == second.image);
  // Another tick may happen to repeat the colours or the image, but not both.
  EXPECT_FALSE(first.colours == other.colours && first.image == other.image);
}

TEST_F(MazeGeneratorTest, CompletionShowsTheTitlesAroundThePauseAndStartsANewMaze) {
  TestGlWindow window;  // a window whose title can be read
  ASSERT_TRUE(window.ok());
  // Only rooms are marked, no passages: completion depends on the rooms alone.
  for (int y = 0; y < kMazeSide; y += 2) {
    for (int x = 0; x < kMazeSide; x += 2) {
      MarkMazeCell(x, y);
    }
  }
  const int readsBefore = m_Seam.tickReads;
  UpdateMaze();
  EXPECT_EQ(m_Seam.sleeps, std::vector<uint32_t>{5000});
  EXPECT_EQ(m_Seam.titlesAtSleep, std::vector<std::string>{"Tessaly... Maze Complete!"});
  EXPECT_STREQ(PlatformGetWindowTitle(g_hWnd), "Tessaly... Building Maze!");
  EXPECT_EQ(m_Seam.tickReads, readsBefore + 1);
  // The same call already made the first step of the new maze.
  const int carved = CarvedCellCount(CopyMazeImage());
  // One cell if the walker stayed and marked its start room, two if it entered a neighbour through
  // a passage.
  EXPECT_GE(carved, 1);
  EXPECT_LE(carved, 2);
  EXPECT_TRUE(IsCarved(g_MazeX, g_MazeY));
}

TEST_F(MazeGeneratorTest, TheTitleStaysUntilTheFirstCompletion) {
  TestGlWindow window;
  ASSERT_TRUE(window.ok());
  // 500 calls carve at most 500 of the 4096 rooms, so no completion can occur.
  Call(500);
  EXPECT_STREQ(PlatformGetWindowTitle(g_hWnd), "test");
  EXPECT_TRUE(m_Seam.sleeps.empty());
}

TEST_F(MazeGeneratorTest, HoldingKey5ChangesNothingUntilItsRelease) {
  g_Keys['5'] = true;
  Call(10);
  EXPECT_EQ(g_MazeMode, 1);
  EXPECT_FLOAT_EQ(g_AngleZ, 10 * 0.45f);

  // The release flips the mode, and the rest of that call already follows it.
  g_Keys['5'] = false;
  const float angleZ = g_AngleZ;
  const MazeImage image = CopyMazeImage();
  UpdateMaze();
  EXPECT_EQ(g_MazeMode, 0);
  EXPECT_EQ(g_AngleZ, angleZ);
  EXPECT_TRUE(CopyMazeImage() == image);

  g_Keys['5'] = true;
  Call(5);
  EXPECT_EQ(g_MazeMode, 0);
  g_Keys['5'] = false;
  UpdateMaze();
  EXPECT_EQ(g_MazeMode, 1);
  // The releasing call turns the mode on before it animates, so it already adds its own 0.45.
  EXPECT_FLOAT_EQ(g_AngleZ, angleZ + 0.45f);
}

TEST_F(MazeGeneratorTest, WhileTheModeIsOffNothingMoves) {
  Call(200);
  g_MazeMode = 0;
  const MazeImage image = CopyMazeImage();
  const Room walker = Walker();
  const float angles[3] = {g_AngleX, g_AngleY, g_AngleZ};
  Call(300);
  EXPECT_TRUE(CopyMazeImage() == image);
  EXPECT_EQ(Walker(), walker);
  EXPECT_EQ(g_AngleX, angles[0]);
  EXPECT_EQ(g_AngleY, angles[1]);
  EXPECT_EQ(g_AngleZ, angles[2]);

  // Switched back on, the same maze goes on.
  g_MazeMode = 1;
  Call(1);
  // Not strictly greater, since a single call may jump or stay without carving.
  EXPECT_GE(CarvedCellCount(CopyMazeImage()), CarvedCellCount(image));
  EXPECT_TRUE(IsCarved(g_MazeX, g_MazeY));
}

TEST_F(MazeGeneratorTest, SpaceStartsOneNewMazePerPress) {
  Call(300);
  // More than 20 cells now makes the limit of 2 after the key press proof of a reset.
  ASSERT_GT(CarvedCellCount(CopyMazeImage()), 20);

  g_Keys[VK_SPACE] = true;
  UpdateMaze();
  EXPECT_EQ(m_Seam.tickReads, 1);
  EXPECT_LE(CarvedCellCount(CopyMazeImage()), 2);
  Call(300);
  EXPECT_EQ(m_Seam.tickReads, 1) << "held, it starts no further maze";
  EXPECT_GT(CarvedCellCount(CopyMazeImage()), 20);

  g_Keys[VK_SPACE] = false;
  // A call with the key up is needed between the presses; without it the second would look like
  // the first still held.
  UpdateMaze();
  g_Keys[VK_SPACE] = true;
  UpdateMaze();
  EXPECT_EQ(m_Seam.tickReads, 2);
  EXPECT_LE(CarvedCellCount(CopyMazeImage()), 2);
}

TEST_F(MazeGeneratorTest, SpaceDoesNothingWhileTheModeIsOff) {
  Call(300);
  g_MazeMode = 0;
  const MazeImage image = CopyMazeImage();
  g_Keys[VK_SPACE] = true;
  Call(3);
  EXPECT_EQ(m_Seam.tickReads, 0);
  // The press is not remembered either, so it cannot be mistaken for one already handled.
  EXPECT_EQ(g_MazeResetLatch, 0);
  EXPECT_TRUE(CopyMazeImage() == image);
}

TEST_F(MazeGeneratorTest, CellsOutsideTheImageAreNotMarked) {
  // In a row-by-row buffer (128, 0) would land on (0, 1) and (-1, 1) on (127, 0), so each
  // coordinate needs its own range check.
  for (const Room& cell : {Room{128, 0}, Room{-1, 1}, Room{0, 128}, Room{0, -1}, Room{-5, -5}}) {
    MarkMazeCell(cell.x, cell.y);
  }
  EXPECT_EQ(CarvedCellCount(CopyMazeImage()), 0);
  MarkMazeCell(127, 127);
  EXPECT_TRUE(IsCarved(127, 127));
}

TEST(MazeWithoutImage, OnlyKey5Acts) {
  MazeSeam seam;
  FreeMazeImage();
  // Space stays down throughout, yet no tick is read: without an image there is no reset. The
  // second press and release of 5 brings the mode back to 1.
  g_Keys[VK_SPACE] = true;
  g_Keys['5'] = true;
  UpdateMaze();
  g_Keys['5'] = false;
  UpdateMaze();
  EXPECT_EQ(g_MazeMode, 0);
  EXPECT_EQ(seam.tickReads, 0);
  g_Keys['5'] = true;
  UpdateMaze();
  g_Keys['5'] = false;
  UpdateMaze();
  EXPECT_EQ(g_MazeMode, 1);
  EXPECT_EQ(seam.tickReads, 0);
  EXPECT_EQ(g_MazeImage, nullptr);
}

}  // namespace
