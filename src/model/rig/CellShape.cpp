/*
 * Works out how a shape's cells divide into runs, and turns shapes into keys, JSON and hashes.
 * defaultRuns() picks a number of runs and a weight for each by kind and wiring, and apportion()
 * turns the weights into whole cell counts with the exact total. standard() starts a new shape
 * that way, while fitted() repairs an existing one whose runs no longer match the cell count. Runs
 * from outside come in through readRuns() for JSON, which drops or caps bad entries, or
 * parseRuns() for typed text, which refuses the whole text instead.
 */
#include "model/rig/CellShape.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include "model/core/Numbers.h"

namespace lumora {
namespace {

// Added in 64 bits, so that long lists cannot overflow an int.
int64_t sum(const std::vector<int>& runs) { return std::accumulate(runs.begin(), runs.end(), int64_t(0)); }

// Rounds to thousandths and lets %g drop trailing zeros: 1.0 gives "1", 0.6 gives "0.6". %g keeps
// six significant digits, so 1234.567 gives "1234.57".
QString numberText(double v) { return QString::asprintf("%g", roundHalfAway(v * 1000) / 1000); }

std::vector<int> readRuns(const QJsonValue& v) {
    const QJsonArray a = json::toArray(v);
    std::vector<int> runs;
    bool cut = false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        json::KeyScope scope(i);
        const double d = json::toDouble(a.at(i));
        if (std::trunc(d) != d) json::fail(QStringLiteral("should be a whole number"));
        // Tested before the limit on runs, so entries left out here do not use up any of the 64
        // places.
        if (d < 1) {
            json::noteDropped({}, QStringLiteral("is below 1 cell and is left out"));
            continue;
        }
        if (int(runs.size()) == CellShape::maxRuns) {
            cut = true;
            // Goes on rather than stopping, so a fraction further down the list still fails.
            continue;
        }
        if (d > CellShape::maxRunLength)
            json::noteDropped({}, QStringLiteral("is above %1 cells and is taken as %1").arg(CellShape::maxRunLength));
        runs.push_back(int(std::min(d, double(CellShape::maxRunLength))));
    }
    if (cut) json::noteDropped({}, QStringLiteral("has more than %1 runs; the rest are left out").arg(CellShape::maxRuns));
    return runs;
}

double readTurns(const QJsonValue& v) {
    const double turns = json::toDouble(v);
    const double clamped = num::clamp(turns, CellShape::minTurns, CellShape::maxTurns);
    if (clamped != turns)
        json::noteDropped({}, QStringLiteral("is outside %1 to %2 and is taken as %3")
                                  .arg(CellShape::minTurns)
                                  .arg(CellShape::maxTurns)
                                  .arg(clamped));
    return clamped;
}

}  // namespace

// The constant is the largest double below 0.5. Adding 0.5 itself would carry 0.49999999999999994
// up to 1; this way it gives 0, while 2.5 still gives 3 and -2.5 gives -3.
double roundHalfAway(double v) { return std::trunc(v + std::copysign(0.49999999999999994, v)); }

// Runs that already add up are kept as they are, and so is the shape when `cells` is below 1.
// Otherwise only the runs change, keeping their number where the kind allows: a donut of 5 and 5
// fitted to 12 cells becomes 5 and 7. Above maxCells the new runs add up to maxCells, not to
// `cells`.
CellShape CellShape::fitted(int cells) const {
    if (cells < 1) return *this;
    if (!runs.empty() && sum(runs) == cells) return *this;
    CellShape out = *this;
    out.runs = defaultRuns(kind, wiring, cells, int(std::min<size_t>(runs.size(), size_t(maxCells))), false);
    return out;
}

std::vector<int> CellShape::defaultRuns(Kind kind, Wiring wiring, int cells, int current, bool standard) {
    // Bounded so that no cell count, however large, makes the runs or the places grow without limit.
    const int n = std::clamp(cells, 1, maxCells);
    // At least one run, and no more runs than cells, so that each can hold a cell.
    const auto chosen = [&](int wanted) { return wanted <= 0 ? 1 : std::min(wanted, n); };
    switch (kind) {
    case Kind::donut: {
        int rings = std::min(n, current);
        // A standard donut is a single ring; `current` counts only when refitting.
        if (standard || rings < 2) rings = 1;
        std::vector<double> weights;
        // Later rings get more cells, in the ratio 4 : 5 : 6 and so on.
        for (int i = 0; i < rings; ++i) weights.push_back(i + 4);
        return apportion(n, weights);
    }
    case Kind::cone:
        switch (wiring) {
        case Wiring::strings:
            // Strings weigh the same, so they differ by at most one cell: 50 cells on 12 strings
            // give ten of 4, then two of 5.
            return apportion(n, std::vector<double>(size_t(chosen(standard ? 12 : current)), 1.0));
        case Wiring::rings: {
            const int rings = chosen(standard ? int(roundHalfAway(std::sqrt(n * 0.5))) : current);
            std::vector<double> weights;
            // Weights fall from the first ring to the last. 50 cells give 5 standard rings of 17,
            // 13, 10, 7 and 3.
            for (int i = rings; i >= 1; --i) weights.push_back(i);
            return apportion(n, weights);
        }
        case Wiring::spiral:
            return {n};
        }
        return {n};
    case Kind::circle: {
        // A centre cell and hexagonally growing rings when the count allows it: 1, 7, 19, 37, 61 …
        std::vector<int> hex{1};
        int64_t total = 1;
        while (total < n) {
            // The first ring around the centre has 6 cells, which adding 6 to the centre's 1 would
            // miss.
            hex.push_back(hex.size() == 1 ? 6 : hex.back() + 6);
            total += hex.back();
        }
        // An exact hexagonal count wins over `current`, even when refitting.
        if (total == n) return hex;
        int rings = int(roundHalfAway(std::sqrt(n / std::numbers::pi)));
        if (rings < 2) rings = 1;
        std::vector<double> weights;
        // Proportional to the areas of equally wide rings, 1 : 3 : 5 and so on. 20 cells give 3
        // rings of 2, 7 and 11.
        for (int i = 0; i < rings; ++i) weights.push_back(i + 0.5);
        return apportion(n, weights);
    }
    }
    return {n};
}

std::vector<int> CellShape::apportion(int total, const std::vector<double>& weights) {
    const double weightSum = std::accumulate(weights.begin(), weights.end(), 0.0);
    // With fewer cells than weights some run would be empty, so all cells go into one. The negated
    // test also catches a sum that is not a number.
    if (weights.size() <= 1 || int64_t(total) < int64_t(weights.size()) || !(weightSum > 0) || !std::isfinite(weightSum))
        return {total};
    std::vector<int> out;
    out.reserve(weights.size());
    int64_t have = 0;
    for (double w : weights) {
        // The lower limit of 1 keeps a run with a tiny weight from vanishing; the excess is taken
        // back below.
        out.push_back(int(num::clampToInt(roundHalfAway(w * total / weightSum), 1, total)));
        have += out.back();
    }
    // Each entry is within one of its share (or raised to 1), so this ends within a few passes.
    while (have != total) {
        // Corrections start at the last run: 10 over three equal weights rounds to 3, 3, 3 and
        // ends as 3, 3, 4. Runs of 1 are not lowered, and as `total` is at least the number of
        // runs, a larger one remains to take from while there is an excess.
        for (size_t i = out.size(); i-- > 0 && have != total;) {
            if (have > total) {
                if (out[i] > 1) {
                    --out[i];
                    --have;
                }
            } else {
                ++out[i];
                ++have;
            }
        }
    }
    return out;
}

CellShape CellShape::standard(Kind kind, int cells) {
    CellShape s;
    s.kind = kind;
    // The wiring passed here must match the one the shape ends up with: spiral for a cone, set
    // below, and the default rings for the others.
    s.runs = defaultRuns(kind, kind == Kind::cone ? Wiring::spiral : Wiring::rings, cells, 0, true);
    switch (kind) {
    case Kind::circle:
        s.diameter = 0.6;
        s.inner = 0;
        break;
    case Kind::donut:
        s.diameter = 1.0;
        s.inner = 0.8;
        break;
    case Kind::cone:
        s.diameter = 1.2;
        s.inner = 0.1;
        s.wiring = Wiring::spiral;
        // One turn per 14 cells, but at least 3: 140 cells give 10 turns, 20 cells give 3.
        s.turns = std::clamp(roundHalfAway(cells / 14.0), 3.0, maxTurns);
        break;
    }
    return s;
}

// Parts that do not apply or say nothing special are left out, so a standard cone of 140 cells
// reads "cone-140-d1.2-i0.1-h2-spiral-t10". Shapes can differ and still share a key: numbers are
// rounded, and a circle's `inner` is not named.
QString CellShape::key() const {
    QStringList parts;
    parts << json::enumToJson(kind, cellShapeKindNames).toString() << runsText(QStringLiteral("."))
          << QStringLiteral("d") + numberText(diameter);
    if (kind != Kind::circle) parts << QStringLiteral("i") + numberText(inner);
    if (kind == Kind::cone) {
        parts << QStringLiteral("h") + numberText(height) << json::enumToJson(wiring, cellShapeWiringNames).toString();
        if (wiring == Wiring::spiral) parts << QStringLiteral("t") + numberText(turns);
        if (zigzag) parts << QStringLiteral("z");
    }
    if (!isWholeSweep()) parts << QStringLiteral("s") + numberText(sweep);
    if (start != 0) parts << QStringLiteral("a") + numberText(start);
    if (reversed) parts << QStringLiteral("r");
    if (fromFarEnd) parts << QStringLiteral("f");
    return parts.join(u'-');
}

QString CellShape::runsText(const QString& separator) const {
    QStringList parts;
    for (int run : runs) parts << QString::number(run);
    return parts.join(separator);
}

// Any non-number character separates, signs and points included: "1.5" reads as 1 and 5, "-3" as
// 3. A 0 or a number above 512 refuses the whole text.
std::optional<std::vector<int>> CellShape::parseRuns(const QString& text) {
    std::vector<int> out;
    // Held at 513 at most, so a long row of digits cannot overflow yet still counts as too large.
    int64_t value = 0;
    bool inNumber = false, readable = true;
    const auto finish = [&] {
        if (!inNumber) return;
        if (value < 1 || value > maxRunLength) readable = false;
        out.push_back(int(std::min<int64_t>(value, maxRunLength)));
        inNumber = false;
        value = 0;
    };
    for (const char32_t c : text.toUcs4()) {
        if (!QChar::isNumber(c)) {
            finish();
            continue;
        }
        inNumber = true;
        // A numeric character that is no ASCII digit (a fraction, a numeral) makes the text unreadable.
        if (c < U'0' || c > U'9') readable = false;
        else value = std::min<int64_t>(value * 10 + int64_t(c - U'0'), int64_t(maxRunLength) + 1);
    }
    // Closes a number that runs to the end of the text.
    finish();
    if (!readable || out.empty() || int(out.size()) > maxRuns) return std::nullopt;
    return out;
}

QJsonValue toJson(const CellShape& s) {
    QJsonArray runs;
    for (int run : s.runs) runs.append(run);
    return QJsonObject{
        {"kind", json::enumToJson(s.kind, cellShapeKindNames)},
        {"runs", runs},
        {"diameter", s.diameter},
        {"inner", s.inner},
        {"height", s.height},
        {"wiring", json::enumToJson(s.wiring, cellShapeWiringNames)},
        {"turns", s.turns},
        {"sweep", s.sweep},
        {"start", s.start},
        {"reversed", s.reversed},
        {"fromFarEnd", s.fromFarEnd},
        {"zigzag", s.zigzag},
    };
}

CellShape cellShapeFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    CellShape s;
    s.kind = json::required(o, "kind", [](const QJsonValue& k) { return json::enumFromJson(k, cellShapeKindNames); });
    // The runs are bounded here but not compared with a cell count; fitted() does that, and also
    // fills an empty list.
    s.runs = json::required(o, "runs", readRuns);
    s.diameter = json::strict(o, "diameter", s.diameter, json::toDouble);
    s.inner = json::strict(o, "inner", s.inner, json::toDouble);
    s.height = json::strict(o, "height", s.height, json::toDouble);
    s.wiring = json::forgiving(o, "wiring", CellShape::Wiring::rings,
                               [](const QJsonValue& w) { return json::enumFromJson(w, cellShapeWiringNames); });
    s.turns = json::strict(o, "turns", s.turns, readTurns);
    s.sweep = json::strict(o, "sweep", s.sweep, json::toDouble);
    s.start = json::strict(o, "start", s.start, json::toDouble);
    s.reversed = json::strict(o, "reversed", false, json::toBool);
    s.fromFarEnd = json::strict(o, "fromFarEnd", false, json::toBool);
    s.zigzag = json::strict(o, "zigzag", false, json::toBool);
    return s;
}

size_t qHash(const CellShape& s, size_t seed) {
    // +0.0 and -0.0 compare equal, so they must hash alike.
    const auto d = [](double v) { return v == 0 ? 0.0 : v; };
    seed = qHashRange(s.runs.begin(), s.runs.end(), seed);
    return qHashMulti(seed, int(s.kind), d(s.diameter), d(s.inner), d(s.height), int(s.wiring), d(s.turns), d(s.sweep),
                      d(s.start), s.reversed, s.fromFarEnd, s.zigzag);
}

}  // namespace lumora
