/*
 * Reads a fixture state straight from a flat run of JSON tokens, without building JSON values in
 * between. One cursor is shared by all the readers: each checks the token under it, stores the
 * value and steps past it. Any surprise returns false at once and is passed up through the
 * callers, with no attempt to recover. Values are stored as they are read, so after a false result
 * the target may be partly changed.
 */
#include "model/StateTokens.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <string_view>
#include <utility>

#include <QString>

#include "model/FixtureState.h"

namespace lumora {
namespace {

using json::Token;
using Kind = Token::Kind;

class TokenReader {
public:
    // Keeps bare pointers into the span, so the tokens must outlive the reader.
    explicit TokenReader(std::span<const Token> tokens) : at(tokens.data()), end(tokens.data() + tokens.size()) {}

    bool state(FixtureState& s) {
        if (!take(Kind::beginObject)) return false;
        // The writer's key order: each key is looked for from the last one found.
        enum Field { amber, cct, cells, color, focus, frost, goboSpin, intensity, iris, pan, picks, prismSpin, raw,
                     strobe, tilt, uv, white, zoom, fieldCount };
        // Same order as the enum above, because a position found in this table is used as a Field.
        static constexpr std::string_view names[fieldCount] = {
            "amber", "cct",   "cells",     "color", "focus",  "frost", "goboSpin", "intensity", "iris",
            "pan",   "picks", "prismSpin", "raw",   "strobe", "tilt",  "uv",       "white",     "zoom"};
        // One bit per field; the 18 fields fit in the 32 bits.
        quint32 seen = 0;
        int next = 0;
        while (isKey()) {
            const std::string_view key = keyText();
            int field = -1;
            for (int i = 0; i < fieldCount && field < 0; ++i) {
                // The search starts just after the last field found and wraps round. After color
                // (3), focus (4) is found at the first try and intensity (7) at the fourth. After
                // zoom, 18 % 18 starts again at amber, so keys in another order are still found,
                // only more slowly.
                const int candidate = (next + i) % fieldCount;
                if (names[candidate] == key) field = candidate;
            }
            // Unknown and repeated keys both end the read.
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
        // Tokens left over after the closing brace are a failure. Fields that did not appear are
        // not: they keep what the caller's state already held.
        return take(Kind::endObject) && at == end;
    }

private:
    bool isKey() const { return at != end && at->kind == Kind::key; }
    // The current key's text; moves past it.
    std::string_view keyText() {
        const std::string_view text(at->text, at->size);
        ++at;
        return text;
    }
    bool take(Kind kind) {
        if (at == end || at->kind != kind) return false;
        ++at;
        return true;
    }

    bool number(double& out) {
        if (at == end) return false;
        // Whole numbers have a token kind of their own, so a value such as 1 must be accepted here
        // as well as 0.5.
        if (at->kind == Kind::whole) out = double(at->whole);
        else if (at->kind == Kind::number) out = at->number;
        else return false;
        ++at;
        return true;
    }

    bool level(std::optional<double>& out) {
        // Read into a local first, so the optional stays as it was when no number follows.
        double v;
        if (!number(v)) return false;
        out = v;
        return true;
    }

    bool rgb(RGB& c) {
        if (!take(Kind::beginObject)) return false;
        unsigned seen = 0;
        while (isKey()) {
            const std::string_view key = keyText();
            // Each component has its own bit, 1, 2 or 4, and 0 marks an unknown key.
            const unsigned bit = key == "r" ? 1 : key == "g" ? 2 : key == "b" ? 4 : 0;
            if (bit == 0 || (seen & bit)) return false;
            seen |= bit;
            if (!number(bit == 1 ? c.r : bit == 2 ? c.g : c.b)) return false;
        }
        // 7 is 1 + 2 + 4: all three components must have appeared, in whatever order.
        return seen == 7 && take(Kind::endObject);
    }

    // Text keys to whole numbers within int; the last of repeated keys counts, as in a document.
    bool ints(std::map<QString, int>& out) {
        if (!take(Kind::beginObject)) return false;
        while (isKey()) {
            const std::string_view key = keyText();
            // The range is tested on the wide value, before the cast to int could change it.
            if (at == end || at->kind != Kind::whole || at->whole < std::numeric_limits<int>::min() ||
                at->whole > std::numeric_limits<int>::max())
                return false;
            out.insert_or_assign(QString::fromUtf8(key.data(), qsizetype(key.size())), int(at->whole));
            ++at;
        }
        return take(Kind::endObject);
    }

    bool cell(CellState& c) {
        if (!take(Kind::beginObject)) return false;
        // Both keys may be missing, so an empty object is a valid cell, but neither may come
        // twice.
        bool hasIntensity = false, hasColor = false;
        while (isKey()) {
            const std::string_view key = keyText();
            if (key == "intensity" && !hasIntensity) {
                hasIntensity = true;
                if (!level(c.intensity)) return false;
            } else if (key == "color" && !hasColor) {
                hasColor = true;
                // The colour must exist before rgb can fill it through a reference.
                c.color.emplace();
                if (!rgb(*c.color)) return false;
            } else {
                return false;
            }
        }
        return take(Kind::endObject);
    }

    // Keys as the writer writes them: plain decimal, no sign, no leading zero, each once.
    bool cellMap(CellMap& out) {
        if (!take(Kind::beginObject)) return false;
        while (isKey()) {
            const std::string_view key = keyText();
            // Nine digits at most keep the sum below within int: the largest is 999999999. "0"
            // passes, "01" does not.
            if (key.empty() || key.size() > 9 || (key[0] == '0' && key.size() > 1)) return false;
            int index = 0;
            for (const char c : key) {
                if (c < '0' || c > '9') return false;
                index = index * 10 + (c - '0');
            }
            // Inside this loop body, at is the map iterator and hides the token cursor; cell still
            // moves the cursor. A repeated index is not inserted again, which made reports.
            const auto [at, made] = out.try_emplace(index);
            if (!made || !cell(at->second)) return false;
        }
        return take(Kind::endObject);
    }

    const Token* at;
    const Token* const end;
};

}  // namespace

bool fixtureStateFromTokens(std::span<const json::Token> tokens, FixtureState& into) {
    return TokenReader(tokens).state(into);
}

}  // namespace lumora
