#pragma once

#include <vector>

#include <QString>
#include <QStringList>

#include "model/screens/ScreenLayout.h"

namespace lumora {

// One thing that keeps a screens layout from working as drawn: a sentence for the operator, tied
// to the canvas, area, output, slice or input it is about. A result, never an error.
struct ScreenProblem {
    struct Subject {
        enum class Kind { canvas, area, output, slice, input };

        Kind kind = Kind::canvas;
        QString id;     // canvas, output or input id; for an area its canvas, for a slice its output
        QString area;   // an area's id
        int index = 0;  // a slice's place in its output's slices, from 0

        static Subject ofCanvas(QString id) { return {Kind::canvas, std::move(id), {}, 0}; }
        static Subject ofArea(QString canvas, QString area) { return {Kind::area, std::move(canvas), std::move(area), 0}; }
        static Subject ofOutput(QString id) { return {Kind::output, std::move(id), {}, 0}; }
        static Subject ofSlice(QString output, int index) { return {Kind::slice, std::move(output), {}, index}; }
        static Subject ofInput(QString id) { return {Kind::input, std::move(id), {}, 0}; }

        bool operator==(const Subject&) const = default;
    };

    Subject subject;
    QString message;

    bool operator==(const ScreenProblem&) const = default;

    // The identity in lists: the subject written out, "|", the message.
    QString id() const;
};

// Every id that occurs more than once, each once, in the order of its second occurrence; empty
// ids never count.
QStringList repeatedIDs(const QStringList& ids);

}  // namespace lumora
