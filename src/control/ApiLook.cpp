/*
 * Applies one request to the look through the store and reports what it did. applyLook resolves
 * the target fixtures and reads the parts that can be refused into local values, then spends those
 * values in the second half; each change adds a phrase to the applied list. The effect helpers
 * work on copies of the look's effects and write them back through the store. The answer carries
 * the phrases, the fixture numbers and the snapshots taken before and after.
 */
#include <algorithm>
#include <cmath>
#include <set>

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include "control/ApiStore.h"
#include "control/LumoraAPI.h"
#include "engine/LightingEngine.h"
#include "model/rig/FixtureProfile.h"
#include "store/ShowStore.h"

// POST /look: a check phase that refuses before anything changes, then the changes, in a fixed
// order, each through the store's look setters (the adapter holds the store on the live look).
namespace lumora::LumoraAPI {
namespace {

// The keys that act on fixtures. A request with one of them but no targets is refused; bpm,
// blackout, haze and screens aren't listed because they work without targets. A new fixture key
// belongs here too, or it would run with an empty set of ids.
const QStringList targetKeys{"intensity", "color", "gradient", "white", "amber", "uv", "aim", "pan", "tilt",
                             "zoom", "focus", "iris", "frost", "strobe", "gobo", "prism", "effect", "clear_effects"};

// A level: above 1 a percentage; then held to 0...1.
double levelOf(double n) { return std::clamp(n > 1 ? n / 100 : n, 0.0, 1.0); }

// Whole percent of a level already in 0...1; the hair added keeps 0.29 at 29.
int percentOf(double level) { return int(std::floor(std::clamp(level, 0.0, 1.0) * 100 + 1e-9)); }

// Gives a refused value back as the request wrote it. QJsonDocument takes only an array or object
// at its top, so the value is wrapped in an array and the two brackets are cut off again: true
// becomes [true] and then true.
QString printedForm(const QJsonValue& v) {
    if (v.isString()) return v.toString();
    const QByteArray wrapped = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

// At least one decimal, else the shortest form: 1.5, -2.0, 0.0625.
QString oneDecimalAtLeast(double v) {
    QString text = QString::number(v, 'g', 15);
    if (!text.contains(u'.') && !text.contains(u'e')) text += QStringLiteral(".0");
    return text;
}

// Chooses only the wording of the answer. The store is handed the gobo text as it was asked.
bool isOpenWord(const QString& lower) {
    return lower == QLatin1String("open") || lower == QLatin1String("none") || lower == QLatin1String("off") ||
           lower == QLatin1String("no gobo");
}

// One axis with travel is enough. A fixture without a profile counts as fixed.
bool canMove(const FixtureProfile* profile) {
    return profile && (profile->physical.panRange > 0 || profile->physical.tiltRange > 0);
}

// Carries the effect from the check phase to the apply phase: the kind is already recognised,
// while the object keeps the settings that applyEffect reads later.
struct EffectAsk {
    LightEffect::Kind kind;
    QJsonObject object;
};

// The request's fade for every change it makes, cleared however the request ends.
struct FadeOverride {
    ShowStore& store;
    explicit FadeOverride(ShowStore& s, double fade) : store(s) { store.setFadeOverride(fade); }
    ~FadeOverride() { store.setFadeOverride(std::nullopt); }
};

// Lists the patterns beside the kinds because applyEffect also looks for a pattern in the kind
// word.
const QString effectKindSentence() {
    QStringList kinds, patterns;
    for (const auto& entry : LightEffect::kindNames) kinds << QString::fromLatin1(entry.name);
    for (const auto& entry : positionPatternNames) patterns << QString::fromLatin1(entry.name);
    return QStringLiteral("effect.kind is one of ") + kinds.join(QStringLiteral(", ")) +
           QStringLiteral(" (a position animation's pattern: ") + patterns.join(QStringLiteral(", ")) + QStringLiteral(").");
}

// A new effect of the kind's defaults over the targets, made by the store as the inspector makes
// one, then tuned from the request.
void applyEffect(ShowStore& store, const ShowStore::FixtureIDs& ids, const EffectAsk& ask, QStringList& applied) {
    // The count shows whether the store added anything. If it didn't, the function returns without
    // a phrase, since back() would then be an older effect.
    const size_t before = store.currentLook().effects.size();
    store.addEffect(ask.kind, ids);
    const std::vector<LightEffect>& effects = store.currentLook().effects;
    if (effects.size() == before || effects.empty()) return;
    // A copy, taken on the rule that a new effect is last in the list. The edits reach the look
    // only through updateEffect.
    LightEffect effect = effects.back();

    const QJsonObject& o = ask.object;
    // Held to at least a sixteenth of a beat, so 0 or a negative number can't give an effect
    // without length.
    if (const auto beats = number(o.value("beats"))) effect.beats = std::max(*beats, 0.0625);
    if (const auto spread = number(o.value("spread"))) effect.spread = levelOf(*spread);
    // Depth is in degrees for a movement and a level otherwise: 50 means 50 degrees for the one
    // and 0.5 for the other.
    if (const auto depth = number(o.value("depth")))
        effect.depth = isMovement(ask.kind) ? std::clamp(*depth, 0.0, 180.0) : levelOf(*depth);
    // A waveform name that isn't recognised leaves the default in place and isn't refused.
    if (o.value("waveform").isString())
        if (const auto wave = effectWaveformFromName(o.value("waveform").toString().toLower())) effect.waveform = *wave;
    if (o.value("colors").isArray()) {
        // Colors that can't be read are dropped here, unlike in gradient. If none is left, the
        // effect keeps its default colors.
        const std::vector<RGB> colours = colors(o.value("colors").toArray());
        if (!colours.empty()) effect.colors = colours;
    }
    QString word = label(ask.kind).toLower();
    if (ask.kind == LightEffect::Kind::position) {
        std::optional<PositionPattern> chosen;
        // An explicit pattern comes first. Failing that, the kind word is tried, so a request can
        // name the pattern as its kind.
        if (o.value("pattern").isString()) chosen = pattern(o.value("pattern").toString());
        if (!chosen && o.value("kind").isString()) chosen = pattern(o.value("kind").toString());
        if (chosen) effect.pattern = *chosen;
        if (o.value("reverse").isBool()) effect.reversed = o.value("reverse").toBool();
        // Each box keeps its center and gets a new size from depth, with tilt at 0.6 of pan: a
        // depth of 50 gives 50 for pan and 30 for tilt, and tilt reaches its limit of 90 at a
        // depth of 150. The fixture's travel is passed along when its profile is known.
        if (const auto depth = number(o.value("depth")); depth && effect.boxes) {
            for (auto& [id, box] : *effect.boxes) {
                const PatchedFixture* f = store.fixture(id);
                const FixtureProfile* profile = f ? store.profile(*f) : nullptr;
                const double cp = (box.panMin + box.panMax) / 2, ct = (box.tiltMin + box.tiltMax) / 2;
                const double hp = std::clamp(*depth, 0.0, 180.0), ht = std::clamp(0.6 * *depth, 0.0, 90.0);
                box = PanTiltBox::centered(cp, ct, hp, ht,
                                           profile ? std::optional(PanTiltTravel{profile->physical.panRange, profile->physical.tiltRange})
                                                   : std::nullopt);
            }
        }
        // Comes after the pattern, direction and boxes are settled, because it works on the
        // finished effect, and before updateEffect stores it.
        store.fitPositionEntry(effect);
        word = label(effect.pattern.value_or(PositionPattern::circle)).toLower() + QStringLiteral(" position animation");
    }
    store.updateEffect(effect);
    applied << word + QStringLiteral(" every ") + oneDecimalAtLeast(effect.beats) + QStringLiteral(" beat") +
                   (effect.beats == 1 ? QString() : QStringLiteral("s"));
}

// The targets taken out of every effect that runs on them; an effect left with none goes.
void clearEffects(ShowStore& store, const std::set<QUuid>& ids) {
    // A copy of the whole list, because removeEffect and updateEffect change the look's own list
    // while this loop runs.
    const std::vector<LightEffect> effects = store.currentLook().effects;
    for (LightEffect effect : effects) {
        if (std::none_of(effect.fixtureIDs.begin(), effect.fixtureIDs.end(), [&](const QUuid& id) { return ids.contains(id); }))
            continue;
        std::erase_if(effect.fixtureIDs, [&](const QUuid& id) { return ids.contains(id); });
        // The boxes are keyed by fixture, so they are cut along with fixtureIDs and no box stays
        // behind for a fixture that has left.
        if (effect.boxes)
            for (const QUuid& id : ids) effect.boxes->erase(id);
        if (effect.fixtureIDs.empty()) store.removeEffect(effect.id);
        else store.updateEffect(effect);
    }
}

}  // namespace

QJsonObject applyLook(ShowStore& store, const QJsonObject& body) {
    // Check phase: nothing changes before every part has been understood.
    const auto chosen = targets(body, store.show());
    if (const QString* refusal = std::get_if<QString>(&chosen)) throw Failure(*refusal);
    const std::vector<PatchedFixture>& fixtures = std::get<std::vector<PatchedFixture>>(chosen);
    // An empty body passes this test and ends at the "Nothing to change" refusal further down.
    if (!body.isEmpty() && fixtures.empty()) {
        for (const QString& key : targetKeys)
            if (body.contains(key))
                throw Failure(QStringLiteral("Say which fixtures: fixtures (numbers), groups (names), kinds (par, wash, spot, beam, bar…) or all: true."));
    }
    const QString before = store.pushSnapshot();
    // A missing or unreadable fade counts as 0, and a negative one is raised to 0.
    const double fade = std::max(0.0, number(body.value("fade")).value_or(0));
    // Must be a named local: an unnamed temporary would be destroyed at the end of this statement
    // and clear the fade before any change is made.
    FadeOverride override_(store, fade);

    std::optional<RGB> colour;
    if (body.contains("color")) {
        // color throws only a bare marker, which is replaced here by a sentence that quotes the
        // value.
        try {
            colour = color(body.value("color"));
        } catch (const Failure&) {
            throw Failure(printedForm(body.value("color")) + QStringLiteral(" isn't a color — a name (red, warm white, congo) or #rrggbb."));
        }
    }
    std::vector<RGB> gradient;
    if (body.value("gradient").isArray()) {
        const QJsonArray list = body.value("gradient").toArray();
        // colors drops what it can't read, so the sizes are compared: red, an unknown word and
        // blue give 2 of 3 and are refused, where the shorter gradient would otherwise be used.
        gradient = colors(list);
        if (gradient.size() < 2 || gradient.size() != size_t(list.size())) throw Failure(QStringLiteral("gradient takes two or more colors."));
    }
    std::optional<Vec3> aim;
    if (body.contains("aim")) {
        aim = place(body.value("aim"), store.show().stage);
        if (!aim)
            throw Failure(QStringLiteral("aim takes {\"x\", \"z\", \"y\"} in meters, or a place: center, downstage, upstage, stage left/right, the audience."));
    }
    std::optional<double> haze;
    if (body.contains("haze")) {
        const QJsonValue v = body.value("haze");
        const QString word = v.isString() ? v.toString().toLower() : QString();
        // Off words become 0, which the apply phase reads as switching haze off. Numbers above 1
        // are percentages: 40 gives 0.4, 250 is capped at 1, and a negative number is refused.
        if (word == QLatin1String("off") || word == QLatin1String("none") || word == QLatin1String("stop")) haze = 0;
        else if (const auto n = number(v); n && *n >= 0) haze = std::min(*n > 1 ? *n / 100 : *n, 1.0);
        else throw Failure(QStringLiteral("haze takes a level 0…1 (every hazer, continuous) or \"off\"."));
        // Only haze above 0 needs a hazer, so "off" is accepted in a rig without one.
        if (*haze > 0 && store.hazers().empty()) throw Failure(QStringLiteral("There are no hazers in the rig."));
    }
    std::vector<BackdropChange> screens;
    if (body.contains("screens")) screens = backdropChanges(body.value("screens"), store);
    std::optional<EffectAsk> effect;
    if (body.value("effect").isObject()) {
        const QJsonObject o = body.value("effect").toObject();
        const auto kind = o.value("kind").isString() ? effectKind(o.value("kind").toString()) : std::nullopt;
        if (!kind) throw Failure(effectKindSentence());
        // One fixture that can move is enough; fixed ones may be among the targets.
        if (*kind == LightEffect::Kind::position &&
            std::none_of(fixtures.begin(), fixtures.end(), [&](const PatchedFixture& f) { return canMove(store.profile(f)); }))
            throw Failure(QStringLiteral("A position animation needs moving fixtures (spots, washes, beams) among the targets."));
        effect = EffectAsk{*kind, o};
    }
    // A tempo out of range is refused here, before any change, not after the look has moved.
    const std::optional<double> bpm = number(body.value("bpm"));
    if (bpm && (*bpm < 30 || *bpm > 300)) throw Failure(QStringLiteral("bpm is 30–300."));

    // Apply phase: each part through the store's own setters, as the inspector changes a look.
    QStringList applied;
    std::set<QUuid> targetIDs;
    for (const PatchedFixture& f : fixtures) targetIDs.insert(f.id);
    // No targets means no fixture part was given; an empty set must never read as the selection.
    const ShowStore::FixtureIDs ids = targetIDs;
    // Asks whether a number was given, not how large it is, so an intensity of 0 counts as given.
    // The color and gradient calls below both take this into account.
    const bool intensityGiven = number(body.value("intensity")).has_value();
    if (const auto n = number(body.value("intensity"))) {
        const double level = levelOf(*n);
        store.setSelectionIntensity(ids, level);
        applied << QStringLiteral("intensity %1%").arg(percentOf(level));
    }
    if (colour) {
        // The color text is read again because a temperature goes to the store with its kelvin
        // value, not only as RGB. kelvin answers only within 1500 to 12000, so the clamp leaves
        // its value as it is.
        const std::optional<double> k = body.value("color").isString() ? kelvin(body.value("color").toString()) : std::nullopt;
        if (k) {
            const double bounded = std::clamp(*k, 1500.0, 12000.0);
            store.setSelectionColorTemperature(ids, RGB::fromKelvin(bounded), bounded);
            applied << QStringLiteral("white %1 K").arg(qint64(*k));
        } else {
            store.applyAPIColorRaisingDark(ids, intensityGiven, *colour);
            applied << QStringLiteral("color ") + colour->hex();
        }
    }
    if (!gradient.empty()) {
        const QString word = body.value("direction").toString();
        // A direction that can't be read falls back to left to right and isn't refused.
        const ColorGradient::Direction order = direction(word).value_or(ColorGradient::Direction::leftToRight);
        store.applyGradient(GradientFill{gradient, order, ColorGradient::Style::blend}, fixtures, {}, !intensityGiven);
        QStringList hexes;
        for (const RGB& c : gradient) hexes << c.hex();
        applied << QStringLiteral("gradient ") + hexes.join(QStringLiteral("→")) + u' ' + label(order).toLower();
    }
    // Pairs each key with its FixtureState member. These three are optional doubles, while zoom,
    // focus, iris and frost further down are plain doubles, hence two tables and two setters.
    const std::pair<const char*, std::optional<double> FixtureState::*> optionalLevels[] = {
        {"white", &FixtureState::white}, {"amber", &FixtureState::amber}, {"uv", &FixtureState::uv}};
    for (const auto& [key, member] : optionalLevels) {
        if (const auto n = number(body.value(QLatin1String(key)))) {
            store.setOptionalAttributeByKeyPath(ids, member, *n);
            applied << (QLatin1String(key) == QLatin1String("uv") ? QStringLiteral("UV") : QString::fromLatin1(key)) +
                           QStringLiteral(" %1%").arg(percentOf(levelOf(*n)));
        }
    }
    if (aim) {
        // Filled in by aimSelection and used for the sentence, including its plural. The sentence
        // names only x and z, although the aim holds y as well.
        int count = 0;
        store.aimSelection(ids, *aim, {}, count);
        applied << QStringLiteral("aimed %1 mover%2 at %3, %4 m")
                       .arg(count)
                       .arg(count == 1 ? QString() : QStringLiteral("s"))
                       .arg(oneDecimalAtLeast(rounded(aim->x, 1)), oneDecimalAtLeast(rounded(aim->z, 1)));
    }
    const auto pan = number(body.value("pan"));
    const auto tilt = number(body.value("tilt"));
    // One axis is enough. The other goes to the store as an empty optional and is printed as a
    // dash.
    if (pan || tilt) {
        store.setSelectionPanTilt(ids, pan, tilt);
        // Truncates towards zero, so 45.9 prints as 45. Adding 0.0 turns the negative zero that
        // -0.4 leaves into a plain 0, which avoids "-0".
        const auto degrees = [](const std::optional<double>& v) {
            // Printed, never cast: a request's number may be far beyond any integer.
            return v ? QString::number(std::trunc(*v) + 0.0, 'f', 0) + QStringLiteral("°") : QStringLiteral("–");
        };
        applied << QStringLiteral("pan/tilt ") + degrees(pan) + u'/' + degrees(tilt);
    }
    const std::pair<const char*, double FixtureState::*> levels[] = {
        {"zoom", &FixtureState::zoom}, {"focus", &FixtureState::focus}, {"iris", &FixtureState::iris}, {"frost", &FixtureState::frost}};
    for (const auto& [key, member] : levels) {
        if (const auto n = number(body.value(QLatin1String(key)))) {
            store.setPlainAttributeByKeyPath(ids, member, *n);
            applied << QString::fromLatin1(key) + QStringLiteral(" %1%").arg(percentOf(levelOf(*n)));
        }
    }
    if (const auto n = number(body.value("strobe"))) {
        const double level = levelOf(*n);
        store.setSelectionStrobe(ids, level);
        applied << (level == 0 ? QStringLiteral("strobe off") : QStringLiteral("strobe %1%").arg(percentOf(level)));
    }
    if (body.value("gobo").isString()) {
        const QString asked = body.value("gobo").toString();
        int count = 0;
        store.applyAPIGobo(ids, asked, count);
        applied << (isOpenWord(asked.toLower()) ? QStringLiteral("gobos open") : QStringLiteral("gobo “%1” on %2").arg(asked).arg(count));
    }
    if (body.value("prism").isBool()) {
        const bool on = body.value("prism").toBool();
        store.applyAPIPrism(ids, on);
        applied << (on ? QStringLiteral("prism on") : QStringLiteral("prism off"));
    }
    // Has to come before the new effect is added: a request with both then replaces the old
    // effects, while the other order would clear the new one too. Only a literal true counts.
    if (body.value("clear_effects") == QJsonValue(true)) {
        clearEffects(store, targetIDs);
        applied << QStringLiteral("effects cleared");
    }
    if (effect) applyEffect(store, ids, *effect, applied);
    // Target and wording were settled in the check phase, so this loop only hands them on.
    for (const BackdropChange& change : screens) {
        store.setBackdrop(change.backdrop, change.target);
        applied << change.said;
    }

    if (bpm) {
        store.engine().setTempo(*bpm, BeatClock::Source::manual);
        applied << QStringLiteral("tempo %1 BPM").arg(qint64(std::trunc(*bpm)));
    }
    if (body.value("blackout").isBool()) {
        const bool on = body.value("blackout").toBool();
        store.setBlackout(on);
        applied << (on ? QStringLiteral("blackout") : QStringLiteral("blackout released"));
    }
    if (haze) {
        if (*haze > 0) {
            store.applySceneHaze(*haze);
            // Skipped when the mode is continuous already, so a request that only alters the level
            // doesn't set the mode again.
            if (store.atmosphereStatus().mode != HazeMode::continuous) store.setHazeMode(HazeMode::continuous);
            const double hours = store.show().atmosphere.autoOffHours;
            applied << QStringLiteral("haze %1%, continuous, off by itself %2 after it was turned on")
                           .arg(qint64(std::round(*haze * 100)))
                           .arg(hours == 1 ? QStringLiteral("an hour") : QString::number(hours) + QStringLiteral(" hours"));
        } else {
            store.setHazeMode(HazeMode::off);
            applied << QStringLiteral("haze off");
        }
    }
    // Reached when the keys given led to no change, for example all: true with prism as text,
    // which isn't a boolean and is passed over.
    if (!haze && applied.isEmpty())
        throw Failure(QStringLiteral("Nothing to change. Give intensity, color, gradient, aim, pan/tilt, zoom, strobe, gobo, prism, effect, clear_effects, bpm, blackout, haze or screens."));

    QJsonArray numbers;
    for (const PatchedFixture& f : fixtures) numbers.append(f.number);
    // Taken after the last change, so it holds the result of the whole request.
    const QString after = store.pushSnapshot();
    return {{"applied", QJsonArray::fromStringList(applied)}, {"fixtures", numbers}, {"snapshot_before", before}, {"snapshot_after", after}};
}

}  // namespace lumora::LumoraAPI
