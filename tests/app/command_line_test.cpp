// The command line as a table: what each argument list asks for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "scene/scene.h"

namespace {

// `words` as the program's arguments after its name.
CommandLine ParseWords(const std::vector<const char*>& words) {
  // The vector goes away on return, but the words it points to are string literals, which outlive
  // the CommandLine however its fields keep them.
  std::vector<const char*> argv = {"glarescope"};
  argv.insert(argv.end(), words.begin(), words.end());
  return ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

// `words` joined by spaces, for a case's trace.
std::string Joined(const std::vector<const char*>& words) {
  std::string shown;
  for (const char* word : words) {
    // The last word gets a space too; an empty list gives an empty trace.
    shown += std::string(word) + " ";
  }
  return shown;
}

using Action = CommandLine::Action;

// One row of the action table: the words given and what the parser must make of them.
struct LineCase {
  std::vector<const char*> words;  // after the program's name
  Action action;
  // Compared for Run rows alone, as flareFile is; in the other rows Ask is only a filler.
  StartAnswer answer;
  const char* error;      // "" when none
  // The default serves rows that name no flare file. Run rows with --lens expect "" as well, which
  // shows that the lens file did not land in this field.
  const char* flareFile = "";  // for Run
};

// The rows also settle which request wins. A later --windowed overrides --fullscreen, and a second
// --flare the first. A stray argument beats --help, but --help beats the complaint that
// --print-ghosts lacks --lens. A value in the next word is taken whatever it looks like, so
// "--flare --windowed" names a file called --windowed. Only the first '=' splits a word:
// --flare=a=b.toml names a=b.toml. An empty value after '=' is an error even when another word
// follows. An unknown long option is reported without its value, while -h=1 is reported whole.
const LineCase kCases[] = {
    {{}, Action::Run, StartAnswer::Ask, ""},
    {{"--help"}, Action::Help, StartAnswer::Ask, ""},
    {{"-h"}, Action::Help, StartAnswer::Ask, ""},
    {{"--version"}, Action::Version, StartAnswer::Ask, ""},
    {{"--version", "--help"}, Action::Help, StartAnswer::Ask, ""},
    {{"--windowed"}, Action::Run, StartAnswer::No, ""},
    {{"--fullscreen"}, Action::Run, StartAnswer::Yes, ""},
    {{"--fullscreen", "--windowed"}, Action::Run, StartAnswer::No, ""},
    {{"--bogus"}, Action::Error, StartAnswer::Ask, "unknown option '--bogus'"},
    {{"-help"}, Action::Error, StartAnswer::Ask, "unknown option '-help'"},
    {{"extra"}, Action::Error, StartAnswer::Ask, "unexpected argument 'extra'"},
    {{"--help", "extra"}, Action::Error, StartAnswer::Ask, "unexpected argument 'extra'"},
    {{"--print-flare"}, Action::PrintFlare, StartAnswer::Ask, ""},
    {{"--print-flare", "--version"}, Action::Version, StartAnswer::Ask, ""},
    {{"--flare", "a.toml", "--windowed"}, Action::Run, StartAnswer::No, "", "a.toml"},
    {{"--flare"}, Action::Error, StartAnswer::Ask, "option '--flare' needs FILE"},
    // A value in the same word, after '=', as GNU programs take it.
    {{"--flare", "a.toml"}, Action::Run, StartAnswer::Ask, "", "a.toml"},
    {{"--flare=a.toml"}, Action::Run, StartAnswer::Ask, "", "a.toml"},
    {{"--flare=my flare.toml"}, Action::Run, StartAnswer::Ask, "", "my flare.toml"},
    {{"--flare=a=b.toml", "--windowed"}, Action::Run, StartAnswer::No, "", "a=b.toml"},
    {{"--flare", "--windowed"}, Action::Run, StartAnswer::Ask, "", "--windowed"},
    {{"--flare=a.toml", "--flare", "b.toml"}, Action::Run, StartAnswer::Ask, "", "b.toml"},
    {{"--flare="}, Action::Error, StartAnswer::Ask, "option '--flare' needs FILE"},
    {{"--flare=", "a.toml"}, Action::Error, StartAnswer::Ask, "option '--flare' needs FILE"},
    {{"--windowed=yes"}, Action::Error, StartAnswer::Ask, "option '--windowed' takes no value"},
    {{"--help="}, Action::Error, StartAnswer::Ask, "option '--help' takes no value"},
    {{"--bogus=1"}, Action::Error, StartAnswer::Ask, "unknown option '--bogus'"},
    {{"-h=1"}, Action::Error, StartAnswer::Ask, "unknown option '-h=1'"},
    {{"a=b"}, Action::Error, StartAnswer::Ask, "unexpected argument 'a=b'"},
    {{"--lens", "l.toml", "--windowed"}, Action::Run, StartAnswer::No, "", ""},
    {{"--lens", "l.toml", "--print-flare"}, Action::PrintFlare, StartAnswer::Ask, "", ""},
    {{"--lens=l.toml"}, Action::Run, StartAnswer::Ask, "", ""},
    {{"--lens"}, Action::Error, StartAnswer::Ask, "option '--lens' needs FILE"},
    {{"--flare", "f.toml", "--lens", "l.toml"}, Action::Error, StartAnswer::Ask,
     "--flare and --lens cannot be used together"},
    {{"--lens", "l.toml", "--print-ghosts"}, Action::PrintGhosts, StartAnswer::Ask, "", ""},
    {{"--print-ghosts"}, Action::Error, StartAnswer::Ask, "--print-ghosts needs --lens FILE"},
    {{"--print-ghosts", "--help"}, Action::Help, StartAnswer::Ask, ""},
    {{"--lens", "l.toml", "--print-ghosts", "--print-flare"}, Action::Error, StartAnswer::Ask,
     "--print-flare and --print-ghosts cannot be used together"},
    {{"--angle", "-1"}, Action::Error, StartAnswer::Ask,
     "--angle takes degrees from 0 to under 90, not '-1'"},
    {{"--angle=90"}, Action::Error, StartAnswer::Ask,
     "--angle takes degrees from 0 to under 90, not '90'"},
    {{"--angle", "ten"}, Action::Error, StartAnswer::Ask,
     "--angle takes degrees from 0 to under 90, not 'ten'"},
    {{"--fnumber", "0"}, Action::Error, StartAnswer::Ask,
     "--fnumber takes a number above 0, not '0'"},
    {{"--fnumber", "8x"}, Action::Error, StartAnswer::Ask,
     "--fnumber takes a number above 0, not '8x'"},
    {{"--fnumber", "nan"}, Action::Error, StartAnswer::Ask,
     "--fnumber takes a number above 0, not 'nan'"},
    {{"--lens", "l.dat", "--print-lens"}, Action::PrintLens, StartAnswer::Ask, "", ""},
    {{"--print-lens", "--help"}, Action::Help, StartAnswer::Ask, "", ""},
    {{"--print-lens"}, Action::Error, StartAnswer::Ask, "--print-lens needs --lens FILE"},
    {{"--lens", "l.zmx", "--print-lens", "--print-flare"}, Action::Error, StartAnswer::Ask,
     "--print-flare and --print-lens cannot be used together"},
    {{"--blades", "4"}, Action::Error, StartAnswer::Ask,
     "--blades must be 0 (round) or a whole number from 5 to 16, not '4'"},
    {{"--blades=6.5"}, Action::Error, StartAnswer::Ask,
     "--blades must be 0 (round) or a whole number from 5 to 16, not '6.5'"},
    {{"--blades", "six"}, Action::Error, StartAnswer::Ask,
     "--blades must be 0 (round) or a whole number from 5 to 16, not 'six'"},
    {{"--coating", "thick"}, Action::Error, StartAnswer::Ask,
     "--coating must be quarter-wave or none, not 'thick'"},
    {{"--coating"}, Action::Error, StartAnswer::Ask, "option '--coating' needs KIND"},
    {{"--blades", "6"}, Action::Error, StartAnswer::Ask, "--blades needs --lens"},
    {{"--coating", "none", "--windowed"}, Action::Error, StartAnswer::Ask, "--coating needs --lens"},
    {{"--lens", "l.dat", "--print-lens", "--print-ghosts"}, Action::Error, StartAnswer::Ask,
     "--print-ghosts and --print-lens cannot be used together"},
};

// What --blades and --coating set over the lens file's own; unset, nothing.
TEST(CommandLine, BladesAndCoatingSetTheLensOverrides) {
  struct Case {
    std::vector<const char*> words;
    // -1 means not given, since 0 is a real request: a round opening.
    int blades;
    // Tells "--coating none" from no --coating at all, because both leave coating at None.
    bool coatingSet;
    CoatingKind coating;
  };
  // In the third row 6.0 passes as a whole number and the later 0 replaces it. The last row puts
  // --coating before --lens, so the need for --lens can only be judged once all the words are
  // read.
  const Case cases[] = {
      {{"--lens", "l.dat"}, -1, false, CoatingKind::None},
      {{"--lens", "l.dat", "--blades", "6"}, 6, false, CoatingKind::None},
      {{"--lens", "l.dat", "--blades=6.0", "--blades", "0"}, 0, false, CoatingKind::None},
      {{"--lens", "l.zmx", "--blades", "16", "--coating", "quarter-wave"}, 16, true,
       CoatingKind::QuarterWave},
      {{"--coating=none", "--lens", "l.toml"}, -1, true, CoatingKind::None},
  };
  for (const Case& c : cases) {
    // The checks below are EXPECT, not ASSERT, so one failing row does not hide the rows after it.
    const CommandLine line = ParseWords(c.words);
    SCOPED_TRACE(Joined(c.words));
    EXPECT_EQ(line.error, "");
    EXPECT_EQ(line.lensOverrides.blades, c.blades);
    EXPECT_EQ(line.lensOverrides.coatingSet, c.coatingSet);
    EXPECT_EQ(line.lensOverrides.coating, c.coating);
  }
}

TEST(CommandLine, EachArgumentListAsksForItsAction) {
  for (const LineCase& c : kCases) {
    // All rows share the lines below, so the trace is what tells which argument list failed.
    SCOPED_TRACE(Joined(c.words));
    const CommandLine line = ParseWords(c.words);
    EXPECT_EQ(line.action, c.action);
    // Other rows hold fillers here: the one with both --flare f.toml and --lens l.toml expects an
    // error and leaves flareFile at "".
    if (c.action == Action::Run) {
      EXPECT_EQ(line.startAnswer, c.answer);
      EXPECT_EQ(line.flareFile, c.flareFile);
    }
    // Outside the if, so a row that succeeds also fails the test when the parser leaves a message
    // behind.
    EXPECT_EQ(line.error, c.error);
  }
  // LineCase has no column for the lens file, the angle or the f-number, so they are checked on
  // lines of their own. The space in the name shows that the word is taken whole.
  const char* lens[] = {"glarescope", "--lens", "my lens.toml"};
  EXPECT_EQ(ParseCommandLine(3, lens).lensFile, "my lens.toml");
  EXPECT_EQ(ParseCommandLine(3, lens).angle, 1.0);   // the defaults: 1 degree,
  EXPECT_EQ(ParseCommandLine(3, lens).fnumber, 0.0);  // the file's f-number
  const char* ghosts[] = {"glarescope", "--lens", "l.toml", "--print-ghosts", "--angle", "12.5",
                          "--fnumber=5.6"};
  // The count is written by hand and must match the array: seven words with the program's name.
  // The angle comes from the next word, the f-number from the same word.
  const CommandLine asked = ParseCommandLine(7, ghosts);
  EXPECT_EQ(asked.angle, 12.5);
  // 5.6 has no exact binary form, so this holds only if the text is read to the same double as the
  // literal; a detour through float would miss it.
  EXPECT_EQ(asked.fnumber, 5.6);
}

// The options of a repeatable view: the angles, the stop and the shot, each
// read as a number in its range; --shot implies a window.
struct ViewLineCase {
  std::vector<const char*> words;
  const char* error;  // "" when none
  // These defaults are what a line without the options must give, so a row lists its values only
  // as far as the last one that differs.
  double heading = 0.0, pitch = 0.0, fnumber = 0.0;
  const char* shot = "";
  // Also the parser's own default: the rows with --shot and no --frames expect 30.
  int frames = 30;
  // Rows with --shot expect No, even the one that asks for --fullscreen first.
  StartAnswer answer = StartAnswer::Ask;
};

// Both ends of a range belong to it: -360 and 360 pass, 400 does not. The number must fill the
// word, so 12deg is refused, while 1e1 reads as 10. Comparisons with nan are false, so a test for
// "below -360 or above 360" would let it through; the nan row guards against that. The .png ending
// is matched in either case, and a name that is nothing else passes. For --frames, 0 and 2.5 fail
// with different messages: one is out of range, the other not whole.
const ViewLineCase kViewCases[] = {
    {{"--heading", "12.5", "--pitch=-8"}, "", 12.5, -8.0},
    {{"--heading", "-360", "--pitch", "360"}, "", -360.0, 360.0},
    {{"--lens", "l.toml", "--fnumber", "3.2"}, "", 0.0, 0.0, 3.2},
    {{"--fnumber", "1e1", "--lens", "l.toml"}, "", 0.0, 0.0, 10.0},
    {{"--fnumber", "4"}, "--fnumber needs --lens"},
    {{"--shot", "a.png"}, "", 0.0, 0.0, 0.0, "a.png", 30, StartAnswer::No},
    {{"--fullscreen", "--shot=out/A.PNG", "--frames", "5"}, "", 0.0, 0.0, 0.0, "out/A.PNG", 5,
     StartAnswer::No},
    {{"--heading", "ten"}, "option '--heading' needs a number from -360 to 360, not 'ten'"},
    {{"--heading", "12deg"}, "option '--heading' needs a number from -360 to 360, not '12deg'"},
    {{"--pitch", "400"}, "option '--pitch' needs a number from -360 to 360, not '400'"},
    {{"--pitch", "nan"}, "option '--pitch' needs a number from -360 to 360, not 'nan'"},
    {{"--lens", "l.toml", "--fnumber", "inf"}, "--fnumber takes a number above 0, not 'inf'"},
    {{"--shot", "a.bmp"}, "option '--shot' needs a file ending in .png, not 'a.bmp'"},
    {{"--shot", ".png"}, "", 0.0, 0.0, 0.0, ".png", 30, StartAnswer::No},
    {{"--shot", "a.png", "--frames", "0"},
     "option '--frames' needs a number from 1 to 100000, not '0'"},
    {{"--shot", "a.png", "--frames", "2.5"}, "option '--frames' needs a whole number, not '2.5'"},
    {{"--frames", "5"}, "--frames needs --shot"},
    {{"--heading"}, "option '--heading' needs DEG"},
};

TEST(CommandLine, TheViewTheStopAndTheShotAreReadAsNumbers) {
  for (const ViewLineCase& c : kViewCases) {
    SCOPED_TRACE(Joined(c.words));
    const CommandLine line = ParseWords(c.words);
    EXPECT_EQ(line.error, c.error);
    // The table has no action column, because the message decides it: Error with one, Run without.
    // A refused row's other columns are only defaults, so they are skipped.
    if (c.error[0] != '\0') {
      EXPECT_EQ(line.action, Action::Error);
      continue;
    }
    EXPECT_EQ(line.action, Action::Run);
    EXPECT_EQ(line.heading, c.heading);
    EXPECT_EQ(line.pitch, c.pitch);
    EXPECT_EQ(line.fnumber, c.fnumber);
    EXPECT_EQ(line.shotFile, c.shot);
    EXPECT_EQ(line.shotFrames, c.frames);
    EXPECT_EQ(line.startAnswer, c.answer);
  }
}

TEST(CommandLine, UsageNamesEveryOption) {
  const std::string usage = UsageText();
  // This list is kept by hand: a new option needs an entry here, or its absence from the help goes
  // unseen. Most entries include the name of the value, so a help line that drops it fails too.
  for (const char* option : {"-h, --help", "--version", "--windowed", "--fullscreen",
                             "--flare FILE", "--lens FILE", "--print-flare", "--print-ghosts",
                             "--angle DEG", "--fnumber N", "--heading DEG", "--pitch DEG",
                             "--shot FILE.png", "--frames N", "--print-lens", "--blades N",
                             "--coating KIND"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
  EXPECT_EQ(usage.back(), '\n');
}

// The help's keys come from the table the program acts on: every row, in
// its order, after the options; the mouse's two rows follow them.
TEST(CommandLine, UsageEndsWithEveryKeyOfTheKeyTableThenTheMouse) {
  const std::string usage = UsageText();
  // The newlines on both sides make this match a heading on its own line, not the same word inside
  // an option's text.
  const size_t keys = usage.find("\nKeys:\n");
  ASSERT_NE(keys, std::string::npos);
  int count = 0;
  const KeyBinding* bindings = KeyBindings(&count);
  // An empty table would let the loop pass without checking a row. A lower bound prevents that and
  // still lets keys be added.
  EXPECT_GE(count, 16);
  size_t at = keys;
  for (int i = 0; i < count; ++i) {
    // The two spaces are the row's indent; without them a short name such as P could match a
    // capital letter in some other text.
    const std::string row = "  " + std::string(bindings[i].name);
    // Each search starts where the last row ended, so a row out of the table's order is not found.
    at = usage.find(row, at);
    ASSERT_NE(at, std::string::npos) << row;
    const size_t end = usage.find('\n', at);
    // Looks only from the key's name to the end of its line, so a description standing on another
    // key's row does not count.
    EXPECT_NE(usage.substr(at, end - at).find(bindings[i].description), std::string::npos);
    // Leaves at on the row's newline, which is why the text expected after the loop starts with
    // two: one ends the last row, the other makes the blank line.
    at = end;
  }
  // The last key, then the mouse's rows end the text.
  EXPECT_EQ(usage.substr(at), std::string("\n\nMouse:\n") +
            "  left button, dragged  turn the view so that the point under the pointer follows it\n"
            "  wheel                 with --lens: one full stop a notch (towards you stops down)\n");
  // The loop takes its words from the same table as the help, so a wrong name there would pass.
  // These two rows are checked as literal text instead.
  EXPECT_NE(usage.find("  F12     save the frame"), std::string::npos);
  EXPECT_NE(usage.find("  P       pause / resume"), std::string::npos);
}

}  // namespace
