/*
 * Reads a fixture state under one strict set of rules from either of two sources, recorded parse
 * events or the JSON text itself. StateReader pulls from its source in a fixed order: beginObject,
 * then member until it returns false, with the value or nested object of each key read in between.
 * Sources only move forward, so the first refusal ends the whole read. The target is filled as
 * members arrive, so after a refusal it may hold part of a state and must be discarded.
 */
#include "model/json/StateTokens.h"

#include <limits>
#include <string_view>

#include <QString>

#include "model/look/FixtureState.h"
#include "model/json/PlainJson.h"

namespace lumora {
namespace {

using json::Token;
using Kind = Token::Kind;

// A state's object as recorded parse events.
class TokenSource {
public:
    // The tokens are viewed, not copied, so they must outlive this source and the keys it hands
    // out.
    explicit TokenSource(std::span<const Token> tokens) : at(tokens.data()), end(tokens.data() + tokens.size()) {}

    bool beginObject() { return take(Kind::beginObject); }
    // The next member's key (true), or the object's end (false, with `ended`).
    bool member(std::string_view& key, bool& ended) {
        if (at != end && at->kind == Kind::key) {
            key = std::string_view(at->text, at->size);
            ++at;
            return true;
        }
        // Anything other than a key or the object's end leaves `ended` false, which the reader
        // takes as a refusal rather than a finished object.
        ended = take(Kind::endObject);
        return false;
    }
    bool value(Token& out) {
        if (at == end || (at->kind != Kind::whole && at->kind != Kind::number)) return false;
        out = *at++;
        return true;
    }
    bool atEnd() const { return at == end; }

private:
    bool take(Kind kind) {
        if (at == end || at->kind != kind) return false;
        ++at;
        return true;
    }

    const Token* at;
    const Token* const end;
};

// A state's object in its text, read as the parser would read it, without escapes in its texts.
class TextSource {
public:
    explicit TextSource(const char* p) : p(p) {}

    bool beginObject() {
        p = json::skipBlanks(p);
        // The zeros that end the text are no brace, so a truncated text is refused here without
        // moving past its end.
        if (*p != '{') return false;
        ++p;
        first = true;
        return true;
    }
    bool member(std::string_view& key, bool& ended) {
        p = json::skipBlanks(p);
        ended = false;
        if (*p == '}') {
            ++p;
            ended = true;
            first = false;  // the enclosing object has had this member
            return false;
        }
        // Every member but the first needs a comma before it. In `{"pan":1,}` the comma is taken,
        // but the brace after it is no quote, so a trailing comma is refused.
        if (!first) {
            if (*p != ',') return false;
            p = json::skipBlanks(p + 1);
        }
        first = false;
        Token text(Kind::key);
        // An escape in the key makes plainText return null, and `p` with it. The source cannot be
        // used after that, so a refusal has to stop the read.
        if (*p != '"' || !(p = json::plainText(p, text))) return false;
        p = json::skipBlanks(p);
        if (*p != ':') return false;
        ++p;
        key = std::string_view(text.text, text.size);
        return true;
    }
    bool value(Token& out) {
        p = json::skipBlanks(p);
        // Besides what is no number at all, this declines a zero written as 0.0, while a plain 0
        // is read as a whole number.
        const char* const after = json::plainNumber(p, out);
        if (!after) return false;
        p = after;
        return true;
    }
    // Whatever follows the closing brace belongs to the surrounding text, so it is no reason to
    // refuse; at() tells where to go on.
    bool atEnd() const { return true; }
    const char* at() const { return p; }

private:
    const char* p;
    // Whether the object being read has had no member yet. One flag serves every level: an inner
    // object is read whole, and after it the enclosing one has had a member.
    bool first = true;
};

// The rules of a state that reads without a question, over either source.
template <class Source>
class StateReader {
public:
    explicit StateReader(Source& source) : in(source) {}

    bool state(FixtureState& s) {
        if (!in.beginObject()) return false;
        // The writer's key order: each key is looked for from the last one found.
        enum Field { amber, cct, cells, color, focus, frost, goboSpin, intensity, iris, pan, picks, prismSpin, raw,
                     strobe, tilt, uv, white, zoom, fieldCount };
        static constexpr std::string_view names[fieldCount] = {
            "amber", "cct",   "cells",     "color", "focus",  "frost", "goboSpin", "intensity", "iris",
            "pan",   "picks", "prismSpin", "raw",   "strobe", "tilt",  "uv",       "white",     "zoom"};
        // One bit per field, to catch repeated keys; the 18 fields fit in its 32 bits.
        quint32 seen = 0;
        int next = 0;
        std::string_view key;
        bool ended = false;
        while (in.member(key, ended)) {
            int field = -1;
            // Starts just after the last field found and wraps around, so sorted keys need few
            // comparisons and other orders still work. After focus (4) the search starts at 5 and
            // finds intensity (7) on the third try.
            for (int i = 0; i < fieldCount && field < 0; ++i) {
                const int candidate = (next + i) % fieldCount;
                if (names[candidate] == key) field = candidate;
            }
            if (field < 0 || (seen & (1u << field))) return false;
            seen |= 1u << field;
            next = field + 1;
            bool read = false;
            switch (Field(field)) {
            case amber: read = level(s.amber); break;
            case cct: read = level(s.cct); break;
            case cells: read = cellMap(s.cells); break;
            case color: read = rgb(s.color); break;
            case focus: read = number(s.focus); break;
            case frost: read = number(s.frost); break;
            case goboSpin: read = number(s.goboSpin); break;
            case intensity: read = number(s.intensity); break;
            case iris: read = number(s.iris); break;
            case pan: read = number(s.pan); break;
            case picks: read = ints(s.picks); break;
            case prismSpin: read = number(s.prismSpin); break;
            case raw: read = ints(s.raw); break;
            case strobe: read = number(s.strobe); break;
            case tilt: read = number(s.tilt); break;
            case uv: read = level(s.uv); break;
            case white: read = level(s.white); break;
            case zoom: read = number(s.zoom); break;
            case fieldCount: break;
            }
            if (!read) return false;
        }
        // The loop also stops on malformed input, and only `ended` tells that from the closing
        // brace. For recorded tokens, leftovers after the object are refused too.
        return ended && in.atEnd();
    }

private:
    bool number(double& out) {
        Token t(Kind::null);
        if (!in.value(t)) return false;
        // The kind tells which union member is set: 127 arrives as `whole`, 12.5 as `number`.
        out = t.kind == Kind::whole ? double(t.whole) : t.number;
        return true;
    }

    bool level(std::optional<double>& out) {
        double v;
        if (!number(v)) return false;
        out = v;
        return true;
    }

    // `each` must consume the value of its key before it returns true, because the next member
    // call expects to stand right behind that value.
    template <class Each>
    bool members(Each each) {
        if (!in.beginObject()) return false;
        std::string_view key;
        bool ended = false;
        while (in.member(key, ended))
            if (!each(key)) return false;
        return ended;
    }

    // Each component sets its own bit, so a repeat is caught at once and a missing one at the end:
    // r and g alone give 3, not 7. The check of `seen` must stay after the members call that fills
    // it.
    bool rgb(RGB& c) {
        unsigned seen = 0;
        return members([&](std::string_view key) {
                   const unsigned bit = key == "r" ? 1 : key == "g" ? 2 : key == "b" ? 4 : 0;
                   if (bit == 0 || (seen & bit)) return false;
                   seen |= bit;
                   return number(bit == 1 ? c.r : bit == 2 ? c.g : c.b);
               }) &&
               seen == 7;
    }

    // Text keys to whole numbers within int; the last of repeated keys counts, as in a document.
    bool ints(std::map<QString, int>& out) {
        return members([&](std::string_view key) {
            Token t(Kind::null);
            // A number written with a point, even 2.0, is not of kind `whole` and is declined. The
            // range is checked before the cast, which would otherwise change a value too large for
            // int.
            if (!in.value(t) || t.kind != Kind::whole || t.whole < std::numeric_limits<int>::min() ||
                t.whole > std::numeric_limits<int>::max())
                return false;
            out.insert_or_assign(QString::fromUtf8(key.data(), qsizetype(key.size())), int(t.whole));
            return true;
        });
    }

    // Both members are optional, so an empty object is a valid cell. A second intensity or color
    // fails its condition and falls through to the refusal, as an unknown key does.
    bool cell(CellState& c) {
        bool hasIntensity = false, hasColor = false;
        return members([&](std::string_view key) {
            if (key == "intensity" && !hasIntensity) {
                hasIntensity = true;
                return level(c.intensity);
            }
            if (key == "color" && !hasColor) {
                hasColor = true;
                return rgb(c.color.emplace());
            }
            return false;
        });
    }

    // Keys as the writer writes them: plain decimal, no sign, no leading zero, each once.
    bool cellMap(CellMap& out) {
        return members([&](std::string_view key) {
            // Nine digits at most keep the index below 1,000,000,000, so the sum below cannot
            // overflow an int. "0" passes, "07" does not.
            if (key.empty() || key.size() > 9 || (key[0] == '0' && key.size() > 1)) return false;
            int index = 0;
            for (const char c : key) {
                if (c < '0' || c > '9') return false;
                index = index * 10 + (c - '0');
            }
            // With leading zeros refused, two equal indexes can only come from the same key given
            // twice; `made` is then false and the cell is not read.
            const auto [at, made] = out.try_emplace(index);
            return made && cell(at->second);
        });
    }

    Source& in;
};

}  // namespace

bool fixtureStateFromTokens(std::span<const json::Token> tokens, FixtureState& into) {
    TokenSource source(tokens);
    return StateReader<TokenSource>(source).state(into);
}

// The position is taken only after a successful read, since a refusal can leave the source without
// a valid one.
const char* fixtureStateFromText(const char* open, FixtureState& into) {
    TextSource source(open);
    return StateReader<TextSource>(source).state(into) ? source.at() : nullptr;
}

}  // namespace lumora
