/*
 * Keeps one edge's share as a number and shows it as text in the unit that the file's size allows.
 * Typed text goes through commit(), which stores and announces a changed share; values from
 * outside come through setShare() and setPixels(), which announce nothing.
 */
#include "ui/media/EdgeField.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/media/ClipTrimGeometry.h"

namespace lumora {

EdgeField::EdgeField(const QString& title, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    const QString muted = QStringLiteral("color: %1;").arg(Color::textSecondary().name());
    auto* name = new QLabel(title);
    name->setFont(Fonts::system(10));
    name->setStyleSheet(muted);
    column->addWidget(name);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    edit = new QLineEdit;
    edit->setAccessibleName(title);
    edit->setFixedWidth(56);
    row->addWidget(edit);
    unitLabel = new QLabel;
    unitLabel->setFont(Fonts::system(10));
    unitLabel->setStyleSheet(muted);
    row->addWidget(unitLabel);
    row->addStretch(1);
    column->addLayout(row);
    connect(edit, &QLineEdit::editingFinished, this, &EdgeField::commit);
    showShare();
}

void EdgeField::setShare(double s) {
    share = s;
    // Text being typed isn't overwritten; commit() shows the share again once editing ends.
    if (!edit->hasFocus()) showShare();
}

void EdgeField::setPixels(qint64 p) {
    pixels = p;
    // Rewritten even while typing, since the number and its unit must change together.
    showShare();
}

QString EdgeField::unit() const { return unitLabel->text(); }

void EdgeField::commit() {
    const std::optional<double> typed = cliptrim::edgeShareFromText(edit->text(), pixels);
    if (typed && *typed != share) {
        share = *typed;
        emit shareEdited(share);
    }
    // Runs for bad text and unchanged values too, and after the signal, so a share set by a
    // listener shows.
    showShare();
}

void EdgeField::showShare() {
    edit->setText(cliptrim::edgeText(share, pixels));
    unitLabel->setText(cliptrim::edgeUnit(pixels));
}

}  // namespace lumora
