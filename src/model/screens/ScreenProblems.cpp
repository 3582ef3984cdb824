/*
 * Looks through a screen layout and lists what is wrong with it as sentences, each tied to the
 * canvas, area, output, slice or input it is about. ScreenLayout::problems goes through canvases,
 * the room, outputs, shared devices and inputs in that order and changes nothing in the layout.
 * The room part, roomProblems, turns each canvas's planes into RoomEntry values, narrows them to
 * pairs whose boxes meet, and tests those for collisions before it compares corners with floor and
 * walls.
 */
#include "model/screens/ScreenProblems.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <set>

#include <QHash>

#include "model/geometry/Stage.h"
#include "model/geometry/StageGeometry.h"

namespace lumora {

namespace {

using Subject = ScreenProblem::Subject;

QString quoted(const QString& s) { return QStringLiteral("“") + s + QStringLiteral("”"); }

// Within a picture of w × h give or take half a pixel; a NaN reaches past.
bool staysInside(const ScreenRect& r, double w, double h) {
    return r.x >= -0.5 && r.y >= -0.5 && r.x + r.width <= w + 0.5 && r.y + r.height <= h + 0.5;
}

// Negated so that a NaN side counts as no size.
bool hasNoSize(const ScreenRect& r) { return !(r.width > 0 && r.height > 0); }

template <class T>
QStringList idsOf(const std::vector<T>& list) {
    QStringList ids;
    ids.reserve(qsizetype(list.size()));
    for (const T& x : list) ids.push_back(x.id);
    return ids;
}

// The physical device an enabled output sends out of; none for those two outputs cannot share.
// A port read from a file that no card has: the editor's choice would show blank.
std::optional<QString> oddPort(const ScreenDevice& d) {
    if (d.kind != ScreenDevice::Kind::deckLink || !d.port || (*d.port >= 1 && *d.port <= ScreenDevice::kDeckLinkPorts))
        return std::nullopt;
    return QStringLiteral(" is set to DeckLink port %1, and the ports run from SDI 1 to SDI %2.")
        .arg(*d.port)
        .arg(ScreenDevice::kDeckLinkPorts);
}

// Names are lowercased, so “Left” and “left” are the same display. A DeckLink device without a
// name still gets a key from its port, such as decklink||3, while NDI, previews and a display
// without a name give none.
std::optional<QString> deviceKey(const ScreenDevice& d) {
    if (d.kind == ScreenDevice::Kind::display && d.name && !d.name->isEmpty())
        return QStringLiteral("display|") + d.name->toLower();
    if (d.kind == ScreenDevice::Kind::deckLink && d.port)
        return QStringLiteral("decklink|") + d.name.value_or(QString()).toLower() + u'|' + QString::number(*d.port);
    return std::nullopt;
}

// One entry of the room rules' list: a canvas's plane, or one of its areas'.
struct RoomEntry {
    // Both pointers reach into the canvases handed to roomProblems, which must stay put while the
    // entries are in use; `area` is null when the entry is a whole canvas.
    const ScreenCanvas* canvas = nullptr;
    const ScreenArea* area = nullptr;
    ScreenPlane plane;
    bool placedOnItsOwn = false;
    // The room box of the full plane, widened so that boxes apart can never collide.
    Vec3 low;
    Vec3 high;
    bool boxKnown = false;
};

constexpr double collisionInset = 0.02;  // 1 cm off every edge
constexpr double parallelDistance = 0.01;

RoomEntry roomEntry(const ScreenCanvas& canvas, const ScreenCanvas::AreaPlane& entry) {
    RoomEntry e{&canvas, entry.area, entry.plane, entry.area && entry.area->placement, {}, {}, false};
    const auto corners = entry.plane.corners(entry.plane.rect);
    e.low = e.high = corners[0];
    for (const Vec3& c : corners) {
        e.low = {std::min(e.low.x, c.x), std::min(e.low.y, c.y), std::min(e.low.z, c.z)};
        e.high = {std::max(e.high.x, c.x), std::max(e.high.y, c.y), std::max(e.high.z, c.z)};
    }
    // 3 cm on every side leaves room for parallel screens just under 1 cm apart, which still
    // collide though their bare boxes do not meet.
    const double margin = parallelDistance + collisionInset;
    e.low = e.low - Vec3{margin, margin, margin};
    e.high = e.high + Vec3{margin, margin, margin};
    e.boxKnown = std::isfinite(e.low.x) && std::isfinite(e.low.y) && std::isfinite(e.low.z) && std::isfinite(e.high.x) &&
                 std::isfinite(e.high.y) && std::isfinite(e.high.z);
    return e;
}

// Plan distance from (x, z) to the nearest edge of a closed outline.
double distanceToOutline(const std::vector<Vec3>& outline, double x, double z) {
    double best = std::numeric_limits<double>::infinity();
    for (size_t k = 0; k < outline.size(); ++k) {
        const Vec3& a = outline[k];
        const Vec3& b = outline[(k + 1) % outline.size()];
        const double dx = b.x - a.x, dz = b.z - a.z;
        const double length2 = dx * dx + dz * dz;
        // Nearest point of the edge, held to its ends: on an edge from (0, 0) to (4, 0) the point
        // (5, 1) gives t 1.25, held to 1, and a distance of about 1.41. An edge without length
        // counts as its first point.
        const double t = length2 > 0 ? std::clamp(((x - a.x) * dx + (z - a.z) * dz) / length2, 0.0, 1.0) : 0.0;
        best = std::min(best, std::hypot(x - (a.x + t * dx), z - (a.z + t * dz)));
    }
    return best;
}

bool boxesApart(const RoomEntry& a, const RoomEntry& b) {
    return a.high.x < b.low.x || b.high.x < a.low.x || a.high.y < b.low.y || b.high.y < a.low.y || a.high.z < b.low.z ||
           b.high.z < a.low.z;
}

// Taking 2 cm off width and height lets neighbours stand edge to edge: two 2 m screens side by
// side with centres 2 m apart keep a 2 cm gap. A screen of 2 cm or less either way has nothing
// left and collides with nothing.
std::optional<ScreenPlane> reduced(const ScreenPlane& p) {
    ScreenPlane r = p;
    r.width -= collisionInset;
    r.height -= collisionInset;
    if (!(r.width > 0 && r.height > 0)) return std::nullopt;
    return r;
}

bool collide(const RoomEntry& a, const RoomEntry& b) {
    const std::optional<ScreenPlane> i = reduced(a.plane);
    const std::optional<ScreenPlane> j = reduced(b.plane);
    if (!i || !j) return false;
    const Vec3 ni = i->across.cross(i->up);
    const Vec3 nj = j->across.cross(j->up);
    // abs() makes back-to-back screens parallel as well; the limit is an angle of about 0.08°.
    // Parallel screens need both closeness and overlap, since isCrossed skips edges that run
    // parallel to the plane.
    if (std::abs(ni.dot(nj)) > 0.999999)
        return std::abs(ni.dot(j->center - i->center)) < parallelDistance && i->overlapsInPlane(*j);
    // Asked both ways, because a small screen poking through the middle of a large one crosses it
    // with its own edges while the large one's edges pass it by.
    return j->isCrossed(*i) || i->isCrossed(*j);
}

QString nameOf(const RoomEntry& other, const RoomEntry& speaker) {
    if (!other.area) return other.canvas->name;
    if (other.canvas->id == speaker.canvas->id) return other.area->name;
    return other.canvas->name + QStringLiteral(" ▸ ") + other.area->name;
}

// The pairs (i, j), i before j, at least one placed on its own, whose boxes meet: a sweep along x
// keeps thousands of far-apart screens from being tested pair by pair.
std::vector<std::pair<size_t, size_t>> candidatePairs(const std::vector<RoomEntry>& entries) {
    std::vector<std::pair<size_t, size_t>> pairs;
    std::vector<size_t> known, unknown;
    // Split by boxKnown, because a NaN bound would break the ordering the sort below needs.
    for (size_t i = 0; i < entries.size(); ++i) (entries[i].boxKnown ? known : unknown).push_back(i);
    std::sort(known.begin(), known.end(), [&](size_t a, size_t b) { return entries[a].low.x < entries[b].low.x; });
    const auto consider = [&](size_t a, size_t b) {
        // Two entries that both follow their canvas's placement are left alone, so canvases that
        // run through each other are not reported.
        if (!entries[a].placedOnItsOwn && !entries[b].placedOnItsOwn) return;
        pairs.emplace_back(std::min(a, b), std::max(a, b));
    };
    for (size_t at = 0; at < known.size(); ++at) {
        const RoomEntry& a = entries[known[at]];
        // Sorted by low.x, so the first entry that starts beyond a.high.x ends the search: those
        // after it start no nearer.
        for (size_t next = at + 1; next < known.size() && entries[known[next]].low.x <= a.high.x; ++next)
            if (!boxesApart(a, entries[known[next]])) consider(known[at], known[next]);
    }
    // A box that cannot be worked out is tested against everything.
    for (size_t u = 0; u < unknown.size(); ++u)
        for (size_t i = 0; i < entries.size(); ++i)
            if (i != unknown[u] && (entries[i].boxKnown || i > unknown[u])) consider(unknown[u], i);
    // Back to the order of the entries, so the problems come out in the layout's order and not in
    // that of the sweep.
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

}  // namespace

QString ScreenProblem::id() const {
    // Indexed by the number of subject.kind, so these names and the enum have to keep the same
    // order.
    static const char* kinds[] = {"canvas", "area", "output", "slice", "input"};
    // The message is part of the id, so renaming a canvas changes the ids of problems that quote
    // its name, and equal messages on the same subject share one.
    return QString::fromLatin1(kinds[int(subject.kind)]) + u'(' + subject.id + u',' + subject.area + u',' +
           QString::number(subject.index) + QStringLiteral(")|") + message;
}

QStringList repeatedIDs(const QStringList& ids) {
    QStringList repeated;
    QHash<QString, int> seen;
    for (const QString& id : ids) {
        if (id.isEmpty()) continue;
        // Equal to 2, not above it, so an id used five times is listed once, at its second use.
        if (++seen[id] == 2) repeated.push_back(id);
    }
    return repeated;
}

// Worded to fit inside a sentence of problems(), with an empty name taken as none: DeckLink port
// 2, or DeckLink, no port set.
QString ScreenDevice::summary() const {
    const bool named = name && !name->isEmpty();
    switch (kind) {
    case Kind::display: return named ? QStringLiteral("the display ") + quoted(*name) : QStringLiteral("a display");
    case Kind::deckLink:
        return (named ? *name : QStringLiteral("DeckLink")) +
               (port ? QStringLiteral(" port ") + QString::number(*port) : QStringLiteral(", no port set"));
    case Kind::ndi: return named ? QStringLiteral("NDI ") + quoted(*name) : QStringLiteral("NDI");
    case Kind::preview: break;
    }
    return QStringLiteral("a preview");
}

std::vector<ScreenProblem> ScreenLayout::problems(const Stage* stage) const {
    std::vector<ScreenProblem> out;
    const auto add = [&](Subject s, QString message) { out.push_back({std::move(s), std::move(message)}); };

    for (const QString& id : repeatedIDs(idsOf(canvases)))
        add(Subject::ofCanvas(id), QStringLiteral("Two canvases have the id %1.").arg(quoted(id)));
    for (const ScreenCanvas& c : canvases) {
        if (c.id.isEmpty()) add(Subject::ofCanvas(c.id), QStringLiteral("%1 has no id.").arg(quoted(c.name)));
        if (c.size.width <= 0 || c.size.height <= 0) {
            add(Subject::ofCanvas(c.id), QStringLiteral("%1 has no size.").arg(quoted(c.name)));
            // Without a size there is no edge to measure the areas against.
            continue;
        }
        for (const QString& id : repeatedIDs(idsOf(c.areas)))
            add(Subject::ofArea(c.id, id), QStringLiteral("Two areas on %1 have the id %2.").arg(quoted(c.name), quoted(id)));
        for (const ScreenArea& a : c.areas) {
            const Subject s = Subject::ofArea(c.id, a.id);
            if (a.id.isEmpty()) add(s, QStringLiteral("An area on %1 has no id.").arg(quoted(c.name)));
            if (hasNoSize(a.rect))
                add(s, QStringLiteral("%1 has no size.").arg(quoted(a.name)));
            else if (!staysInside(a.rect, double(c.size.width), double(c.size.height)))
                add(s, QStringLiteral("%1 reaches past the edge of %2 (%3×%4).")
                           .arg(quoted(a.name), quoted(c.name), QString::number(c.size.width), QString::number(c.size.height)));
        }
    }

    roomProblems(stage, canvases, out);

    for (const QString& id : repeatedIDs(idsOf(outputs)))
        add(Subject::ofOutput(id), QStringLiteral("Two outputs have the id %1.").arg(quoted(id)));
    for (const ScreenOutput& o : outputs) {
        const Subject s = Subject::ofOutput(o.id);
        const QString name = quoted(o.name);
        if (o.id.isEmpty()) add(s, QStringLiteral("%1 has no id.").arg(name));
        if (o.size.width <= 0 || o.size.height <= 0) add(s, QStringLiteral("%1 has no size.").arg(name));
        if (!(o.frameRate > 0)) add(s, QStringLiteral("%1 has no frame rate.").arg(name));
        if (o.device.kind == ScreenDevice::Kind::deckLink && !o.device.port)
            add(s, QStringLiteral("%1 needs a DeckLink port.").arg(name));
        if (const std::optional<QString> odd = oddPort(o.device)) add(s, name + *odd);
        if (o.device.kind == ScreenDevice::Kind::ndi && (!o.device.name || o.device.name->isEmpty()))
            add(s, QStringLiteral("%1 needs a name to send as.").arg(name));
        if (o.slices.empty()) add(s, QStringLiteral("%1 shows nothing yet. Add a slice.").arg(name));
        for (size_t i = 0; i < o.slices.size(); ++i) {
            const ScreenSlice& slice = o.slices[i];
            const Subject at = Subject::ofSlice(o.id, int(i));
            const ScreenCanvas* shown = canvas(slice.canvas);
            if (!shown) {
                add(at, QStringLiteral("A slice on %1 shows %2, and there's no canvas with that id.").arg(name, quoted(slice.canvas)));
                continue;
            }
            if (slice.from) {
                if (hasNoSize(*slice.from))
                    add(at, QStringLiteral("A slice on %1 takes nothing from %2.").arg(name, quoted(shown->name)));
                else if (!staysInside(*slice.from, double(shown->size.width), double(shown->size.height)))
                    add(at, QStringLiteral("A slice on %1 takes from past the edge of %2.").arg(name, quoted(shown->name)));
            }
            if (slice.to) {
                if (hasNoSize(*slice.to))
                    add(at, QStringLiteral("A slice on %1 has no room in the output.").arg(name));
                else if (!staysInside(*slice.to, double(o.size.width), double(o.size.height)))
                    add(at, QStringLiteral("A slice on %1 reaches past its %2×%3 picture.")
                                .arg(name, QString::number(o.size.width), QString::number(o.size.height)));
            }
        }
    }

    QHash<QString, QString> holders;  // device key → the name of the first enabled output on it
    for (const ScreenOutput& o : outputs) {
        // A disabled output holds no device, so a spare one can be set to a device in use without
        // a problem.
        if (!o.enabled) continue;
        const std::optional<QString> key = deviceKey(o.device);
        if (!key) continue;
        // The first output stays the holder: with A, B and C on one port the problems are A and B,
        // then A and C.
        if (const auto held = holders.constFind(*key); held != holders.constEnd())
            add(Subject::ofOutput(o.id),
                QStringLiteral("%1 and %2 both use %3.").arg(quoted(*held), quoted(o.name), o.device.summary()));
        else
            holders.insert(*key, o.name);
    }

    for (const QString& id : repeatedIDs(idsOf(inputs)))
        add(Subject::ofInput(id), QStringLiteral("Two inputs have the id %1.").arg(quoted(id)));
    for (const ScreenInput& in : inputs) {
        const Subject s = Subject::ofInput(in.id);
        if (in.id.isEmpty()) add(s, QStringLiteral("%1 has no id.").arg(quoted(in.name)));
        if (in.device.kind == ScreenDevice::Kind::deckLink && in.device.port) {
            // The port was just tested, so deviceKey has a value to dereference. The loop above
            // must have gone through the outputs first, or a holder further down the list would be
            // missed.
            if (const auto held = holders.constFind(*deviceKey(in.device)); held != holders.constEnd())
                add(s, QStringLiteral("%1 sends out of %2, so %3 can’t come in on it.")
                           .arg(quoted(*held), in.device.summary(), quoted(in.name)));
        }
        if (in.device.kind == ScreenDevice::Kind::ndi && (!in.device.name || in.device.name->isEmpty()))
            add(s, QStringLiteral("%1 needs the NDI source’s name.").arg(quoted(in.name)));
        if (const std::optional<QString> odd = oddPort(in.device)) add(s, quoted(in.name) + *odd);
    }
    return out;
}

// Appends to `problems` in the order sizes, collisions, floor, walls; without a stage it stops
// after the collisions. Sizes are a check of their own because collide() finds nothing for a
// screen that has none.
void ScreenLayout::roomProblems(const Stage* stage, const std::vector<ScreenCanvas>& canvases,
                                std::vector<ScreenProblem>& problems) {
    for (const ScreenCanvas& c : canvases)
        for (const ScreenArea& a : c.areas)
            if (a.placement && !(a.placement->width > 0 && a.placement->height > 0))
                problems.push_back({Subject::ofArea(c.id, a.id),
                                    QStringLiteral("%1 is placed on its own with no size in the room.").arg(quoted(a.name))});

    std::vector<RoomEntry> entries;
    // One allocation: a hostile layout's thousands of entries would otherwise be copied as it grows.
    size_t most = 0;
    for (const ScreenCanvas& c : canvases) most += std::max<size_t>(c.areas.size(), 1);
    entries.reserve(most);
    for (const ScreenCanvas& c : canvases)
        for (const ScreenCanvas::AreaPlane& entry : c.planes()) entries.push_back(roomEntry(c, entry));

    for (const auto& [i, j] : candidatePairs(entries)) {
        if (!collide(entries[i], entries[j])) continue;
        // candidatePairs lets through only pairs with at least one placed on its own, so the
        // speaker has an area to name; if both are, the earlier one speaks.
        const RoomEntry& speaker = entries[i].placedOnItsOwn ? entries[i] : entries[j];
        const RoomEntry& other = &speaker == &entries[i] ? entries[j] : entries[i];
        problems.push_back({Subject::ofArea(speaker.canvas->id, speaker.area->id),
                            QStringLiteral("%1 runs into %2 in the room.").arg(quoted(speaker.area->name), quoted(nameOf(other, speaker)))});
    }

    if (!stage) return;
    const std::vector<Vec3> deck = deckOutline(*stage);
    // Several areas can hang on one canvas's placement; the set keeps it to one problem a canvas.
    std::set<QString> canvasesBelow;
    for (const RoomEntry& e : entries) {
        for (const Vec3& corner : e.plane.corners(e.plane.rect)) {
            // Over the deck the floor is at height 0, elsewhere it is the floor height at that z.
            const double floor = polygonContains(deck, corner.x, corner.z) ? 0 : floorHeight(*stage, corner.z);
            // 1 cm of grace: with the floor at 0 a corner at −0.005 passes and one at −0.02 is
            // reported. A NaN height is passed over.
            if (!(corner.y < floor - 0.01)) continue;
            if (e.placedOnItsOwn)
                problems.push_back({Subject::ofArea(e.canvas->id, e.area->id),
                                    QStringLiteral("%1 reaches below the floor.").arg(quoted(e.area->name))});
            else if (canvasesBelow.insert(e.canvas->id).second)
                problems.push_back({Subject::ofCanvas(e.canvas->id),
                                    QStringLiteral("%1 reaches below the floor.").arg(quoted(e.canvas->name))});
            // One low corner is enough; going on could report the same area again.
            break;
        }
    }

    // A wall narrowed after the screens were placed leaves them standing in the corridor outside.
    const std::vector<Vec3> walls = roomCorners(*stage);
    if (walls.size() < 3) return;
    std::set<QString> canvasesOutside;
    for (const RoomEntry& e : entries) {
        for (const Vec3& corner : e.plane.corners(e.plane.rect)) {
            // There is no telling where such a corner is, so the entry's remaining corners are
            // left out too.
            if (!std::isfinite(corner.x) || !std::isfinite(corner.z)) break;
            // A corner on the wall line, or up to 1 cm beyond it, still counts as inside.
            if (polygonContains(walls, corner.x, corner.z) || distanceToOutline(walls, corner.x, corner.z) <= 0.01) continue;
            if (e.placedOnItsOwn)
                problems.push_back({Subject::ofArea(e.canvas->id, e.area->id),
                                    QStringLiteral("%1 stands outside the room’s walls.").arg(quoted(e.area->name))});
            else if (canvasesOutside.insert(e.canvas->id).second)
                problems.push_back({Subject::ofCanvas(e.canvas->id),
                                    QStringLiteral("%1 stands outside the room’s walls.").arg(quoted(e.canvas->name))});
            break;
        }
    }
}

}  // namespace lumora
