/*
 * Collects a name and an address and hands them to the browser, which decides whether they make a
 * new site. The constructor builds the form and gates the "Add" button on the address alone; a
 * click and the Return key both lead to tryAdd. There, a message from the browser keeps the sheet
 * open with the reason under the fields, and no message closes it as accepted. The sheet itself
 * checks nothing beyond the address not being blank.
 */
#include "ui/subscriptions/SubscriptionAddSiteSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "media/subscriptions/SubscriptionBrowser.h"
#include "ui/kit/Palette.h"

namespace lumora {

SubscriptionAddSiteSheet::SubscriptionAddSiteSheet(SubscriptionBrowser& model, QWidget* parent)
    : QDialog(parent), browser(model) {
    setWindowTitle(QStringLiteral("Add a Site"));
    setPalette(darkPalette());
    setFixedWidth(420);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    auto* title = new QLabel(QStringLiteral("Add a Site"), this);
    QFont big = title->font();
    big.setPointSizeF(big.pointSizeF() * 1.25);
    big.setWeight(QFont::DemiBold);
    title->setFont(big);
    auto* about = new QLabel(QStringLiteral("Another place you get media from: Sermon Spice, a church's own site. It gets its "
                                            "own sign-in here, and downloads from it are filed with the page's title and "
                                            "description."),
                             this);
    about->setTextFormat(Qt::PlainText);
    about->setWordWrap(true);
    about->setForegroundRole(QPalette::PlaceholderText);
    name = new QLineEdit(this);
    name->setPlaceholderText(QStringLiteral("Name (Sermon Spice)"));
    address = new QLineEdit(this);
    address->setPlaceholderText(QStringLiteral("Address (sermonspice.com)"));
    problem = new QLabel(this);
    problem->setTextFormat(Qt::PlainText);
    problem->setWordWrap(true);
    QPalette warn = problem->palette();
    warn.setColor(QPalette::WindowText, Color::warning());
    problem->setPalette(warn);
    // Hidden, it takes no room in the column. tryAdd fills and shows it on the first refusal, and
    // a later refusal replaces its text.
    problem->hide();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    add = new QPushButton(QStringLiteral("Add"), this);
    add->setDefault(true);
    add->setEnabled(false);
    buttons->addWidget(cancel);
    buttons->addWidget(add);
    for (QWidget* w : std::initializer_list<QWidget*>{title, about, name, address, problem}) column->addWidget(w);
    column->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(add, &QPushButton::clicked, this, &SubscriptionAddSiteSheet::tryAdd);
    // Return in the address field tries even while "Add" is off: the browser says what is wrong.
    // (While it is on, Return reaches it as the default button.)
    connect(address, &QLineEdit::returnPressed, this, [this] {
        if (!add->isEnabled()) tryAdd();
    });
    connect(address, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Only spaces and tabs at the ends are dropped, and only for this test: "  ab " counts as
        // "ab" and turns the button on, three spaces count as empty and leave it off. The field
        // keeps what was typed.
        QString trimmed = text;
        while (!trimmed.isEmpty() && (trimmed.front() == u' ' || trimmed.front() == u'\t')) trimmed.remove(0, 1);
        while (!trimmed.isEmpty() && (trimmed.back() == u' ' || trimmed.back() == u'\t')) trimmed.chop(1);
        add->setEnabled(!trimmed.isEmpty());
    });
}

void SubscriptionAddSiteSheet::tryAdd() {
    // Both texts go over as typed, untrimmed, and the name may be empty, since only the address
    // gates the button.
    if (auto message = browser.addSite(name->text(), address->text())) {
        problem->setText(*message);
        problem->show();
        return;
    }
    accept();
}

}  // namespace lumora
