/*
 * Decides when two device records count as equal, and builds the display texts for devices and
 * node lists.
 */
#include "dmx/RDMDevice.h"

#include <algorithm>

#include <QStringList>

namespace lumora {

bool RDMDevice::operator==(const RDMDevice& o) const {
    // The four-iterator std::equal also compares lengths, so numbers {1, 2} and {1, 2, 3} differ
    // without reading past the shorter map.
    const auto sameNumbers = std::equal(personalities.begin(), personalities.end(), o.personalities.begin(),
                                        o.personalities.end(), [](const auto& a, const auto& b) { return a.first == b.first; });
    return uid == o.uid && node == o.node && portAddress == o.portAddress && info == o.info &&
           manufacturer == o.manufacturer && model == o.model && label == o.label && software == o.software &&
           identifying == o.identifying && problem == o.problem && sameNumbers;
}

QString RDMDevice::title() const {
    QStringList parts;
    // An absent or empty text is skipped, so a device with only a model gets no leading space.
    for (const auto* text : {&manufacturer, &model})
        if (*text && !(*text)->isEmpty()) parts << **text;
    if (!parts.isEmpty()) return parts.join(u' ');
    return info ? info->categoryName() : QStringLiteral("RDM device");
}

QString RDMNodeSummary::names(const std::vector<RDMNodeSummary>& summaries) {
    QStringList list;
    for (const auto& s : summaries) list << s.name;
    return list.join(QStringLiteral(", "));
}

}  // namespace lumora
