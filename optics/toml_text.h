// Text for toml++ 3.3: the characters it cannot take safely, made harmless
// before parsing. Flare files and lens files share it.
#pragma once

#include <cstdint>
#include <string>

// Whether toml++ 3.3 reaches undefined behaviour on the code point `code`
// outside comments and strings.
bool ConfusesTheTomlParser(uint32_t code);

// `text` with each character that confuses the parser (see above) turned into
// '?': the line numbers stay, and a string holding one is still wrong.
std::string WithoutConfusingCharacters(const std::string& text);
