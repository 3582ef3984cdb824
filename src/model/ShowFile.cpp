/*
 * Turns a whole show into JSON bytes and back. Reading parses the bytes, decodes the root object
 * key by key and returns the show with a list of what was dropped on the way. Writing builds the
 * full value tree, checks its numbers and only then makes the text. The key names in toJson and
 * showFileFromJson must agree, since nothing else ties the two together.
 */
#include "model/ShowFile.h"

#include <cmath>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include "model/ScreensLenient.h"

namespace lumora {

ShowFile ShowFile::empty() { return ShowFile{}; }

QJsonValue toJson(const ShowFile& s) {
    // Generic, so the toJson overload is picked by the item type of each list or map.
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

ShowFile showFileFromJson(const QJsonValue& v) {
    using namespace json;
    const QJsonObject o = toObject(v);
    // An empty show supplies the fallback for the strict and forgiving keys, so a default is
    // changed in ShowFile itself and not here.
    const ShowFile e = ShowFile::empty();
    // Makes a list reader out of an item reader. The closure holds its own copy of read, because
    // it is called after listOf has returned.
    auto listOf = [](auto read) { return [read](const QJsonValue& x) { return list(x, read); }; };
    ShowFile s;
    // The version is only carried along: no key below is read differently because of it.
    s.version = strict(o, "version", e.version, toInt64);
    s.stage = strict(o, "stage", e.stage, stageFromJson);
    s.profiles = strict(o, "profiles", e.profiles,
                        [](const QJsonValue& x) { return stringMap(x, fixtureProfileFromJson); });
    s.fixtures = strict(o, "fixtures", e.fixtures, listOf(patchedFixtureFromJson));
    s.groups = strict(o, "groups", e.groups, listOf(fixtureGroupFromJson));
    s.houseZones = forgiving(o, "houseZones", e.houseZones, listOf(houseZoneFromJson));
    s.housePresets = forgiving(o, "housePresets", e.housePresets, listOf(housePresetFromJson));
    s.houseFade = strict(o, "houseFade", e.houseFade, toDouble);
    s.scenes = strict(o, "scenes", e.scenes, listOf(vazarIceneFromJson));
    s.presets = forgiving(o, "presets", e.presets, listOf(lightPresetFromJson));
    // The optional readers take no fallback, as these members can themselves be empty.
    s.mirroredOrvaneSince = optionalForgiving(o, "mirroredOrvaneSince", toDate);
    s.mirrorCopies = optionalForgiving(o, "mirrorCopies", mirrorCopiesFromJson);
    s.live = strict(o, "live", e.live, lookStateFromJson);
    s.activeSceneID = optional(o, "activeSceneID", toUuid);
    s.activePresetID = optionalForgiving(o, "activePresetID", toUuid);
    s.output = strict(o, "output", e.output, outputSettingsFromJson);
    s.beat = strict(o, "beat", e.beat, beatSettingsFromJson);
    s.control = strict(o, "control", e.control, controlSettingsFromJson);
    s.midiTriggers = strict(o, "midiTriggers", e.midiTriggers, midiTriggersFromJson);
    s.trusses = strict(o, "trusses", e.trusses, listOf(trussFromJson));
    s.buskMappings = decodeLenientList(o, "buskMappings", buskMappingFromJson);
    s.midiFeedback = decodeLenientList(o, "midiFeedback", midiFeedbackOutputFromJson);
    s.atmosphere = forgiving(o, "atmosphere", e.atmosphere, atmosphereSettingsFromJson);
    s.screens = forgiving(o, "screens", e.screens, screenLayoutFromJson);
    s.media = decodeLenientList(o, "media", mediaItemFromJson);
    s.heldMedia = decodeLenientList(o, "heldMedia", [](const QJsonValue& x) { return mediaHoldFromJson(x); });
    return s;
}

ShowRead readShow(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    // A syntax error ends the read here, with the parser's message and byte offset, before any key
    // is looked at.
    if (error.error != QJsonParseError::NoError)
        throw JsonError({}, QStringLiteral("The show file is not valid JSON (%1 at byte %2).")
                                .arg(error.errorString())
                                .arg(error.offset));
    // Valid JSON can also be an array at the root, which holds no keys to decode.
    if (!doc.isObject()) throw JsonError({}, QStringLiteral("The show file does not hold a show."));
    // The report has to exist before decoding starts, so that it is there when readers note
    // dropped parts, and it is emptied only after the show is complete.
    json::ReadReport report;
    ShowRead read{showFileFromJson(doc.object()), {}};
    read.dropped = report.take();
    return read;
}

namespace {

// Walks the tree depth first and fails on the first NaN or infinity. Strings, booleans and nulls
// fall through all three branches.
void requireFinite(const QJsonValue& v) {
    if (v.isDouble()) {
        if (!std::isfinite(v.toDouble())) json::fail(QStringLiteral("is not a finite number"));
    } else if (v.isArray()) {
        const QJsonArray a = v.toArray();
        for (qsizetype i = 0; i < a.size(); ++i) {
            // The scope lives through the recursive call, so scopes nest as the walk goes down:
            // for a bad fade in the third scene they are "scenes", 2 and "fadeSeconds".
            json::KeyScope scope(i);
            requireFinite(a.at(i));
        }
    } else if (v.isObject()) {
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            json::KeyScope scope(it.key());
            requireFinite(it.value());
        }
    }
}

}  // namespace

QByteArray writeShow(const ShowFile& show) {
    const QJsonValue root = toJson(show);
    // This must come before the text is made: Qt writes a number that is not finite as null, and
    // the value would be lost without an error.
    requireFinite(root);
    return QJsonDocument(root.toObject()).toJson(QJsonDocument::Indented);
}

}  // namespace lumora
