/*
 * Adds, edits, turns, drags and removes rig members and keeps the fixtures hanging on them
 * attached. Riders are found through effectiveMount against the geometry before an edit, then
 * moved with the member and given an explicit mount. Rename, length and section edits all go
 * through storeTruss, while turning and dragging build changed copies of the members and fixtures.
 * Member and riders reach the show in a single change, so observers don't see one without the
 * other.
 */
#include "store/ShowStore.h"

#include <cmath>

#include <QTextBoundaryFinder>

#include "store/StoreLog.h"

namespace lumora {

namespace {

// A member with next to no length has no usable direction, so it counts as upright and isn't
// turned in plan.
bool upright(const Truss& t) { return t.length() <= 1e-9 || t.isVertical(); }

double wrap360(double angle) {
    // fmod keeps the sign of its input, hence the correction: 725 gives 5, and -30 stays -30 until
    // 360 is added to make 330.
    double a = std::fmod(angle, 360.0);
    if (a < 0) a += 360;
    return a;
}

QString postWord(Truss::Kind kind) {
    switch (kind) {
    case Truss::Kind::truss: return QStringLiteral("Tower");
    case Truss::Kind::beam: return QStringLiteral("Post");
    case Truss::Kind::pipe: return QStringLiteral("Boom");
    case Truss::Kind::unistrut: return QStringLiteral("Strut post");
    }
    return {};
}

QString kindWord(Truss::Kind kind) {
    switch (kind) {
    case Truss::Kind::truss: return QStringLiteral("truss");
    case Truss::Kind::beam: return QStringLiteral("beam");
    case Truss::Kind::pipe: return QStringLiteral("pipe");
    case Truss::Kind::unistrut: return QStringLiteral("unistrut");
    }
    return {};
}

std::pair<double, double> sectionLimits(Truss::Kind kind) {
    switch (kind) {
    case Truss::Kind::truss: return {0.1, 1.5};
    case Truss::Kind::beam: return {0.02, 1.5};
    case Truss::Kind::pipe: return {0.01, 0.35};
    case Truss::Kind::unistrut: return {0.01, 0.15};
    }
    return {0.01, 1.5};
}

// The side faces a member offers, in the order a turned rider's face is chosen again.
std::vector<MountSide> sideFaces(const Truss& t) {
    if (upright(t)) return {MountSide::downstage, MountSide::upstage, MountSide::stageLeft, MountSide::stageRight};
    const Vec3 d = t.direction();
    // A member running mainly across the stage has its sides facing downstage and upstage, one
    // running mainly front to back has them facing left and right. An exact diagonal counts as
    // running across.
    if (std::abs(d.x) >= std::abs(d.z)) return {MountSide::downstage, MountSide::upstage};
    return {MountSide::stageLeft, MountSide::stageRight};
}

// Reflects in plan only and leaves the height alone. With the centre line at offset 1, an x of 3
// becomes -1.
Vec3 mirrored(const Vec3& p, const MirrorLine& line) {
    Vec3 m = p;
    if (line.axis == MirrorLine::Axis::centerLine)
        m.x = 2 * line.offset - p.x;
    else
        m.z = 2 * line.offset - p.z;
    return m;
}

bool near(const Vec3& a, const Vec3& b) { return (a - b).length() <= 0.05; }

bool isLineBreak(const QString& character) {
    // Only the first code point is looked at, which is enough for a CR LF pair. Empty text yields
    // 0, which is not a break.
    const char32_t c = character.toUcs4().value(0);
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

}  // namespace

QString rawValue(TrussPlace place) {
    switch (place) {
    case TrussPlace::overhead: return QStringLiteral("overhead");
    case TrussPlace::upstage: return QStringLiteral("upstage");
    case TrussPlace::frontOfHouse: return QStringLiteral("frontOfHouse");
    case TrussPlace::frontToBack: return QStringLiteral("frontToBack");
    case TrussPlace::leftTower: return QStringLiteral("leftTower");
    case TrussPlace::rightTower: return QStringLiteral("rightTower");
    }
    return {};
}

bool isTower(TrussPlace place) { return place == TrussPlace::leftTower || place == TrussPlace::rightTower; }

QString ShowStore::trussPlaceLabel(TrussPlace place, Truss::Kind kind) {
    switch (place) {
    case TrussPlace::overhead: return QStringLiteral("Overhead (mid-stage)");
    case TrussPlace::upstage: return QStringLiteral("Upstage");
    case TrussPlace::frontOfHouse: return QStringLiteral("Front of house");
    case TrussPlace::frontToBack: return QStringLiteral("Front to back (center)");
    case TrussPlace::leftTower: return postWord(kind) + QStringLiteral(", stage left");
    case TrussPlace::rightTower: return postWord(kind) + QStringLiteral(", stage right");
    }
    return {};
}

Truss ShowStore::addTruss(TrussPlace place, Truss::Kind kind) {
    // Members hang 0.2 below the stage height. The places scale with the stage: 10 wide puts an
    // overhead member from -4.5 to 4.5, and the left tower at x 4.6.
    const double w = show().stage.width, d = show().stage.depth, h = show().stage.height - 0.2;
    Truss t;
    t.id = QUuid::createUuid();
    switch (place) {
    case TrussPlace::overhead: t.start = {-0.45 * w, h, -0.1 * d}, t.end = {0.45 * w, h, -0.1 * d}; break;
    case TrussPlace::upstage: t.start = {-0.45 * w, h, -0.38 * d}, t.end = {0.45 * w, h, -0.38 * d}; break;
    case TrussPlace::frontOfHouse: t.start = {-0.495 * w, h, d / 2 + 1.5}, t.end = {0.495 * w, h, d / 2 + 1.5}; break;
    case TrussPlace::frontToBack: t.start = {0, h, -0.45 * d}, t.end = {0, h, 0.45 * d}; break;
    case TrussPlace::leftTower: t.start = {w / 2 - 0.4, 0, 0.3 * d}, t.end = {w / 2 - 0.4, h, 0.3 * d}; break;
    case TrussPlace::rightTower: t.start = {-w / 2 + 0.4, 0, 0.3 * d}, t.end = {-w / 2 + 0.4, h, 0.3 * d}; break;
    }
    t.size = 0.3;
    t.kind = Truss::Kind::truss;
    t.setKind(kind);
    // This kind gets a fixed length instead of spanning the stage. A tower is measured up from its
    // foot so that it stays on the floor; the others are shortened by resized.
    if (kind == Truss::Kind::unistrut) {
        if (isTower(place))
            t.end = t.start + Vec3{0, 3.048, 0};
        else
            t = t.resized(3.048);
    }
    QString base;
    switch (place) {
    case TrussPlace::overhead: base = QStringLiteral("Overhead ") + kindWord(kind); break;
    case TrussPlace::upstage: base = QStringLiteral("Upstage ") + kindWord(kind); break;
    case TrussPlace::frontOfHouse: base = QStringLiteral("Front-of-house ") + kindWord(kind); break;
    case TrussPlace::frontToBack: base = QStringLiteral("Center ") + kindWord(kind); break;
    case TrussPlace::leftTower: base = QStringLiteral("Stage-left ") + postWord(kind).toLower(); break;
    case TrussPlace::rightTower: base = QStringLiteral("Stage-right ") + postWord(kind).toLower(); break;
    }
    std::set<QString> names;
    for (const Truss& other : show().trusses) names.insert(other.name);
    t.name = base;
    // The first of a name stays bare and later ones count from 2: "Overhead truss", then "Overhead
    // truss 2". A number freed by a removal or rename is used again.
    for (int n = 2; names.contains(t.name); ++n) t.name = base + QStringLiteral(" %1").arg(n);
    std::vector<Truss> trusses = show().trusses;
    trusses.push_back(t);
    setTrusses(std::move(trusses));
    scheduleSave();
    return t;
}

// Goes by the effective mount rather than the stored one. The result holds copies, so editing them
// doesn't touch the show.
std::vector<PatchedFixture> ShowStore::fixturesOn(const QUuid& id) const {
    std::vector<PatchedFixture> riders;
    for (const PatchedFixture& f : show().fixtures) {
        const FixtureMount m = effectiveMount(f, show().trusses);
        if (m.on == FixtureMount::On::truss && m.truss == id) riders.push_back(f);
    }
    return riders;
}

QString ShowStore::mountSummary(const PatchedFixture& fixture) const {
    const FixtureMount m = effectiveMount(fixture, show().trusses);
    switch (m.on) {
    case FixtureMount::On::free: return QStringLiteral("Nothing");
    case FixtureMount::On::ground: return QStringLiteral("The ground");
    case FixtureMount::On::truss: break;
    }
    const Truss* t = truss(m.truss);
    return (t ? t->displayName() : QStringLiteral("Truss")) + QStringLiteral(", ") + phrase(m.side);
}

Vec3 ShowStore::snappedToTruss(const Vec3& point) const {
    const std::optional<SnapTarget> target = snapTarget(point, std::nullopt);
    if (!target) return point;
    const MountFrame frame = truss(target->truss)->mountFrame(target->side);
    // The point lands on the chosen face, moved along the member to the target and 0.25 out from
    // the face.
    return frame.origin + frame.along * target->along + frame.out * 0.25;
}

void ShowStore::storeTruss(const Truss& edited) {
    const Truss* found = truss(edited.id);
    if (!found || *found == edited) return;
    // A copy, because `found` points at the show's own member, which is replaced below while the
    // old geometry is still needed to carry the riders.
    const Truss old = *found;
    const std::vector<PatchedFixture> riders = fixturesOn(edited.id);
    std::vector<Truss> trusses = show().trusses;
    for (Truss& t : trusses)
        if (t.id == edited.id) {
            t = edited;
            break;
        }
    // A rename or a kind that keeps the section moves nothing.
    const bool sameGeometry = old.start == edited.start && old.end == edited.end && old.size == edited.size &&
                              old.height.value_or(old.size) == edited.height.value_or(edited.size);
    if (sameGeometry) {
        setTrusses(std::move(trusses));
        scheduleSave();
        return;
    }
    const double turn = old.planTurn(edited);
    // The riders' sides are judged against the old member alone, so that no neighbouring member
    // can claim them.
    const std::vector<Truss> onlyOld{old};
    std::vector<PatchedFixture> moved;
    for (PatchedFixture f : riders) {
        const FixtureMount m = effectiveMount(f, onlyOld);
        if (m.on != FixtureMount::On::truss) continue;
        f.position = old.carry(f.position, m.side, edited);
        f.mount = FixtureMount::onTruss(edited.id, m.side);
        // Without a turn the yaw isn't even wrapped, so a plain move or resize leaves it exactly
        // as stored.
        if (turn != 0) f.yaw = wrap360(f.yaw + turn);
        moved.push_back(std::move(f));
    }
    // One change of the show for the member and its riders.
    changeShow([&](ShowFile& show) {
        show.trusses = std::move(trusses);
        for (PatchedFixture& m : moved)
            for (PatchedFixture& f : show.fixtures)
                if (f.id == m.id) {
                    f = std::move(m);
                    break;
                }
    });
    rigEdited();
}

void ShowStore::renameTruss(const QUuid& id, const QString& name) {
    const Truss* found = truss(id);
    if (!found) return;
    Truss t = *found;
    // Grapheme by grapheme, so that a CR LF pair goes as one.
    QString kept;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    qsizetype from = 0;
    // Each pass takes the text between the last boundary and the next, and the end of the name
    // counts as a boundary, so the last character isn't lost. A break is dropped without a space:
    // "A", a break and "B" become "AB".
    while (graphemes.toNextBoundary() != -1) {
        const qsizetype to = graphemes.position();
        const QString character = name.mid(from, to - from);
        if (!isLineBreak(character)) kept += character;
        from = to;
    }
    t.name = kept;
    storeTruss(t);
}

void ShowStore::setTrussLength(const QUuid& id, double length) {
    const Truss* found = truss(id);
    // Written as a negated comparison so that NaN is turned away along with lengths that are too
    // short.
    if (!found || !(length > 0.05)) return;
    storeTruss(found->resized(length));
}

void ShowStore::setTrussSection(const QUuid& id, std::optional<double> height, double width) {
    const Truss* found = truss(id);
    if (!found) return;
    Truss t = *found;
    const auto limits = sectionLimits(t.kind);
    const double lowest = limits.first, highest = limits.second;
    // Clamping alone would let NaN through, since its comparisons are false; it becomes the lowest
    // size instead.
    const auto limited = [&](double v) { return std::isnan(v) ? lowest : std::clamp(v, lowest, highest); };
    t.size = limited(width);
    // A height left unset keeps the member's present one, and kinds without a height ignore it.
    if (height && hasHeight(t.kind)) t.height = limited(*height);
    storeTruss(t);
}

// Turns a member in plan together with its riders and, given a mirror line, its mirror twin the
// opposite way. False means nothing changed: an unknown or upright member, an angle that isn't
// finite, or a turn that comes to nothing.
bool ShowStore::turnTruss(const QUuid& id, double degrees, const std::optional<MirrorLine>& mirror) {
    const Truss* found = truss(id);
    if (!found || upright(*found) || !std::isfinite(degrees)) return false;
    // Brings the angle above -180 and up to 180, the short way round: 270 becomes -90, -180
    // becomes 180, and a full 360 becomes 0 and is refused below.
    double a = std::fmod(degrees, 360.0);
    if (a > 180) a -= 360;
    if (a <= -180) a += 360;
    if (std::abs(a) <= 1e-9) return false;

    std::optional<QUuid> twin;
    if (mirror) {
        const Vec3 s = found->start, e = found->end;
        const Vec3 ms = mirrored(s, *mirror), me = mirrored(e, *mirror);
        // A member that mirrors onto itself, such as one from x -3 to 3 across a centre line at 0,
        // has no twin. Both pairings of the ends are tried because start and end may be swapped.
        const bool ownMirror = (near(ms, s) && near(me, e)) || (near(ms, e) && near(me, s));
        if (!ownMirror)
            for (const Truss& t : show().trusses)
                if (t.id != id && !upright(t) &&
                    ((near(t.start, ms) && near(t.end, me)) || (near(t.start, me) && near(t.end, ms)))) {
                    twin = t.id;
                    break;
                }
    }

    // Both members and their riders in one change of the show.
    std::vector<Truss> trusses = show().trusses;
    std::vector<PatchedFixture> fixtures = show().fixtures;
    // Works on the local copies, so the second member is turned on top of the first one's result
    // and the show changes only once.
    const auto turnOne = [&](const QUuid& member, double angle) {
        Truss* t = nullptr;
        for (Truss& candidate : trusses)
            if (candidate.id == member) {
                t = &candidate;
                break;
            }
        if (!t) return;
        // Rotation goes through this copy: once the start has been moved, *t no longer describes
        // the old member for turning the end and the riders.
        const Truss before = *t;
        std::vector<std::pair<size_t, FixtureMount>> riders;
        for (size_t i = 0; i < fixtures.size(); ++i) {
            const FixtureMount m = effectiveMount(fixtures[i], trusses);
            if (m.on == FixtureMount::On::truss && m.truss == member) riders.emplace_back(i, m);
        }
        t->start = before.rotatePoint(before.start, angle);
        t->end = before.rotatePoint(before.end, angle);
        // Taken after the turn: a member swung from across the stage to front to back now offers
        // left and right instead of downstage and upstage.
        const std::vector<MountSide> faces = sideFaces(*t);
        for (const auto& [index, m] : riders) {
            PatchedFixture& f = fixtures[index];
            f.position = before.rotatePoint(f.position, angle);
            f.yaw = wrap360(f.yaw + angle);
            MountSide side = m.side;
            if (isSide(side) && !faces.empty()) {
                // The rider goes to the face it sticks out from furthest, measured along the
                // face's outward direction. On a tie the earlier face in the list wins.
                double best = 0;
                bool first = true;
                for (MountSide face : faces) {
                    const MountFrame frame = t->mountFrame(face);
                    const double score = (f.position - frame.origin).dot(frame.out);
                    if (first || score > best) {
                        best = score;
                        side = face;
                        first = false;
                    }
                }
            }
            f.mount = FixtureMount::onTruss(member, side);
        }
    };
    turnOne(id, a);
    if (twin) turnOne(*twin, -a);
    changeShow([&](ShowFile& show) {
        show.trusses = std::move(trusses);
        show.fixtures = std::move(fixtures);
    });
    rigEdited();
    return true;
}

void ShowStore::setTrussAngle(const QUuid& id, double degrees, const std::optional<MirrorLine>& mirror) {
    const Truss* found = truss(id);
    if (!found) return;
    const std::optional<double> angle = found->planAngle();
    if (!angle) return;
    // A member looks the same after half a turn, so the shorter way is taken: from 10 to 170 is
    // 160, which becomes -20.
    double delta = std::fmod(degrees - *angle, 180.0);
    if (delta > 90) delta -= 180;
    if (delta <= -90) delta += 180;
    if (std::abs(delta) < 1e-9) delta = 0;
    if (std::abs(delta) > 0.001) turnTruss(id, delta, mirror);
}

// `atStart` and `riders` hold the positions from when the drag began, and `move` is the whole way
// since then. Each step is worked out from those, so repeated steps don't add up rounding or
// overshoot.
void ShowStore::dragTruss(const QUuid& id, const Truss& atStart, const Vec3& move, const std::map<QUuid, Vec3>& riders) {
    if (!truss(id)) return;
    std::vector<Truss> trusses = show().trusses;
    std::vector<PatchedFixture> fixtures = show().fixtures;
    std::vector<std::pair<size_t, FixtureMount>> moving;
    // Mounts are read before the member moves, since afterwards the riders would be judged against
    // its new place.
    for (size_t i = 0; i < fixtures.size(); ++i)
        if (riders.contains(fixtures[i].id)) moving.emplace_back(i, effectiveMount(fixtures[i], trusses));
    for (Truss& t : trusses)
        if (t.id == id) {
            t.start = atStart.start + move;
            t.end = atStart.end + move;
            break;
        }
    for (const auto& [index, m] : moving) {
        PatchedFixture& f = fixtures[index];
        f.position = riders.at(f.id) + move;
        // Writes the mount down explicitly for riders of this member; other fixtures dragged along
        // keep the mount they had stored.
        if (m.on == FixtureMount::On::truss && m.truss == id) f.mount = m;
    }
    // One change of the show per drag step.
    changeShow([&](ShowFile& show) {
        show.trusses = std::move(trusses);
        show.fixtures = std::move(fixtures);
    });
    rigEdited();
}

void ShowStore::removeTruss(const QUuid& id) {
    std::vector<PatchedFixture> fixtures = show().fixtures;
    // Riders are set free explicitly and stay where they hang. This is worked out while the show
    // still has the member, because its mounts can't be found once it is gone.
    for (PatchedFixture& f : fixtures) {
        const FixtureMount m = effectiveMount(f, show().trusses);
        if (m.on == FixtureMount::On::truss && m.truss == id) f.mount = FixtureMount::freeInSpace();
    }
    std::vector<Truss> trusses = show().trusses;
    std::erase_if(trusses, [&](const Truss& t) { return t.id == id; });
    changeShow([&](ShowFile& show) {
        show.fixtures = std::move(fixtures);
        show.trusses = std::move(trusses);
    });
    // The pick must not go on naming a member that no longer exists.
    if (pickedTruss() == id) setPickedTruss(std::nullopt);
    scheduleSave();
}

}  // namespace lumora
