/*
 * Trims by narrowing the view from each end, so the result still points into the caller's text.
 */
#include "model/core/Blanks.h"

namespace lumora {

bool isBlank(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

QStringView trimBlanks(QStringView text) {
    while (!text.isEmpty() && isBlank(text.front())) text = text.mid(1);
    while (!text.isEmpty() && isBlank(text.back())) text.chop(1);
    return text;
}

}  // namespace lumora
