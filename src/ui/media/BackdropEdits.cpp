/*
 * Works out backdrop edits and the texts of the backdrop editor as plain values; nothing here
 * writes to the show. An edit takes the present backdrop or gradient stops and returns the changed
 * copy, and those that can be refused return no value when nothing is to be stored. kindOf groups
 * the media kinds into the editor's kinds, and both choosing a kind and picking the editor's body
 * go by that grouping. Rounded numbers pass through one helper, so a value that fits no whole
 * number reads as a dash. The choice tables are built on first use and handed out by reference.
 */
#include "ui/media/BackdropEdits.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/core/Numbers.h"
#include "model/show/ShowFile.h"
#include "store/ShowStore.h"

namespace lumora::backdrops {

namespace {

// The second stop of a gradient that has no distinct second colour to start from.
constexpr ScreenColor purple{0.5, 0, 0.6, 1};

// Rounded halves away from zero, or none when no 64-bit whole number holds it.
std::optional<int64_t> backdropWhole(double v) {
    return num::roundedInt(v, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
}

// `after` is the unit and is left off the dash. With `signed_`, 0 reads "+0"; negative numbers
// bring their own minus.
QString wholeOr(double v, const QString& after, bool signed_ = false) {
    const auto n = backdropWhole(v);
    if (!n) return QStringLiteral("—");
    // A value just below zero that rounds to 0 reads 0: no sign for what is not 0 or more.
    const QString sign = signed_ && v >= 0 ? QStringLiteral("+") : QString();
    // The sign was chosen from `v`, not from the rounded number, so -0.3 gives "0" and 0.3 gives
    // "+0".
    return sign + QString::number(*n) + after;
}

}  // namespace

Backdrop::Kind kindOf(ScreenMedia::Kind media) {
    switch (media) {
    case ScreenMedia::Kind::gradient: return Backdrop::Kind::gradient;
    case ScreenMedia::Kind::image:
    case ScreenMedia::Kind::video: return Backdrop::Kind::media;
    case ScreenMedia::Kind::input: return Backdrop::Kind::input;
    case ScreenMedia::Kind::color:
    case ScreenMedia::Kind::text:
    case ScreenMedia::Kind::canvas: return Backdrop::Kind::color;
    }
    // Reached just for a value outside the enumerators. The switch has no default, so a compiler
    // that warns about unhandled enumerators can point out a new kind here.
    return Backdrop::Kind::color;
}

// Fields not set here keep the defaults of Backdrop itself.
Backdrop defaultBackdrop(const BackdropTarget& target) {
    Backdrop b;
    b.canvas = target.canvas;
    b.area = target.area;
    b.media = ScreenMedia::colorMedia(Backdrop::defaultColor);
    return b;
}

const std::vector<KindChoice>& kindChoices() {
    static const std::vector<KindChoice> list{
        {std::nullopt, QStringLiteral("None")},
        {Backdrop::Kind::color, QStringLiteral("Colour")},
        {Backdrop::Kind::gradient, QStringLiteral("Gradient")},
        {Backdrop::Kind::media, QStringLiteral("Media")},
        {Backdrop::Kind::input, QStringLiteral("Camera")},
    };
    return list;
}

// Builds the new media first and only then copies the backdrop around it, so a refused choice
// leaves before anything is assembled. `target` matters only when there is no current backdrop.
std::optional<Backdrop> chooseKind(const Backdrop* current, Backdrop::Kind kind, const BackdropTarget& target,
                                   const ShowFile& show) {
    // Compared by editor kind, not media kind: choosing Media on a video, or Colour on a text,
    // changes nothing and keeps that media.
    if (current && kindOf(current->media.kind) == kind) return std::nullopt;
    ScreenMedia media;
    switch (kind) {
    case Backdrop::Kind::color:
        // Going from a gradient to a colour keeps its first stop. front() relies on
        // gradientColors() returning at least one colour.
        media = ScreenMedia::colorMedia(current ? current->gradientColors().front() : Backdrop::defaultColor);
        break;
    case Backdrop::Kind::gradient: {
        std::vector<ScreenColor> stops{Backdrop::defaultColor, purple};
        if (current) {
            stops = current->gradientColors();
            // Two equal leading stops would show no change of colour between them, so the list
            // becomes that colour and purple: red, red turns into red, purple.
            if (stops.size() > 1 && stops[1] == stops[0]) stops = {stops[0], purple};
        }
        media = ScreenMedia::gradientMedia(std::move(stops), 0);
        break;
    }
    case Backdrop::Kind::media: {
        // Also guards front() below, which is undefined on an empty list.
        if (show.media.empty()) return std::nullopt;
        const MediaItem& first = show.media.front();
        if (first.kind == MediaItem::Kind::video) {
            // A video is put together field by field and starts out looping; anything else in the
            // library is taken as an image.
            media.kind = ScreenMedia::Kind::video;
            media.asset = first.sha256;
            media.playback = ScreenMedia::Playback::loop;
        } else {
            media = ScreenMedia::imageMedia(first.sha256);
        }
        break;
    }
    case Backdrop::Kind::input:
        // As with the library, the first input is the one chosen, so there has to be one.
        if (show.screens.inputs.empty()) return std::nullopt;
        media = ScreenMedia::inputMedia(show.screens.inputs.front().id);
        break;
    }
    // Copying the current backdrop carries over whatever is not replaced below, such as its
    // effects and its place.
    Backdrop next = current ? *current : defaultBackdrop(target);
    next.media = std::move(media);
    // In the other modes the lights set the colours and would take the place of what was just
    // picked. A tint only works on top of the media, so it stays.
    if (next.follow && next.follow->mode != BackdropFollow::Mode::tint) next.follow.reset();
    return next;
}

// `shown` is the kind picked in the row and can differ from the stored one, because chooseKind may
// refuse. With a colour backdrop and Camera picked, the result is noInputs; with no backdrop and
// Colour picked, it is nothing. An empty `shown` never equals a kind, so it also ends at nothing.
EditorBody editorBody(const Backdrop* backdrop, std::optional<Backdrop::Kind> shown) {
    if (backdrop && shown == kindOf(backdrop->media.kind)) return EditorBody::controls;
    if (shown == Backdrop::Kind::input) return EditorBody::noInputs;
    if (shown == Backdrop::Kind::media) return EditorBody::emptyLibrary;
    return EditorBody::nothing;
}

QString emptyLibraryText(bool canSearch) {
    return canSearch ? QStringLiteral("The media library is empty. Search the media folders, or import pictures or videos below.")
                     : QStringLiteral("The media library is empty. Import pictures or videos below, then drag one here.");
}

QString nothingText(const BackdropTarget& target) {
    return target.area ? QStringLiteral("Nothing of its own here: the screen's backdrop shows through.")
                       : QStringLiteral("Nothing on this screen in this look.");
}

QString noInputsText() { return QStringLiteral("There are no video inputs yet. Add one in Edit Layout ▸ Screens."); }

bool coloursFromLights(const Backdrop& backdrop) {
    return backdrop.follow && backdrop.follow->mode != BackdropFollow::Mode::tint;
}

// Swatches are enough by themselves. Without them, a picture or video asset still counts, unless
// the lights already set this backdrop's colours, which would make the two follow each other.
bool offersColouring(const Backdrop& backdrop) {
    if (!ShowStore::backdropSwatches(backdrop).empty()) return true;
    return backdrop.media.asset.has_value() && !coloursFromLights(backdrop);
}

// Media with a picture of its own is tinted, so the picture stays visible; the rest takes its
// colour from the lights. The other fields keep BackdropFollow's defaults.
BackdropFollow followTurnedOn(ScreenMedia::Kind media) {
    BackdropFollow f;
    switch (media) {
    case ScreenMedia::Kind::image:
    case ScreenMedia::Kind::video:
    case ScreenMedia::Kind::input: f.mode = BackdropFollow::Mode::tint; break;
    default: f.mode = BackdropFollow::Mode::color; break;
    }
    return f;
}

// Builds the line in three steps: the media's name, then the follow, then the number of effects. A
// tinted gradient with two effects reads "↔ lights, Gradient +2".
QString backdropSummary(const std::optional<Backdrop>& backdrop, const ShowFile& show, bool sameAsScreen) {
    if (!backdrop) return sameAsScreen ? QStringLiteral("as the screen") : QStringLiteral("—");
    const ScreenMedia& m = backdrop->media;
    QString text;
    switch (m.kind) {
    case ScreenMedia::Kind::gradient: text = QStringLiteral("Gradient"); break;
    case ScreenMedia::Kind::image:
    case ScreenMedia::Kind::video: {
        // Stays as the text when the backdrop has no asset or the library no longer holds it.
        // Cameras and canvases below fall back to a general word in the same way.
        text = QStringLiteral("Missing media");
        if (m.asset)
            for (const MediaItem& item : show.media)
                if (item.sha256 == *m.asset) text = item.name;
        // Looping is the ordinary case and gets no suffix.
        if (m.playback == ScreenMedia::Playback::once) text += QStringLiteral(" · play once");
        else if (m.playback == ScreenMedia::Playback::holdLast) text += QStringLiteral(" · hold the last frame");
        break;
    }
    case ScreenMedia::Kind::input: {
        text = QStringLiteral("Camera");
        if (m.input)
            for (const ScreenInput& input : show.screens.inputs)
                if (input.id == *m.input) text = input.name;
        break;
    }
    case ScreenMedia::Kind::canvas: {
        text = QStringLiteral("Screen");
        if (m.canvas)
            if (const ScreenCanvas* c = show.screens.canvas(*m.canvas)) text = c->name;
        break;
    }
    case ScreenMedia::Kind::color:
    case ScreenMedia::Kind::text: {
        // A missing colour reads as black, and the alpha is not part of the text.
        const ScreenColor c = m.color.value_or(ScreenColor{0, 0, 0, 1});
        text = RGB{c.r, c.g, c.b}.hex();
        break;
    }
    }
    if (backdrop->follow) {
        const QString lights = QStringLiteral("↔ lights");
        // Outside tint mode the media's own name is dropped, since the lights decide what is seen.
        text = backdrop->follow->mode == BackdropFollow::Mode::tint ? lights + QStringLiteral(", ") + text : lights;
    }
    if (!backdrop->effects.empty()) text += QStringLiteral(" +") + QString::number(backdrop->effects.size());
    return text;
}

// `share` is a fraction: 0.125 becomes 12.5 and reads "13%".
QString wholePercent(double share) { return wholeOr(share * 100, QStringLiteral("%")); }

const std::vector<Direction>& directions() {
    static const std::vector<Direction> list{
        {0, QStringLiteral("Left → right")}, {180, QStringLiteral("Right → left")}, {90, QStringLiteral("Top → bottom")},
        {270, QStringLiteral("Bottom → top")}, {45, QStringLiteral("Diagonal")},
    };
    return list;
}

// Rounds before it compares, so 89.6 reads "Top → bottom". Angles are not wrapped, so 360 reads
// "360°", and 45 reads "45°" although the menu calls it "Diagonal".
QString directionName(double angle) {
    const auto n = backdropWhole(angle);
    if (!n) return QStringLiteral("—");
    switch (*n) {
    case 0: return QStringLiteral("Left → right");
    case 90: return QStringLiteral("Top → bottom");
    case 180: return QStringLiteral("Right → left");
    case 270: return QStringLiteral("Bottom → top");
    default: return QString::number(*n) + QStringLiteral("°");
    }
}

// Taking the minimum first and the maximum last gives 0 even for a count of 0, where std::clamp
// would have its bounds reversed. Index 9 of 3 stops gives 2. Callers must still rule out an empty
// list before indexing.
int pickedStop(int activeStop, int count) { return std::max(0, std::min(activeStop, count - 1)); }

// Picks the stop before the removed one: removing index 2 of 3 picks 1, removing index 0 picks the
// new first stop. At least two stops remain, so the index is valid.
std::optional<StopsEdit> removingStop(std::vector<ScreenColor> stops, int picked) {
    if (int(stops.size()) <= fewestStops) return std::nullopt;
    const int i = pickedStop(picked, int(stops.size()));
    stops.erase(stops.begin() + i);
    return StopsEdit{std::move(stops), std::max(0, i - 1)};
}

// The new stop is a copy placed right after the picked one and becomes the picked one: with index
// 1 of 3, the copy lands at 2. It has the same colour until it is recoloured. A full or empty list
// is refused.
std::optional<StopsEdit> addingStop(std::vector<ScreenColor> stops, int picked) {
    if (stops.empty() || int(stops.size()) >= mostStops) return std::nullopt;
    const int i = pickedStop(picked, int(stops.size()));
    const ScreenColor copy = stops[size_t(i)];
    stops.insert(stops.begin() + i + 1, copy);
    return StopsEdit{std::move(stops), i + 1};
}

// An RGB has no alpha to pass on, so the stop becomes fully opaque. A picked index out of range
// recolours the nearest stop.
std::vector<ScreenColor> recoloured(std::vector<ScreenColor> stops, int picked, const RGB& color) {
    if (stops.empty()) return stops;
    stops[size_t(pickedStop(picked, int(stops.size())))] = ScreenColor{color.r, color.g, color.b, 1};
    return stops;
}

// Ranges are in the effect's stored unit: degrees for hue, pixels for blur, fractions for the
// others, which effectValueText multiplies by 100.
const std::vector<EffectRow>& effectRows() {
    using K = ScreenEffect::Kind;
    static const std::vector<EffectRow> list{
        {K::hue, QStringLiteral("Hue"), -180, 180},
        {K::saturation, QStringLiteral("Saturation"), -1, 1},
        {K::brightness, QStringLiteral("Brightness"), -1, 1},
        {K::tint, QStringLiteral("Tint"), 0, 1},
        {K::blur, QStringLiteral("Blur"), 0, 100},
        {K::beatPulse, QStringLiteral("Pulse on the beat"), 0, 1},
        {K::beatFlash, QStringLiteral("Flash on the beat"), 0, 1},
    };
    return list;
}

const EffectRow& effectRow(ScreenEffect::Kind kind) {
    for (const EffectRow& row : effectRows())
        if (row.kind == kind) return row;
    // A kind without a row gets the first one, hue, so the reference is valid for every argument.
    return effectRows().front();
}

QString effectValueText(ScreenEffect::Kind kind, double amount) {
    using K = ScreenEffect::Kind;
    switch (kind) {
    case K::hue: return wholeOr(amount, QStringLiteral("°"));
    case K::saturation:
    // Signed, because these run both ways from 0: 0.25 reads "+25" and -0.25 reads "-25", without
    // a unit.
    case K::brightness: return wholeOr(amount * 100, QString(), true);
    case K::blur: return wholeOr(amount, QStringLiteral(" px"));
    case K::tint:
    case K::beatPulse:
    case K::beatFlash: return wholeOr(amount * 100, QStringLiteral("%"));
    }
    return QStringLiteral("—");
}

QString beatsLabel(std::optional<double> beats) {
    const double b = beats.value_or(1);
    if (b == 1) return QStringLiteral("1 beat");
    // Every value below 1 reads as a half, 0.25 included. NaN fails this test and the one before,
    // and is caught by the finite check that follows.
    if (b < 1) return QStringLiteral("½ beat");
    // The fraction is dropped: 2.5 beats reads as 2 beats.
    if (!std::isfinite(b) || b >= 9.2e18) return QStringLiteral("—");
    // The cast is defined only for values an int64_t can hold, which is why those from 9.2e18 up
    // have already returned.
    return QString::number(int64_t(b)) + QStringLiteral(" beats");
}

const std::vector<BeatChoice>& beatChoices() {
    // The lambda runs once, on the first call. Titles come from beatChoiceTitle, so the menu and a
    // title asked for separately agree.
    static const std::vector<BeatChoice> list = [] {
        std::vector<BeatChoice> out;
        for (double b : {0.5, 1.0, 2.0, 4.0, 8.0}) out.push_back({b, beatChoiceTitle(b)});
        return out;
    }();
    return list;
}

// Follows the same steps as beatsLabel: 0.5 reads "Every half beat", 4 reads "Every 4 beats", and
// 2.5 loses its fraction and reads "Every 2 beats".
QString beatChoiceTitle(double beats) {
    if (beats == 1) return QStringLiteral("Every beat");
    if (beats < 1) return QStringLiteral("Every half beat");
    if (!std::isfinite(beats) || beats >= 9.2e18) return QStringLiteral("—");
    return QStringLiteral("Every ") + QString::number(int64_t(beats)) + QStringLiteral(" beats");
}

const std::vector<PlaybackChoice>& playbackChoices() {
    static const std::vector<PlaybackChoice> list{
        {ScreenMedia::Playback::loop, QStringLiteral("Loop")},
        {ScreenMedia::Playback::once, QStringLiteral("Once")},
        {ScreenMedia::Playback::holdLast, QStringLiteral("Hold last")},
    };
    return list;
}

// The order matters beyond the menu: fitChoice falls back to the second entry by its index.
const std::vector<FitChoice>& fitChoices() {
    static const std::vector<FitChoice> list{
        {ScreenFit::fit, QStringLiteral("Fit"), QStringLiteral("All of it shows, letterboxed or pillarboxed")},
        {ScreenFit::fill, QStringLiteral("Fill"), QStringLiteral("It covers the space, cropped")},
        {ScreenFit::stretch, QStringLiteral("Stretch"), QStringLiteral("It covers the space, squashed or stretched")},
        {ScreenFit::none, QStringLiteral("1:1"), QStringLiteral("Its own pixel size, centered")},
    };
    return list;
}

const FitChoice& fitChoice(ScreenFit fit) {
    for (const FitChoice& c : fitChoices())
        if (c.fit == fit) return c;
    // Index 1 is Fill, given for a fit that has no entry; moving the entries changes this
    // fallback.
    return fitChoices()[1];
}

}  // namespace lumora::backdrops
