/*
 * Turns one JSON request entry into a backdrop change for a screen canvas or one of its areas,
 * together with the sentence that reports it. parseBackdrop resolves the target first, then
 * answers an off request, or picks the media and passes a working copy to finishBackdrop for
 * effects, opacity, fit and follow. The show is read through a const reference and never written:
 * the result is a value for the caller to apply. A refused request leaves by throwing Failure, so
 * no half-built change gets out. The small word readers share one habit: they reduce a word to its
 * lower-case letters and give nullopt when it isn't known.
 */
#include <algorithm>
#include <cmath>

#include <QJsonDocument>

#include "control/ApiStore.h"
#include "control/LumoraAPI.h"
#include "model/json/Json.h"
#include "model/show/ShowFile.h"

namespace lumora::LumoraAPI {

namespace {

// The request key for the canvas; its value may be an id or a name, since backdropTarget matches
// both.
const QString canvasIDLabel = QStringLiteral("canvas");

// Ids match exactly; names in any case, blanks and line breaks around them ignored.
bool namedBy(const QString& id, const QString& name, const QString& asked) {
    return id == asked || name.trimmed().toLower() == asked.trimmed().toLower();
}

// Drops blanks, digits, hyphens and underscores as well as case, so "hold_last", "Hold Last" and
// "holdLast" all become "holdlast" and one comparison covers every spelling.
QString lettersOnly(const QString& text) {
    QString out;
    for (const QChar c : text.toLower())
        if (c.isLetter()) out += c;
    return out;
}

// A request value as the caller wrote it: a text without quotes, a number as written.
QString plainText(const QJsonValue& v) {
    // These texts go into refusals, so the caller recognises the value: 5 reads "5" and not "5.0",
    // and lists and objects stay compact on one line. Null ends up at the last return.
    if (v.isString()) return v.toString();
    if (v.isDouble()) return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    if (v.isBool()) return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (v.isArray()) return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    if (v.isObject()) return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    return QStringLiteral("null");
}

// Turns the thrown Failure of color() into an empty result, so that each caller can refuse in
// words that fit its own key.
std::optional<RGB> colorOf(const QJsonValue& v) {
    try {
        return color(v);
    } catch (const Failure&) {
        return std::nullopt;
    }
}

// Request colours carry no alpha, so they become fully opaque screen colours; transparency is set
// through the backdrop's opacity.
ScreenColor opaque(const RGB& c) { return {c.r, c.g, c.b, 1}; }

// A whole number of degrees as text, with no conversion to an integer type on the way.
QString wholeDegrees(double angle) {
    // Truncates toward zero, so 45.9 gives "45". An angle such as -0.4 truncates to negative zero,
    // which would print as "-0"; the comparison replaces it with plain zero.
    const double whole = std::trunc(angle);
    return QString::number(whole == 0 ? 0.0 : whole, 'f', 0);
}

// A share: numbers above 1 are percentages; then held to 0…1.
double share(double v) {
    // 40 becomes 0.4 and 250 becomes 2.5, then 1; exactly 1 stays the full share and is not read
    // as one percent. NaN is tested apart because clamp would let it through.
    if (v > 1) v /= 100;
    return std::isnan(v) ? 0 : std::clamp(v, 0.0, 1.0);
}

// The lowest and highest amount an effect accepts; finishBackdrop clamps to these. The default
// covers tint and the two beat effects, which run from none to full.
std::pair<double, double> effectRange(ScreenEffect::Kind kind) {
    switch (kind) {
    case ScreenEffect::Kind::hue: return {-180, 180};
    case ScreenEffect::Kind::saturation:
    case ScreenEffect::Kind::brightness: return {-1, 1};
    case ScreenEffect::Kind::blur: return {0, 100};
    default: return {0, 1};
    }
}

// The wording for the report, which finishBackdrop lower-cases. With no default in the switch, a
// compiler can warn when a new kind lacks a label; the empty return after it serves values outside
// the enum.
QString effectLabel(ScreenEffect::Kind kind) {
    switch (kind) {
    case ScreenEffect::Kind::hue: return QStringLiteral("Hue");
    case ScreenEffect::Kind::saturation: return QStringLiteral("Saturation");
    case ScreenEffect::Kind::brightness: return QStringLiteral("Brightness");
    case ScreenEffect::Kind::tint: return QStringLiteral("Tint");
    case ScreenEffect::Kind::blur: return QStringLiteral("Blur");
    case ScreenEffect::Kind::beatPulse: return QStringLiteral("Pulse on the beat");
    case ScreenEffect::Kind::beatFlash: return QStringLiteral("Flash on the beat");
    }
    return {};
}

// Written from the backdrop's side: "them" is the lights being followed. The report puts it in
// brackets after the group, as in "following the lights (their colour)".
QString followLabel(BackdropFollow::Mode mode) {
    switch (mode) {
    case BackdropFollow::Mode::color: return QStringLiteral("Their colour");
    case BackdropFollow::Mode::gradient: return QStringLiteral("Gradient across them");
    case BackdropFollow::Mode::tint: return QStringLiteral("Tint toward them");
    }
    return {};
}

// Reads the value of the "off" key, so true, "true" and "yes" mean the backdrop goes off. Other
// values, numbers included, count as not asked, and parsing goes on.
bool isOffWord(const QJsonValue& v) {
    if (v.isBool()) return v.toBool();
    if (!v.isString()) return false;
    const QString t = v.toString().toLower();
    return t == QLatin1String("true") || t == QLatin1String("yes");
}

// Returns copies in the show's order. Pointers into the result last only as long as that vector,
// not as long as the show.
std::vector<ScreenCanvas> backdropCanvasesOf(const ShowFile& show) {
    std::vector<ScreenCanvas> canvases;
    for (const ScreenCanvas& c : show.screens.canvases)
        if (c.backdrop) canvases.push_back(c);
    return canvases;
}

}  // namespace

// Accepts the request's own words and a few everyday ones. An empty result means the word isn't
// known; callers refuse it and do not fall back to looping.
std::optional<ScreenMedia::Playback> playback(const QString& word) {
    const QString letters = lettersOnly(word);
    if (letters == u"loop" || letters == u"repeat") return ScreenMedia::Playback::loop;
    if (letters == u"once" || letters == u"playonce") return ScreenMedia::Playback::once;
    if (letters == u"holdlast" || letters == u"hold" || letters == u"holdlastframe") return ScreenMedia::Playback::holdLast;
    return std::nullopt;
}

// Made to be appended straight after a video's name, hence the leading comma and blank. Looping is
// the default and adds nothing. parseBackdrop cuts off the first two characters when the phrase
// stands alone, so the prefix must stay two characters long.
QString playbackPhrase(ScreenMedia::Playback p) {
    switch (p) {
    case ScreenMedia::Playback::loop: return {};
    case ScreenMedia::Playback::once: return QStringLiteral(", play once");
    case ScreenMedia::Playback::holdLast: return QStringLiteral(", hold the last frame");
    }
    return {};
}

// Tries the names in screenEffectKindNames first, lower-cased to match the reduced word, so
// "beat_pulse" finds beatPulse. The shorter aliases come second and cannot override a real name.
std::optional<ScreenEffect::Kind> screenEffectKind(const QString& word) {
    const QString letters = lettersOnly(word);
    for (const auto& entry : screenEffectKindNames)
        if (letters == QString::fromLatin1(entry.name).toLower()) return entry.value;
    // Built once, at the first call that gets past the names. Keys must be lower-case letters
    // alone, because the lookup uses the reduced word.
    static const std::map<QString, ScreenEffect::Kind> aliases{
        {"pulse", ScreenEffect::Kind::beatPulse}, {"beat", ScreenEffect::Kind::beatPulse},
        {"flash", ScreenEffect::Kind::beatFlash}, {"colour", ScreenEffect::Kind::tint},
        {"color", ScreenEffect::Kind::tint},      {"dim", ScreenEffect::Kind::brightness},
        {"bright", ScreenEffect::Kind::brightness}, {"sat", ScreenEffect::Kind::saturation}};
    const auto alias = aliases.find(letters);
    if (alias != aliases.end()) return alias->second;
    return std::nullopt;
}

// Plain agreement ("on", "true", "yes") picks the colour mode. The words for switching off are not
// known here: finishBackdrop deals with them before it calls this, and otherwise they would be
// refused.
std::optional<BackdropFollow::Mode> followMode(const QString& lowered) {
    const QString letters = lettersOnly(lowered);
    for (const char* w : {"color", "colour", "on", "true", "yes", "maincolor", "maincolour"})
        if (letters == QLatin1String(w)) return BackdropFollow::Mode::color;
    if (letters == u"gradient" || letters == u"across") return BackdropFollow::Mode::gradient;
    if (letters == u"tint") return BackdropFollow::Mode::tint;
    return std::nullopt;
}

// Finds the canvas and, if asked, its area, by id or name. The refusals list the valid choices so
// the caller can correct the request. A canvas may be left out when exactly one takes a backdrop;
// with several, the caller has to say which.
ResolvedTarget backdropTarget(const QJsonObject& entry, const ShowFile& show) {
    const std::vector<ScreenCanvas> canvases = backdropCanvasesOf(show);
    QStringList listed;
    for (const ScreenCanvas& c : canvases) listed << c.id + QStringLiteral(" (") + c.name + QStringLiteral(")");
    const QString listing = listed.join(QStringLiteral(", "));
    if (canvases.empty()) throw Failure(QStringLiteral("No screen takes a backdrop. Set up the screens in Lumora first."));
    // Points into the local vector of copies, so the id and name are copied into the result before
    // the function returns.
    const ScreenCanvas* canvas = nullptr;
    const QJsonValue asked = entry.value(canvasIDLabel);
    if (asked.isString()) {
        const QString text = asked.toString();
        for (const ScreenCanvas& c : canvases)
            if (namedBy(c.id, c.name, text)) {
                canvas = &c;
                break;
            }
        // A second pass over all canvases tells a canvas that exists but takes no backdrop from
        // one that doesn't exist, so each gets its own message.
        if (!canvas) {
            for (const ScreenCanvas& c : show.screens.canvases)
                if (namedBy(c.id, c.name, text))
                    throw Failure(QStringLiteral("“") + c.name +
                                  QStringLiteral("” carries Kestrune only, so it takes no backdrop. Canvases with one: ") + listing +
                                  QStringLiteral("."));
            throw Failure(QStringLiteral("There's no canvas “") + text + QStringLiteral("”. Canvases with a backdrop: ") + listing +
                          QStringLiteral("."));
        }
    } else if (canvases.size() == 1) {
        canvas = &canvases.front();
    } else {
        throw Failure(QStringLiteral("Say which canvas: ") + listing + QStringLiteral("."));
    }
    // The empty area stands for the whole canvas until an area is found below. The title is for
    // people: canvas name alone, or canvas name, dot and area name.
    ResolvedTarget target{canvas->id, std::nullopt, canvas->name};
    const QJsonValue area = entry.value(QStringLiteral("area"));
    if (area.isString()) {
        const QString text = area.toString();
        const auto found = std::find_if(canvas->areas.begin(), canvas->areas.end(),
                                        [&](const ScreenArea& a) { return namedBy(a.id, a.name, text); });
        if (found == canvas->areas.end()) {
            QStringList ids;
            for (const ScreenArea& a : canvas->areas) ids << a.id;
            throw Failure(QStringLiteral("“") + canvas->name + QStringLiteral("” has no area “") + text +
                          QStringLiteral("”. Its areas: ") + ids.join(QStringLiteral(", ")) + QStringLiteral("."));
        }
        target.area = found->id;
        target.title += QStringLiteral(" · ") + found->name;
    }
    return target;
}

// The checks run in order: target, media_search, off, then content. An unknown canvas is therefore
// refused even when the request is to switch off, and once off is accepted the entry's other keys
// are not read.
BackdropChange parseBackdrop(const QJsonObject& entry, const ShowFile& show) {
    const ResolvedTarget target = backdropTarget(entry, show);
    const BackdropTarget where{target.canvas, target.area};
    if (entry.contains(QStringLiteral("media_search")))
        throw Failure(QStringLiteral("media_search needs the media index, which this Lumora hasn't got."));
    // An empty backdrop in the change means removal; the target still says where.
    if (isOffWord(entry.value(QStringLiteral("off"))))
        return {where, std::nullopt, target.title + QStringLiteral(": backdrop off")};

    // What the show has at this exact target now, or null. It decides whether the request edits an
    // existing backdrop or has to bring its own content.
    const Backdrop* current = Backdrop::find(show.live.backdrops, where);
    QStringList mediaKeys;
    // Counts keys by presence, whatever their values, so two content keys are refused even if one
    // of them holds null.
    for (const char* key : {"color", "gradient", "media", "input"})
        if (entry.contains(QLatin1String(key))) mediaKeys << QLatin1String(key);
    if (mediaKeys.size() >= 2)
        throw Failure(QStringLiteral("A backdrop shows one thing: give color, gradient, media or input, not ") +
                      mediaKeys.join(QStringLiteral(" and ")) + QStringLiteral("."));

    // The start for a target without a backdrop. Its default colour lets a request with just
    // "follow" make one, and finishBackdrop later compares against that same colour to recognise
    // it.
    Backdrop placeholder;
    placeholder.canvas = target.canvas;
    placeholder.area = target.area;
    placeholder.media = ScreenMedia::colorMedia(Backdrop::defaultColor);
    // A working copy: settings the request doesn't mention, such as opacity or effects, carry over
    // when only the media changes.
    Backdrop backdrop = current ? *current : placeholder;
    // Stays empty when the request brings no new content, in which case the media already in the
    // working copy is kept.
    std::optional<ScreenMedia> media;
    QStringList parts;

    if (entry.contains(QStringLiteral("color"))) {
        const QJsonValue v = entry.value(QStringLiteral("color"));
        const std::optional<RGB> c = colorOf(v);
        if (!c) throw Failure(plainText(v) + QStringLiteral(" isn't a color — a name (red, warm white, congo) or #rrggbb."));
        media = ScreenMedia::colorMedia(opaque(*c));
        parts << c->hex();
    } else if (entry.contains(QStringLiteral("gradient"))) {
        const QJsonValue v = entry.value(QStringLiteral("gradient"));
        const QString refused = QStringLiteral("gradient takes two or more colors.");
        if (!v.isArray()) throw Failure(refused);
        std::vector<ScreenColor> stops;
        QStringList hexes;
        // One unreadable colour refuses the whole gradient; dropping it would shift the remaining
        // stops. A list of one colour fails the count below.
        for (const QJsonValue& element : v.toArray()) {
            const std::optional<RGB> c = colorOf(element);
            if (!c) throw Failure(refused);
            stops.push_back(opaque(*c));
            hexes << c->hex();
        }
        if (stops.size() < 2) throw Failure(refused);
        const double angle = number(entry.value(QStringLiteral("angle"))).value_or(0);
        media = ScreenMedia::gradientMedia(std::move(stops), angle);
        QString part = QStringLiteral("gradient ") + hexes.join(QStringLiteral("→"));
        // The angle is reported only when it isn't zero, for example "gradient #ff0000→#0000ff at
        // 45°". The media keeps the full value; just the text is cut to whole degrees.
        if (angle != 0) part += QStringLiteral(" at ") + wholeDegrees(angle) + QStringLiteral("°");
        parts << part;
    } else if (const QJsonValue v = entry.value(QStringLiteral("media")); v.isString()) {
        const std::optional<MediaItem> item = findMediaItem(show.media, v.toString());
        if (!item) {
            QStringList names;
            for (const MediaItem& m : show.media) names << m.name;
            const QString library = names.isEmpty() ? QStringLiteral("The media library is empty.")
                                                    : QStringLiteral("There's no media “") + v.toString() +
                                                          QStringLiteral("”. The library: ") + names.join(QStringLiteral(", ")) +
                                                          QStringLiteral(".");
            throw Failure(library + QStringLiteral(" To find pictures and videos in the media folders: GET /media/search?q=…, "
                                                   "or media_search: \"a sentence\"."));
        }
        // Library items are referred to by their hash, not by name, so the backdrop doesn't depend
        // on what the item is called. Playback is read for videos alone.
        if (item->kind == MediaItem::Kind::image) {
            media = ScreenMedia::imageMedia(item->sha256);
            parts << QStringLiteral("picture “") + item->name + QStringLiteral("”");
        } else {
            // A video newly put on loops unless told otherwise; it doesn't take over the playback
            // of the video it replaces.
            ScreenMedia::Playback play = ScreenMedia::Playback::loop;
            if (const QJsonValue word = entry.value(QStringLiteral("playback")); word.isString()) {
                const auto read = playback(word.toString());
                if (!read) throw Failure(QStringLiteral("playback is loop, once or hold_last."));
                play = *read;
            }
            ScreenMedia video;
            video.kind = ScreenMedia::Kind::video;
            video.asset = item->sha256;
            video.playback = play;
            media = std::move(video);
            parts << QStringLiteral("video “") + item->name + QStringLiteral("”") + playbackPhrase(play);
        }
    } else if (const QJsonValue v = entry.value(QStringLiteral("input")); v.isString()) {
        const auto& inputs = show.screens.inputs;
        const auto found = std::find_if(inputs.begin(), inputs.end(),
                                        [&](const ScreenInput& i) { return namedBy(i.id, i.name, v.toString()); });
        if (found == inputs.end()) {
            if (inputs.empty()) throw Failure(QStringLiteral("There are no video inputs in the screens' layout."));
            QStringList ids;
            for (const ScreenInput& i : inputs) ids << i.id;
            throw Failure(QStringLiteral("There's no input “") + v.toString() + QStringLiteral("”. Inputs: ") +
                          ids.join(QStringLiteral(", ")) + QStringLiteral("."));
        }
        media = ScreenMedia::inputMedia(found->id);
        parts << QStringLiteral("camera “") + found->name + QStringLiteral("”");
    }
    if (media) backdrop.media = std::move(*media);

    // Without content the entry must change at least one other setting. Otherwise it is refused
    // with the list of keys, so that an empty or misspelt request isn't reported as done.
    if (mediaKeys.isEmpty()) {
        bool finishing = false;
        for (const char* key : {"effects", "clear_effects", "opacity", "fit", "follow", "playback"})
            finishing = finishing || entry.contains(QLatin1String(key));
        if (!finishing)
            throw Failure(QStringLiteral("Say what goes on ") + target.title +
                          QStringLiteral(": color, gradient, media, media_search, input, effects, opacity, follow, or off: true."));
    }
    // Opacity, fit or effects alone have nothing to act on when the target is empty. Follow is let
    // through because the lights supply the colour over the placeholder.
    if (!current && !media && !entry.contains(QStringLiteral("follow")))
        throw Failure(QStringLiteral("There's no backdrop on ") + target.title +
                      QStringLiteral(" yet. Give a color, gradient, media or input."));
    // Changes the playback of the video already showing. When the request brings a new video, its
    // playback was read with the media above, so this step is skipped.
    if (mediaKeys.isEmpty() && current)
        if (const QJsonValue word = entry.value(QStringLiteral("playback")); word.isString()) {
            const auto read = playback(word.toString());
            if (backdrop.media.kind != ScreenMedia::Kind::video || !read)
                throw Failure(QStringLiteral("playback is for a video: loop, once or hold_last."));
            backdrop.media.playback = *read;
            const QString phrase = playbackPhrase(*read);
            // The phrase for looping is empty, so the word is given outright; ", play once" loses
            // its first two characters and becomes "play once".
            parts << (*read == ScreenMedia::Playback::loop ? QStringLiteral("loop") : phrase.mid(2));
        }
    return finishBackdrop(std::move(backdrop), entry, show, target, std::move(parts));
}

// Applies the settings that go with any content, in a fixed order that is also the order of the
// report. The backdrop comes in by value, so a Failure halfway through discards just this copy.
// The media must already be final, because the follow step looks at it.
BackdropChange finishBackdrop(Backdrop backdrop, const QJsonObject& entry, const ShowFile& show,
                              const ResolvedTarget& target, QStringList parts) {
    // Comes before "effects" so that both keys in one request clear the old list and then set the
    // new one, instead of wiping what was just given.
    if (const QJsonValue v = entry.value(QStringLiteral("clear_effects")); v.isBool() && v.toBool()) {
        backdrop.effects.clear();
        parts << QStringLiteral("effects off");
    }
    if (entry.contains(QStringLiteral("effects"))) {
        const QJsonValue v = entry.value(QStringLiteral("effects"));
        const QString notAList = QStringLiteral("effects takes a list: [{\"kind\": \"tint\", \"amount\": 0.4, \"color\": \"amber\"}].");
        if (!v.isArray()) throw Failure(notAList);
        const QJsonArray list = v.toArray();
        for (const QJsonValue& element : list)
            if (!element.isObject()) throw Failure(notAList);
        // Collected apart and assigned after the loop. The given list replaces the old one
        // entirely; nothing is merged by kind, and an empty list removes all effects.
        std::vector<ScreenEffect> effects;
        QStringList labels;
        for (const QJsonValue& element : list) {
            const QJsonObject o = element.toObject();
            const QJsonValue kindValue = o.value(QStringLiteral("kind"));
            const std::optional<ScreenEffect::Kind> kind =
                kindValue.isString() ? screenEffectKind(kindValue.toString()) : std::nullopt;
            if (!kind)
                throw Failure(QStringLiteral("An effect's kind is one of hue, saturation, brightness, tint, blur, beatPulse, beatFlash."));
            // Starts from the kind's defaults, so amount, colour and beats may each be left out.
            ScreenEffect effect = ScreenEffect::defaults(*kind);
            if (const std::optional<double> amount = number(o.value(QStringLiteral("amount")))) {
                const auto [lowest, highest] = effectRange(*kind);
                // Out-of-range amounts are held to the limit, not refused: a hue of 270 becomes
                // 180. Clamp passes NaN through unchanged, so it is sent to the lowest value
                // first.
                effect.amount = std::isnan(*amount) ? lowest : std::clamp(*amount, lowest, highest);
            }
            if (o.contains(QStringLiteral("color"))) {
                const std::optional<RGB> c = colorOf(o.value(QStringLiteral("color")));
                if (!c) throw Failure(plainText(o.value(QStringLiteral("color"))) + QStringLiteral(" isn't a color."));
                effect.color = opaque(*c);
            }
            if (ScreenEffect::isBeat(*kind)) {
                // Beats are read for the beat effects alone. A missing value falls back to the
                // kind's default, then to 1; the floor of 0.25 keeps zero and negative lengths
                // out. NaN needs its own test because max would return it.
                double beats = number(o.value(QStringLiteral("beats"))).value_or(effect.beats.value_or(1));
                effect.beats = std::isnan(beats) ? 0.25 : std::max(beats, 0.25);
            }
            labels << effectLabel(*kind).toLower();
            effects.push_back(effect);
        }
        backdrop.effects = std::move(effects);
        parts << (labels.isEmpty() ? QStringLiteral("no effects") : labels.join(QStringLiteral(", ")));
    }
    if (const std::optional<double> opacity = number(entry.value(QStringLiteral("opacity")))) {
        backdrop.opacity = share(*opacity);
        // Rounded because a share times 100 can land just under the whole number: 0.29 gives
        // 28.999…, which would be reported as 28.
        parts << QStringLiteral("opacity %1%").arg(qint64(std::round(backdrop.opacity * 100)));
    }
    if (const QJsonValue v = entry.value(QStringLiteral("fit")); v.isString()) {
        const QString word = v.toString().toLower();
        // Takes the exact names in any case, without the looser spellings allowed for effects. A
        // new fit adds nothing to the report, so alone it reads as the title followed by
        // "backdrop".
        const auto found = std::find_if(screenFitNames.begin(), screenFitNames.end(),
                                        [&](const auto& e) { return word == QLatin1String(e.name); });
        if (found == screenFitNames.end()) throw Failure(QStringLiteral("fit is fit, fill, stretch or none."));
        backdrop.fit = found->value;
    }
    if (entry.contains(QStringLiteral("follow"))) {
        const QJsonValue v = entry.value(QStringLiteral("follow"));
        const QString lowered = v.isString() ? v.toString().toLower() : QString();
        // Switching off is settled first, since followMode would refuse these words. The media
        // stays as it is and shows unchanged by the lights.
        if ((v.isBool() && !v.toBool()) ||
            (v.isString() && (lowered == u"off" || lowered == u"none" || lowered == u"false"))) {
            backdrop.follow.reset();
            parts << QStringLiteral("as set, not following the lights");
        } else {
            // True means the colour mode, text goes through followMode, and other types such as
            // numbers leave this empty and are refused.
            std::optional<BackdropFollow::Mode> mode;
            if (v.isBool()) mode = BackdropFollow::Mode::color;
            else if (v.isString()) mode = followMode(lowered);
            if (!mode) throw Failure(QStringLiteral("follow is color, gradient, tint or off."));
            // Null means following all the lights. Groups are matched by name alone, in any case,
            // but the backdrop stores the group's id.
            const FixtureGroup* group = nullptr;
            if (const QJsonValue g = entry.value(QStringLiteral("follow_group")); g.isString()) {
                const auto& groups = show.groups;
                const auto found = std::find_if(groups.begin(), groups.end(), [&](const FixtureGroup& fg) {
                    return fg.name.trimmed().toLower() == g.toString().trimmed().toLower();
                });
                if (found == groups.end()) {
                    QStringList names;
                    for (const FixtureGroup& fg : groups) names << fg.name;
                    throw Failure(QStringLiteral("There's no group “") + g.toString() + QStringLiteral("”. Groups: ") +
                                  names.join(QStringLiteral(", ")) + QStringLiteral("."));
                }
                group = &*found;
            }
            BackdropFollow follow;
            follow.group = group ? std::optional(group->id) : std::nullopt;
            // The comparison is by value, so a chosen colour equal to the default counts too. In
            // this case follow_amount is not read and the amount is fixed at one half.
            if (*mode == BackdropFollow::Mode::tint && backdrop.media == ScreenMedia::colorMedia(Backdrop::defaultColor)) {
                // A tint of the placeholder colour would show nothing of the lights.
                follow.mode = BackdropFollow::Mode::color;
                follow.amount = 0.5;
            } else {
                follow.mode = *mode;
                // Half strength when no amount is given; otherwise 0.4 and 40 mean the same.
                follow.amount = share(number(entry.value(QStringLiteral("follow_amount"))).value_or(0.5));
            }
            backdrop.follow = follow;
            parts << QStringLiteral("following ") + (group ? QStringLiteral("the ") + group->name : QStringLiteral("the lights")) +
                         QStringLiteral(" (") + followLabel(follow.mode).toLower() + QStringLiteral(")");
        }
    }
    // For example, a canvas named Main with a new opacity gives "Main: opacity 40%". With nothing
    // to report, the text is just "Main: backdrop".
    const QString said = target.title + (parts.isEmpty() ? QStringLiteral(": backdrop")
                                                          : QStringLiteral(": ") + parts.join(QStringLiteral(", ")));
    return {BackdropTarget{target.canvas, target.area}, std::move(backdrop), said};
}

}  // namespace lumora::LumoraAPI
