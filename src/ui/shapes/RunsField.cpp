/*
 * Keeps a list of run lengths and a line of editable text in step, with CellShape doing the
 * conversion both ways, and reports committed edits through the callback.
 */
#include "ui/shapes/RunsField.h"

#include "model/rig/CellShape.h"
#include "ui/kit/Fonts.h"

namespace lumora {

namespace {

QString runsFieldText(const std::vector<int>& runs) {
    CellShape holder;
    holder.runs = runs;
    return holder.runsText(QStringLiteral(", "));
}

}  // namespace

RunsField::RunsField(std::vector<int> runs, std::function<void(const std::vector<int>&)> set, QWidget* parent)
    : QLineEdit(parent), runs(std::move(runs)), set(std::move(set)) {
    setFont(Fonts::monospacedDigits(12.5));
    setPlaceholderText(QStringLiteral("1, 6, 12"));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setText(runsFieldText(this->runs));
    connect(this, &QLineEdit::editingFinished, this, &RunsField::commit);
}

void RunsField::setRuns(const std::vector<int>& changed) {
    runs = changed;
    // The new runs are stored even while the text is left alone, so a commit that does not read
    // falls back to them.
    if (!hasFocus()) setText(runsFieldText(runs));
}

void RunsField::commit() {
    const std::optional<std::vector<int>> read = CellShape::parseRuns(text());
    if (!read) {
        setText(runsFieldText(runs));
        return;
    }
    // Compared before runs is overwritten; Return followed by losing focus commits twice, and the
    // second finds nothing changed and stays silent.
    const bool changed = *read != runs;
    runs = *read;
    setText(runsFieldText(runs));
    if (changed && set) set(runs);
}

}  // namespace lumora
