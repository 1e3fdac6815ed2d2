// Every global of the program is reset: each `g_` variable defined at
// namespace scope in the program's folders must be named in the body of a
// reset (a function Reset...State) or of a function a reset calls, and every
// reset must be reached from ResetProgramState: called by it, by a reset it
// reaches, or added with AddStateReset. A new global that nobody resets fails
// here, and so does a reset that nothing calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Source {
  std::string name;  // for the failure messages
  std::string text;
};

// What the scan found in the program's sources.
struct Scan {
  std::set<std::string> globals;                           // g_ variables defined
  std::multimap<std::string, std::string> functionBodies;  // by the function's name
  std::set<std::string> added;                             // named in AddStateReset(...)
};

// The text with comments, string and character literals and preprocessor
// lines blanked out, so that braces and names in them do not count.
std::string CodeOnly(const std::string& text) {
  std::string code = text;
  size_t i = 0;
  auto blankUntil = [&code](size_t from, size_t to) {
    for (size_t k = from; k < to && k < code.size(); ++k) {
      if (code[k] != '\n') {
        code[k] = ' ';
      }
    }
  };
  bool lineStart = true;
  while (i < code.size()) {
    const char c = code[i];
    if (lineStart && c == '#') {
      const size_t end = code.find('\n', i);
      blankUntil(i, end == std::string::npos ? code.size() : end);
      i = end == std::string::npos ? code.size() : end;
      continue;
    }
    if (c == '\n') {
      lineStart = true;
      ++i;
      continue;
    }
    if (!std::isspace(static_cast<unsigned char>(c))) {
      lineStart = false;
    }
    if (code.compare(i, 2, "//") == 0) {
      const size_t end = code.find('\n', i);
      blankUntil(i, end);
      i = end == std::string::npos ? code.size() : end;
    } else if (code.compare(i, 2, "/*") == 0) {
      const size_t end = code.find("*/", i + 2);
      const size_t stop = end == std::string::npos ? code.size() : end + 2;
      blankUntil(i, stop);
      i = stop;
    } else if (c == '"' || c == '\'') {
      size_t k = i + 1;
      while (k < code.size() && code[k] != c) {
        k += code[k] == '\\' ? 2 : 1;
      }
      blankUntil(i, k + 1);
      i = k + 1;
    } else {
      ++i;
    }
  }
  return code;
}

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

struct Word {
  std::string text;
  size_t at;
};

// The identifiers and numbers of `text`, in order.
std::vector<Word> Words(const std::string& text) {
  std::vector<Word> words;
  for (size_t i = 0; i < text.size();) {
    if (!IsWordChar(text[i])) {
      ++i;
      continue;
    }
    const size_t from = i;
    while (i < text.size() && IsWordChar(text[i])) {
      ++i;
    }
    words.push_back({text.substr(from, i - from), from});
  }
  return words;
}

bool HasWord(const std::string& text, const std::string& word) {
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const size_t after = at + word.size();
    if ((at == 0 || !IsWordChar(text[at - 1])) &&
        (after == text.size() || !IsWordChar(text[after]))) {
      return true;
    }
  }
  return false;
}

// The first character after `at` that is no blank.
char NextNonBlank(const std::string& text, size_t at) {
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) {
    ++at;
  }
  return at < text.size() ? text[at] : '\0';
}

// The words of `text` followed by an opening parenthesis: the names called,
// or a function head's name first.
std::vector<std::string> CalledNames(const std::string& text) {
  std::vector<std::string> names;
  for (const Word& word : Words(text)) {
    if (NextNonBlank(text, word.at + word.text.size()) == '(') {
      names.push_back(word.text);
    }
  }
  return names;
}

// The name before the first parenthesis of a function's head ("Camera::ApplyView" gives
// "ApplyView"); "" when there is none.
std::string FunctionName(const std::string& head) {
  const std::vector<std::string> names = CalledNames(head);
  return names.empty() ? "" : names.front();
}

// A namespace-scope statement that defines a g_ variable: its first g_ name
// comes before any '=', '(' or '{', and it is no declaration of one defined elsewhere.
void TakeDefinition(const std::string& statement, Scan* scan) {
  static const std::set<std::string> kNotDefinition = {"extern", "using", "typedef", "friend",
                                                       "static_assert"};
  const std::vector<Word> words = Words(statement);
  if (words.empty() || kNotDefinition.count(words.front().text) != 0) {
    return;
  }
  for (const Word& word : words) {
    if (word.text.rfind("g_", 0) == 0) {
      if (statement.find_first_of("=({") >= word.at) {
        scan->globals.insert(word.text);
      }
      return;
    }
  }
}

// "operator==" and its kind become "operator_": their '=' is no initialiser's.
std::string WithoutOperatorSymbols(std::string code) {
  for (const Word& word : Words(code)) {
    if (word.text != "operator") {
      continue;
    }
    for (size_t i = word.at + word.text.size(); i < code.size() && code[i] != '(' &&
                                                !IsWordChar(code[i]) &&
                                                !std::isspace(static_cast<unsigned char>(code[i]));
         ++i) {
      code[i] = '_';
    }
  }
  return code;
}

// `extern "C" {`, its string blanked out.
bool IsExternBlock(const std::string& statement) {
  const std::vector<Word> words = Words(statement);
  return words.size() == 1 && words.front().text == "extern";
}

// The index just past the brace that closes the one at `open`.
size_t MatchingBrace(const std::string& code, size_t open) {
  int depth = 0;
  for (size_t i = open; i < code.size(); ++i) {
    if (code[i] == '{') {
      ++depth;
    } else if (code[i] == '}' && --depth == 0) {
      return i + 1;
    }
  }
  return code.size();
}

// Walks the statements at namespace scope: namespaces are entered, function
// bodies recorded under their names, initialisers kept in their statement,
// and classes, structs and enums passed over.
void ScanCode(const std::string& text, Scan* scan) {
  const std::string code = WithoutOperatorSymbols(text);
  std::string statement;
  size_t i = 0;
  while (i < code.size()) {
    const char c = code[i];
    if (c == ';') {
      TakeDefinition(statement, scan);
      statement.clear();
      ++i;
    } else if (c == '}') {  // a namespace's end
      statement.clear();
      ++i;
    } else if (c != '{') {
      statement += c;
      ++i;
    } else if (HasWord(statement, "namespace") || IsExternBlock(statement)) {
      statement.clear();
      ++i;
    } else {
      const size_t end = MatchingBrace(code, i);
      const std::string block = code.substr(i, end - i);
      // `= {` starts an initialiser; an '=' after the '(' is a default argument.
      const bool initialiser = statement.find('=') < statement.find('(');
      const std::string name = FunctionName(statement);
      if (initialiser) {
        statement += block;
      } else if (!name.empty()) {
        scan->functionBodies.emplace(name, block);
        statement.clear();
      } else {
        statement.clear();  // a class, struct or enum; its ';' ends nothing more
      }
      i = end;
    }
  }
  const std::vector<Word> words = Words(code);
  for (size_t w = 0; w + 1 < words.size(); ++w) {
    if (words[w].text == "AddStateReset" &&
        NextNonBlank(code, words[w].at + words[w].text.size()) == '(') {
      scan->added.insert(words[w + 1].text);
    }
  }
}

bool IsReset(const std::string& name) {
  const std::string kEnd = "State";
  return name.rfind("Reset", 0) == 0 && name.size() > kEnd.size() + 5 &&
         name.compare(name.size() - kEnd.size(), kEnd.size(), kEnd) == 0;
}

// The functions that run when ResetProgramState runs: it, the resets added,
// and whatever their bodies call that the program defines.
std::set<std::string> ReachedFunctions(const Scan& scan) {
  std::set<std::string> reached = scan.added;
  reached.insert("ResetProgramState");
  std::vector<std::string> work(reached.begin(), reached.end());
  while (!work.empty()) {
    const std::string name = work.back();
    work.pop_back();
    const auto bodies = scan.functionBodies.equal_range(name);
    for (auto body = bodies.first; body != bodies.second; ++body) {
      for (const std::string& callee : CalledNames(body->second)) {
        if (scan.functionBodies.count(callee) != 0 && reached.insert(callee).second) {
          work.push_back(callee);
        }
      }
    }
  }
  return reached;
}

struct Findings {
  std::set<std::string> unresetGlobals;
  std::set<std::string> unreachedResets;
};

Findings CheckResets(const std::vector<Source>& sources) {
  Scan scan;
  for (const Source& source : sources) {
    ScanCode(CodeOnly(source.text), &scan);
  }
  const std::set<std::string> reached = ReachedFunctions(scan);
  std::string reachedBodies;
  for (const auto& [name, body] : scan.functionBodies) {
    if (reached.count(name) != 0) {
      reachedBodies += body;
    }
  }
  Findings findings;
  for (const std::string& global : scan.globals) {
    if (!HasWord(reachedBodies, global)) {
      findings.unresetGlobals.insert(global);
    }
  }
  for (const auto& entry : scan.functionBodies) {
    if (IsReset(entry.first) && reached.count(entry.first) == 0) {
      findings.unreachedResets.insert(entry.first);
    }
  }
  return findings;
}

// The program's folders: every top-level folder of the tree but the tests,
// the tools, the bench, hidden folders and build trees.
bool IsProgramFolder(const fs::path& folder) {
  static const std::set<std::string> kNotProgram = {"tests", "tools", "bench"};
  const std::string name = folder.filename().string();
  return fs::is_directory(folder) && name.rfind('.', 0) != 0 && kNotProgram.count(name) == 0 &&
         !fs::exists(folder / "CMakeCache.txt");
}

std::vector<Source> ProgramSources() {
  std::vector<Source> sources;
  for (const auto& folder : fs::directory_iterator(GLARESCOPE_SOURCE_DIR)) {
    if (!IsProgramFolder(folder.path())) {
      continue;
    }
    for (const auto& entry : fs::recursive_directory_iterator(folder.path())) {
      const std::string extension = entry.path().extension().string();
      if (extension == ".cpp" || extension == ".h") {
        std::ifstream file(entry.path());
        std::stringstream text;
        text << file.rdbuf();
        sources.push_back({entry.path().string(), text.str()});
      }
    }
  }
  return sources;
}

TEST(ResetCoverage, EveryGlobalOfTheProgramIsReset) {
  const std::vector<Source> sources = ProgramSources();
  ASSERT_GT(sources.size(), 20u);
  const Findings findings = CheckResets(sources);
  for (const std::string& global : findings.unresetGlobals) {
    ADD_FAILURE() << global << " is defined, but no reset that ResetProgramState reaches names it";
  }
  for (const std::string& reset : findings.unreachedResets) {
    ADD_FAILURE() << reset << " is neither called by a reset nor added with AddStateReset";
  }
}

TEST(ResetCoverage, FindsTheProgramsGlobalsWhereverTheyAre) {
  Scan scan;
  for (const Source& source : ProgramSources()) {
    ScanCode(CodeOnly(source.text), &scan);
  }
  // In state/, in a subsystem, in an anonymous namespace, with an initialiser.
  for (const char* global : {"g_Keys", "g_MazeImage", "g_Random", "g_FlareWatch", "g_FlareChain",
                             "g_ViewportRed", "g_Script", "g_EndSignal"}) {
    EXPECT_EQ(scan.globals.count(global), 1u) << global;
  }
  EXPECT_EQ(scan.globals.count("g_hWnd"), 1u);
  EXPECT_EQ(scan.added.count("ResetSceneState"), 1u);
}

struct CoverageCase {
  const char* what;
  std::vector<Source> sources;
  std::set<std::string> unresetGlobals;
  std::set<std::string> unreachedResets;
};

TEST(ResetCoverage, TellsResetGlobalsFromForgottenOnes) {
  const char* kGround =
      "int g_Ground = 0;\n"
      "void ResetProgramState() { g_Ground = 0; ResetLowState(); }\n"
      "void ResetLowState() {}\n";
  const CoverageCase cases[] = {
      {"a new global nobody resets",
       {{"a.cpp", kGround}, {"b.cpp", "namespace {\nbool g_New = false;\n}\n"}},
       {"g_New"},
       {}},
      {"reset by an added reset, through a helper",
       {{"a.cpp", kGround},
        {"b.cpp",
         "#include \"x.h\"\nstd::string g_Path = \"{\";  // g_Other {\n"
         "void Forget() { g_Path.clear(); }\n"
         "void ResetBState() { Forget(); }\n"
         "const bool kAdded = AddStateReset(ResetBState);\n"}},
       {},
       {}},
      {"a reset that nothing calls",
       {{"a.cpp", kGround},
        {"b.cpp", "uint8_t g_Tint[4] = {1, 2};\nvoid ResetTintState() { g_Tint[0] = 0; }\n"}},
       {"g_Tint"},
       {"ResetTintState"}},
      {"declarations, locals and uses are no definitions",
       {{"a.cpp", kGround},
        {"b.h", "extern int g_Elsewhere;\n"},
        {"b.cpp",
         "void Draw() { static int g_Local = 0; ++g_Local; }\n"
         "const int* kTable[] = {&g_Ground};\n"
         "struct Holder { int g_Member; };\n"
         "bool operator==(const Holder& a, const Holder& b) { return a.g_Member == b.g_Member; }\n"
         "void Count(int step = 1) { g_Ground += step; }\n"}},
       {},
       {}},
  };
  for (const CoverageCase& c : cases) {
    const Findings findings = CheckResets(c.sources);
    EXPECT_EQ(findings.unresetGlobals, c.unresetGlobals) << c.what;
    EXPECT_EQ(findings.unreachedResets, c.unreachedResets) << c.what;
  }
}

}  // namespace
