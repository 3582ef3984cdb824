/*
 * Keeps the controller's scene list in the settings between runs and takes in new lists as they
 * arrive. receiveOrvaneList updates the store's state, writes the list and its time when there is
 * a show file, then mirrors it into the show. restoreOrvaneList reads it back, preferring the
 * current format to the older rows. A restored list reaches the show through firstMirror, which
 * has a condition of its own.
 */
#include <QDateTime>
#include <QTimeZone>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "model/show/SettingsStore.h"
#include "store/ShowStore.h"

namespace lumora {

namespace {

const QString listKey = QStringLiteral("orvaneSceneList");
const QString listAtKey = QStringLiteral("orvaneSceneListAt");
const QString rowsKey = QStringLiteral("orvaneScenes");

// Date counts seconds from its own epoch; adding unixAt2001 gives Unix seconds, and the factor
// 1000 gives milliseconds. restoreOrvaneList does the reverse.
QDateTime asDateTime(Date at) { return QDateTime::fromMSecsSinceEpoch(qint64((at.seconds + Date::unixAt2001) * 1000), QTimeZone::utc()); }

// The older kept rows: strict, so one bad row makes the whole array unreadable.
std::optional<std::vector<SharedSceneList::LegacyRow>> keptRows(const QByteArray& data) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray()) return std::nullopt;
    std::vector<SharedSceneList::LegacyRow> rows;
    // Returns false just for a value of the wrong type. A missing or null one is accepted and
    // leaves the field unset.
    const auto optionalText = [](const QJsonObject& o, const char* key, std::optional<QString>& into) {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull()) return true;
        if (!v.isString()) return false;
        into = v.toString();
        return true;
    };
    for (const QJsonValue& element : doc.array()) {
        if (!element.isObject()) return std::nullopt;
        const QJsonObject o = element.toObject();
        SharedSceneList::LegacyRow row;
        const QJsonValue name = o.value(QLatin1String("name"));
        if (!name.isString()) return std::nullopt;
        row.name = name.toString();
        if (!optionalText(o, "id", row.id) || !optionalText(o, "parentID", row.parentID) ||
            !optionalText(o, "type", row.type))
            return std::nullopt;
        const QJsonValue bpm = o.value(QLatin1String("bpm"));
        if (bpm.isDouble())
            row.bpm = bpm.toDouble();
        else if (!bpm.isUndefined() && !bpm.isNull())
            return std::nullopt;
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

OrvaneListService::Restored OrvaneListService::restoreOrvaneList(const SettingsStore& defaults) const {
    return ShowStore::restoreOrvaneList(defaults);
}

// mirroredOrvaneSince is set by the first mirrorOrvaneList run, so a show that has not been
// through one stays as it is here.
void OrvaneListService::firstMirror(ShowStore& store, const SharedSceneList& list, Date at) {
    // The kept list is the user's, maybe from another show: it only goes into a show that has
    // followed the controller before. Others wait for a list sent while they are open.
    if (store.show().mirroredOrvaneSince) store.mirrorOrvaneList(list, at);
}

// An unreadable list is no error: parse failures and exceptions from the conversion fall through
// to the older rows, and then to an empty result. The time stays unset if the stored value isn't a
// QDateTime, even when a list is found.
OrvaneListService::Restored ShowStore::restoreOrvaneList(const SettingsStore& defaults) {
    const QVariant atValue = defaults.value(listAtKey);
    std::optional<Date> at;
    if (atValue.typeId() == QMetaType::QDateTime)
        at = Date{double(atValue.toDateTime().toMSecsSinceEpoch()) / 1000 - Date::unixAt2001};

    if (const QVariant data = defaults.value(listKey); data.isValid()) {
        const QJsonDocument doc = QJsonDocument::fromJson(data.toByteArray());
        if (doc.isObject()) {
            try {
                return {sharedSceneListFromJson(doc.object()), at};
            } catch (const std::exception&) {
            }
        }
    }
    // An empty array of rows counts as nothing kept, so the result has neither list nor time.
    if (const QVariant rows = defaults.value(rowsKey); rows.isValid())
        if (const auto read = keptRows(rows.toByteArray()); read && !read->empty())
            return {SharedSceneList::fromLegacyRows(*read), at};
    return {};
}

// The list is held in the store before mirroring starts. Without a show file the settings stay
// untouched, but the show is still mirrored.
void ShowStore::receiveOrvaneList(const SharedSceneList& list, Date at) {
    setOrvaneHeardAt(at);
    setOrvaneListAt(at);
    setOrvaneList(list);
    if (hasShowFile()) {
        // QJsonDocument writes an object's keys sorted.
        settings().setValue(listKey, QJsonDocument(toJson(list)).toJson(QJsonDocument::Compact));
        settings().setValue(listAtKey, asDateTime(at));
    }
    mirrorOrvaneList(list, at);
}

// A list that was received but has no scenes counts as having none.
bool ShowStore::hasOrvaneList() const { return orvaneList_ && !orvaneList_->scenes.empty(); }

QStringList ShowStore::orvaneSceneNames() const {
    QStringList names;
    if (orvaneList_)
        for (const SharedScene& s : orvaneList_->scenes) names << s.name;
    return names;
}

}  // namespace lumora
