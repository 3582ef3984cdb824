/*
 * Rewrites a scene to stand for a controller scene, and offers two text helpers: one finds the
 * type a name spells, the other flattens text for logging.
 */
#include "model/scenes/SceneAdoption.h"

#include <algorithm>

#include "model/scenes/SceneNames.h"
#include "model/scenes/SharedSceneList.h"
#include "model/scenes/VazarIcene.h"

namespace lumora {

namespace {

QString trimmedOfSpacesAndTabs(const QString& text) {
    qsizetype from = 0, to = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (from < to && blank(text[from])) ++from;
    while (to > from && blank(text[to - 1])) --to;
    return text.mid(from, to - from);
}

}  // namespace

void adopt(VazarIcene& scene, const SharedScene& shared) {
    // Copied before the name is overwritten below, since the link rule needs the old one.
    const QString old = scene.name;
    const QString oldNormal = SceneNames::normalized(old);
    // Compared in normal form, so the old name "Intro" gets no second link when "intro " is
    // already there.
    const bool linked = std::ranges::any_of(scene.links, [&](const QString& l) { return SceneNames::normalized(l) == oldNormal; });
    // Adopting the same scene again adds no link, because by then the old name matches the
    // controller's.
    if (!trimmedOfSpacesAndTabs(old).isEmpty() && !SceneNames::matches(old, shared.name) && !linked) scene.links.push_back(old);
    scene.name = shared.name;
    scene.sourceID = shared.id;
    scene.lineage = shared.lineage;
    // A controller scene without a type leaves the scene's own type as it was.
    if (shared.type) scene.sceneType = shared.type;
}

std::optional<SceneType> sceneTypeFromSceneName(const QString& name) {
    const QString normal = SceneNames::normalized(name);
    for (const auto& entry : sceneTypeNames)
        if (normal == QLatin1String(entry.name) || normal == SceneNames::normalized(label(entry.value))) return entry.value;
    return std::nullopt;
}

QString loggable(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        const QChar::Category k = c.category();
        // Each such character is swapped for one blank, so the text keeps its length.
        if (k == QChar::Other_Control || k == QChar::Separator_Line || k == QChar::Separator_Paragraph ||
            k == QChar::Other_Format)
            c = u' ';
    }
    return out;
}

}  // namespace lumora
