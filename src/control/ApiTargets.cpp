/*
 * Turns the "all", "fixtures", "groups" and "kinds" members of a request into the patched fixtures
 * they name, or into a sentence for the caller. The three lists add to one set of fixture IDs, so
 * a fixture named twice counts once. The set is then read against the show's patch, which gives
 * the result its order. The first number, group or kind that finds nothing ends the work with a
 * refusal listing what the show does hold.
 */
#include <algorithm>
#include <cmath>
#include <set>

#include <QStringList>

#include "control/LumoraAPI.h"
#include "model/rig/FixtureKind.h"
#include "model/show/ShowFile.h"

namespace lumora::LumoraAPI {
namespace {

// Compared with the lowered request word, so entries must be lower case.
const char* const moverWords[] = {"mover", "movers", "moving", "moving head", "moving heads"};

// Null when the fixture's profile isn't in the show; such a fixture matches no kind and is left
// out of the list of kinds.
const FixtureProfile* profileOf(const ShowFile& show, const PatchedFixture& fixture) {
    const auto found = show.profiles.find(fixture.profileID);
    return found == show.profiles.end() ? nullptr : &found->second;
}

QString rawKindName(FixtureKind kind) {
    for (const auto& entry : fixtureKindNames)
        if (entry.value == kind) return QString::fromLatin1(entry.name);
    return {};
}

// Expects `word` in lower case already. A mover word is settled by isMovingHead alone and so
// covers each kind that function accepts; other words must equal the kind's name, that name plus
// "s", or its lowered label.
bool kindWordMatches(const QString& word, FixtureKind kind) {
    for (const char* mover : moverWords)
        if (word == QLatin1String(mover)) return isMovingHead(kind);
    const QString raw = rawKindName(kind);
    return word == raw || word == raw + u's' || word == label(kind).toLower();
}

// The whole fixture number of a request element, cut toward zero. Finite values too large for a
// fixture number stay doubles so that they are refused by name rather than cast.
struct AskedNumber {
    // Empty when the value doesn't fit a qint64; `value` then still holds it for the refusal.
    std::optional<qint64> whole;
    double value = 0;
};

std::optional<AskedNumber> askedNumber(const QJsonValue& element) {
    const auto n = number(element);
    if (!n) return std::nullopt;
    const double cut = std::trunc(*n);
    // The upper bound is exclusive because 2^63 is a double but one more than the largest qint64,
    // and casting it would be undefined. 3.9 becomes 3 here, while 1e20 fails the test and keeps
    // only its double.
    if (cut >= -9223372036854775808.0 && cut < 9223372036854775808.0) return AskedNumber{qint64(cut), cut};
    return AskedNumber{std::nullopt, cut};
}

QString numberText(const AskedNumber& n) {
    return n.whole ? QString::number(*n.whole) : QString::number(n.value);
}

}  // namespace

// Only a JSON true selects everything; 1 or "true" falls through to the lists. With no usable list
// the answer is an empty vector, not a refusal.
std::variant<std::vector<PatchedFixture>, QString> targets(const QJsonObject& body, const ShowFile& show) {
    if (body.value(QStringLiteral("all")) == QJsonValue(true)) return show.fixtures;

    std::set<QUuid> chosen;
    const QJsonValue fixtures = body.value(QStringLiteral("fixtures"));
    if (fixtures.isArray()) {
        for (const QJsonValue& element : fixtures.toArray()) {
            const auto asked = askedNumber(element);
            if (!asked) continue;
            const auto found = std::find_if(show.fixtures.begin(), show.fixtures.end(), [&](const PatchedFixture& f) {
                // Widening f.number to qint64 keeps a huge request from wrapping round to a real
                // fixture number.
                return asked->whole && qint64(f.number) == *asked->whole;
            });
            if (found == show.fixtures.end()) {
                std::vector<int> numbers;
                for (const PatchedFixture& f : show.fixtures) numbers.push_back(f.number);
                std::sort(numbers.begin(), numbers.end());
                QStringList texts;
                for (int n : numbers) texts << QString::number(n);
                return QStringLiteral("There's no fixture %1. Fixtures are numbered %2.").arg(numberText(*asked), texts.join(QStringLiteral(", ")));
            }
            chosen.insert(found->id);
        }
    }

    // One element that isn't text makes the whole list count as absent, whereas a bad element of
    // "fixtures" is skipped by itself.
    const auto textList = [&](const QString& key) -> std::optional<QStringList> {
        const QJsonValue v = body.value(key);
        if (!v.isArray()) return std::nullopt;
        QStringList out;
        for (const QJsonValue& element : v.toArray()) {
            if (!element.isString()) return std::nullopt;
            out << element.toString();
        }
        return out;
    };

    if (const auto groups = textList(QStringLiteral("groups"))) {
        for (const QString& name : *groups) {
            const QString wanted = name.trimmed().toLower();
            const auto found = std::find_if(show.groups.begin(), show.groups.end(),
                                            [&](const FixtureGroup& g) { return g.name.trimmed().toLower() == wanted; });
            if (found == show.groups.end()) {
                QStringList names;
                for (const FixtureGroup& g : show.groups) names << g.name;
                return QStringLiteral("There's no group “%1”. Groups: %2.").arg(name, names.join(QStringLiteral(", ")));
            }
            // Group members are taken as IDs without a look at the patch; those no longer patched
            // drop out in the final pass.
            chosen.insert(found->fixtureIDs.begin(), found->fixtureIDs.end());
        }
    }

    if (const auto kinds = textList(QStringLiteral("kinds"))) {
        for (const QString& asked : *kinds) {
            const QString word = asked.toLower();
            // Set by a match even if the fixture was chosen earlier, so overlapping lists aren't
            // refused.
            bool any = false;
            for (const PatchedFixture& f : show.fixtures) {
                const FixtureProfile* profile = profileOf(show, f);
                if (profile && kindWordMatches(word, profile->kind)) {
                    chosen.insert(f.id);
                    any = true;
                }
            }
            if (!any) {
                std::set<QString> here;
                for (const PatchedFixture& f : show.fixtures)
                    if (const FixtureProfile* profile = profileOf(show, f)) here.insert(rawKindName(profile->kind));
                const QStringList names(here.begin(), here.end());
                return QStringLiteral("No fixtures of kind “%1”. Kinds here: %2.").arg(asked, names.join(QStringLiteral(", ")));
            }
        }
    }

    // Walks the patch rather than the set, since QUuid order means nothing to a caller. erase
    // returns 1 the first time an ID is met, so an ID yields one fixture at most.
    std::vector<PatchedFixture> out;
    for (const PatchedFixture& f : show.fixtures)
        if (chosen.erase(f.id)) out.push_back(f);
    return out;
}

}  // namespace lumora::LumoraAPI
