/*
 * Reads the screens part of a request into backdrop changes, and reports which outputs videos
 * fill. backdropChanges takes one object or a list and offers each entry to outputIdleChange
 * first; an entry that names no output goes to parseBackdrop instead. Nothing is applied here: the
 * changes are returned to the caller, and bad input throws Failure. The two reports at the end
 * read the live backdrops.
 */
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include "control/ApiStore.h"
#include "control/LumoraAPI.h"
#include "store/ShowStore.h"

namespace lumora::LumoraAPI {

namespace {

// Put before an output's id, this makes the canvas text of a backdrop target that means an output
// rather than a canvas.
const QString outputTargetKey = QStringLiteral("output:");

QString outputsFilledList(const ShowStore& store) {
    QStringList listed;
    for (const ScreenOutput& o : store.videoFilledOutputs()) listed << o.id + QStringLiteral(" (") + o.name + u')';
    return listed.join(QStringLiteral(", "));
}

// The id must match exactly, while the name may differ in case and outer blanks. The pointer leads
// into the layout passed in.
const ScreenOutput* outputNamed(const ScreenLayout& layout, const QString& given) {
    const QString lowered = given.trimmed().toLower();
    for (const ScreenOutput& o : layout.outputs)
        if (o.id == given || o.name.trimmed().toLower() == lowered) return &o;
    return nullptr;
}

}  // namespace

// An empty result means the entry isn't about an output and should be read as an ordinary
// backdrop. Once a text "output" is there, every problem throws.
std::optional<BackdropChange> outputIdleChange(const QJsonObject& entry, const ShowStore& store) {
    if (!entry.value("output").isString()) return std::nullopt;
    const QString given = entry.value("output").toString();
    const ScreenOutput* output = outputNamed(store.show().screens, given);
    if (!output) {
        QString sentence = QStringLiteral("There's no output \u201C") + given + QStringLiteral("\u201D.");
        if (const QString list = outputsFilledList(store); !list.isEmpty())
            sentence += QStringLiteral(" Outputs a video fills: ") + list + u'.';
        throw Failure(sentence);
    }
    const QString idle = entry.value("idle").isString() ? entry.value("idle").toString().toLower() : QString();
    BackdropChange change;
    change.target = BackdropTarget{outputTargetKey + output->id, std::nullopt};
    // The backdrop stays unset in this change, which takes the black away. It returns before the
    // check for videos, so black can also be cleared on an output that no video fills any more.
    if (idle == QLatin1String("backdrop")) {
        change.said = output->name + QStringLiteral(" between videos: the backdrop");
        return change;
    }
    if (idle != QLatin1String("black")) throw Failure(QStringLiteral("idle: black, or backdrop."));
    if (!output->isFilledWithVideo())
        throw Failure(QStringLiteral("\u201C") + output->name +
                      QStringLiteral("\u201D isn\u2019t filled by videos, so it has no picture between them: set that in "
                                     "Edit Layout \u25B8 Screens first."));
    Backdrop black;
    black.canvas = change.target.canvas;
    black.media = ScreenMedia::colorMedia({0, 0, 0, 1});
    black.opacity = 1;
    black.blend = ScreenLayer::Blend::normal;
    black.fit = ScreenFit::fill;
    change.backdrop = black;
    change.said = output->name + QStringLiteral(" between videos: black");
    return change;
}

// All or nothing: the changes are returned only when every entry could be read, since a Failure
// from one leaves the whole call.
std::vector<BackdropChange> backdropChanges(const QJsonValue& value, const ShowStore& store) {
    std::vector<QJsonObject> entries;
    if (value.isObject()) {
        entries.push_back(value.toObject());
    } else if (value.isArray() && !value.toArray().isEmpty()) {
        for (const QJsonValue& v : value.toArray()) {
            if (!v.isObject()) {
                // Emptying the list sends a mixed array to the same error as an empty one, instead
                // of using the entries read so far.
                entries.clear();
                break;
            }
            entries.push_back(v.toObject());
        }
    }
    if (entries.empty())
        throw Failure(QStringLiteral(
            "screens takes a backdrop, or a list of them: {\"canvas\": \"wall\", \"color\": \"blue\"}."));
    std::vector<BackdropChange> changes;
    changes.reserve(entries.size());
    for (const QJsonObject& entry : entries) {
        if (std::optional<BackdropChange> idle = outputIdleChange(entry, store)) changes.push_back(std::move(*idle));
        else changes.push_back(parseBackdrop(entry, store.show()));
    }
    return changes;
}

QJsonArray filledByVideosReport(const ShowStore& store) {
    QJsonArray list;
    for (const ScreenOutput& o : store.videoFilledOutputs()) {
        // Judged by the live look's backdrops, not by those of a stored scene.
        const bool black = ShowStore::blackBetweenVideos(o.id, store.show().live.backdrops);
        list.append(QJsonObject{{"id", o.id},
                                {"name", o.name},
                                {"between_videos", black ? QStringLiteral("black") : QStringLiteral("backdrop")}});
    }
    return list;
}

QJsonArray blackUnusedReport(const ShowStore& store) {
    QJsonArray list;
    for (const ScreenOutput& o : store.staleBlackOutputs(store.show().live.backdrops))
        list.append(QJsonObject{{"id", o.id}, {"name", o.name}});
    return list;
}

}  // namespace lumora::LumoraAPI
