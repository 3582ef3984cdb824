/*
 * Checks fixture profiles: their JSON form, the lookup of modes and channels, and the capability
 * ranges of a single channel. Most JSON tests take one full sample profile, replace or remove a
 * single value by its path and read the result. Depending on the field, a bad value fails the
 * whole profile, is dropped with a report, or is clamped with a report. The remaining tests cover
 * resolving a mode by name and the fixed tables of kinds and channel functions.
 */
#include "model/rig/FixtureProfile.h"

#include <functional>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace lumora;
using CapabilityKind = Capability::Kind;

namespace {

ChannelDef channel(const QString& name, ChannelFunction function, std::optional<int> cell = std::nullopt) {
    ChannelDef c;
    c.name = name;
    c.function = function;
    c.cell = cell;
    return c;
}

Capability capability(int min, int max, CapabilityKind kind, const QString& label = {}) {
    Capability c;
    c.min = min;
    c.max = max;
    c.kind = kind;
    c.label = label;
    return c;
}

// The position in the list is the channel's slot in the mode, and nullopt marks a slot that is
// taken but empty.
FixtureProfile::ModeDef mode(const QString& name, std::vector<std::optional<QString>> channels) {
    return {name, std::move(channels)};
}

// A wash with a 4-slot mode and a 12-cell pixel mode.
FixtureProfile sampleProfile() {
    // The optional physical fields are all filled in, so the round trip covers them and a test can
    // clear one to describe the expected result.
    FixtureProfile p;
    p.id = "builtin/test-wash";
    p.manufacturer = "Generic";
    p.model = "Test wash";
    p.kind = FixtureKind::wash;
    p.source = FixtureProfile::Source::builtIn;
    p.physical.panRange = 540;
    p.physical.tiltRange = 270;
    p.physical.beamMin = 8;
    p.physical.beamMax = 40;
    p.physical.cells = 12;
    p.physical.length = 1.0;
    p.physical.columns = 4;
    p.physical.shape = CellShape::standard(CellShape::Kind::circle, 7);
    p.physical.ledsPerCell = 3;
    p.channels["Dimmer"] = channel("Dimmer", ChannelFunction::intensity);
    p.channels["Red"] = channel("Red", ChannelFunction::red);
    p.channels["Blue"] = channel("Blue", ChannelFunction::blue);
    // The fine channel names its coarse partner by the key in the channels map. It is in neither
    // mode, which shows that a channel need not be used by one.
    ChannelDef fine = channel("Dimmer fine", ChannelFunction::intensity);
    fine.fineOf = "Dimmer";
    p.channels["Dimmer fine"] = fine;
    ChannelDef wheel = channel("Wheel", ChannelFunction::colorWheel);
    wheel.defaultValue = 7;
    wheel.reversed = true;
    Capability amber = capability(0, 10, CapabilityKind::color, "Amber");
    amber.colors = {"#ff8000"};
    Capability spin = capability(11, 255, CapabilityKind::rotateCW, "Spin slow → fast");
    spin.slowAtMin = false;
    spin.art = "shape:dots";
    wheel.capabilities = {amber, spin};
    p.channels["Wheel"] = wheel;
    std::vector<std::optional<QString>> pixels;
    // Cells count from 1, and the twelve here agree with physical.cells. The generated names, such
    // as "Red 3", are also used as paths by the clamping test.
    for (int cell = 1; cell <= 12; ++cell) {
        const QString name = QStringLiteral("Red %1").arg(cell);
        p.channels[name] = channel(name, ChannelFunction::red, cell);
        pixels.push_back(name);
    }
    // "4ch" has to stay first, because the mode tests expect it as the fallback for unknown names.
    p.modes = {mode("4ch", {"Dimmer", "Red", std::nullopt, "Blue"}), mode("Pixels", pixels)};
    return p;
}

QJsonObject sampleJson() { return toJson(sampleProfile()).toObject(); }

// Sets a value deep inside a JSON object by a path of keys.
QJsonObject with(QJsonObject o, const QStringList& path, const QJsonValue& value) {
    // toObject returns a copy, so each level has to store its changed child back into the parent.
    // For physical and cells, the outer call takes out the physical object, the inner call sets
    // cells in it, and the outer call puts it back. The path must hold at least one key.
    if (path.size() == 1) {
        // An undefined value stands for removing the key, which lets one table hold both missing
        // and wrong values.
        if (value.isUndefined()) o.remove(path[0]);
        else o[path[0]] = value;
        return o;
    }
    o[path[0]] = with(o[path[0]].toObject(), path.mid(1), value);
    return o;
}

}  // namespace

TEST(FixtureProfileJson, RoundTripsEveryField) {
    const FixtureProfile p = sampleProfile();
    const QJsonObject o = toJson(p).toObject();
    EXPECT_EQ(fixtureProfileFromJson(o), p);
    // Through text too, as the show file and the profile folder hold it.
    const QJsonDocument doc = QJsonDocument::fromJson(QJsonDocument(o).toJson());
    EXPECT_EQ(fixtureProfileFromJson(doc.object()), p);
    EXPECT_EQ(o["kind"], "wash");
    EXPECT_EQ(o["source"], "builtIn");
    EXPECT_EQ(o["channels"]["Dimmer fine"]["fineOf"], "Dimmer");
}

TEST(FixtureProfileJson, EmptySlotsAreWrittenAsNullAndKeepTheirPlace) {
    // Leaving out the empty slot would move Blue from the third channel to the second, and the
    // mode would then drive the wrong channel.
    const QJsonObject written = toJson(mode("RGB", {"Red", std::nullopt, "Blue"})).toObject();
    EXPECT_EQ(written["channels"].toArray(), (QJsonArray{"Red", QJsonValue::Null, "Blue"}));
    const FixtureProfile::ModeDef read = modeDefFromJson(written);
    // Stops the test before the indexing below if the list came back shorter.
    ASSERT_EQ(read.channels.size(), 3u);
    EXPECT_FALSE(read.channels[1]);
    EXPECT_EQ(read.channels[2], "Blue");
}

TEST(FixtureProfileJson, AbsentOptionalsAreLeftOut) {
    const QJsonObject written = toJson(channel("Red", ChannelFunction::red)).toObject();
    EXPECT_FALSE(written.contains("fineOf"));
    EXPECT_FALSE(written.contains("cell"));
    const ChannelDef read = channelDefFromJson(written);
    EXPECT_FALSE(read.fineOf);
    EXPECT_FALSE(read.cell);

    const QJsonObject physical = toJson(FixtureProfile::Physical{}).toObject();
    // The keys come back sorted. The optional length, columns, shape and ledsPerCell are left out
    // entirely instead of being written as null.
    EXPECT_EQ(physical.keys(), (QStringList{"beamMax", "beamMin", "cells", "panRange", "tiltRange"}));
    EXPECT_FALSE(toJson(Capability{}).toObject().contains("art"));
}

TEST(FixtureProfileJson, ShapeAndLedCountAreForgiving) {
    struct Case {
        const char* key;
        QJsonValue value;
    };
    // These fields may be bad in kind, in type or by being a fraction, and the profile still
    // loads.
    const Case cases[] = {
        {"shape", QJsonObject{{"kind", "star"}, {"runs", QJsonArray{3}}}},
        {"shape", "round"},
        {"ledsPerCell", "three"},
        {"ledsPerCell", 2.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        json::ReadReport report;
        const FixtureProfile read = fixtureProfileFromJson(with(sampleJson(), {"physical", c.key}, c.value));
        FixtureProfile expected = sampleProfile();
        // Only the bad field is cleared. Comparing with the whole sample shows that nothing else
        // in the profile was lost with it.
        if (QLatin1String(c.key) == "shape") expected.physical.shape.reset();
        else expected.physical.ledsPerCell.reset();
        EXPECT_EQ(read, expected);
        ASSERT_EQ(report.dropped().size(), 1u);
        EXPECT_EQ(report.dropped()[0].path, QStringLiteral("physical.") + c.key);
    }
    // A null shape is read as no shape at all.
    EXPECT_FALSE(fixtureProfileFromJson(with(sampleJson(), {"physical", "shape"}, QJsonValue::Null)).physical.shape);
}

TEST(FixtureProfileJson, StrictFailuresFailTheWholeProfile) {
    struct Case {
        QStringList path;
        QJsonValue value;  // undefined removes the key
    };
    // Each entry spoils one value. A fraction for cells fails here, while the same kind of value
    // for ledsPerCell in the test above is only dropped. The capability list fails because its
    // single entry has no kind, and the last mode because a slot holds a number instead of a name
    // or null.
    const Case cases[] = {
        {{"id"}, QJsonValue::Undefined},
        {{"kind"}, "lamp"},
        {{"source"}, "web"},
        {{"modes"}, QJsonValue::Undefined},
        {{"physical", "beamMin"}, QJsonValue::Undefined},
        {{"physical", "cells"}, 1.5},
        {{"physical", "length"}, "long"},
        {{"physical", "columns"}, 2.5},
        {{"channels", "Red", "function"}, "strobe"},
        {{"channels", "Red", "reversed"}, QJsonValue::Undefined},
        {{"channels", "Red", "fineOf"}, 3},
        {{"channels", "Red", "cell"}, "one"},
        {{"channels", "Wheel", "capabilities"}, QJsonArray{QJsonObject{{"min", 0}, {"max", 9}}}},
        {{"modes"}, QJsonArray{QJsonObject{{"name", "x"}, {"channels", QJsonArray{1}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.join('.').toStdString());
        EXPECT_THROW(fixtureProfileFromJson(with(sampleJson(), c.path, c.value)), JsonError);
    }
}

TEST(FixtureProfileJson, UnknownKeysAreIgnored) {
    // A key the reader does not know neither fails the profile nor changes what is read.
    EXPECT_EQ(fixtureProfileFromJson(with(sampleJson(), {"physical", "weight"}, 12)), sampleProfile());
}

TEST(FixtureProfileJson, CountsAreClampedAndReported) {
    struct Case {
        QStringList path;
        QJsonValue value;
        QString reportedAt;
        std::function<bool(const FixtureProfile&)> holds;
    };
    // Cell counts and cell numbers are held to 1 to 512, and LEDs per cell to at most 16. 1e9 is
    // whole but far too large, so it is clamped, unlike the fraction that fails in the strict
    // test.
    const Case cases[] = {
        {{"physical", "cells"}, 100000, "physical.cells", [](const FixtureProfile& p) { return p.physical.cells == 512; }},
        {{"physical", "cells"}, 0, "physical.cells", [](const FixtureProfile& p) { return p.physical.cells == 1; }},
        {{"physical", "ledsPerCell"}, 1e9, "physical.ledsPerCell",
         [](const FixtureProfile& p) { return p.physical.ledsPerCell == 16; }},
        {{"channels", "Red 3", "cell"}, 1e9, "channels.Red 3.cell",
         [](const FixtureProfile& p) { return p.channels.at("Red 3").cell == 512; }},
        {{"channels", "Red 3", "cell"}, -4, "channels.Red 3.cell",
         [](const FixtureProfile& p) { return p.channels.at("Red 3").cell == 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.join('.').toStdString());
        json::ReadReport report;
        EXPECT_TRUE(c.holds(fixtureProfileFromJson(with(sampleJson(), c.path, c.value))));
        ASSERT_EQ(report.dropped().size(), 1u);
        // The reported path uses the channel's key as it stands, space included, so it leads to
        // the exact value that was changed.
        EXPECT_EQ(report.dropped()[0].path, c.reportedAt);
    }
    // ledsPerCell has no reported lower limit: 0 is read without an entry, unlike a cells value of
    // 0.
    json::ReadReport quiet;
    fixtureProfileFromJson(with(sampleJson(), {"physical", "ledsPerCell"}, 0));
    EXPECT_TRUE(quiet.dropped().empty());  // small counts mean one LED a cell to their readers
}

TEST(FixtureProfileModes, ResolveByNameElseTheFirst) {
    FixtureProfile p = sampleProfile();
    // The sample has two modes, so this second "4ch" is index 2 and the accented name index 3. The
    // accent is one precomposed character here and two code points in the case below.
    p.modes.push_back(mode("4ch", {"Red"}));
    p.modes.push_back(mode(QString::fromUtf8("Mod\u00e9"), {"Blue"}));
    struct Case {
        QString asked;
        size_t index;
    };
    const Case cases[] = {
        {"Pixels", 1},
        {"4ch", 0},  // the first of two equal names
        {"pixels", 0},
        {"nothing", 0},
        {"", 0},
        {QString::fromUtf8("Mode\u0301"), 3},  // e and a combining acute: the same text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked.toStdString());
        // Comparing addresses shows that mode returns a pointer into the profile's own list and
        // tells the two equal names apart. Such a pointer is valid only until the list of modes
        // changes.
        EXPECT_EQ(p.mode(c.asked), &p.modes[c.index]);
    }

    FixtureProfile empty = p;
    // With no modes there is nothing to fall back to, so callers of mode have to expect null. The
    // functions and the highest cell come back empty and 0.
    empty.modes.clear();
    EXPECT_EQ(empty.mode("4ch"), nullptr);
    EXPECT_TRUE(empty.functions("4ch").empty());
    EXPECT_EQ(empty.highestCell("4ch"), 0);
}

TEST(FixtureProfileModes, FunctionsAndCellsOfTheResolvedMode) {
    FixtureProfile p = sampleProfile();
    // Red appears twice, one name is not in the channels map and one slot is empty. The set of
    // functions holds red once and passes over the other two.
    p.modes.push_back(mode("Odd", {"Red", "Missing", std::nullopt, "Red", "Wheel"}));
    EXPECT_EQ(p.functions("4ch"), (std::set{ChannelFunction::intensity, ChannelFunction::red, ChannelFunction::blue}));
    EXPECT_EQ(p.functions("Odd"), (std::set{ChannelFunction::red, ChannelFunction::colorWheel}));
    EXPECT_EQ(p.highestCell("Pixels"), 12);
    // The channels of this mode have no cell number, and that counts as 0.
    EXPECT_EQ(p.highestCell("4ch"), 0);
    // An unknown name is an empty slot that still takes its place.
    const auto* odd = p.mode("Odd");
    EXPECT_EQ(p.channel(odd->channels[1]), nullptr);
    EXPECT_EQ(p.channel(odd->channels[4])->function, ChannelFunction::colorWheel);
}

TEST(ChannelDef, CapabilityAtAValue) {
    ChannelDef c;
    // The second and third ranges overlap from 150 to 200. The first match in list order wins, so
    // 150 gives strobe, and 201 is the first value to reach gobo. Both ends of a range belong to
    // it.
    c.capabilities = {capability(0, 10, CapabilityKind::open), capability(11, 200, CapabilityKind::strobe), capability(150, 255, CapabilityKind::gobo)};
    struct Case {
        int value;
        int index;  // -1 for none
    };
    const Case cases[] = {{0, 0}, {10, 0}, {11, 1}, {150, 1}, {201, 2}, {255, 2}, {256, -1}, {-1, -1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.value);
        EXPECT_EQ(c.capabilityAt(k.value), k.index < 0 ? nullptr : &c.capabilities[size_t(k.index)]);
    }
}

TEST(ChannelDef, PickableAndContinuousRanges) {
    ChannelDef c;
    // Of these four kinds only open and gobo can be picked; closed and strobe are left out, and
    // the order of the list is kept.
    c.capabilities = {capability(0, 7, CapabilityKind::closed), capability(8, 15, CapabilityKind::open), capability(16, 100, CapabilityKind::strobe),
                      capability(101, 255, CapabilityKind::gobo)};
    const auto picks = c.pickable();
    ASSERT_EQ(picks.size(), 2u);
    EXPECT_EQ(picks[0].kind, CapabilityKind::open);
    EXPECT_EQ(picks[1].kind, CapabilityKind::gobo);
    EXPECT_EQ(c.continuousRange(), std::nullopt);

    // With two continuous capabilities the first alone decides: the result is 8 to 15, not a span
    // from 8 to 30.
    c.capabilities.push_back(capability(8, 15, CapabilityKind::continuous));
    c.capabilities.push_back(capability(20, 30, CapabilityKind::continuous));
    EXPECT_EQ(c.continuousRange(), (std::pair{8, 15}));
    EXPECT_EQ(capability(0, 255, CapabilityKind::open).id(), "0-255");
}

TEST(FixtureEnums, LightColorsAndMovingHeads) {
    EXPECT_EQ(lightColor(ChannelFunction::warmWhite), (RGB{1, 0.82, 0.6}));
    EXPECT_EQ(lightColor(ChannelFunction::lime), (RGB{0.75, 1, 0}));
    EXPECT_EQ(lightColor(ChannelFunction::indigo), (RGB{0.35, 0, 1}));
    // Not every channel function has a light colour. Magenta and cyan have none either, although
    // they are named after colours.
    for (ChannelFunction f : {ChannelFunction::magenta, ChannelFunction::cyan, ChannelFunction::intensity})
        EXPECT_FALSE(lightColor(f)) << json::enumToJson(f, channelFunctionNames).toString().toStdString();

    // The loop can only check kinds that are in the names table. The count makes sure that wash,
    // spot and beam are all there, and none of them twice.
    int moving = 0;
    for (const auto& entry : fixtureKindNames) {
        const bool expected = entry.value == FixtureKind::wash || entry.value == FixtureKind::spot ||
                              entry.value == FixtureKind::beam;
        EXPECT_EQ(isMovingHead(entry.value), expected) << entry.name;
        moving += isMovingHead(entry.value);
    }
    EXPECT_EQ(moving, 3);
    EXPECT_EQ(label(FixtureKind::bar), "Bar / batten");
    EXPECT_EQ(symbol(FixtureKind::other), "lightbulb.2");
    EXPECT_EQ(label(ChannelFunction::shutter), "Shutter / strobe");
    // Pins the last entry of the table, so a function added after it shows up here.
    EXPECT_EQ(QLatin1String(channelFunctionNames.back().name), "fan");
}
