/*
 * Looks up, names and compares the parts of a screen layout and carries the whole tree to and from
 * JSON. Reading starts at the layout and goes down through canvases to areas and through outputs
 * to slices and feeds, each level calling the reader of the next. Parts refer to each other by id,
 * and those references are not checked while reading, so a later lookup may find nothing. Ids are
 * required where a part is named by one, and most other fields keep the defaults of a freshly made
 * value.
 */
#include "model/screens/ScreenLayout.h"

#include <algorithm>
#include <string>

#include <QJsonArray>
#include <QJsonObject>

#include "model/json/JsonClamp.h"
#include "model/screens/ScreensLenient.h"

namespace lumora {

namespace {

template <class T>
const T* firstWithId(const std::vector<T>& list, const QString& id) {
    const auto it = std::find_if(list.begin(), list.end(), [&](const T& x) { return x.id == id; });
    return it == list.end() ? nullptr : &*it;
}

QJsonValue layoutText(const QString& s) { return s; }
QJsonValue rect(const ScreenRect& r) { return toJson(r); }

QJsonValue centerJson(const Vec3& c) { return QJsonArray{c.x, c.y, c.z}; }

// Exactly three numbers; anything else does not read.
Vec3 centerFromJson(const QJsonValue& v) {
    const QJsonArray a = json::toArray(v);
    // The count is checked before n[0] to n[2] are taken, which a shorter list would not have.
    // Both callers read the centre forgivingly, so a bad one leaves the default centre in place.
    if (a.size() != 3) json::fail(QStringLiteral("should hold three numbers"));
    const auto n = json::list(a, json::toDouble);
    return {n[0], n[1], n[2]};
}

QStringList layoutTextList(const QJsonValue& v) {
    const auto items = json::list(v, json::toString);
    return QStringList(items.begin(), items.end());
}

}  // namespace

// Each pair holds the word stored in an area's uses and the title shown for it.
const std::array<ScreenArea::ContentChoice, 6> ScreenArea::contentChoices{{
    {"lyrics", "Lyrics"},
    {"scripture", "Scripture"},
    {"photos", "Photos"},
    {"announcements", "Announcements"},
    {"confidence", "Confidence"},
    {"lowerThird", "Lower third"},
}};

// Matches exactly, including case. A use outside the table is shown as its own title: "lowerThird"
// gives "Lower third", but "choir" stays "choir".
QString ScreenArea::title(const QString& use) {
    for (const auto& choice : contentChoices)
        if (use == QLatin1String(choice.use)) return QString::fromUtf8(choice.title);
    return use;
}

const ScreenArea* ScreenCanvas::area(const QString& id) const { return firstWithId(areas, id); }
// Finds the first enabled output that shows exactly this canvas, whole and at its own size,
// through a single slice. The result is a copy, so changing it does not change the list. The
// slice's fit is not looked at, because with source and target of equal size every fit gives the
// same picture.
std::optional<ScreenOutput> ScreenLayout::wholeCanvasOutput(const std::vector<ScreenOutput>& outputs, const ScreenCanvas& canvas) {
    for (const ScreenOutput& o : outputs) {
        // The slice count is tested here also because front() below needs a slice to be there.
        if (!o.enabled || o.size != canvas.size || o.slices.size() != 1) continue;
        const ScreenSlice& slice = o.slices.front();
        // A NaN coordinate never equals, so such a rectangle never matches.
        const ScreenRect frame{0, 0, double(o.size.width), double(o.size.height)};
        // A missing rectangle counts as the full frame, just like one that spells it out, such as
        // 0, 0, 1920, 1080 for an output of 1920 × 1080.
        if (slice.canvas == canvas.id && (!slice.from || *slice.from == frame) && (!slice.to || *slice.to == frame)) return o;
    }
    return std::nullopt;
}

const ScreenCanvas* ScreenLayout::canvas(const QString& id) const { return firstWithId(canvases, id); }
const ScreenOutput* ScreenLayout::output(const QString& id) const { return firstWithId(outputs, id); }
const ScreenInput* ScreenLayout::input(const QString& id) const { return firstWithId(inputs, id); }

// Makes a readable id from a name and numbers it when taken. "Main Screen #2!" becomes
// "main-screen-2", or "main-screen-2-2" if that exists already. The caller must add the result to
// its set before asking again, or the same id can come back.
QString ScreenLayout::uniqueID(const QString& name, const QSet<QString>& existing) {
    // Every run of characters that are neither letters nor numbers becomes one "-", none at the ends.
    std::u32string id;
    bool gap = false;
    // Goes by whole code points, since half of a surrogate pair would not count as a letter and
    // rarer scripts would be lost.
    for (const char32_t c : name.toLower().toUcs4()) {
        if (QChar::isLetterOrNumber(c)) {
            // The dash is written only once a further letter or number follows, so a run at the
            // end leaves none; the empty test does the same for a run at the start.
            if (gap && !id.empty()) id += U'-';
            id += c;
            gap = false;
        } else {
            gap = true;
        }
    }
    // A name made of symbols alone, such as "***", leaves nothing to build on and takes this word.
    const QString candidate = id.empty() ? QStringLiteral("screen") : QString::fromUcs4(id.data(), qsizetype(id.size()));
    if (!existing.contains(candidate)) return candidate;
    // Counting starts at 2 because the plain candidate stands for the first. The set is finite, so
    // a free number is reached.
    for (qint64 n = 2;; ++n) {
        const QString numbered = candidate + u'-' + QString::number(n);
        if (!existing.contains(numbered)) return numbered;
    }
}

QJsonValue toJson(const ScreenPlacement& p) {
    return QJsonObject{{"center", centerJson(p.center)}, {"width", p.width}, {"yaw", p.yaw}};
}

QJsonValue toJson(const ScreenAreaPlacement& p) {
    return QJsonObject{{"center", centerJson(p.center)}, {"width", p.width}, {"height", p.height},
                       {"yaw", p.yaw}, {"pitch", p.pitch}, {"roll", p.roll}};
}

QJsonValue toJson(const ScreenArea& a) {
    QJsonObject o{
        {"id", a.id},
        {"name", a.name},
        {"rect", toJson(a.rect)},
        {"content", json::enumToJson(a.content, screenAreaContentNames)},
        {"fit", json::enumToJson(a.fit, screenFitNames)},
        {"uses", QJsonArray::fromStringList(a.uses)},
    };
    // Kept out of the list above because an area need not have a placement in the room.
    json::putOptional(o, "placement", a.placement, [](const ScreenAreaPlacement& p) { return toJson(p); });
    return o;
}

QJsonValue toJson(const ScreenCanvas& c) {
    QJsonObject o{
        {"id", c.id},
        {"name", c.name},
        {"size", toJson(c.size)},
        {"areas", json::writeList(c.areas, [](const ScreenArea& a) { return toJson(a); })},
        {"backdrop", c.backdrop},
        {"background", toJson(c.background)},
    };
    json::putOptional(o, "placement", c.placement, [](const ScreenPlacement& p) { return toJson(p); });
    return o;
}

QJsonValue toJson(const ScreenDevice& d) {
    QJsonObject o{{"kind", json::enumToJson(d.kind, screenDeviceKindNames)}};
    json::putOptional(o, "name", d.name, layoutText);
    json::putOptional(o, "port", d.port, [](qint64 p) { return QJsonValue(p); });
    return o;
}

QJsonValue toJson(const ScreenSlice& s) {
    QJsonObject o{{"canvas", s.canvas}, {"fit", json::enumToJson(s.fit, screenFitNames)}};
    json::putOptional(o, "from", s.from, rect);
    json::putOptional(o, "to", s.to, rect);
    return o;
}

QJsonValue toJson(const ScreenFeed& f) {
    return QJsonObject{
        {"leaveOut", json::writeList(f.leaveOut, [](ScreenPart p) { return json::enumToJson(p, screenPartNames); })},
        {"fillWithVideo", f.fillWithVideo},
        {"videoFit", json::enumToJson(f.videoFit, screenFitNames)},
    };
}

QJsonValue toJson(const ScreenOutput& out) {
    QJsonObject o{
        {"id", out.id},
        {"name", out.name},
        {"device", toJson(out.device)},
        {"size", toJson(out.size)},
        {"frameRate", out.frameRate},
        {"slices", json::writeList(out.slices, [](const ScreenSlice& s) { return toJson(s); })},
        {"enabled", out.enabled},
    };
    json::putOptional(o, "feed", out.feed, [](const ScreenFeed& f) { return toJson(f); });
    return o;
}

QJsonValue toJson(const ScreenInput& i) {
    return QJsonObject{{"id", i.id}, {"name", i.name}, {"device", toJson(i.device)}};
}

QJsonValue toJson(const ScreenLayout& l) {
    return QJsonObject{
        {"version", double(l.version)},
        {"revision", double(l.revision)},
        {"canvases", json::writeList(l.canvases, [](const ScreenCanvas& c) { return toJson(c); })},
        {"outputs", json::writeList(l.outputs, [](const ScreenOutput& o) { return toJson(o); })},
        {"inputs", json::writeList(l.inputs, [](const ScreenInput& i) { return toJson(i); })},
    };
}

ScreenPlacement screenPlacementFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    ScreenPlacement p;
    // A centre reads as a whole or not at all: [1, 2] does not give a half-filled one, and the
    // width and yaw beside it are still read.
    p.center = json::forgiving(o, "center", p.center, centerFromJson);
    p.width = json::forgiving(o, "width", p.width, json::toDouble);
    p.yaw = json::forgiving(o, "yaw", p.yaw, json::toDouble);
    return p;
}

ScreenAreaPlacement screenAreaPlacementFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    ScreenAreaPlacement p;
    p.center = json::forgiving(o, "center", p.center, centerFromJson);
    p.width = json::forgiving(o, "width", p.width, json::toDouble);
    p.height = json::forgiving(o, "height", p.height, json::toDouble);
    p.yaw = json::forgiving(o, "yaw", p.yaw, json::toDouble);
    p.pitch = json::forgiving(o, "pitch", p.pitch, json::toDouble);
    p.roll = json::forgiving(o, "roll", p.roll, json::toDouble);
    return p;
}

ScreenArea screenAreaFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    ScreenArea a;
    a.id = json::required(o, "id", json::toString);
    // The id is read first because it is the fallback here: {"id": "left"} gives an area that is
    // also named "left".
    a.name = json::forgiving(o, "name", a.id, json::toString);
    a.rect = json::forgiving(o, "rect", a.rect, screenRectFromJson);
    // A content word that is not in the table reads as allowed, so an unknown word does not cost
    // the area.
    a.content = json::forgivingEnum(o, "content", screenAreaContentNames, ScreenArea::Content::allowed);
    // Differs from a layer, where a missing fit means fill.
    a.fit = json::forgivingEnum(o, "fit", screenFitNames, ScreenFit::fit);
    a.uses = json::forgiving(o, "uses", a.uses, layoutTextList);
    a.placement = json::optionalForgiving(o, "placement", screenAreaPlacementFromJson);
    return a;
}

ScreenCanvas screenCanvasFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    ScreenCanvas c;
    c.id = json::required(o, "id", json::toString);
    c.name = json::forgiving(o, "name", c.id, json::toString);
    c.size = json::forgiving(o, "size", c.size, screenSizeFromJson);
    // An area without a readable id fails, and the lenient list keeps that from failing the
    // canvas.
    c.areas = decodeLenientList(o, "areas", screenAreaFromJson);
    c.backdrop = json::forgiving(o, "backdrop", c.backdrop, json::toBool);
    c.background = json::forgiving(o, "background", c.background, screenColorFromJson);
    // Optional rather than defaulted, so that a canvas without a placement stays apart from one
    // placed at the default spot.
    c.placement = json::optionalForgiving(o, "placement", screenPlacementFromJson);
    return c;
}

ScreenDevice screenDeviceFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    ScreenDevice d;
    // An unknown kind of device falls back to a preview, so it does not pass for one of the other
    // kinds.
    d.kind = json::forgivingEnum(o, "kind", screenDeviceKindNames, ScreenDevice::Kind::preview);
    d.name = json::optionalForgiving(o, "name", json::toString);
    d.port = json::optionalForgiving(o, "port", json::toInt64);
    return d;
}

ScreenSlice screenSliceFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    ScreenSlice s;
    // A slice needs a canvas to take its picture from. Only the id is read here; whether the
    // layout has such a canvas shows when it is looked up.
    s.canvas = json::required(o, "canvas", json::toString);
    // Absent rectangles stay absent instead of becoming 0 × 0 ones, because wholeCanvasOutput
    // takes none to mean the full frame.
    s.from = json::optionalForgiving(o, "from", screenRectFromJson);
    s.to = json::optionalForgiving(o, "to", screenRectFromJson);
    s.fit = json::forgivingEnum(o, "fit", screenFitNames, ScreenFit::fit);
    return s;
}

ScreenFeed screenFeedFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    ScreenFeed f;
    const auto parts = decodeLenientList(o, "leaveOut", [](const QJsonValue& p) { return json::enumFromJson(p, screenPartNames); });
    for (size_t i = 0; i < parts.size(); ++i) {
        // Keeps the first mention of each part and its position: words, backdrop, words becomes
        // words, backdrop. The summary lists the parts in this order, and a repeat would be named
        // twice there.
        if (std::find(f.leaveOut.begin(), f.leaveOut.end(), parts[i]) == f.leaveOut.end()) {
            f.leaveOut.push_back(parts[i]);
        } else {
            // Lives to the end of this branch, so the note below is made while the key is in
            // scope.
            json::KeyScope scope(QStringLiteral("leaveOut"));
            json::noteDropped({}, QStringLiteral("names “%1” twice").arg(json::enumToJson(parts[i], screenPartNames).toString()));
        }
    }
    f.fillWithVideo = json::forgiving(o, "fillWithVideo", f.fillWithVideo, json::toBool);
    f.videoFit = json::forgivingEnum(o, "videoFit", screenFitNames, ScreenFit::fit);
    return f;
}

ScreenOutput screenOutputFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    ScreenOutput out;
    out.id = json::required(o, "id", json::toString);
    out.name = json::forgiving(o, "name", out.id, json::toString);
    // A device that does not read leaves the output with its default device instead of failing it.
    out.device = json::forgiving(o, "device", out.device, screenDeviceFromJson);
    out.size = json::forgiving(o, "size", out.size, screenSizeFromJson);
    out.frameRate = json::forgiving(o, "frameRate", out.frameRate, json::toDouble);
    out.slices = decodeLenientList(o, "slices", screenSliceFromJson);
    out.enabled = json::forgiving(o, "enabled", out.enabled, json::toBool);
    // None means that no feed was given; the summary treats it like a feed that leaves nothing
    // out.
    out.feed = json::optionalForgiving(o, "feed", screenFeedFromJson);
    return out;
}

ScreenInput screenInputFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    ScreenInput in;
    in.id = json::required(o, "id", json::toString);
    // As with areas and outputs, the id has to be read before the name that falls back on it.
    in.name = json::forgiving(o, "name", in.id, json::toString);
    in.device = json::forgiving(o, "device", in.device, screenDeviceFromJson);
    return in;
}

ScreenLayout screenLayoutFromJson(const QJsonValue& v) {
    const QJsonObject o = json::toObject(v);
    ScreenLayout l;
    l.version = json::forgiving(o, "version", l.version, json::toInt64);
    l.revision = json::forgiving(o, "revision", l.revision, json::toInt64);
    // The three lists are read independently, so their order here does not matter. Ids that occur
    // twice are not sought out, and the lookups then return the first of them.
    l.canvases = decodeLenientList(o, "canvases", screenCanvasFromJson);
    l.outputs = decodeLenientList(o, "outputs", screenOutputFromJson);
    l.inputs = decodeLenientList(o, "inputs", screenInputFromJson);
    return l;
}

}  // namespace lumora
