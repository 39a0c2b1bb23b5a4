#pragma once
// Text stored in picture files (TGA author and job name, PNG tEXt chunks) is a
// byte string in the Windows-1252 ("ANSI") code page; ZOLT's strings are UTF-8.
#include <string>

namespace zolt {

// Windows-1252 bytes -> UTF-8 (bytes the code page leaves undefined become U+FFFD).
std::string AnsiToUtf8(const std::string& ansi);
// UTF-8 -> Windows-1252; characters the code page lacks (and invalid UTF-8
// sequences) become '?'.
std::string Utf8ToAnsi(const std::string& utf8);

}  // namespace zolt
