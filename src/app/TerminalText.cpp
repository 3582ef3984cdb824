#include "app/TerminalText.h"

#include "dmx/WireText.h"

namespace lumora::CLI {

namespace {

// Invisible formatting and line or paragraph separators: each can make a line read other than it is.
bool reordersOrBreaks(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph: return true;
    default: return false;
    }
}

}  // namespace

QString terminalSafe(const QString& text) {
    const QString printable = wire::printable(text);
    QString out;
    out.reserve(printable.size());
    for (const char32_t c : printable.toUcs4())
        if (!reordersOrBreaks(c)) out += QString::fromUcs4(&c, 1);
    return out;
}

}  // namespace lumora::CLI
