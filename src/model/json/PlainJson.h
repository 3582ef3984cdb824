#pragma once

#include <cstddef>

#include "model/json/StateTokens.h"

// Scanning JSON text, for the show reader: the checks and number reading its parser's handler
// applies, and the plain forms (no escapes) that the fixture states are read from directly. The
// texts scanned end in at least 16 zero bytes: block reads never pass them.
namespace lumora::json {

// Whether text is well-formed UTF-8 (no overlong forms, surrogates or code points past U+10FFFF).
bool wellFormedUtf8(const char* text, size_t n);
// A number's text (JSON's grammar, checked) as the document holds it: up to 18 digits without a
// point or exponent is an integer, exactly; anything else is read correctly rounded. False for
// what Qt refuses (overflow, underflow) and for any zero but a plain one, left to Qt.
bool numberToken(const char* text, size_t n, Token& out);
// JSON's white space from p.
const char* skipBlanks(const char* p);
// A text without escapes or control characters, from its opening quote; the byte after its
// closing quote, or null.
const char* plainText(const char* p, Token& out);
// A number by JSON's grammar, read as numberToken reads it; the byte after it, or null.
const char* plainNumber(const char* p, Token& out);

}  // namespace lumora::json
