/*
 * Words one status sentence for a whole selection of lights. The cases are tried in order and the
 * first that fits returns: lights without a place on a screen, then a light whose reading still
 * needs Vistrel, then the screens and colours found. A later case can therefore rely on the
 * earlier ones being ruled out.
 */
#include "ui/media/ScreenColorStatus.h"

#include <algorithm>
#include <set>

#include "model/look/RGB.h"

namespace lumora {

namespace {

// Asks about one fixture at a time, so an empty result can only mean that this fixture has no
// point.
std::optional<ScreenSamplePoint> statusSamplePoint(const PatchedFixture& f, const std::vector<ScreenCanvas>& canvases) {
    const auto points = ScreenLayout::samplePoint({f}, canvases, 0.5, 8);
    if (points.empty()) return std::nullopt;
    return points.front();
}

}  // namespace

QString screenColorStatus(const std::vector<PatchedFixture>& selected, const std::vector<ScreenCanvas>& canvases,
                          const std::map<QUuid, ScreenColorReading>& readings, bool screensConnected) {
    // Entry i belongs to selected[i]. The loops below rely on that shared index, so a light
    // without a point still takes a slot.
    std::vector<std::optional<ScreenSamplePoint>> points;
    points.reserve(selected.size());
    for (const PatchedFixture& f : selected) points.push_back(statusSamplePoint(f, canvases));

    // Only lights set to take their colour from the screen are counted; an unset option counts as
    // off.
    size_t notPlaced = 0;
    for (size_t i = 0; i < selected.size(); ++i)
        if (selected[i].colorFromScreen.value_or(false) && !points[i]) ++notPlaced;
    // With one light selected and unplaced, the first sentence is used. One of three gives the "1
    // isn't" wording, two of three the plural with "the lights".
    if (notPlaced > 0) {
        // What to do about it: a screen takes part only once it stands in the room with the light on it.
        if (notPlaced == selected.size())
            return QStringLiteral("Not on a placed screen, so it keeps the look's colour. Place the screen in the room "
                                  "(Edit Layout \u25B8 Screens) and stand the light on it.");
        const QString hint = QStringLiteral(" Place the screen in the room (Edit Layout \u25B8 Screens) and stand %1 on it.");
        if (notPlaced == 1) return QStringLiteral("1 isn't on a placed screen and keeps the look's colour.") + hint.arg(QStringLiteral("the light"));
        return QString::number(notPlaced) + QStringLiteral(" aren't on a placed screen and keep the look's colour.") +
               hint.arg(QStringLiteral("the lights"));
    }

    // Gives null for a light without a reading, so each caller tests the pointer first.
    const auto readingOf = [&](const PatchedFixture& f) -> const ScreenColorReading* {
        const auto it = readings.find(f.id);
        return it == readings.end() ? nullptr : &it->second;
    };
    // A single waiting light decides the sentence for the whole selection, even if others already
    // have colours.
    for (const PatchedFixture& f : selected)
        if (const auto* r = readingOf(f); r && r->kind == ScreenColorReading::Kind::needsVistrel)
            return screensConnected
                       ? QStringLiteral("A picture, video or camera is there: waiting for Vistrel’s colours. Until they come, the look’s colour.")
                       : QStringLiteral("A picture, video or camera is there: Vistrel reads its colours once it’s connected. Until then, the look’s colour.");

    // Sets drop duplicates and sort by text: four lights on one screen in one colour give one name
    // and one colour, whatever the order of selection.
    std::set<QString> names;
    std::set<QString> colours;
    bool fromPicture = false;
    for (size_t i = 0; i < selected.size(); ++i) {
        if (points[i])
            for (const ScreenCanvas& c : canvases)
                if (c.id == points[i]->canvas) {
                    names.insert(c.name);
                    break;
                }
        if (const auto* r = readingOf(selected[i])) {
            // A reading may hold no colour, in which case it adds nothing to the list. One reading
            // from Vistrel is enough to credit the picture for the whole sentence.
            if (const auto rgb = r->rgb()) colours.insert(rgb->hex());
            fromPicture = fromPicture || r->kind == ScreenColorReading::Kind::fromVistrel;
        }
    }
    const QString where = QStringList(names.begin(), names.end()).join(QStringLiteral(", "));
    if (colours.empty()) return QStringLiteral("On ") + where + QStringLiteral(". No backdrop there, so the look's colour.");
    QStringList first;
    // At most three colours are listed, the first in order of their hex text: with five distinct
    // ones, the last two are left out.
    for (const QString& c : colours) {
        if (first.size() == 3) break;
        first << c;
    }
    return QStringLiteral("On ") + where + QStringLiteral(": ") + first.join(QStringLiteral(", ")) +
           (fromPicture ? QStringLiteral(", from the picture (Vistrel).") : QStringLiteral("."));
}

}  // namespace lumora
