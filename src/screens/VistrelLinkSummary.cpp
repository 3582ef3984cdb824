/*
 * Builds the JSON object that describes the state of the screens link. summaryJSON starts with
 * what the link knows by itself (status, place, problems) and stops there until a health report
 * has arrived. With one, it adds the report's host, version, owner and looks, the link's own
 * progress, and one outputSummary object per output. Texts taken from the health report pass
 * through vistrel::peerText before they are inserted.
 */
#include "screens/VistrelLink.h"

#include <cmath>

#include <QJsonArray>

#include "screens/ScreensProtocol.h"

namespace lumora {

namespace {

QString statusWord(VistrelLink::Status::Kind kind) {
    using K = VistrelLink::Status::Kind;
    switch (kind) {
    case K::off:
        return QStringLiteral("off");
    case K::connecting:
        return QStringLiteral("connecting");
    case K::connected:
        return QStringLiteral("connected");
    case K::needsPairing:
        return QStringLiteral("needs_pairing");
    case K::notFound:
        return QStringLiteral("not_found");
    case K::versionMismatch:
        return QStringLiteral("version_mismatch");
    }
    // Reached only with a value outside the enumerators. Having no default label lets a compiler
    // that checks enum switches point out a kind that was added without a word.
    return {};
}

}  // namespace

// The name falls back to the id when the layout has no entry for this output. The frame rate is
// rounded to one decimal: 59.94 becomes 599.4, then 599, then 59.9.
QJsonObject VistrelLink::outputSummary(const VistrelHealth::Output& output, const std::map<QString, QString>& names) {
    QJsonObject o;
    o.insert(QStringLiteral("id"), vistrel::peerText(output.id));
    const auto named = names.find(output.id);
    o.insert(QStringLiteral("name"), named != names.end() ? named->second : vistrel::peerText(output.id));
    o.insert(QStringLiteral("state"), QString::fromLatin1(json::enumToName(output.state, vistrelOutputStateNames)));
    if (output.detail) o.insert(QStringLiteral("detail"), vistrel::peerText(*output.detail));
    // A number that isn't one is left out rather than written as null.
    if (output.fps && std::isfinite(*output.fps)) o.insert(QStringLiteral("fps"), std::round(*output.fps * 10) / 10);
    return o;
}

QJsonObject VistrelLink::summaryJSON() const {
    QJsonObject s;
    s.insert(QStringLiteral("status"), statusWord(status_.kind()));
    s.insert(QStringLiteral("connected"), connected());
    s.insert(QStringLiteral("where"), QString::fromLatin1(json::enumToName(settings_.place, vistrelPlaceNames)));
    if (status_.kind() == Status::Kind::versionMismatch) s.insert(QStringLiteral("problem"), status_.text());
    // insert replaces an existing value, so when both are present problem_ wins over the version
    // mismatch text above. Swapping the two lines would change which one is reported.
    if (problem_) s.insert(QStringLiteral("problem"), *problem_);
    if (claimProblem_) s.insert(QStringLiteral("claim_refused"), *claimProblem_);
    // Everything below reads the health report, so the keys from "host" on are absent, not empty,
    // until there is one.
    if (!health_) return s;
    const VistrelHealth& h = *health_;
    s.insert(QStringLiteral("host"), vistrel::peerText(h.host));
    s.insert(QStringLiteral("version"), vistrel::peerText(h.version));
    if (const auto update = availableUpdate()) s.insert(QStringLiteral("update_available"), vistrel::peerText(update->version));
    s.insert(QStringLiteral("on_this_mac"), isLocal_);
    s.insert(QStringLiteral("layout_revision"), h.layoutRevision);
    if (h.owner)
        s.insert(QStringLiteral("runs_it"), (h.owner->app == ScreenSource::lumora ? QStringLiteral("Lumora on ") : QStringLiteral("Kestrune on ")) +
                                                vistrel::peerText(h.owner->host));
    QJsonObject looks;
    for (const auto& [key, value] : h.looks) looks.insert(vistrel::peerText(key), vistrel::peerText(value));
    s.insert(QStringLiteral("looks"), looks);
    s.insert(QStringLiteral("samples_from_picture"), samplesFlowing());
    s.insert(QStringLiteral("updates"), eventsOpen_ ? QStringLiteral("pushed") : QStringLiteral("polled"));
    if (settings_.preloadMedia) {
        // A transfer under way takes precedence, and the candidates are counted only when nothing
        // is being sent. With three candidates and no transfer the text is "3 to go"; with none it
        // is "all there".
        QString ahead;
        if (preloading_)
            ahead = QStringLiteral("sending ") + *preloading_;
        else if (const size_t n = preloadCandidates().size(); n > 0)
            ahead = QString::number(n) + QStringLiteral(" to go");
        else
            ahead = QStringLiteral("all there");
        s.insert(QStringLiteral("media_ahead_of_time"), ahead);
    }
    // Without a layout the map stays empty and the outputs are shown under their ids. emplace
    // keeps the first name if an id occurs twice.
    std::map<QString, QString> names;
    if (latestLayout_)
        for (const ScreenOutput& o : latestLayout_->outputs) names.emplace(o.id, o.name);
    QJsonArray outputs;
    for (const VistrelHealth::Output& o : h.outputs) outputs.append(outputSummary(o, names));
    s.insert(QStringLiteral("outputs"), outputs);
    s.insert(QStringLiteral("preview"), QStringLiteral("GET /screens/preview/<output id> returns that output's latest picture as a JPEG."));
    return s;
}

}  // namespace lumora
