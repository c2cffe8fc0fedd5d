#pragma once
// File names are bytes; outputs are UTF-8. A byte that belongs to no UTF-8
// character is written as "\udcXX", as Python's surrogateescape reads it, so
// that the name can be turned back into the very same bytes.
#include <cstddef>
#include <string>

// The length of the UTF-8 character that starts at text[i] (1 to 4), or 0
// when the byte there starts none (overlong forms and surrogates included).
size_t Utf8CharLength(const std::string& text, size_t i);

// "\udcXX" for a byte that starts no UTF-8 character (XX its hex value).
std::string StrayByteEscape(unsigned char byte);

// The text with every stray byte escaped; UTF-8 text is returned unchanged.
std::string EscapeStrayBytes(const std::string& text);
