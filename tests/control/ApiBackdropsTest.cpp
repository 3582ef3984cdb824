/*
 * Checks how a JSON entry asking for a screen backdrop becomes a change, and how a show is
 * reported back as JSON. A parsing case builds a small show, may put backdrops live, and passes
 * the entry to LumoraAPI::parseBackdrop; the result is judged by its phrase, its refusal or the
 * backdrop it carries. Parsing only reads the show, so several entries can be parsed in a row
 * against the same live state. The report cases go the other way: they arrange the show through
 * the store, then compare the JSON made from it, down to rounding and left-out keys.
 */
#include <QCryptographicHash>
#include <QJsonDocument>
#include <gtest/gtest.h>

#include "control/ApiStore.h"
#include "control/ControlScenes.h"
#include "control/LumoraAPI.h"
#include "store/StoreHarness.h"

using namespace lumora;
using namespace lumora::test;

namespace {

// Hashes a single byte, so one letter stands for one 64-digit id: an asset written as hashOf('p')
// meets the library item made with item('p', …). A letter with no item, such as 'z', gives a
// well-formed id that nothing in the show answers to.
QString hashOf(char c) {
    return QString::fromLatin1(QCryptographicHash::hash(QByteArray(1, c), QCryptographicHash::Sha256).toHex());
}

// Only what every item needs is filled in. Duration and origin stay unset, and a test that reports
// them sets them itself; the 1920 by 1080 size comes back as size_px in the media report.
MediaItem item(char c, const QString& name, MediaItem::Kind kind) {
    MediaItem m;
    m.sha256 = hashOf(c);
    m.name = name;
    m.kind = kind;
    m.fileName = m.sha256 + ".bin";
    m.width = 1920;
    m.height = 1080;
    return m;
}

// With backdrop false the canvas can still be found by name but is refused as a target, and it is
// left out of the canvases a refusal offers.
ScreenCanvas canvas(const char* id, const char* name, bool backdrop, std::vector<ScreenArea> areas = {}) {
    ScreenCanvas c;
    c.id = id;
    c.name = name;
    c.backdrop = backdrop;
    c.areas = std::move(areas);
    return c;
}

// Id and name are given apart because an entry may use either: "top BAND" finds the area by its
// name, while reports and refusals write the id, "top".
ScreenArea area(const char* id, const char* name) {
    ScreenArea a;
    a.id = id;
    a.name = name;
    return a;
}

// A fixture needs a profile before its colour can be worked out. This one has just the three
// colour channels, which is enough for the backdrop that follows the lights.
FixtureProfile rgbProfile() {
    FixtureProfile p;
    p.id = "rgb";
    p.model = "RGB par";
    // Only the first pair is spelled out: it settles the list's element type, which the bare
    // braces after it could not do on their own.
    for (auto [name, f] : {std::pair{"r", ChannelFunction::red}, {"g", ChannelFunction::green}, {"b", ChannelFunction::blue}}) {
        ChannelDef d;
        d.name = name;
        d.function = f;
        p.channels[name] = d;
    }
    // The mode lists channels by name, so these strings have to match the keys put into p.channels
    // above.
    p.modes.push_back({"Standard", {QString("r"), QString("g"), QString("b")}});
    return p;
}

// Constant ids, unlike createUuid(), let a test name the group in an expected BackdropFollow
// without looking it up in the show.
const QUuid choirID = QUuid(1u, 0xc, 0, 0, 0, 0, 0, 0, 0, 0, 0);
const QUuid parID = QUuid(2u, 0xc, 0, 0, 0, 0, 0, 0, 0, 0, 0);

// One backdrop canvas "wall" (Main wall, areas left and top), a canvas without backdrops, an input,
// a picture "Still", a video "Sunrise", a group "Choir" and one lit orange fixture.
struct Screens : StoreHarness {
    // With secondCanvas the show has two canvases that take a backdrop, so an entry that names
    // none is no longer clear. Without it "wall" is the only candidate and is chosen silently.
    explicit Screens(bool secondCanvas = false) {
        // The show is edited as a copy and handed back whole by setShow at the end, so the store
        // never holds a half-built one.
        ShowFile show = store->show();
        show.screens.canvases = {canvas("wall", "Main wall", true, {area("left", "Left"), area("top", "Top band")}),
                                 canvas("led", "LED strip", false)};
        if (secondCanvas) show.screens.canvases.push_back(canvas("side", "Side screens", true));
        show.screens.inputs = {ScreenInput{"cam1", "Pulpit camera", {}}};
        show.media = {item('p', "Still", MediaItem::Kind::image), item('v', "Sunrise", MediaItem::Kind::video)};
        show.profiles["rgb"] = rgbProfile();
        PatchedFixture par;
        par.id = parID;
        par.profileID = "rgb";
        par.mode = "Standard";
        show.fixtures = {par};
        // The group holds the one fixture, so the colour of the Choir is the colour of that
        // fixture.
        show.groups = {FixtureGroup{choirID, "Choir", {parID}, std::nullopt}};
        FixtureState orange;
        orange.intensity = 1;
        // Half of 255 is 127.5, which is written as 80 in hex, so this colour is reported as
        // #ff8000. The report of a backdrop following the Choir relies on it.
        orange.color = {1, 0.5, 0};
        show.live.states[parID] = orange;
        store->setShow(std::move(show));
    }
    // Replaces the whole list of live backdrops and leaves the rest of the show alone; an empty
    // list takes everything off the screens.
    void live(std::vector<Backdrop> backdrops) {
        store->changeShow([&](ShowFile& s) { s.live.backdrops = std::move(backdrops); });
    }
};

// Without an area the backdrop belongs to the canvas as a whole. Opacity, effects and follow keep
// their defaults, so a test sets only what it is about.
Backdrop on(const char* canvas, ScreenMedia media, std::optional<QString> area = std::nullopt) {
    Backdrop b;
    b.canvas = canvas;
    b.area = std::move(area);
    b.media = std::move(media);
    return b;
}

// Text that doesn't parse gives an empty object rather than an error, so a slip in a table's JSON
// shows up as an unexpected answer, not as a parse failure.
QJsonObject entry(const char* json) { return QJsonDocument::fromJson(json).object(); }

// The phrase of a change, or the sentence of the refusal.
QString answer(const QJsonObject& e, const ShowFile& show) {
    // Only Failure is turned into text. Another exception leaves this function and fails the test,
    // so it can't pass for a refusal.
    try {
        return LumoraAPI::parseBackdrop(e, show).said;
    } catch (const LumoraAPI::Failure& f) {
        return "refused: " + f.message;
    }
}

}  // namespace

// The rows pin down the order of reading as well as the words. "off": "Yes" wins over a colour
// that makes no sense, which is then not complained about. Canvas names match without regard to
// case or outer spaces, but "WALL" doesn't find the id "wall". An angle of -30.7 is cut to -30,
// not rounded to -31, and an opacity of 50 is taken as a percentage while -2 ends at 0%.
TEST(ApiBackdrops, EntriesAnswerTheirPhraseOrSentence) {
    // A plain colour already on the wall lets a row change one property of a backdrop; it also
    // shows that playback is refused for anything but a video.
    const ScreenMedia colour = ScreenMedia::colorMedia({1, 0, 0, 1});
    // The same playback entry is accepted once a video is live, though the entry itself names no
    // media: the kind is taken from what is on the canvas.
    ScreenMedia video;
    video.kind = ScreenMedia::Kind::video;
    video.asset = hashOf('v');
    video.playback = ScreenMedia::Playback::loop;
    struct Case {
        const char* entry;
        // What is on the screens before the entry is read. It decides some answers: opacity alone
        // changes a live backdrop, but is refused when the canvas has none.
        std::vector<Backdrop> live;
        const char* answer;
    } cases[] = {
        {R"({"color": "#ff8000"})", {}, "Main wall: #ff8000"},
        {R"({"canvas": "  MAIN WALL ", "color": "red"})", {}, "Main wall: #ff0000"},
        {R"({"canvas": "WALL", "color": "red"})", {},
         "refused: There's no canvas “WALL”. Canvases with a backdrop: wall (Main wall)."},
        {R"({"canvas": "led", "color": "red"})", {},
         "refused: “LED strip” carries Kestrune only, so it takes no backdrop. Canvases with one: wall (Main wall)."},
        {R"({"area": "top BAND", "color": "red"})", {}, "Main wall · Top band: #ff0000"},
        {R"({"area": "bottom", "color": "red"})", {}, "refused: “Main wall” has no area “bottom”. Its areas: left, top."},
        {R"({"canvas": "wall", "off": "Yes", "color": "nonsense"})", {}, "Main wall: backdrop off"},
        {R"({"off": "no", "color": "red"})", {}, "Main wall: #ff0000"},
        {R"({"media_search": "sunrise"})", {}, "refused: media_search needs the media index, which this Lumora hasn't got."},
        {R"({"color": "#ff8000", "media": 7})", {},
         "refused: A backdrop shows one thing: give color, gradient, media or input, not color and media."},
        {R"({"color": "nonsense"})", {}, "refused: nonsense isn't a color — a name (red, warm white, congo) or #rrggbb."},
        {R"({"color": 12.5})", {}, "refused: 12.5 isn't a color — a name (red, warm white, congo) or #rrggbb."},
        {R"({"gradient": ["#ff0000", "nonsense", "#0000ff"]})", {}, "refused: gradient takes two or more colors."},
        {R"({"gradient": "#ff0000"})", {}, "refused: gradient takes two or more colors."},
        {R"({"gradient": ["#ff0000"]})", {}, "refused: gradient takes two or more colors."},
        {R"({"gradient": ["#ff8000", "#0040ff"], "angle": -30.7})", {}, "Main wall: gradient #ff8000→#0040ff at -30°"},
        {R"({"gradient": ["#ff8000", "#0040ff"], "angle": 0})", {}, "Main wall: gradient #ff8000→#0040ff"},
        {R"({"media": "sunrise", "playback": "Hold last frame"})", {}, "Main wall: video “Sunrise”, hold the last frame"},
        {R"({"media": "sunrise", "playback": "twice"})", {}, "refused: playback is loop, once or hold_last."},
        {R"({"media": "Still", "playback": "once"})", {}, "Main wall: picture “Still”"},
        {R"({"media": "nothing"})", {},
         "refused: There's no media “nothing”. The library: Still, Sunrise. To find pictures and videos in the media "
         "folders: GET /media/search?q=…, or media_search: \"a sentence\"."},
        {R"({"input": "pulpit camera"})", {}, "Main wall: camera “Pulpit camera”"},
        {R"({"input": "cam9"})", {}, "refused: There's no input “cam9”. Inputs: cam1."},
        {R"({"canvas": "wall"})", {},
         "refused: Say what goes on Main wall: color, gradient, media, media_search, input, effects, opacity, follow, or off: true."},
        {R"({"opacity": 0.5})", {}, "refused: There's no backdrop on Main wall yet. Give a color, gradient, media or input."},
        {R"({"follow": "color"})", {}, "Main wall: following the lights (their colour)"},
        {R"({"playback": "once"})", {on("wall", colour)}, "refused: playback is for a video: loop, once or hold_last."},
        {R"({"playback": "once"})", {on("wall", video)}, "Main wall: play once"},
        {R"({"fit": "Stretch"})", {on("wall", colour)}, "Main wall: backdrop"},
        {R"({"fit": "zoom"})", {on("wall", colour)}, "refused: fit is fit, fill, stretch or none."},
        {R"({"opacity": 50})", {on("wall", colour)}, "Main wall: opacity 50%"},
        {R"({"opacity": -2})", {on("wall", colour)}, "Main wall: opacity 0%"},
        {R"({"effects": [{"kind": "Beat Pulse", "beats": 0.1}, {"kind": "hue"}]})", {on("wall", colour)},
         "Main wall: pulse on the beat, hue"},
        {R"({"effects": []})", {on("wall", colour)}, "Main wall: no effects"},
        {R"({"clear_effects": true, "effects": [{"kind": "tint"}]})", {on("wall", colour)}, "Main wall: effects off, tint"},
        {R"({"effects": {"kind": "hue"}})", {on("wall", colour)},
         "refused: effects takes a list: [{\"kind\": \"tint\", \"amount\": 0.4, \"color\": \"amber\"}]."},
        {R"({"effects": [{}]})", {on("wall", colour)},
         "refused: An effect's kind is one of hue, saturation, brightness, tint, blur, beatPulse, beatFlash."},
        {R"({"effects": [{"kind": "sparkle"}]})", {on("wall", colour)},
         "refused: An effect's kind is one of hue, saturation, brightness, tint, blur, beatPulse, beatFlash."},
        {R"({"effects": [{"kind": "tint", "color": "mud"}]})", {on("wall", colour)}, "refused: mud isn't a color."},
        {R"({"follow": "off"})", {on("wall", colour)}, "Main wall: as set, not following the lights"},
        {R"({"follow": false})", {on("wall", colour)}, "Main wall: as set, not following the lights"},
        {R"({"follow": "main colour", "follow_group": " choir "})", {on("wall", colour)},
         "Main wall: following the Choir (their colour)"},
        {R"({"follow": "tint", "follow_group": "band"})", {on("wall", colour)},
         "refused: There's no group “band”. Groups: Choir."},
        {R"({"follow": 3})", {on("wall", colour)}, "refused: follow is color, gradient, tint or off."},
        {R"({"follow": "tint", "follow_amount": 80})", {}, "Main wall: following the lights (their colour)"},
    };
    for (const Case& c : cases) {
        // All rows share one assertion, so the trace is what tells which entry failed.
        SCOPED_TRACE(c.entry);
        // A new show for each row keeps one row's live backdrops out of the next.
        Screens s;
        s.live(c.live);
        EXPECT_EQ(answer(entry(c.entry), s.store->show()), QString::fromUtf8(c.answer));
    }
}

// 1e300 is far beyond any integer type, so the phrase has to be written from the double itself;
// going through an int would overflow.
TEST(ApiBackdrops, AHugeAngleIsWrittenWhole) {
    Screens s;
    const QString said = answer(entry(R"({"gradient": ["#ff8000", "#0040ff"], "angle": 1e300})"), s.store->show());
    const QString prefix = "Main wall: gradient #ff8000→#0040ff at ";
    ASSERT_TRUE(said.startsWith(prefix)) << said.toStdString();
    // The last character is the degree sign, which is dropped so that only digits are counted: a
    // one and 300 more make 301.
    const QString digits = said.mid(prefix.size()).chopped(1);
    EXPECT_EQ(digits.size(), 301);
    // Only the first 16 digits are compared. A double carries about 17 significant digits, so the
    // number nearest to 1e300 doesn't go on in zeros to the end.
    EXPECT_TRUE(digits.startsWith("1000000000000000"));
    EXPECT_TRUE(said.endsWith("°"));
    // An angle given as text is read as a number. -0.4 is cut to 0 and written without a minus
    // sign, yet it is still mentioned, whereas an angle of exactly 0 leaves the phrase without
    // one.
    EXPECT_EQ(answer(entry(R"({"gradient": ["red", "blue"], "angle": "-0.4"})"), s.store->show()),
              "Main wall: gradient #ff0000→#0000ff at 0°");
}

// Goes through the ways a target or a source can be missing: several canvases to choose from, none
// at all, and a layout or library with nothing in it.
TEST(ApiBackdrops, TargetsNeedACanvasToBeNamedOrAlone) {
    // The LED strip isn't among the choices in the refusal, since it takes no backdrop.
    Screens two(true);
    EXPECT_EQ(answer(entry(R"({"color": "red"})"), two.store->show()),
              "refused: Say which canvas: wall (Main wall), side (Side screens).");
    Screens none;
    none.store->changeShow([](ShowFile& s) { s.screens.canvases.clear(); });
    EXPECT_EQ(answer(entry(R"({"color": "red"})"), none.store->show()),
              "refused: No screen takes a backdrop. Set up the screens in Lumora first.");
    // One canvas is put back so that reading gets past the target; inputs and media are emptied so
    // that the refusals have nothing to list and need their other wording.
    none.store->changeShow([](ShowFile& s) {
        s.screens.canvases = {canvas("wall", "Wall", true)};
        s.screens.inputs.clear();
        s.media.clear();
    });
    EXPECT_EQ(answer(entry(R"({"input": "cam1"})"), none.store->show()),
              "refused: There are no video inputs in the screens' layout.");
    EXPECT_EQ(answer(entry(R"({"media": "x"})"), none.store->show()),
              "refused: The media library is empty. To find pictures and videos in the media folders: GET "
              "/media/search?q=…, or media_search: \"a sentence\".");
}

// The change holds the complete new backdrop, not just the difference, so whatever the entry
// leaves out has to be carried over from the live one.
TEST(ApiBackdrops, TheChangeCarriesTheWholeBackdrop) {
    Screens s;
    // Effects, follow and opacity are all set here, so that losing one of them while the media
    // changes would show.
    Backdrop current = on("wall", ScreenMedia::imageMedia(hashOf('p')));
    current.effects = {ScreenEffect::defaults(ScreenEffect::Kind::blur)};
    current.follow = BackdropFollow{BackdropFollow::Mode::tint, std::nullopt, 0.3};
    current.opacity = 0.7;
    s.live({current});

    const auto change = LumoraAPI::parseBackdrop(entry(R"({"color": "#336699"})"), s.store->show());
    ASSERT_TRUE(change.backdrop);
    // No area in the entry means no area in the target: the change is for the wall itself.
    EXPECT_EQ(change.target, (BackdropTarget{"wall", std::nullopt}));
    // Each pair of hex digits is divided by 255: 33 is 51, which gives 0.2, 66 is 102 for 0.4, and
    // 99 is 153 for 0.6. The alpha is 1.
    EXPECT_EQ(change.backdrop->media, ScreenMedia::colorMedia({0.2, 0.4, 0.6, 1}));
    EXPECT_EQ(change.backdrop->effects, current.effects) << "a new colour keeps effects and follow";
    EXPECT_EQ(change.backdrop->follow, current.follow);
    EXPECT_EQ(change.backdrop->opacity, 0.7);

    // A given list replaces the live effects and keeps the order of the entry, so the blur set on
    // the current backdrop is gone from the result.
    const auto effects = LumoraAPI::parseBackdrop(
        entry(R"({"effects": [{"kind": "Beat Pulse", "beats": 0.1}, {"kind": "hue", "amount": 400}, {"kind": "blur", "amount": 250},
                  {"kind": "saturation", "amount": -5}, {"kind": "dim"}, {"kind": "colour", "color": "#336699"}]})"),
        s.store->show());
    // Values out of range are brought to the nearest limit: 0.1 beats becomes 0.25, hue 400
    // becomes 180, blur 250 becomes 100 and saturation -5 becomes -1. Where no amount is given the
    // kind's own is used, such as -0.3 for "dim", which is read as brightness, and 0.4 for
    // "colour", read as tint.
    const std::vector<ScreenEffect> want{{ScreenEffect::Kind::beatPulse, 0.4, std::nullopt, 0.25},
                                         {ScreenEffect::Kind::hue, 180, std::nullopt, std::nullopt},
                                         {ScreenEffect::Kind::blur, 100, std::nullopt, std::nullopt},
                                         {ScreenEffect::Kind::saturation, -1, std::nullopt, std::nullopt},
                                         {ScreenEffect::Kind::brightness, -0.3, std::nullopt, std::nullopt},
                                         {ScreenEffect::Kind::tint, 0.4, ScreenColor{0.2, 0.4, 0.6, 1}, std::nullopt}};
    EXPECT_EQ(effects.backdrop->effects, want);

    const auto tint = LumoraAPI::parseBackdrop(entry(R"({"follow": "tint", "follow_amount": 80})"), s.store->show());
    // A follow amount of 80 is read as a percentage and kept as 0.8.
    EXPECT_EQ(tint.backdrop->follow, (BackdropFollow{BackdropFollow::Mode::tint, std::nullopt, 0.8}));
    const auto grouped = LumoraAPI::parseBackdrop(entry(R"({"follow": "gradient", "follow_group": "CHOIR"})"), s.store->show());
    // The 0.3 of the live follow isn't inherited: a newly asked follow without an amount starts at
    // 0.5. The group is found without regard to case and stored by its id.
    EXPECT_EQ(grouped.backdrop->follow, (BackdropFollow{BackdropFollow::Mode::gradient, choirID, 0.5}));
    // The fit gives the entry something to change, while follow_group on its own leaves the live
    // follow as it was.
    EXPECT_EQ(LumoraAPI::parseBackdrop(entry(R"({"follow_group": "Choir", "fit": "none"})"), s.store->show()).backdrop->follow,
              current.follow)
        << "a group without follow is not read";

    // With nothing live there is no picture to tint. Asking for a tint then gives the default
    // colour as media and a follow in color mode, and the amount of 80 is dropped in favour of
    // 0.5.
    s.live({});
    const auto placeholder = LumoraAPI::parseBackdrop(entry(R"({"follow": "tint", "follow_amount": 80})"), s.store->show());
    EXPECT_EQ(placeholder.backdrop->media, ScreenMedia::colorMedia(Backdrop::defaultColor));
    EXPECT_EQ(placeholder.backdrop->follow, (BackdropFollow{BackdropFollow::Mode::color, std::nullopt, 0.5}));
    // An empty backdrop in the change is how "off" is told apart from a new backdrop.
    EXPECT_FALSE(LumoraAPI::parseBackdrop(entry(R"({"off": true})"), s.store->show()).backdrop);
}

// Tries the word readers directly, with spellings the entry table doesn't reach.
TEST(ApiBackdrops, WordReaders) {
    using P = ScreenMedia::Playback;
    struct Case {
        const char* word;
        // No value means the word wasn't understood; the reader itself doesn't throw, and an empty
        // word is treated like an unknown one. Case, separators and even a trailing digit don't
        // keep "hold-last-frame2" from being read.
        std::optional<P> playback;
    } cases[] = {{"loop", P::loop},         {"Repeat", P::loop},   {"once", P::once},      {"Play once", P::once},
                 {"hold_last", P::holdLast}, {"HOLD", P::holdLast}, {"hold-last-frame2", P::holdLast},
                 {"twice", std::nullopt},    {"", std::nullopt}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(LumoraAPI::playback(c.word), c.playback);
    }
    // Looping has no words of its own, so it comes back as an empty phrase.
    EXPECT_EQ(LumoraAPI::playbackPhrase(P::loop), "");
    EXPECT_EQ(LumoraAPI::screenEffectKind("Beat_Pulse"), ScreenEffect::Kind::beatPulse);
    EXPECT_EQ(LumoraAPI::screenEffectKind("flash"), ScreenEffect::Kind::beatFlash);
    EXPECT_EQ(LumoraAPI::screenEffectKind("bright"), ScreenEffect::Kind::brightness);
    EXPECT_FALSE(LumoraAPI::screenEffectKind("sparkle"));
    // Several words lead to one mode: "across" asks for a gradient, and a plain "yes" means
    // following the colour.
    EXPECT_EQ(LumoraAPI::followMode("across"), BackdropFollow::Mode::gradient);
    EXPECT_EQ(LumoraAPI::followMode("yes"), BackdropFollow::Mode::color);
    EXPECT_FALSE(LumoraAPI::followMode("maybe"));
}

// Each backdrop is put live alone and its report compared as a whole object, so a key that
// shouldn't be there fails a row just as a missing one does.
TEST(ApiBackdrops, BackdropReportsSayWhatTheScreensShow) {
    ScreenMedia video;
    video.kind = ScreenMedia::Kind::video;
    // Points at the item that is held, not at a library item, so its name can only be found among
    // the held media.
    video.asset = hashOf('o');
    video.playback = ScreenMedia::Playback::loop;
    Backdrop faint = on("wall", ScreenMedia::colorMedia({1, 0, 0, 1}));
    // Reports round to two decimals, so this comes out as 0.33.
    faint.opacity = 0.333;
    Backdrop following = on("wall", ScreenMedia::colorMedia({0, 0, 1, 1}), QString("left"));
    // The media is blue, but the report gives #ff8000: while a backdrop follows the lights, the
    // colour reported is the one the group has now.
    following.follow = BackdropFollow{BackdropFollow::Mode::color, choirID, 0.5};
    Backdrop tinted = on("wall", ScreenMedia::imageMedia(hashOf('p')), QString("top"));
    // A random id matches no group in the show. The report then still gives the mode and amount
    // but has no "group" key.
    tinted.follow = BackdropFollow{BackdropFollow::Mode::tint, QUuid::createUuid(), 0.5};
    // The amount 0.456 is reported as 0.46, and the tint colour as #ff9933, since 0.6 and 0.2 of
    // 255 are 153 and 51.
    tinted.effects = {{ScreenEffect::Kind::beatFlash, 0.6, std::nullopt, 4},
                      {ScreenEffect::Kind::tint, 0.456, ScreenColor{1, 0.6, 0.2, 1}, std::nullopt}};
    // The show in this test has no canvas "side"; the backdrop is reported all the same.
    Backdrop held = on("side", video);
    Backdrop gradient = on("wall", ScreenMedia::gradientMedia({{1, 0, 0, 1}, {0, 0, 1, 1}}, 45));
    Backdrop camera = on("wall", ScreenMedia::inputMedia("cam1"));
    Backdrop nothingKnown = on("wall", ScreenMedia::imageMedia(hashOf('z')));
    struct Case {
        const char* name;
        Backdrop backdrop;
        // Null for the rows that aren't compared as whole objects: the output backdrop, which
        // gives no report, and the unknown asset, where only the media value is checked.
        const char* report;
    } cases[] = {
        {"output backdrops are left out", on("output:hdmi1", ScreenMedia::colorMedia({0, 0, 0, 1})), nullptr},
        {"faint colour", faint, R"({"canvas":"wall","kind":"color","color":"#ff0000","opacity":0.33})"},
        {"following the Choir shows their colour now", following,
         R"({"canvas":"wall","area":"left","kind":"color","color":"#ff8000","follows_vazari":{"mode":"color","group":"Choir"}})"},
        {"a tint whose group is gone", tinted,
         R"({"canvas":"wall","area":"top","kind":"media","media":"Still","effects":[{"kind":"beatFlash","amount":0.6,"beats":4},)"
         R"({"kind":"tint","amount":0.46,"color":"#ff9933"}],"follows_vazari":{"mode":"tint","amount":0.5}})"},
        {"an older version on air", held,
         R"({"canvas":"side","kind":"media","media":"Old sunrise","waiting":"A newer version is waiting until this is off air","playback":"loop"})"},
        {"gradient", gradient, R"({"canvas":"wall","kind":"gradient","colors":["#ff0000","#0000ff"],"angle":45})"},
        {"camera", camera, R"({"canvas":"wall","kind":"input","input":"cam1"})"},
        {"unknown asset", nothingKnown, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screens s;
        s.store->changeShow([&](ShowFile& show) {
            // The held item is the older video still on air, and the hash beside it is that of
            // Sunrise, the newer one that waits. This pairing is what brings "waiting" into the
            // report.
            show.heldMedia = {MediaHold{item('o', "Old sunrise", MediaItem::Kind::video), hashOf('v'), {}}};
        });
        s.live({c.backdrop});
        const QJsonArray report = LumoraAPI::backdropsReport(*s.store);
        // A canvas id beginning with "output:" is kept out of the report, so there is no first
        // element to look at.
        if (c.backdrop.canvas.startsWith("output:")) {
            EXPECT_TRUE(report.isEmpty());
            continue;
        }
        // Stops the row here if the count is off, because the checks below index the first
        // element.
        ASSERT_EQ(report.size(), 1);
        if (!c.report) {
            // With no library or held item to give a name, the full hash is reported in its place.
            EXPECT_EQ(report[0].toObject().value("media").toString(), hashOf('z'));
            continue;
        }
        EXPECT_EQ(report[0].toObject(), QJsonDocument::fromJson(c.report).object())
            << QJsonDocument(report[0].toObject()).toJson(QJsonDocument::Compact).toStdString();
    }
}

// Covers a picture in use, a video with an older one still held, and an item whose file lies
// elsewhere.
TEST(ApiBackdrops, MediaReportsListTheLibrary) {
    Screens s;
    MediaItem clip = item('v', "Sunrise", MediaItem::Kind::video);
    // Seconds are reported to one decimal, so this reads 12.3.
    clip.duration = 12.34;
    MediaItem shared = item('s', "Shared", MediaItem::Kind::image);
    shared.origin = QStringList{"/share/shared.jpg"};
    s.store->changeShow([&](ShowFile& show) {
        show.media = {item('p', "Still", MediaItem::Kind::image), clip, shared};
        // The held item gets no row of its own, hence three rows below; it only adds "waiting" to
        // the clip it is to make way for.
        show.heldMedia = {MediaHold{item('o', "Old", MediaItem::Kind::video), clip.sha256, {}}};
        VazarIcene scene;
        scene.name = "Welcome";
        // The picture is used by this scene and, further down, by the live backdrop, so that
        // used_in lists both, the screens first.
        scene.look.backdrops = {on("wall", ScreenMedia::imageMedia(hashOf('p')))};
        show.scenes = {scene};
    });
    s.live({on("wall", ScreenMedia::imageMedia(hashOf('p')))});
    const QJsonArray report = LumoraAPI::mediaReport(*s.store);
    ASSERT_EQ(report.size(), 3);
    const auto expected = [](const char* json) { return QJsonDocument::fromJson(json).object(); };
    // The id in a report is the first 12 digits of the hash. The pointer from constData() stays
    // valid here because the temporary byte array lives until the whole expression, including the
    // call to expected, is done.
    EXPECT_EQ(report[0].toObject(), expected(QStringLiteral(R"({"name":"Still","kind":"image","id":"%1","size_px":[1920,1080],)"
                                                            R"("used_in":["on the screens now","the “Welcome” scene"]})")
                                                 .arg(hashOf('p').left(12))
                                                 .toUtf8()
                                                 .constData()));
    EXPECT_EQ(report[1].toObject(), expected(QStringLiteral(R"({"name":"Sunrise","kind":"video","id":"%1","size_px":[1920,1080],)"
                                                            R"("seconds":12.3,"waiting":"A newer version is waiting until this is off air"})")
                                                 .arg(hashOf('v').left(12))
                                                 .toUtf8()
                                                 .constData()));
    // The expected text is taken from the state's own label, so rewording the label doesn't break
    // this test.
    EXPECT_EQ(report[2].toObject().value("stored").toString(), MediaHotState::of(MediaHotState::Kind::remoteOnly).label());
    // An item used nowhere has no used_in key at all, rather than an empty list.
    EXPECT_FALSE(report[2].toObject().contains("used_in"));
}

// Checks only that the full report includes both lists; their content is covered by the tests
// above. The two media are Still and Sunrise from the fixture.
TEST(ApiBackdrops, TheRigReportCarriesBothLists) {
    Screens s;
    s.live({on("wall", ScreenMedia::colorMedia({1, 0, 0, 1}))});
    const QJsonObject rig = LumoraAPI::stateReport(*s.store, ControlScenes());
    EXPECT_EQ(rig.value("screens").toObject().value("backdrops").toArray().size(), 1);
    EXPECT_EQ(rig.value("media").toArray().size(), 2);
}
