/*
 * Describes an output's feed in plain sentences for display, collecting those that apply and
 * joining them with spaces. The last one is added for every output, so the text is never empty.
 */
#include "model/screens/ScreenLayout.h"

namespace lumora {

namespace {

QString partWords(ScreenPart part) {
    switch (part) {
    case ScreenPart::backdrop: return QStringLiteral("the backdrop");
    case ScreenPart::words: return QStringLiteral("Kestrune’s words");
    case ScreenPart::lowerThirds: return QStringLiteral("the lower thirds");
    }
    return {};
}

}  // namespace

QString ScreenOutput::feedSummary() const {
    QStringList sentences;
    // No feed and an empty list both leave nothing out, so neither gets this sentence. Backdrop
    // and lower thirds give "Leaves out the backdrop, the lower thirds."
    if (feed && !feed->leaveOut.empty()) {
        QStringList parts;
        for (ScreenPart part : feed->leaveOut) parts.push_back(partWords(part));
        sentences.push_back(QStringLiteral("Leaves out ") + parts.join(QStringLiteral(", ")) + u'.');
    }
    if (isFilledWithVideo())
        sentences.push_back(QStringLiteral("Between videos it shows its slices, or black where the look says so (the inspector’s Screens card)."));
    sentences.push_back(QStringLiteral(
        "Changes go out as they’re made, as every layout change does. Vistrel 0.1.0 carries everything whatever this says."));
    return sentences.join(u' ');
}

}  // namespace lumora
