/*
 * Makes the labels and symbols of the busking cards, empties their layouts for rebuilding, and
 * implements a row of exclusive buttons. Label colours go through the palette, while the segments
 * take theirs from a style sheet. In the segment row the button group holds the choice, and its
 * ids are the label indices, so reading, setting and reporting a choice all use the same number.
 */
#include "ui/busking/BuskWidgets.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLayout>
#include <QPushButton>

#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/kit/Icons.h"

namespace lumora::buskview {

void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Deletion waits for the event loop, so the widget is hidden now or it would still
            // show beside its replacements.
            w->hide();
            w->deleteLater();
        }
        // An inner layout is emptied before it is deleted, because deleting a layout does not
        // delete the widgets it places.
        if (QLayout* inner = item->layout()) clearLayout(inner);
        delete item;
    }
}

QLabel* text(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setFont(font);
    setTextColor(l, color);
    return l;
}

void setTextColor(QWidget* w, const QColor& color) {
    QPalette pal = w->palette();
    // Widgets of different types draw their text from different palette roles, so all three are
    // set.
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::Text, color);
    pal.setColor(QPalette::ButtonText, color);
    w->setPalette(pal);
}

QLabel* symbol(const QString& name, const QColor& color, int size, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setPixmap(Icons::pixmap(name, color, size));
    l->setFixedSize(size, size);
    return l;
}

QLabel* label(const QString& text, double size, const QColor& color, QWidget* parent, bool wraps, QFont::Weight weight) {
    // The parameter hides the function of the same name, hence the qualified call.
    QLabel* l = buskview::text(text, Fonts::system(size, weight), color, parent);
    l->setWordWrap(wraps);
    return l;
}

BuskSegments::BuskSegments(const QStringList& labels, int current, QWidget* parent)
    : QWidget(parent), group(new QButtonGroup(this)), labels_(labels) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    group->setExclusive(true);
    const QString face = QStringLiteral(
        "QPushButton { background: %1; color: %2; border: 1px solid %3; padding: 3px 10px; }"
        "QPushButton:checked { background: %4; color: %5; border-color: %4; }")
                             .arg(Color::raised().name(), Color::textPrimary().name(), Color::hairline().name(),
                                  Color::accent().name(), Color::appBackground().name());
    for (int i = 0; i < labels.size(); ++i) {
        auto* b = new QPushButton(labels[i], this);
        b->setCheckable(true);
        b->setFocusPolicy(Qt::TabFocus);
        b->setStyleSheet(face);
        b->setFont(Fonts::system(13.75));
        group->addButton(b, i);
        row->addWidget(b, 1);
    }
    setCurrent(current);
    // Only clicks arrive here. A choice made through setCurrent checks the button without running
    // the callback, so a card can update the row without hearing itself.
    connect(group, &QButtonGroup::idClicked, this, [this](int id) {
        if (picked) picked(id);
    });
}

// Gives -1 while no segment is checked.
int BuskSegments::current() const { return group->checkedId(); }

void BuskSegments::setCurrent(int index) {
    // An index without a button is ignored and the earlier choice stays.
    if (QAbstractButton* b = group->button(index)) b->setChecked(true);
}

QAbstractButton* BuskSegments::segment(int index) const { return group->button(index); }

}  // namespace lumora::buskview
