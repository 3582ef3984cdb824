#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include "control/ApiStore.h"
#include "control/LumoraAPI.h"
#include "dmx/UptimeClock.h"
#include "engine/LightingEngine.h"
#include "model/geometry/AimGeometry.h"
#include "model/rig/ChannelDef.h"
#include "model/rig/FixtureProfile.h"
#include "store/ShowStore.h"

// POST /look: a check phase that refuses before anything changes, then the changes, in a fixed
// order, on one working copy of the live look that goes to the store in one look change.
namespace lumora::LumoraAPI {
namespace {

const QStringList targetKeys{"intensity", "color", "gradient", "white", "amber", "uv", "aim", "pan", "tilt",
                             "zoom", "focus", "iris", "frost", "strobe", "gobo", "prism", "effect", "clear_effects"};

// A level: above 1 a percentage; then held to 0...1.
double levelOf(double n) { return std::clamp(n > 1 ? n / 100 : n, 0.0, 1.0); }

// Whole percent of a level already in 0...1; the hair added keeps 0.29 at 29.
int percentOf(double level) { return int(std::floor(std::clamp(level, 0.0, 1.0) * 100 + 1e-9)); }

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

bool isOpenWord(const QString& lower) {
    return lower == QLatin1String("open") || lower == QLatin1String("none") || lower == QLatin1String("off") ||
           lower == QLatin1String("no gobo");
}

bool canMove(const FixtureProfile* profile) {
    return profile && (profile->physical.panRange > 0 || profile->physical.tiltRange > 0);
}

// The coarse channels of the fixture's mode with the function, in slot order: the fixtures a gobo
// or prism part takes into the request's look.
std::vector<const ChannelDef*> channelsOf(const FixtureProfile* profile, const PatchedFixture& fixture, ChannelFunction function) {
    std::vector<const ChannelDef*> found;
    if (!profile) return found;
    const FixtureProfile::ModeDef* mode = profile->mode(fixture.mode);
    if (!mode) return found;
    for (const auto& slot : mode->channels) {
        if (!slot) continue;
        const auto channel = profile->channels.find(*slot);
        if (channel == profile->channels.end()) continue;
        if (channel->second.function == function && !channel->second.fineOf) found.push_back(&channel->second);
    }
    return found;
}

struct EffectAsk {
    LightEffect::Kind kind;
    QJsonObject object;
};

// The look the request works on: a copy of the live look (the store holds edits there while a
// request runs), given to the store in one look change. The place to switch to the store's own
// look-editing setters once it has them.
class LookDraft {
public:
    explicit LookDraft(ShowStore& store) : store_(store), look_(store.currentLook()) {}

    FixtureState& state(const QUuid& id) {
        auto found = look_.states.find(id);
        if (found == look_.states.end()) found = look_.states.emplace(id, store_.state(id)).first;
        touched_ = true;
        return found->second;
    }
    LookState& look() {
        touched_ = true;
        return look_;
    }
    const LookState& peek() const { return look_; }

    void commit() {
        if (!touched_) return;
        store_.setLook(look_);
        store_.lookChanged(false, true, false);
    }

private:
    ShowStore& store_;
    LookState look_;
    bool touched_ = false;
};

// The request's fade for every change it makes, cleared however the request ends.
struct FadeOverride {
    ShowStore& store;
    explicit FadeOverride(ShowStore& s, double fade) : store(s) { store.setFadeOverride(fade); }
    ~FadeOverride() { store.setFadeOverride(std::nullopt); }
};

const QString effectKindSentence() {
    QStringList kinds, patterns;
    for (const auto& entry : LightEffect::kindNames) kinds << QString::fromLatin1(entry.name);
    for (const auto& entry : positionPatternNames) patterns << QString::fromLatin1(entry.name);
    return QStringLiteral("effect.kind is one of ") + kinds.join(QStringLiteral(", ")) +
           QStringLiteral(" (a position animation's pattern: ") + patterns.join(QStringLiteral(", ")) + QStringLiteral(").");
}

void applyEffect(ShowStore& store, LookDraft& draft, const std::vector<PatchedFixture>& targets, const EffectAsk& ask,
                 QStringList& applied) {
    const ShowFile& show = store.show();
    std::vector<PatchedFixture> sorted = targets;
    std::stable_sort(sorted.begin(), sorted.end(), [](const PatchedFixture& a, const PatchedFixture& b) {
        return a.position.x != b.position.x ? a.position.x < b.position.x : a.number < b.number;
    });
    LightEffect effect;
    effect.id = QUuid::createUuid();
    effect.kind = ask.kind;
    effect.enabled = true;
    effect.beats = 1, effect.spread = 1, effect.depth = 1, effect.waveform = LightEffect::Waveform::sine;
    using K = LightEffect::Kind;
    switch (ask.kind) {
    case K::dimmer: effect.spread = 0, effect.waveform = LightEffect::Waveform::ramp; break;
    case K::colorStep: effect.spread = 0, effect.colors = {{1, 0, 0}, {0, 0, 1}, {1, 0, 1}}; break;
    case K::colorFade: effect.beats = 8, effect.colors = {{1, 0, 0.4}, {0.2, 0, 1}, {0, 0.8, 1}}; break;
    case K::rainbow: effect.beats = 16; break;
    case K::strobeHit: effect.spread = 0; break;
    case K::circle: effect.beats = 4, effect.depth = 20; break;
    case K::panSweep:
    case K::tiltSweep: effect.beats = 4, effect.depth = 30; break;
    case K::position: effect.beats = 8; break;
    }
    std::map<QUuid, PanTiltBox> boxes;
    for (const PatchedFixture& f : sorted) {
        const auto profile = show.profiles.find(f.profileID);
        if (ask.kind == K::position) {
            if (profile == show.profiles.end() || !canMove(&profile->second)) continue;
            const double hp = profile->second.physical.panRange / 2, ht = profile->second.physical.tiltRange / 2;
            const FixtureState& s = draft.state(f.id);
            const double p = std::clamp(s.pan, -hp, hp), t = std::clamp(s.tilt, -ht, ht);
            boxes[f.id] = PanTiltBox{std::max(p - 25, -hp), std::min(p + 25, hp), std::max(t - 15, -ht), std::min(t + 15, ht)};
        }
        effect.fixtureIDs.push_back(f.id);
    }
    if (effect.fixtureIDs.empty()) return;
    if (ask.kind == K::position) effect.pattern = PositionPattern::circle, effect.boxes = boxes;
    // A new effect brings its dark fixtures up, as adding one by hand does.
    for (const QUuid& id : effect.fixtureIDs)
        if (FixtureState& s = draft.state(id); s.intensity == 0) s.intensity = 1;

    const QJsonObject& o = ask.object;
    if (const auto beats = number(o.value("beats"))) effect.beats = std::max(*beats, 0.0625);
    if (const auto spread = number(o.value("spread"))) effect.spread = levelOf(*spread);
    if (const auto depth = number(o.value("depth")))
        effect.depth = isMovement(ask.kind) ? std::clamp(*depth, 0.0, 180.0) : levelOf(*depth);
    if (o.value("waveform").isString())
        if (const auto wave = effectWaveformFromName(o.value("waveform").toString().toLower())) effect.waveform = *wave;
    if (o.value("colors").isArray()) {
        const std::vector<RGB> colours = colors(o.value("colors").toArray());
        if (!colours.empty()) effect.colors = colours;
    }
    QString word = label(ask.kind).toLower();
    if (ask.kind == K::position) {
        std::optional<PositionPattern> chosen;
        if (o.value("pattern").isString()) chosen = pattern(o.value("pattern").toString());
        if (!chosen && o.value("kind").isString()) chosen = pattern(o.value("kind").toString());
        if (chosen) effect.pattern = *chosen;
        if (o.value("reverse").isBool()) effect.reversed = o.value("reverse").toBool();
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
        const double now = store.uptime().uptime();
        double beatCount = 0;
        {
            std::lock_guard guard(store.engine().lock);
            beatCount = store.engine().clock.beats(now);
        }
        effect.fitPositionEntry(draft.peek().states, store.stageStates(effect.fixtureIDs), beatCount);
        word = label(effect.pattern.value_or(PositionPattern::circle)).toLower() + QStringLiteral(" position animation");
    }
    draft.look().effects.push_back(effect);
    applied << word + QStringLiteral(" every ") + oneDecimalAtLeast(effect.beats) + QStringLiteral(" beat") +
                   (effect.beats == 1 ? QString() : QStringLiteral("s"));
}

}  // namespace

QJsonObject applyLook(ShowStore& store, const QJsonObject& body) {
    // Check phase: nothing changes before every part has been understood.
    const auto chosen = targets(body, store.show());
    if (const QString* refusal = std::get_if<QString>(&chosen)) throw Failure(*refusal);
    const std::vector<PatchedFixture>& fixtures = std::get<std::vector<PatchedFixture>>(chosen);
    if (!body.isEmpty() && fixtures.empty()) {
        for (const QString& key : targetKeys)
            if (body.contains(key))
                throw Failure(QStringLiteral("Say which fixtures: fixtures (numbers), groups (names), kinds (par, wash, spot, beam, bar…) or all: true."));
    }
    const QString before = store.pushSnapshot();
    const double fade = std::max(0.0, number(body.value("fade")).value_or(0));
    FadeOverride override_(store, fade);

    std::optional<RGB> colour;
    if (body.contains("color")) {
        try {
            colour = color(body.value("color"));
        } catch (const Failure&) {
            throw Failure(printedForm(body.value("color")) + QStringLiteral(" isn't a color — a name (red, warm white, congo) or #rrggbb."));
        }
    }
    std::vector<RGB> gradient;
    if (body.value("gradient").isArray()) {
        const QJsonArray list = body.value("gradient").toArray();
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
        if (word == QLatin1String("off") || word == QLatin1String("none") || word == QLatin1String("stop")) haze = 0;
        else if (const auto n = number(v); n && *n >= 0) haze = std::min(*n > 1 ? *n / 100 : *n, 1.0);
        else throw Failure(QStringLiteral("haze takes a level 0…1 (every hazer, continuous) or \"off\"."));
        if (*haze > 0 && store.hazers().empty()) throw Failure(QStringLiteral("There are no hazers in the rig."));
    }
    // Backdrops come with the screens; until then a screens part is refused rather than dropped.
    if (body.contains("screens")) throw Failure(QStringLiteral("not ready"));
    std::optional<EffectAsk> effect;
    if (body.value("effect").isObject()) {
        const QJsonObject o = body.value("effect").toObject();
        const auto kind = o.value("kind").isString() ? effectKind(o.value("kind").toString()) : std::nullopt;
        if (!kind) throw Failure(effectKindSentence());
        if (*kind == LightEffect::Kind::position &&
            std::none_of(fixtures.begin(), fixtures.end(), [&](const PatchedFixture& f) { return canMove(store.profile(f)); }))
            throw Failure(QStringLiteral("A position animation needs moving fixtures (spots, washes, beams) among the targets."));
        effect = EffectAsk{*kind, o};
    }
    // A tempo out of range is refused here, before any change, not after the look has moved.
    const std::optional<double> bpm = number(body.value("bpm"));
    if (bpm && (*bpm < 30 || *bpm > 300)) throw Failure(QStringLiteral("bpm is 30–300."));

    // Apply phase.
    QStringList applied;
    LookDraft draft(store);
    const auto each = [&](auto&& change) {
        for (const PatchedFixture& f : fixtures) change(f, draft.state(f.id));
    };
    if (const auto n = number(body.value("intensity"))) {
        const double level = levelOf(*n);
        each([&](const PatchedFixture&, FixtureState& s) { s.intensity = level; });
        applied << QStringLiteral("intensity %1%").arg(percentOf(level));
    }
    if (colour) {
        const std::optional<double> k = body.value("color").isString() ? kelvin(body.value("color").toString()) : std::nullopt;
        if (k) {
            const double bounded = std::clamp(*k, 1500.0, 12000.0);
            each([&](const PatchedFixture&, FixtureState& s) {
                s.color = RGB::fromKelvin(bounded);
                s.cct = bounded;
                s.gradient.reset();
                if (s.intensity == 0) s.intensity = 1;
            });
            applied << QStringLiteral("white %1 K").arg(qint64(*k));
        } else {
            const bool intensityGiven = number(body.value("intensity")).has_value();
            each([&](const PatchedFixture&, FixtureState& s) {
                s.color = *colour;
                s.cct.reset();
                s.gradient.reset();
                if (!intensityGiven && s.intensity == 0) s.intensity = 1;
            });
            applied << QStringLiteral("color ") + colour->hex();
        }
    }
    if (!gradient.empty()) {
        const QString word = body.value("direction").toString();
        const ColorGradient::Direction order = direction(word).value_or(ColorGradient::Direction::leftToRight);
        std::vector<PatchedFixture> ordered = fixtures;
        const auto along = [order](const PatchedFixture& f) {
            switch (order) {
            case ColorGradient::Direction::frontToBack: return -f.position.z;
            case ColorGradient::Direction::bottomToTop: return f.position.y;
            default: return f.position.x;
            }
        };
        if (order != ColorGradient::Direction::selectionOrder)
            std::stable_sort(ordered.begin(), ordered.end(), [&](const auto& a, const auto& b) { return along(a) < along(b); });
        const bool intensityGiven = number(body.value("intensity")).has_value();
        for (size_t i = 0; i < ordered.size(); ++i) {
            const double at = ordered.size() > 1 ? double(i) / double(ordered.size() - 1) : 0;
            const double scaled = at * double(gradient.size() - 1);
            const size_t lo = std::min(size_t(scaled), gradient.size() - 2);
            const double x = scaled - double(lo);
            const RGB& a = gradient[lo];
            const RGB& b = gradient[lo + 1];
            FixtureState& s = draft.state(ordered[i].id);
            s.color = RGB{a.r + (b.r - a.r) * x, a.g + (b.g - a.g) * x, a.b + (b.b - a.b) * x};
            s.cct.reset();
            if (!intensityGiven && s.intensity == 0) s.intensity = 1;
        }
        QStringList hexes;
        for (const RGB& c : gradient) hexes << c.hex();
        applied << QStringLiteral("gradient ") + hexes.join(QStringLiteral("→")) + u' ' + label(order).toLower();
    }
    const std::pair<const char*, std::optional<double> FixtureState::*> optionalLevels[] = {
        {"white", &FixtureState::white}, {"amber", &FixtureState::amber}, {"uv", &FixtureState::uv}};
    for (const auto& [key, member] : optionalLevels) {
        if (const auto n = number(body.value(QLatin1String(key)))) {
            const double level = levelOf(*n);
            each([&, member = member](const PatchedFixture&, FixtureState& s) { s.*member = level; });
            applied << (QLatin1String(key) == QLatin1String("uv") ? QStringLiteral("UV") : QString::fromLatin1(key)) +
                           QStringLiteral(" %1%").arg(percentOf(level));
        }
    }
    if (aim) {
        int count = 0;
        for (const PatchedFixture& f : fixtures) {
            const FixtureProfile* profile = store.profile(f);
            if (!canMove(profile)) continue;
            FixtureState& s = draft.state(f.id);
            if (const auto pt = panTiltToward(f, *aim, profile->physical, s.pan, s.tilt)) {
                s.pan = pt->pan;
                s.tilt = pt->tilt;
                ++count;
            }
        }
        applied << QStringLiteral("aimed %1 mover%2 at %3, %4 m")
                       .arg(count)
                       .arg(count == 1 ? QString() : QStringLiteral("s"))
                       .arg(oneDecimalAtLeast(rounded(aim->x, 1)), oneDecimalAtLeast(rounded(aim->z, 1)));
    }
    const auto pan = number(body.value("pan"));
    const auto tilt = number(body.value("tilt"));
    if (pan || tilt) {
        for (const PatchedFixture& f : fixtures) {
            const FixtureProfile* profile = store.profile(f);
            if (!canMove(profile)) continue;
            FixtureState& s = draft.state(f.id);
            const double hp = profile->physical.panRange / 2, ht = profile->physical.tiltRange / 2;
            if (pan) s.pan = std::clamp(*pan, -hp, hp);
            if (tilt) s.tilt = std::clamp(*tilt, -ht, ht);
        }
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
            const double level = levelOf(*n);
            each([&, member = member](const PatchedFixture&, FixtureState& s) { s.*member = level; });
            applied << QString::fromLatin1(key) + QStringLiteral(" %1%").arg(percentOf(level));
        }
    }
    if (const auto n = number(body.value("strobe"))) {
        const double level = levelOf(*n);
        each([&](const PatchedFixture&, FixtureState& s) { s.strobe = level; });
        applied << (level == 0 ? QStringLiteral("strobe off") : QStringLiteral("strobe %1%").arg(percentOf(level)));
    }
    // The gobo and prism picks are the store's own, made here on the request's one working look.
    if (body.value("gobo").isString()) {
        const QString asked = body.value("gobo").toString();
        int count = 0;
        for (const PatchedFixture& f : fixtures) {
            if (channelsOf(store.profile(f), f, ChannelFunction::gobo).empty()) continue;
            if (edits::goboPick(draft.state(f.id), store.profile(f), f.mode, asked)) ++count;
        }
        applied << (isOpenWord(asked.toLower()) ? QStringLiteral("gobos open") : QStringLiteral("gobo “%1” on %2").arg(asked).arg(count));
    }
    if (body.value("prism").isBool()) {
        const bool on = body.value("prism").toBool();
        for (const PatchedFixture& f : fixtures)
            if (!channelsOf(store.profile(f), f, ChannelFunction::prism).empty()) edits::prismPick(draft.state(f.id), store.profile(f), f.mode, on);
        applied << (on ? QStringLiteral("prism on") : QStringLiteral("prism off"));
    }
    if (body.value("clear_effects") == QJsonValue(true)) {
        std::set<QUuid> ids;
        for (const PatchedFixture& f : fixtures) ids.insert(f.id);
        std::vector<LightEffect>& effects = draft.look().effects;
        for (auto it = effects.begin(); it != effects.end();) {
            if (std::none_of(it->fixtureIDs.begin(), it->fixtureIDs.end(), [&](const QUuid& id) { return ids.count(id); })) {
                ++it;
                continue;
            }
            std::erase_if(it->fixtureIDs, [&](const QUuid& id) { return ids.count(id) > 0; });
            if (it->boxes)
                for (const QUuid& id : ids) it->boxes->erase(id);
            it = it->fixtureIDs.empty() ? effects.erase(it) : it + 1;
        }
        applied << QStringLiteral("effects cleared");
    }
    if (effect) applyEffect(store, draft, fixtures, *effect, applied);
    draft.commit();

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
            const std::vector<PatchedFixture> hazers = store.hazers();
            store.changeShow([&](ShowFile& show) {
                for (const PatchedFixture& h : hazers) {
                    const auto had = show.atmosphere.hazers.find(h.id);
                    const double fan = had == show.atmosphere.hazers.end() ? 0.5 : had->second.fan;
                    show.atmosphere.hazers[h.id] = HazerLevel{*haze, fan};
                }
            });
            store.pushHazers();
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
    if (!haze && applied.isEmpty())
        throw Failure(QStringLiteral("Nothing to change. Give intensity, color, gradient, aim, pan/tilt, zoom, strobe, gobo, prism, effect, clear_effects, bpm, blackout, haze or screens."));

    QJsonArray numbers;
    for (const PatchedFixture& f : fixtures) numbers.append(f.number);
    const QString after = store.pushSnapshot();
    return {{"applied", QJsonArray::fromStringList(applied)}, {"fixtures", numbers}, {"snapshot_before", before}, {"snapshot_after", after}};
}

}  // namespace lumora::LumoraAPI
