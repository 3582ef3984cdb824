/*
 * Builds the wording of a trim: trimSummary joins the times, the length and the fades, using
 * trimTimeText for positions and trimLengthText for durations. Those two give a dash for values
 * they cannot print, so a bad number still leaves a readable summary.
 */
#include "ui/media/ClipTrimTexts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <QStringList>

#include "model/core/Numbers.h"

namespace lumora::cliptrim {

namespace {

// Past this many tenths (about 68 years) a time no longer fits the text's integers.
constexpr int64_t mostTenths = int64_t(1) << 40;

// With only a fade-out the clause reads ", out 2 s"; with both, ", fading in 1 s and out 2 s".
// Without fades it is empty, so trimSummary appends it unchecked.
QString fadesClause(const ScreenVideoTrim& trim) {
    QStringList parts;
    if (trim.fadeIn > 0) parts << QStringLiteral("fading in ") + trimLengthText(trim.fadeIn);
    if (trim.fadeOut > 0) parts << QStringLiteral("out ") + trimLengthText(trim.fadeOut);
    return parts.isEmpty() ? QString() : QStringLiteral(", ") + parts.join(QStringLiteral(" and "));
}

}  // namespace

QString trimTimeText(double seconds) {
    // Rounds to tenths before splitting, so a carry reaches the minutes: 59.96 gives 600 tenths
    // and reads 1:00.0. Negative times count as 0.
    const std::optional<int64_t> x = num::roundedInt(std::max(seconds, 0.0) * 10, 0, mostTenths);
    if (!x || std::isnan(seconds)) return QStringLiteral("—");
    const int64_t minutes = *x / 600;
    return QString::asprintf("%lld:%02lld.%lld", qlonglong(minutes), qlonglong(*x / 10 - 60 * minutes),
                             qlonglong(*x % 10));
}

QString trimLengthText(double seconds) {
    if (!std::isfinite(seconds) || std::abs(seconds) > double(mostTenths)) return QStringLiteral("—");
    if (seconds < 60) {
        if (seconds != std::trunc(seconds)) {
            char text[48];
            std::snprintf(text, sizeof text, "%.1f s", seconds);
            return QString::fromLatin1(text);
        }
        return QString::number(qlonglong(seconds)) + QStringLiteral(" s");
    }
    // From a minute on, the fraction is dropped: 125.9 reads "2 min 5 s".
    const auto n = qlonglong(std::trunc(seconds));
    return QString::number(n / 60) + QStringLiteral(" min ") + QString::number(n % 60) + QStringLiteral(" s");
}

QString trimSummary(const std::optional<ScreenVideoTrim>& trim, std::optional<double> duration) {
    if (!trim) return QStringLiteral("The whole file");
    if (trim->start == 0 && !trim->end) return QStringLiteral("The whole file") + fadesClause(*trim);
    QString text = trimTimeText(trim->start) + QStringLiteral(" to ");
    if (trim->end) text += trimTimeText(*trim->end);
    else if (duration) text += trimTimeText(*duration);
    else text += QStringLiteral("its end");
    if (duration) {
        // The length in brackets stops at the file's duration even if the stored end lies later,
        // and is 0 when the start lies past the end.
        const double end = trim->end ? std::min(*duration, *trim->end) : *duration;
        text += QStringLiteral(" (") + trimLengthText(std::max(end - trim->start, 0.0)) + QStringLiteral(")");
    }
    return text + fadesClause(*trim);
}

}  // namespace lumora::cliptrim
