#pragma once

#include <span>

#include <QtGlobal>

namespace lumora {
struct FixtureState;

namespace json {

// One parse event of a value read straight from the parser, before any document holds it.
struct Token {
    enum class Kind : quint8 { beginObject, endObject, beginArray, endArray, key, string, null, boolean, whole, number };
    Token(Kind kind) : kind(kind), text(nullptr) {}  // NOLINT: a kind alone is a token

    Kind kind;
    bool flag = false;  // a truth value's
    quint32 size = 0;   // a text's length in bytes, or a container's count at its end
    union {
        const char* text;  // UTF-8, checked well-formed
        qint64 whole;
        double number;  // never 0: the parser leaves zeros to the document
    };
};

}  // namespace json

// Reads a fixture state (into a default one) from the tokens of its object, when they read
// without a question: every key known and given once, every value of its type, no null and no
// gradient. False for anything else: the caller then reads the object through a document, whose
// reading rules (the loss report, errors and their order) hold for every case this one declines.
bool fixtureStateFromTokens(std::span<const json::Token> tokens, FixtureState& into);
// The same from the text of a state's object written plainly (texts without escapes), from its
// opening brace: the byte after its closing one, or null. The text must end in 16 zero bytes.
// Nests 4 deep at most.
const char* fixtureStateFromText(const char* open, FixtureState& into);

}  // namespace lumora
