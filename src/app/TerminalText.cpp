#include "app/TerminalText.h"

#include <QList>

namespace lumora::CLI {

namespace {

// Controls, invisible formatting (bidirectional overrides and isolates, zero-width characters,
// tags) and line or paragraph separators: each can make a line read other than it is.
bool unsafe(char32_t c) {
    switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return true;
        default:
            return false;
    }
}

}  // namespace

QString terminalSafe(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (unsafe(c))
            out += QChar::ReplacementCharacter;
        else
            out += QString::fromUcs4(&c, 1);
    }
    return out;
}

}  // namespace lumora::CLI
