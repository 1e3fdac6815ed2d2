/*
 * Turns the program's arguments into one CommandLine value and builds the usage text from the same
 * option table, so parsing and help cannot disagree. ParseCommandLine looks each word up with
 * FindOption, works out its value and hands it to the option's apply function, which stores the
 * setting or writes a message into line.error. The first such message ends the parse through
 * Failed. Rules that involve two options wait until all the words are read, so the order of the
 * words does not matter to them.
 */
#include "app/command_line.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "scene/scene.h"

namespace {

struct Option {
  const char* name;       // "--help"
  const char* shortName;  // "-h", or null
  const char* value;      // the value's name in the usage ("FILE"), or null for none
  const char* help;
  // Has no return value: a handler reports a bad value by filling line.error, which
  // ParseCommandLine tests right after the call. As a plain function pointer it takes only lambdas
  // without captures.
  void (*apply)(CommandLine& line, const char* value);
};

// --print-flare, --print-ghosts or --print-lens: after --help or --version it
// changes nothing; two of them together are an error.
void Print(CommandLine& line, CommandLine::Action print) {
  using Action = CommandLine::Action;
  const auto name = [](Action action) {
    return action == Action::PrintFlare    ? "--print-flare"
           : action == Action::PrintGhosts ? "--print-ghosts"
                                           : "--print-lens";
  };
  const bool printing = line.action == Action::PrintFlare ||
                        line.action == Action::PrintGhosts || line.action == Action::PrintLens;
  // Only Run is replaced, so Help and Version fall through both branches untouched, and repeating
  // the same print option changes nothing.
  if (line.action == Action::Run) {
    line.action = print;
  } else if (printing && line.action != print) {
    // Ordering the pair by enum value gives one message whichever came first: --print-lens then
    // --print-flare still reads "--print-flare and --print-lens".
    const Action first = std::min(line.action, print);
    const Action second = std::max(line.action, print);
    line.error = std::string(name(first)) + " and " + name(second) + " cannot be used together";
  }
}

// The whole word as a finite number, else NaN.
double ParseNumber(const char* value) {
  char* end = nullptr;
  const double number = std::strtod(value, &end);
  // Trailing text ("6x"), no digits at all and an overflow such as 1e999, which strtod returns as
  // infinity, all become NaN. NaN fails every ordered comparison, so callers need just one range
  // test to catch both bad text and bad numbers.
  return end != value && *end == '\0' && std::isfinite(number) ? number : NAN;
}

// "0" or "5" to "16" (a whole number, "6.0" too), else -1.
int ParseBlades(const char* value) {
  const double blades = ParseNumber(value);
  // NaN is not equal to itself, so unreadable text fails the first test; 6.5 fails it too because
  // its floor is 6. The cast is reached only with 0 or 5 to 16.
  return blades == std::floor(blades) && (blades == 0.0 || (blades >= 5.0 && blades <= 16.0))
             ? static_cast<int>(blades)
             : -1;
}

// The number in `text` within [low, high] into *value; else an error on
// `line` naming the option and the range.
void ReadNumber(CommandLine& line, const char* name, const char* text, double low, double high,
                double* value) {
  const double number = ParseNumber(text);
  // Written as a negated "inside" test so that NaN is refused; "number < low || number > high"
  // would let it through. On failure *value keeps what it held.
  if (!(number >= low && number <= high)) {
    char range[64];
    std::snprintf(range, sizeof range, "%g to %g", low, high);
    line.error = std::string("option '") + name + "' needs a number from " + range + ", not '" +
                 text + "'";
    return;
  }
  *value = number;
}

bool EndsInPng(const std::string& path) {
  const size_t dot = path.rfind('.');
  // The four characters are the dot and three letters: in "shot.png" the dot is at 4 and the size
  // is 8. A dot in a directory name, as in "a.b/picture", leaves a different length and fails.
  if (dot == std::string::npos || path.size() - dot != 4) {
    return false;
  }
  std::string extension = path.substr(dot + 1);
  for (char& c : extension) {
    // tolower is undefined for negative values other than EOF, which a plain char above 127 can
    // be, hence the cast to unsigned char first.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return extension == "png";
}

// The order here is the order of the lines in the usage text. A new row is enough for both parsing
// and help, unless the option depends on another one; that check belongs at the end of
// ParseCommandLine.
const Option kOptions[] = {
    {"--help", "-h", nullptr, "show this help and exit",
     [](CommandLine& line, const char*) { line.action = CommandLine::Action::Help; }},
    {"--version", nullptr, nullptr, "print the version and exit",
     [](CommandLine& line, const char*) {
       if (line.action != CommandLine::Action::Help) {
         line.action = CommandLine::Action::Version;
       }
     }},
    {"--flare", nullptr, "FILE", "draw the flare chain of FILE, read again when it changes",
     [](CommandLine& line, const char* file) { line.flareFile = file; }},
    {"--lens", nullptr, "FILE", "draw the ghosts of the lens in FILE (TOML, .dat or .zmx), read again when it changes",
     [](CommandLine& line, const char* file) { line.lensFile = file; }},
    {"--print-flare", nullptr, nullptr,
     "print the built-in chain (or the lens's) as a flare file and exit",
     [](CommandLine& line, const char*) { Print(line, CommandLine::Action::PrintFlare); }},
    {"--print-ghosts", nullptr, nullptr,
     "print the lens's traced ghosts (flux, centre, extent, peak) as TOML and exit",
     [](CommandLine& line, const char*) { Print(line, CommandLine::Action::PrintGhosts); }},
    {"--angle", nullptr, "DEG", "the light's angle off the axis for --print-ghosts (default 1)",
     [](CommandLine& line, const char* value) {
       line.angle = ParseNumber(value);
       if (!(line.angle >= 0.0 && line.angle < 90.0)) {
         line.error = "--angle takes degrees from 0 to under 90, not '" + std::string(value) + "'";
       }
     }},
    {"--fnumber", nullptr, "N", "the lens's f-number, as given (default the file's)",
     [](CommandLine& line, const char* value) {
       line.fnumber = ParseNumber(value);
       if (!(line.fnumber > 0.0)) {
         line.error = "--fnumber takes a number above 0, not '" + std::string(value) + "'";
       }
     }},
    {"--print-lens", nullptr, nullptr,
     "print the lens (any format) as a TOML lens file and exit",
     [](CommandLine& line, const char*) { Print(line, CommandLine::Action::PrintLens); }},
    {"--blades", nullptr, "N", "the lens's iris: 0 (round) or 5 to 16 blades, over the file's",
     [](CommandLine& line, const char* value) {
       line.lensOverrides.blades = ParseBlades(value);
       if (line.lensOverrides.blades < 0) {
         line.error = "--blades must be 0 (round) or a whole number from 5 to 16, not '" +
                      std::string(value) + "'";
       }
     }},
    {"--coating", nullptr, "KIND", "the lens's coating, quarter-wave or none, over the file's",
     [](CommandLine& line, const char* value) {
       line.lensOverrides.coatingSet = true;
       if (std::strcmp(value, "quarter-wave") == 0 || std::strcmp(value, "none") == 0) {
         // The first letter is enough to tell them apart, since only the two accepted words get
         // this far.
         line.lensOverrides.coating =
             value[0] == 'q' ? CoatingKind::QuarterWave : CoatingKind::None;
       } else {
         line.error = "--coating must be quarter-wave or none, not '" + std::string(value) + "'";
       }
     }},
    {"--windowed", nullptr, nullptr, "start in a window, without asking",
     [](CommandLine& line, const char*) { line.startAnswer = StartAnswer::No; }},
    {"--fullscreen", nullptr, nullptr, "start fullscreen, without asking",
     [](CommandLine& line, const char*) { line.startAnswer = StartAnswer::Yes; }},
    {"--heading", nullptr, "DEG", "start turned DEG degrees right (-360 to 360)",
     [](CommandLine& line, const char* value) {
       ReadNumber(line, "--heading", value, -360.0, 360.0, &line.heading);
     }},
    {"--pitch", nullptr, "DEG", "start pitched DEG degrees down (-360 to 360)",
     [](CommandLine& line, const char* value) {
       ReadNumber(line, "--pitch", value, -360.0, 360.0, &line.pitch);
     }},
    {"--shot", nullptr, "FILE.png", "draw --frames frames in a window, save the last, exit",
     [](CommandLine& line, const char* file) {
       line.shotFile = file;
       if (!EndsInPng(line.shotFile)) {
         line.error = "option '--shot' needs a file ending in .png, not '" + line.shotFile + "'";
       }
     }},
    {"--frames", nullptr, "N", "with --shot: the frames to draw, 1 to 100000 (default 30)",
     [](CommandLine& line, const char* value) {
       // Starts at a whole number on purpose: when ReadNumber refuses the text this stays 0, the
       // whole-number test below passes, and the range message is not overwritten.
       double frames = 0.0;
       ReadNumber(line, "--frames", value, 1.0, 100000.0, &frames);
       if (frames != std::floor(frames)) {
         line.error = std::string("option '--frames' needs a whole number, not '") + value + "'";
       }
       line.shotFrames = static_cast<int>(frames);
       // Needed because an explicit "--frames 30" looks the same as the default, yet must still be
       // refused without --shot.
       line.framesGiven = true;
     }},
};

const Option* FindOption(const char* word) {
  for (const Option& option : kOptions) {
    // Names must match in full; abbreviations are not accepted. The null test has to come before
    // strcmp, which may not be given a null pointer.
    if (std::strcmp(word, option.name) == 0 ||
        (option.shortName != nullptr && std::strcmp(word, option.shortName) == 0)) {
      return &option;
    }
  }
  return nullptr;
}

CommandLine Failed(const std::string& error) {
  // A fresh CommandLine, so none of the settings read before the error reach the caller.
  CommandLine line;
  line.action = CommandLine::Action::Error;
  line.error = error;
  return line;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  for (int i = 1; i < argc; ++i) {
    // "--name=value" is "--name value" in one word.
    const std::string word = argv[i];
    // rfind with position 0 can match only at the start, so this is a prefix test. Only words
    // beginning with "--" are split: "-h=1" stays whole and is reported as unknown. The first '='
    // splits, so "--flare=a=b" names the file "a=b".
    const size_t equals = word.rfind("--", 0) == 0 ? word.find('=') : std::string::npos;
    const std::string name = word.substr(0, equals);
    const Option* option = FindOption(name.c_str());
    if (option == nullptr) {
      return Failed(word[0] == '-' ? "unknown option '" + name + "'"
                                   : "unexpected argument '" + word + "'");
    }
    const bool joined = equals != std::string::npos;
    if (option->value == nullptr && joined) {
      return Failed("option '" + name + "' takes no value");
    }
    std::string value;
    if (option->value != nullptr) {
      // Joined, the value is missing when nothing follows the '='; otherwise, when no word is
      // left.
      if (joined ? equals + 1 == word.size() : i + 1 >= argc) {
        return Failed("option '" + name + "' needs " + option->value);
      }
      // The next word is taken whatever it looks like, which is what lets "--heading -90" work;
      // ++i keeps the loop from reading it again as an option.
      value = joined ? word.substr(equals + 1) : argv[++i];
    }
    // The pointer is good only until this iteration ends, so a handler must copy or parse the
    // text, as those in the table do.
    option->apply(line, value.c_str());
    if (!line.error.empty()) {
      return Failed(line.error);
    }
  }
  if (line.action == CommandLine::Action::PrintGhosts && line.lensFile.empty()) {
    return Failed("--print-ghosts needs --lens FILE");
  }
  if (!line.flareFile.empty() && !line.lensFile.empty()) {
    return Failed("--flare and --lens cannot be used together");
  }
  if (line.action == CommandLine::Action::PrintLens && line.lensFile.empty()) {
    return Failed("--print-lens needs --lens FILE");
  }
  // Above 0 means the option was given: the default is 0 and its handler refuses anything else
  // that is not positive.
  if (line.fnumber > 0.0 && line.lensFile.empty()) {
    return Failed("--fnumber needs --lens");
  }
  if ((line.lensOverrides.blades >= 0 || line.lensOverrides.coatingSet) && line.lensFile.empty()) {
    return Failed(line.lensOverrides.blades >= 0 ? "--blades needs --lens" : "--coating needs --lens");
  }
  if (line.framesGiven && line.shotFile.empty()) {
    return Failed("--frames needs --shot");
  }
  // Done after the loop so that it overrides --fullscreen wherever that stood on the line.
  if (!line.shotFile.empty()) {
    line.startAnswer = StartAnswer::No;  // a shot is taken in a window
  }
  return line;
}

std::string UsageText() {
  std::string text =
      "Usage: glarescope [OPTION]...\n"
      "A real-time lens-flare demo. Without options it asks whether to run fullscreen.\n\n";
  for (const Option& option : kOptions) {
    // Four spaces stand in for "-h, " so that the long names line up.
    std::string names = option.shortName != nullptr ? std::string(option.shortName) + ", "
                                                    : std::string("    ");
    names += option.name;
    if (option.value != nullptr) {
      names += std::string(" ") + option.value;
    }
    // Help starts 20 characters after the indent: "-h, --help" has 10 and gets 10 spaces. Names of
    // 20 or more get one space, since the unsigned subtraction would otherwise wrap round to a
    // huge count.
    text += "  " + names + std::string(names.size() < 20 ? 20 - names.size() : 1, ' ') +
            option.help + "\n";
  }
  text += "\nKeys:\n";
  int count = 0;
  const KeyBinding* keys = KeyBindings(&count);
  for (int i = 0; i < count; ++i) {
    const std::string name = keys[i].name;
    text += "  " + name + std::string(name.size() < 8 ? 8 - name.size() : 1, ' ') +
            keys[i].description + "\n";
  }
  text +=
      "\nMouse:\n"
      "  left button, dragged  turn the view so that the point under the pointer follows it\n"
      "  wheel                 with --lens: one full stop a notch (towards you stops down)\n";
  return text;
}
