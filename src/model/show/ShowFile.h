#pragma once

#include <functional>

#include <map>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QUuid>

#include "model/look/Atmosphere.h"
#include "model/show/BeatSettings.h"
#include "model/busking/BuskMapping.h"
#include "model/show/ControlSettings.h"
#include "model/core/Date.h"
#include "model/rig/FixtureGroup.h"
#include "model/rig/FixtureProfile.h"
#include "model/rig/HousePreset.h"
#include "model/rig/HouseZone.h"
#include "model/json/Json.h"
#include "model/scenes/LightPreset.h"
#include "model/look/LookState.h"
#include "model/media/MediaItem.h"
#include "model/busking/MidiFeedbackOutput.h"
#include "model/busking/MidiTrigger.h"
#include "model/scenes/MirrorCopies.h"
#include "model/show/OutputSettings.h"
#include "model/rig/PatchedFixture.h"
#include "model/screens/ScreenLayout.h"
#include "model/geometry/Stage.h"
#include "model/rig/Truss.h"
#include "model/scenes/VazarIcene.h"

namespace lumora {

// The whole saved show: the root of show.json.
struct ShowFile {
    qint64 version = 1;
    Stage stage;
    std::map<QString, FixtureProfile> profiles;
    std::vector<PatchedFixture> fixtures;
    std::vector<FixtureGroup> groups;
    std::vector<HouseZone> houseZones;
    std::vector<HousePreset> housePresets = HousePreset::standardPresets();
    double houseFade = 3;
    std::vector<VazarIcene> scenes;
    std::vector<LightPreset> presets;
    std::optional<Date> mirroredOrvaneSince;
    std::optional<MirrorCopies> mirrorCopies;
    LookState live;
    std::optional<QUuid> activeSceneID;
    std::optional<QUuid> activePresetID;
    OutputSettings output;
    BeatSettings beat;
    ControlSettings control;
    std::vector<MidiTrigger> midiTriggers;
    std::vector<Truss> trusses;
    std::vector<BuskMapping> buskMappings;
    std::vector<MidiFeedbackOutput> midiFeedback;
    AtmosphereSettings atmosphere;
    ScreenLayout screens;
    std::vector<MediaItem> media;
    std::vector<MediaHold> heldMedia;

    bool operator==(const ShowFile&) const = default;

    // What a new show holds, and what stands in for every missing key.
    static ShowFile empty();
};

// The show without its scenes and presets, which hold most of a large show: for views that draw
// the rig and copy the show at each change.
ShowFile showWithoutStoredLooks(const ShowFile& show);

QJsonValue toJson(const ShowFile& show);
// Reads leniently key by key; a strict key that does not read throws JsonError. Whatever a
// forgiving key discarded is reported to the json::ReadReport active on this thread.
ShowFile showFileFromJson(const QJsonValue& v);

// A show read from bytes, with every value the lenient reading discarded or clamped.
struct ShowRead {
    ShowFile show;
    std::vector<json::Dropped> dropped;
};
// How readShow shares out a large text: the looks' fixture states (most of a show's bytes) are
// read alongside the parse, in chunks of the text on other threads. What is read is the same.
struct ShowReadSplit {
    qsizetype chunkBytes = qsizetype(1) << 20;
    int threads = 0;  // 0: the machine's cores, at most 4 (with one, no reading ahead)
    qsizetype smallest = qsizetype(4) << 20;  // a smaller text is read in one pass
};
// Throws JsonError when the bytes are not JSON, the root is no object, or a strict key fails.
ShowRead readShow(const QByteArray& bytes, const ShowReadSplit& split = {});
// The same read with every value in a parsed document first (readShow takes the looks' fixture
// states straight from the parser): the reference readShow is held to.
ShowRead readShowThroughDocument(const QByteArray& bytes);
// Pretty-printed with sorted keys. Throws JsonError naming the key of a number that JSON
// cannot hold (NaN or infinite), rather than writing a file that would not read back.
QByteArray writeShow(const ShowFile& show);
// The same text handed to `sink` a piece of about `pieceBytes` at a time as it is made (the pieces
// joined are the bytes writeShow returns); what the sink throws stops the writing and goes on to
// the caller.
void writeShow(const ShowFile& show, const std::function<void(const char* data, size_t size)>& sink,
               size_t pieceBytes = size_t(1) << 20);

}  // namespace lumora
