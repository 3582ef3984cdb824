#include "app/TerminalText.h"

namespace lumora::CLI {

QString terminalSafe(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        if (c.category() == QChar::Other_Control) c = QChar::ReplacementCharacter;
    }
    return out;
}

}  // namespace lumora::CLI
