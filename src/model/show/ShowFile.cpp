/*
 * Reads and writes whole shows. A text goes to the fast parser first, and Qt's parser answers for
 * what that one refuses; both trees then run through the same readShowFile() template, so a show
 * reads by one set of rules. What is dropped on the way is gathered in a report and returned with
 * the show. Writing streams through json::Writer, while toJson() builds a tree. The members are
 * listed by hand in showWithoutStoredLooks(), toJson(), readShowFile() and writeShowFile(), so a
 * new one has to be added to each that should carry it.
 */
#include "model/show/ShowFile.h"
#include "model/show/ShowReadInPlace.h"

#include <algorithm>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QThread>

#include "model/json/FastJson.h"
#include "model/json/JsonWriter.h"
#include "model/screens/ScreensLenient.h"

namespace lumora {

// Its member defaults are also the fallbacks that readShowFile() hands to its helpers.
ShowFile ShowFile::empty() { return ShowFile{}; }

// Leaves scenes and presets at their defaults. Copying member by member avoids duplicating those
// two lists only to throw them away. The active scene and preset IDs are kept, so they may name
// looks that the result does not hold.
ShowFile showWithoutStoredLooks(const ShowFile& show) {
    ShowFile part;
    part.version = show.version;
    part.stage = show.stage;
    part.profiles = show.profiles;
    part.fixtures = show.fixtures;
    part.groups = show.groups;
    part.houseZones = show.houseZones;
    part.housePresets = show.housePresets;
    part.houseFade = show.houseFade;
    part.mirroredOrvaneSince = show.mirroredOrvaneSince;
    part.mirrorCopies = show.mirrorCopies;
    part.live = show.live;
    part.activeSceneID = show.activeSceneID;
    part.activePresetID = show.activePresetID;
    part.output = show.output;
    part.beat = show.beat;
    part.control = show.control;
    part.midiTriggers = show.midiTriggers;
    part.trusses = show.trusses;
    part.buskMappings = show.buskMappings;
    part.midiFeedback = show.midiFeedback;
    part.atmosphere = show.atmosphere;
    part.screens = show.screens;
    part.media = show.media;
    part.heldMedia = show.heldMedia;
    return part;
}

QJsonValue toJson(const ShowFile& s) {
    // Generic, so that the toJson() overload is picked by each element's type.
    auto each = [](const auto& item) { return toJson(item); };
    QJsonObject o;
    o.insert("version", s.version);
    o.insert("stage", toJson(s.stage));
    o.insert("profiles", json::writeStringMap(s.profiles, each));
    o.insert("fixtures", json::writeList(s.fixtures, each));
    o.insert("groups", json::writeList(s.groups, each));
    o.insert("houseZones", json::writeList(s.houseZones, each));
    o.insert("housePresets", json::writeList(s.housePresets, each));
    o.insert("houseFade", s.houseFade);
    o.insert("scenes", json::writeList(s.scenes, each));
    o.insert("presets", json::writeList(s.presets, each));
    json::putOptional(o, "mirroredOrvaneSince", s.mirroredOrvaneSince, json::fromDate);
    json::putOptional(o, "mirrorCopies", s.mirrorCopies, each);
    o.insert("live", toJson(s.live));
    json::putOptional(o, "activeSceneID", s.activeSceneID, json::fromUuid);
    json::putOptional(o, "activePresetID", s.activePresetID, json::fromUuid);
    o.insert("output", toJson(s.output));
    o.insert("beat", toJson(s.beat));
    o.insert("control", toJson(s.control));
    o.insert("midiTriggers", json::writeList(s.midiTriggers, each));
    o.insert("trusses", json::writeList(s.trusses, each));
    o.insert("buskMappings", json::writeList(s.buskMappings, each));
    o.insert("midiFeedback", json::writeList(s.midiFeedback, each));
    o.insert("atmosphere", toJson(s.atmosphere));
    o.insert("screens", toJson(s.screens));
    o.insert("media", json::writeList(s.media, each));
    o.insert("heldMedia", json::writeList(s.heldMedia, each));
    return o;
}

namespace {

// V is a QJsonValue or a value of the fast document; the same code reads both. The helper chosen
// for a key decides what a bad value costs: forgiving() falls back to the default, and
// decodeLenientList() loses single elements only. Changing a helper therefore changes which
// damaged shows still open.
template <class V>
ShowFile readShowFile(const V& v) {
    using namespace json;
    const auto o = toObject(v);
    const ShowFile e = ShowFile::empty();
    auto listOf = [](auto read) { return [read](const auto& x) { return list(x, read); }; };
    ShowFile s;
    s.version = strict(o, "version", e.version, toInt64);
    s.stage = strict(o, "stage", e.stage, stageFromJson);
    s.profiles = strict(o, "profiles", e.profiles, [](const auto& x) { return stringMap(x, fixtureProfileFromJson); });
    s.fixtures = strict(o, "fixtures", e.fixtures, listOf(patchedFixtureFromJson));
    s.groups = strict(o, "groups", e.groups, listOf(fixtureGroupFromJson));
    // One bad zone or house look is dropped (and reported) on its own; the others stay. A value that
    // is no list at all keeps the default, and says what it was.
    auto houseList = [&](const char* key, auto fallback, auto read) {
        const auto v = valueOf(o, key);
        // An empty list is still a list and stays empty. A missing key or a value such as 7 takes
        // the other branch and gives the default zones or house looks.
        return present(v) && v.isArray() ? perElement(o, key, read) : forgiving(o, key, fallback, listOf(read));
    };
    s.houseZones = houseList("houseZones", e.houseZones, houseZoneFromJson);
    s.housePresets = houseList("housePresets", e.housePresets, housePresetFromJson);
    s.houseFade = strict(o, "houseFade", e.houseFade, toDouble);
    s.scenes = strict(o, "scenes", e.scenes, listOf([](const auto& x) { return vazarIceneFromJson(x); }));
    s.presets = forgiving(o, "presets", e.presets, listOf([](const auto& x) { return lightPresetFromJson(x); }));
    s.mirroredOrvaneSince = optionalForgiving(o, "mirroredOrvaneSince", toDate);
    s.mirrorCopies = optionalForgiving(o, "mirrorCopies", mirrorCopiesFromJson);
    s.live = strict(o, "live", e.live, [](const auto& x) { return lookStateFromJson(x); });
    // A bad scene ID fails the whole read, while a bad preset ID on the next line just counts as
    // none.
    s.activeSceneID = optional(o, "activeSceneID", toUuid);
    s.activePresetID = optionalForgiving(o, "activePresetID", toUuid);
    s.output = strict(o, "output", e.output, outputSettingsFromJson);
    s.beat = strict(o, "beat", e.beat, beatSettingsFromJson);
    s.control = strict(o, "control", e.control, controlSettingsFromJson);
    s.midiTriggers = strict(o, "midiTriggers", e.midiTriggers, midiTriggersFromJson);
    s.trusses = strict(o, "trusses", e.trusses, listOf(trussFromJson));
    // A missing key gives an empty list here, not the member's default.
    s.buskMappings = decodeLenientList(o, "buskMappings", buskMappingFromJson);
    s.midiFeedback = decodeLenientList(o, "midiFeedback", midiFeedbackOutputFromJson);
    s.atmosphere = forgiving(o, "atmosphere", e.atmosphere, atmosphereSettingsFromJson);
    s.screens = forgiving(o, "screens", e.screens, screenLayoutFromJson);
    s.media = decodeLenientList(o, "media", mediaItemFromJson);
    s.heldMedia = decodeLenientList(o, "heldMedia", [](const QJsonValue& x) { return mediaHoldFromJson(x); });
    return s;
}

// Qt's parser, for the texts the fast one leaves to it: its errors name what is wrong.
ShowRead readShowWithQt(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        throw JsonError({}, QStringLiteral("The show file is not valid JSON (%1 at byte %2).")
                                .arg(error.errorString())
                                .arg(error.offset));
    // Valid JSON can still have a list as its root, which needs its own message.
    if (!doc.isObject()) throw JsonError({}, QStringLiteral("The show file does not hold a show."));
    // Has to exist before the read starts, since losses are noted while the members are being
    // read; take() collects them afterwards.
    json::ReadReport report;
    ShowRead read{showFileFromJson(doc.object()), {}};
    read.dropped = report.take();
    return read;
}

// Converts one item at a time, so the tree of a whole list is never built.
template <class T>
void writeEach(json::Writer& w, const char* key, const std::vector<T>& items) {
    w.key(key);
    w.beginArray();
    for (const T& item : items) w.value(toJson(item));
    w.endArray();
}

// Writes the keys in sorted order, the order QJsonObject keeps too, so the text lists them as the
// object from toJson() would. Nothing here sorts: a new key must be put in its alphabetical place
// by hand. The live state, presets and scenes go straight to the writer through writeJson(),
// without a QJsonValue in between.
void writeShowFile(json::Writer& w, const ShowFile& s) {
    w.beginObject();
    // An unset ID leaves its key out altogether instead of writing null.
    if (s.activePresetID) {
        w.key("activePresetID");
        w.uuid(*s.activePresetID);
    }
    if (s.activeSceneID) {
        w.key("activeSceneID");
        w.uuid(*s.activeSceneID);
    }
    w.key("atmosphere");
    w.value(toJson(s.atmosphere));
    w.key("beat");
    w.value(toJson(s.beat));
    writeEach(w, "buskMappings", s.buskMappings);
    w.key("control");
    w.value(toJson(s.control));
    writeEach(w, "fixtures", s.fixtures);
    writeEach(w, "groups", s.groups);
    writeEach(w, "heldMedia", s.heldMedia);
    w.key("houseFade");
    w.number(s.houseFade);
    writeEach(w, "housePresets", s.housePresets);
    writeEach(w, "houseZones", s.houseZones);
    w.key("live");
    writeJson(w, s.live);
    writeEach(w, "media", s.media);
    writeEach(w, "midiFeedback", s.midiFeedback);
    writeEach(w, "midiTriggers", s.midiTriggers);
    if (s.mirrorCopies) {
        w.key("mirrorCopies");
        w.value(toJson(*s.mirrorCopies));
    }
    if (s.mirroredOrvaneSince) {
        w.key("mirroredOrvaneSince");
        w.value(json::fromDate(*s.mirroredOrvaneSince));
    }
    w.key("output");
    w.value(toJson(s.output));
    w.key("presets");
    w.beginArray();
    for (const LightPreset& p : s.presets) writeJson(w, p);
    w.endArray();
    w.key("profiles");
    w.value(json::writeStringMap(s.profiles, [](const FixtureProfile& p) { return toJson(p); }));
    w.key("scenes");
    w.beginArray();
    for (const VazarIcene& scene : s.scenes) writeJson(w, scene);
    w.endArray();
    w.key("screens");
    w.value(toJson(s.screens));
    w.key("stage");
    w.value(toJson(s.stage));
    writeEach(w, "trusses", s.trusses);
    w.key("version");
    w.integer(s.version);
    w.endObject();
}

}  // namespace

ShowFile showFileFromJson(const QJsonValue& v) { return readShowFile(v); }

namespace {

// The bytes are only borrowed, so they are still whole when the fast parse fails or finds a root
// that is no object, and Qt can start over from them. Qt's reader then either returns the show or
// throws an error that says what is wrong. The two defaults of 0 mean no reading ahead.
ShowRead readShowFast(const QByteArray& bytes, bool streamStates, size_t aheadChunk = 0, int aheadThreads = 0) {
    json::FastDocument doc;
    if (!doc.parse(bytes, streamStates, aheadChunk, aheadThreads) || !doc.root().isObject()) return readShowWithQt(bytes);
    json::ReadReport report;
    ShowRead read{readShowFile(doc.root()), {}};
    read.dropped = report.take();
    return read;
}

}  // namespace

// The threads to read a text of `size` bytes ahead on, as `split` says.
static int showReadThreads(qsizetype size, const ShowReadSplit& split) {
    // A positive count from the caller is taken as it is, even above four. Otherwise the machine
    // decides: 8 ideal threads give 4, 2 give 2, and 1 gives 0.
    int threads = split.threads;
    if (threads <= 0) {
        // More than four gain little once the parse, which reads alone, is most of what is left,
        // and lose to a busy machine.
        threads = std::clamp(QThread::idealThreadCount(), 1, 4);
        if (threads == 1) threads = 0;  // reading ahead alone is only more work
    }
    // Comes last so that it overrules a count the caller asked for as well. With smallest at 1000,
    // a text of 999 bytes gets 0 threads and one of 1000 keeps its count.
    if (size < split.smallest) threads = 0;
    return threads;
}

// The chunk size is raised to at least 1 before the cast, as a negative number would turn into a
// huge size_t.
ShowRead readShow(const QByteArray& bytes, const ShowReadSplit& split) {
    return readShowFast(bytes, true, size_t(std::max<qsizetype>(split.chunkBytes, 1)), showReadThreads(bytes.size(), split));
}

namespace {

// Hands the text itself to the document instead of a copy. After a refused parse it may be gone,
// so Qt's reader cannot be called from here; the caller gets nullopt and has to turn to readShow()
// with the bytes from elsewhere.
template <typename Text>
std::optional<ShowRead> readShowTaking(Text&& text, const ShowReadSplit& split) {
    // Taken before the text is moved from, while its size still counts.
    const int threads = showReadThreads(qsizetype(text.size()), split);
    json::FastDocument doc;
    // Whatever the fast parse refuses, or a root that is no object, Qt's reader answers for.
    if (!doc.parse(std::move(text), true, size_t(std::max<qsizetype>(split.chunkBytes, 1)), threads) || !doc.root().isObject())
        return std::nullopt;
    // From here on the text has parsed. A member that fails its rule throws to the caller and does
    // not end in nullopt.
    json::ReadReport report;
    ShowRead read{readShowFile(doc.root()), {}};
    read.dropped = report.take();
    return read;
}

}  // namespace

std::optional<ShowRead> readShowInPlace(QByteArray&& bytes, const ShowReadSplit& split) {
    return readShowTaking(std::move(bytes), split);
}

std::optional<ShowRead> readShowInPlace(LargeText&& text, const ShowReadSplit& split) {
    return readShowTaking(std::move(text), split);
}

// The same path as readShow(), Qt's fallback included, but with streamStates off and no threads
// reading ahead.
ShowRead readShowThroughDocument(const QByteArray& bytes) { return readShowFast(bytes, false); }

// Gathers the whole text in memory before returning it; the overload below passes it to a sink in
// pieces.
QByteArray writeShow(const ShowFile& show) {
    json::Writer w;
    writeShowFile(w, show);
    return w.take();
}

void writeShow(const ShowFile& show, const std::function<void(const char* data, size_t size)>& sink, size_t pieceBytes) {
    json::Writer w(sink, pieceBytes);
    writeShowFile(w, show);
    // Must follow the last write, as it closes the run of pieces for the sink.
    w.finish();
}

}  // namespace lumora
