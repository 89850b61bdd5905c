// Map files store names as Windows-1254 bytes; the generator keeps its source text
// in UTF-8 and converts when it writes.
#pragma once

#include <cstdint>
#include <string>

// The Windows-1254 byte of a Unicode code point, or -1 when the code page lacks it.
int mg_codepoint_to_1254(uint32_t cp);

// The Unicode code point of a Windows-1254 byte, or 0 for the bytes the code page leaves undefined.
uint32_t mg_1254_to_codepoint(uint8_t byte);

// Converts UTF-8 to Windows-1254. Returns false (and leaves `out` partial) when the text is not
// valid UTF-8 or holds a character the code page lacks.
bool mg_utf8_to_1254(const std::string& utf8, std::string* out);

// The same for text that is known to convert: the generator's own names. Aborts with a message
// naming the text otherwise, since such a name is a bug in the generator.
std::string mg_1254(const std::string& utf8);

// UTF-8 to code points (invalid bytes become U+FFFD).
std::u32string mg_utf32(const std::string& utf8);
