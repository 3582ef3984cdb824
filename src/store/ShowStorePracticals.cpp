/*
 * Changes how fixtures are shown as practical lamps, tells which fixtures count as plain fixed
 * lights, and edits the place, members and name of groups. The edits look first whether there is
 * anything to do and return early if not, then write through changeShow. Group edits find the
 * group by id and end by scheduling a save, while a new practical shape ends in rigEdited.
 */
#include "store/ShowStore.h"

#include "store/StoreLog.h"

namespace lumora {

namespace {

bool standsOnTheFloor(Practical p) {
    return p == Practical::tree || p == Practical::tableLamp || p == Practical::floorLamp;
}

QString logName(std::optional<Practical> p) {
    if (!p) return QStringLiteral("lights");
    switch (*p) {
    case Practical::tree: return QStringLiteral("Christmas tree");
    case Practical::wreath: return QStringLiteral("Wreath");
    case Practical::tableLamp: return QStringLiteral("Table lamp");
    case Practical::floorLamp: return QStringLiteral("Floor lamp");
    case Practical::edisonBulb: return QStringLiteral("Edison bulb");
    }
    return {};
}

// Cuts spaces and tabs off both ends and leaves those inside. Text made up of blanks comes out
// empty.
QString trimmedBlanks(const QString& text) {
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype first = 0, last = text.size();
    while (first < last && blank(text[first])) ++first;
    while (last > first && blank(text[last - 1])) --last;
    return text.mid(first, last - first);
}

}  // namespace

// Works on a copy of the patch, so the show is not touched when the fixtures already have this
// shape.
void ShowStore::setPracticalShape(std::optional<Practical> practical, const std::set<QUuid>& ids) {
    std::vector<PatchedFixture> fixtures = show().fixtures;
    bool changed = false;
    for (PatchedFixture& f : fixtures) {
        if (!ids.contains(f.id) || f.practical == practical) continue;
        f.practical = practical;
        changed = true;
        // Taking the shape away leaves the mounting and position as they are.
        if (!practical) continue;
        // A fixture has either a practical shape or a house style, so the new shape clears the
        // style.
        f.houseStyle.reset();
        const bool floor = standsOnTheFloor(*practical);
        f.mounting = floor ? PatchedFixture::Mounting::standing : PatchedFixture::Mounting::hanging;
        if (floor) {
            const double level = floorLevel(f.position.x, f.position.z);
            // Only a fixture well above the floor is brought down. With the floor at 0, a lamp at
            // 4 drops to 0 and loses its mount, while one at 0.8 stays, as on a table.
            if (f.position.y > level + 2.5) {
                f.position.y = level;
                f.mount.reset();
            }
        }
    }
    if (!changed) return;
    changeShow([&](ShowFile& show) { show.fixtures = std::move(fixtures); });
    qCInfo(lcStoreShow).noquote() << QStringLiteral("shown as %1: %2 fixtures").arg(logName(practical)).arg(ids.size());
    rigEdited();
}

// True for a light with a known profile and no pan or tilt that is neither shown as a practical or
// house style nor makes haze or runs a fan in its mode.
bool ShowStore::isFixedLight(const PatchedFixture& fixture) const {
    const FixtureProfile* p = profile(fixture);
    if (!p || p->physical.panRange > 0 || p->physical.tiltRange > 0) return false;
    if (fixture.practical || fixture.houseStyle || p->kind == FixtureKind::haze) return false;
    const std::set<ChannelFunction> functions = p->functions(fixture.mode);
    return !functions.contains(ChannelFunction::haze) && !functions.contains(ChannelFunction::fan);
}

void ShowStore::setGroupPosition(const QUuid& group, const Vec3& position) {
    const auto& groups = show().groups;
    const auto at = std::find_if(groups.begin(), groups.end(), [&](const FixtureGroup& g) { return g.id == group; });
    if (at == groups.end()) return;
    // The iterator is read-only, so the index is what carries over to the ShowFile that the lambda
    // may change.
    const size_t index = size_t(at - groups.begin());
    changeShow([&](ShowFile& show) { show.groups[index].position = position; });
    scheduleSave();
}

void ShowStore::updateGroupFromSelection(const QUuid& group) {
    const auto& groups = show().groups;
    const auto at = std::find_if(groups.begin(), groups.end(), [&](const FixtureGroup& g) { return g.id == group; });
    // An empty selection leaves the group as it was instead of emptying it.
    if (at == groups.end() || selection().empty()) return;
    const size_t index = size_t(at - groups.begin());
    std::vector<QUuid> ids;
    // The members are replaced, not added to, and take the order of selectedFixtures.
    for (const PatchedFixture& f : selectedFixtures()) ids.push_back(f.id);
    changeShow([&](ShowFile& show) { show.groups[index].fixtureIDs = std::move(ids); });
    pushScreens();
    scheduleSave();
}

void ShowStore::renameGroup(const QUuid& group, const QString& name) {
    const auto& groups = show().groups;
    const auto at = std::find_if(groups.begin(), groups.end(), [&](const FixtureGroup& g) { return g.id == group; });
    const QString trimmed = trimmedBlanks(name);
    // A name of nothing but blanks is turned down, so the group keeps its old one.
    if (at == groups.end() || trimmed.isEmpty()) return;
    const size_t index = size_t(at - groups.begin());
    changeShow([&](ShowFile& show) { show.groups[index].name = trimmed; });
    scheduleSave();
}

}  // namespace lumora
