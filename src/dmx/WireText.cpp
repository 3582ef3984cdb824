/*
 * Cuts, decodes, cleans and orders short texts such as names and addresses. The functions share no
 * state and leave their arguments unchanged.
 */
#include "dmx/WireText.h"

#include <algorithm>

namespace lumora::wire {

QByteArray utf8Prefix(const QString& text, qsizetype maxBytes) {
    QByteArray utf8 = text.toUtf8();
    if (utf8.size() <= maxBytes) return utf8;
    // The byte at the cut is the first one dropped. For "aé" (61 C3 A9) and a limit of 2 it is A9,
    // so the cut steps back to 1 and leaves "a". A negative limit leaves nothing.
    qsizetype cut = std::max<qsizetype>(maxBytes, 0);
    // A byte 10xxxxxx continues the character before it; cutting there would split that character.
    while (cut > 0 && (uint8_t(utf8[cut]) & 0xC0) == 0x80) --cut;
    utf8.truncate(cut);
    return utf8;
}

QString decodeUntilNul(ByteView bytes) {
    const auto end = std::find(bytes.begin(), bytes.end(), uint8_t(0));
    return QString::fromUtf8(reinterpret_cast<const char*>(bytes.data()), qsizetype(end - bytes.begin()));
}

namespace {
bool isSpaceOrTab(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }
}  // namespace

QString trimSpacesAndTabs(const QString& text) {
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isSpaceOrTab(text[from])) ++from;
    while (to > from && isSpaceOrTab(text[to - 1])) --to;
    return text.mid(from, to - from);
}

QString printable(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c.category() != QChar::Other_Control) out += c;
    return out;
}

bool naturalLess(const QString& a, const QString& b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i;
            qsizetype ej = j;
            while (ei < a.size() && a[ei].isDigit()) ++ei;
            while (ej < b.size() && b[ej].isDigit()) ++ej;
            // Compare the runs by value without converting: skip leading zeros, then length, then digits.
            qsizetype si = i;
            // Skipping stops before a run's last digit, so "000" still counts as one digit, 0.
            qsizetype sj = j;
            while (si + 1 < ei && a[si] == u'0') ++si;
            while (sj + 1 < ej && b[sj] == u'0') ++sj;
            // Without leading zeros the longer run is the larger number: 9 comes before 10.
            if (ei - si != ej - sj) return ei - si < ej - sj;
            for (qsizetype k = 0; k < ei - si; ++k)
                if (a[si + k] != b[sj + k]) return a[si + k] < b[sj + k];
            // Equal values with different zero padding still get an order, "7" before "07", so the
            // two do not tie.
            if (ei - i != ej - j) return ei - i < ej - j;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j]) return a[i] < b[j];
        ++i;
        ++j;
    }
    // One text has run out: the shorter comes first, and equal texts give false, as sorting
    // requires.
    return a.size() - i < b.size() - j;
}

}  // namespace lumora::wire
