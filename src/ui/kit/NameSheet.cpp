/*
 * Asks for a name in a modal dialog and hands the trimmed result to the request's callback. One
 * rule, confirmable, decides both whether the confirm button is enabled and whether confirm() goes
 * through, so Return in the field cannot pass a blank name.
 */
#include "ui/kit/NameSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/kit/WidgetKit.h"

namespace lumora {

// "  Front " gives "Front"; a text of blanks alone gives none.
std::optional<QString> NameSheetRules::confirmable(const QString& typed) {
    const QString trimmed = typed.trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}

NameSheet::NameSheet(NameRequest request, QWidget* parent) : QDialog(parent), request_(std::move(request)) {
    setWindowTitle(request_.title);
    setModal(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(Kit::text(request_.title, Fonts::system(16.25, QFont::DemiBold), Color::textPrimary(), this));
    if (request_.message) {
        auto* message = Kit::text(*request_.message, Fonts::system(13.75), Color::textSecondary(), this);
        message->setWordWrap(true);
        column->addWidget(message);
    }
    field_ = new QLineEdit(request_.name, this);
    field_->setPlaceholderText(QStringLiteral("Name"));
    column->addWidget(field_);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    confirm_ = new QPushButton(request_.action, this);
    confirm_->setDefault(true);
    row->addWidget(cancel_);
    row->addWidget(confirm_);
    column->addLayout(row);
    setFixedWidth(320);
    const auto update = [this] { confirm_->setEnabled(NameSheetRules::confirmable(field_->text()).has_value()); };
    connect(field_, &QLineEdit::textChanged, this, update);
    connect(field_, &QLineEdit::returnPressed, this, &NameSheet::confirm);
    connect(confirm_, &QPushButton::clicked, this, &NameSheet::confirm);
    // Escape rejects the dialog, as Cancel does: `done` is not called.
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    // The field got its first text before textChanged was connected, so the button's state is set
    // once by hand.
    update();
    // Waits for the event loop, so the focus is set after the dialog has been built; with the
    // field as context, the call lapses if the field is gone.
    QTimer::singleShot(0, field_, [f = field_] { f->setFocus(); });
}

void NameSheet::confirm() {
    const std::optional<QString> name = NameSheetRules::confirmable(field_->text());
    // Return can arrive twice, from the field and through the default button; finished_ is set
    // before the callback so `done` runs once.
    if (!name || finished_) return;
    finished_ = true;
    if (request_.done) request_.done(*name);
    accept();
}

}  // namespace lumora
