#pragma once
// The program's command line as one text, as the launch options are parsed
// from it: the arguments after the program name joined by single spaces, an
// argument holding a space enclosed in double quotes.
#include <string>
#include <string_view>
#include <vector>

std::string JoinCommandLine(int argc, const char* const* argv);

// Tokens of a command line: a double quote toggles quoting and is dropped; a
// space outside quotes ends the current token (two spaces in a row give an
// empty token); every other character, and a space inside quotes, is
// appended. The last token counts only when it is not empty.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);
