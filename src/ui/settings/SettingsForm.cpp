/*
 * Builds the scrolling, sectioned form used in the settings. makeForm gives an owner widget its
 * scroll area and column, addSection appends panels to that column in call order, and finish ends
 * the column with a stretch, so it has to come last. The text helpers make labels of one look, and
 * the two remove functions empty a layout so that it can be filled again.
 */
#include "ui/settings/SettingsForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"

namespace lumora::settings_form {

QColor dim() { return Color::textSecondary(); }

// The owner must not have a layout yet, since one is installed here. Form holds bare pointers: the
// widgets belong to the owner and go with it.
Form makeForm(QWidget* owner) {
    auto* outer = new QVBoxLayout(owner);
    outer->setContentsMargins(0, 0, 0, 0);
    Form form;
    form.scroll = new QScrollArea(owner);
    // The body follows the viewport's width, so long labels wrap there instead of running out of
    // sight, as there is no horizontal bar.
    form.scroll->setWidgetResizable(true);
    form.scroll->setFrameShape(QFrame::NoFrame);
    form.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    form.column = new QVBoxLayout(body);
    form.column->setContentsMargins(12, 8, 12, 12);
    form.column->setSpacing(6);
    form.scroll->setWidget(body);
    outer->addWidget(form.scroll);
    return form;
}

QVBoxLayout* addSection(const Form& form, const QString& heading, QLabel** footer, const QString& footerText) {
    if (!heading.isEmpty()) {
        auto* title = new QLabel(heading);
        title->setFont(Fonts::system(13, QFont::DemiBold));
        title->setContentsMargins(4, 8, 0, 0);
        QPalette p = title->palette();
        p.setColor(QPalette::WindowText, Color::textSecondary());
        title->setPalette(p);
        form.column->addWidget(title);
    }
    auto* panel = new QFrame;
    // The style names this panel alone. QLabel is a QFrame too, so a plain QFrame rule would draw
    // a border round the labels inside.
    panel->setObjectName(QStringLiteral("settingsSection"));
    panel->setStyleSheet(QStringLiteral("QFrame#settingsSection { background: %1; border: 1px solid %2; border-radius: 8px; }")
                             .arg(Color::raised().name(), Color::hairline().name()));
    auto* rows = new QVBoxLayout(panel);
    rows->setContentsMargins(12, 10, 12, 10);
    rows->setSpacing(8);
    form.column->addWidget(panel);
    // A caller that passes a footer pointer gets a label even when the text is empty, so it can
    // fill it in later.
    if (footer || !footerText.isEmpty()) {
        QLabel* f = helpText(footerText);
        f->setContentsMargins(4, 0, 4, 4);
        form.column->addWidget(f);
        if (footer) *footer = f;
    }
    return rows;
}

void finish(const Form& form) { form.column->addStretch(1); }

QLabel* noteText(const QString& text, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(Fonts::system(13.75));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
    return label;
}

QLabel* helpText(const QString& text, QWidget* parent) {
    QLabel* label = noteText(text, dim(), parent);
    label->setFont(Fonts::system(12.5));
    return label;
}

QWidget* symbolLabel(const QString& symbol, const QString& text, const QColor& color, double size, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto* icon = new QLabel;
    // The symbol's size is cut to a whole number: words at 13.75 get a symbol at 15.
    icon->setPixmap(Icons::pixmap(symbol, color, int(size + 2)));
    row->addWidget(icon, 0, Qt::AlignTop);
    QLabel* words = noteText(text, color);
    words->setFont(Fonts::system(size));
    row->addWidget(words, 1);
    return box;
}

void removeAll(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        // Deleted on the spot, so this must not run from a signal of a widget in the layout.
        if (QWidget* w = item->widget()) delete w;
        // A nested layout is the item itself: emptied here, deleted once below.
        if (QLayout* inner = item->layout()) removeAll(inner);
        delete item;
    }
}

void removeAllLater(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            // Without a parent it is no longer found among its old parent's children while it
            // waits for deletion.
            w->setParent(nullptr);
            w->deleteLater();
        }
        if (QLayout* inner = item->layout()) removeAllLater(inner);
        delete item;
    }
}

}  // namespace lumora::settings_form
