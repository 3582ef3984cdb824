/*
 * Words the bar about own scenes that are copies of presets. A clear already made is looked for
 * first and gives its summary and undo text. Otherwise an offer is worded, but only when the store
 * names a good service day and has copies that can be cleared; failing that, the result keeps its
 * default hidden state. Nothing is kept between calls, so each build reads the store afresh.
 */
#include "ui/scenes/model/CopiesTexts.h"

#include <QStringList>

#include "store/ShowStore.h"
#include "ui/scenes/model/SceneTexts.h"

namespace lumora {

CopiesBarTexts CopiesBarTexts::build(const ShowStore& store, Date now, const ShowTimeline::TextSettings& settings) {
    CopiesBarTexts t;
    // Tested before the offer, so a clear just made is shown with its undo even if other copies
    // could be cleared. The heading, reasons and confirm texts stay empty in this state.
    if (const std::optional<CopiesCleared>& cleared = store.copiesCleared()) {
        t.state = State::cleared;
        const size_t n = cleared->removed.size();
        std::vector<QString> names;
        for (const CopiesCleared::Removed& r : cleared->removed) names.push_back(r.scene.name);
        // Number and verb change together: one removed scene gives "Cleared the copy: … The preset
        // stays.", three give "Cleared 3 copies: … The presets stay."
        t.summary = QStringLiteral("Cleared ") +
                    (n == 1 ? QStringLiteral("the copy") : QString::number(n) + QStringLiteral(" copies")) +
                    QStringLiteral(": ") + SceneTexts::quotedNameList(names) + QStringLiteral(". The preset") +
                    (n > 1 ? QStringLiteral("s") : QString()) + QStringLiteral(" stay") +
                    (n == 1 ? QStringLiteral("s") : QString()) + QStringLiteral(".");
        t.undoTooltip = QStringLiteral("Puts ") + (n == 1 ? QStringLiteral("it") : QStringLiteral("them")) +
                        QStringLiteral(" back where ") + (n == 1 ? QStringLiteral("it was") : QStringLiteral("they were"));
        return t;
    }
    const std::optional<Date> good = store.goodServiceDay(now);
    if (!good) return t;
    const std::vector<const VazarIcene*> clearable = store.clearableMirrorCopies(now);
    if (clearable.empty()) return t;
    t.state = State::offer;
    const size_t n = clearable.size();
    const bool one = n == 1;
    std::vector<QString> names;
    for (const VazarIcene* s : clearable) names.push_back(s->name);
    // The weekday is that of the good service day, which need not be the day of now.
    t.heading = ShowTimeline::weekdayText(*good, settings) + QStringLiteral(" went well on Orvane’s list");
    t.summary = (one ? QStringLiteral("One of Lumora’s own scenes is a copy of the preset")
                     : QString::number(n) + QStringLiteral(" of Lumora’s own scenes are copies of the presets")) +
                QStringLiteral(" made from ") + (one ? QStringLiteral("it") : QStringLiteral("them")) +
                QStringLiteral(" when this show first mirrored Orvane: ") + SceneTexts::quotedNameList(names) +
                QStringLiteral(".");
    // Goes through the mirror copies and explains those the store gives a keep reason for. With no
    // such reason the field stays unset, so the bar can tell this from an empty text.
    QStringList reasons;
    for (const VazarIcene* s : store.mirrorCopyScenes())
        if (const std::optional<QString> why = store.mirrorCopyKeepReason(*s))
            reasons << s->name + QStringLiteral(" stays: ") + *why + QStringLiteral(".");
    if (!reasons.isEmpty()) t.reasons = reasons.join(QLatin1Char(' '));
    t.clearTitle = one ? QStringLiteral("Clear the Copy") : QStringLiteral("Clear %1 Copies").arg(n);
    t.clearTooltip = QStringLiteral("Removes ") + (one ? QStringLiteral("that scene") : QStringLiteral("those scenes")) +
                     QStringLiteral(" from Lumora’s own. The presets stay, and so do the looks on Orvane’s scenes and "
                                    "everything else. Undo puts ") +
                     (one ? QStringLiteral("it") : QStringLiteral("them")) +
                     QStringLiteral(" back until Lumora quits.");
    t.keepTooltip = QStringLiteral("Keep them as Lumora’s own scenes. This isn’t offered again.");
    // The confirm texts belong to the offer alone and repeat the names, as the undo ends when the
    // program quits.
    t.confirmTitle = one ? QStringLiteral("Clear the copy?") : QStringLiteral("Clear %1 copies?").arg(n);
    t.confirmMessage = SceneTexts::quotedNameList(names) + (one ? QStringLiteral(" leaves") : QStringLiteral(" leave")) +
                       QStringLiteral(" Lumora’s own scenes; the presets stay. Undo puts ") +
                       (one ? QStringLiteral("it") : QStringLiteral("them")) +
                       QStringLiteral(" back until Lumora quits; after that the clear is for good.");
    return t;
}

}  // namespace lumora
