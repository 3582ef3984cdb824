#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <vector>

#include "midi/MidiLog.h"

namespace lumora::test {

// The lines logged in the MIDI category while it lives; other categories pass on untouched.
// Main thread only.
class MidiLogLines {
public:
    MidiLogLines() : previous(qInstallMessageHandler(&take)) { current = this; }
    ~MidiLogLines() {
        qInstallMessageHandler(previous);
        current = nullptr;
    }
    MidiLogLines(const MidiLogLines&) = delete;
    MidiLogLines& operator=(const MidiLogLines&) = delete;

    std::vector<QString> lines;

private:
    static void take(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (current && context.category && QByteArray(context.category) == lcMidi().categoryName())
            current->lines.push_back(text);
        else if (current && current->previous)
            current->previous(type, context, text);
    }
    static inline MidiLogLines* current = nullptr;
    QtMessageHandler previous;
};

}  // namespace lumora::test
