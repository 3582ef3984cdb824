/*
 * Builds a popup that lists the browser's downloads, with notes above the list. Each refresh
 * updates the notes in place, throws the old rows away and lets makeRow compose new ones from the
 * downloads' current state. The browser's signals call refresh directly, while a download's own
 * change signal goes through refreshSoon, which folds many into one queued refresh. The row
 * buttons act on the browser, the download or the file manager and leave the rows alone, so what
 * they change shows at the next refresh.
 */
#include "ui/subscriptions/SubscriptionDownloadsPanel.h"

#include <algorithm>
#include <utility>

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "media/subscriptions/SubscriptionBrowser.h"
#include "media/web/SubscriptionReveal.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/kit/PlainText.h"
#include "ui/kit/Spinner.h"
#include "ui/subscriptions/SubscriptionDownloadsButton.h"
#include "ui/subscriptions/SubscriptionViewTexts.h"
#include "ui/subscriptions/folders/SubscriptionDownloadFolderSetting.h"

namespace lumora {

namespace {

// Makes one wrapping label, in the secondary colour when none is given and at 85% of the label's
// default size when small. The parent owns it, so callers only place it in a layout.
QLabel* line(const QString& text, QWidget* parent, std::optional<QColor> color = std::nullopt, bool small = true) {
    auto* l = new QLabel(parent);
    // Names and sentences from the sites show as written, never as markup.
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setWordWrap(true);
    if (small) {
        QFont f = l->font();
        f.setPointSizeF(f.pointSizeF() * 0.85);
        l->setFont(f);
    }
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color.value_or(Color::textSecondary()));
    l->setPalette(p);
    return l;
}

// The switch has no default, so a compiler that checks enum switches can point out a kind added
// later; the empty string after it covers values outside the enum.
QString stateSymbol(SubscriptionDownloadState::Kind k) {
    using K = SubscriptionDownloadState::Kind;
    switch (k) {
    case K::starting:
    case K::downloading: return QStringLiteral("arrow.down.circle");
    case K::filing: return QStringLiteral("hourglass");
    case K::finished: return QStringLiteral("checkmark.circle.fill");
    case K::failed: return QStringLiteral("exclamationmark.triangle.fill");
    case K::cancelled: return QStringLiteral("stop.circle");
    }
    return {};
}

// The kinds not named here, starting, downloading and filing, share the accent colour.
QColor stateColor(SubscriptionDownloadState::Kind k) {
    using K = SubscriptionDownloadState::Kind;
    if (k == K::finished) return Color::ok();
    if (k == K::failed) return Color::warning();
    if (k == K::cancelled) return Color::textSecondary();
    return Color::accent();
}

}  // namespace

SubscriptionDownloadsPanel::SubscriptionDownloadsPanel(SubscriptionBrowser& model, QWidget* parent)
    : QFrame(parent, Qt::Popup), browser(model) {
    setPalette(darkPalette());
    setAutoFillBackground(true);
    setFrameShape(QFrame::StyledPanel);
    setFixedWidth(460);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(this);
    title->setTextFormat(Qt::PlainText);
    title->setText(QStringLiteral("Downloads"));
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    clear = new QPushButton(QStringLiteral("Clear Finished"), this);
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(clear);
    column->addLayout(header);
    filing = line(QString(), this);
    away = line(QString(), this, Color::warning());
    notes = new SubscriptionDestinationNoteView(browser, this);
    empty = line(QStringLiteral("Nothing yet."), this, std::nullopt, false);
    for (QWidget* w : std::initializer_list<QWidget*>{filing, away, notes, empty}) column->addWidget(w);
    scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMinimumHeight(60);
    scroll->setMaximumHeight(420);
    rows = new QWidget(scroll);
    rowsLayout = new QVBoxLayout(rows);
    rowsLayout->setContentsMargins(0, 0, 0, 0);
    rowsLayout->setSpacing(6);
    scroll->setWidget(rows);
    column->addWidget(scroll);

    connect(clear, &QPushButton::clicked, this, [this] { this->browser.clearFinished(); });
    // The braced list needs entries of one pointer type, so a signal with different parameters has
    // to be connected on its own.
    for (auto signal : {&SubscriptionBrowser::downloadsChanged, &SubscriptionBrowser::foldersRevisionChanged,
                        &SubscriptionBrowser::useOutcomesChanged, &SubscriptionBrowser::usingFilesChanged})
        connect(&browser, signal, this, &SubscriptionDownloadsPanel::refresh);
    // Comes last because refresh writes to the labels, the scroll area and the row layout made
    // above.
    refresh();
}

// Posts one refresh to the event loop; calls made before it runs find the flag already set and
// return.
void SubscriptionDownloadsPanel::refreshSoon() {
    // A burst of byte counts redraws once.
    if (std::exchange(refreshQueued, true)) return;
    // With the panel as context, the call is dropped if the panel is destroyed first. The flag is
    // cleared before refresh runs, so a change signalled during the rebuild queues another one
    // instead of being lost.
    QMetaObject::invokeMethod(this, [this] {
        refreshQueued = false;
        refresh();
    }, Qt::QueuedConnection);
}

// Finds the row by the download's address; null when the download was not in the list at the last
// refresh.
QWidget* SubscriptionDownloadsPanel::row(const SubscriptionDownload& download) const {
    const auto it = shown.find(&download);
    return it == shown.end() ? nullptr : it->second;
}

// Rows are rebuilt rather than patched because the state decides which widgets a row has: a
// spinner or an icon, a progress bar, and which buttons.
void SubscriptionDownloadsPanel::refresh() {
    const auto& list = browser.downloads();
    // Offered as soon as one download is no longer active; an empty list hides it too.
    clear->setVisible(std::any_of(list.begin(), list.end(), [](const auto& d) { return !d->state().isActive(); }));
    filing->setText(SubscriptionViewTexts::filingSentence(browser));
    const auto awayNote = browser.destinationNote();
    away->setVisible(awayNote.has_value());
    away->setText(awayNote.value_or(QString()));
    notes->refresh();
    empty->setVisible(list.empty());

    // Old rows leave the list at once; deleting them waits for the event loop.
    for (auto& [d, w] : shown) {
        w->hide();
        rowsLayout->removeWidget(w);
        // A click on a button in this row may have led here through a browser signal, and deleting
        // the button while it is still emitting would crash. Hiding the row first keeps it from
        // lying over the new ones until then.
        w->deleteLater();
    }
    // The keys are plain pointers that keep no download alive, so the map is emptied and filled
    // again from the current list.
    shown.clear();
    for (const auto& d : list) {
        QWidget* w = makeRow(d);
        rowsLayout->addWidget(w);
        // Shown now, not on the next turn, so the list measures it at once.
        w->show();
        // A row never squeezes below what its wrapped lines need at the list's width: the list
        // scrolls instead.
        const int across = width() - 24 - scroll->verticalScrollBar()->sizeHint().width();
        // The 24 is the column's two side margins of 12. The scroll bar's width is taken off
        // whether or not the bar shows, so the height holds for the narrower case: with a bar 14
        // wide, 460 - 24 - 14 leaves 422 for wrapping.
        w->setMinimumHeight(std::max(w->minimumSizeHint().height(), w->heightForWidth(across)));
        shown[d.get()] = w;
        // The row is the connection's context: it ends with the row.
        connect(d.get(), &SubscriptionDownload::changed, w, [this] { refreshSoon(); });
    }
    // As tall as the rows, between 60 and 420 points; the open popover grows with them.
    scroll->setVisible(!list.empty());
    // Lays the new rows out now; otherwise the size hint read next could still be the one from
    // before the rebuild.
    rowsLayout->activate();
    // Rows needing 250 get 250; rows needing 900 get 420 and the rest scrolls. The same limits are
    // set on the scroll area in the constructor, so change both together.
    scroll->setMinimumHeight(std::clamp(rows->sizeHint().height(), 60, 420));
    if (isVisible()) adjustSize();
}

// Composes a row of three columns: the state mark, a stack of text lines, and the buttons. The row
// is a snapshot, so a state change needs a new row. The cancel, resume and remove handlers hold
// the shared pointer, which keeps the download alive for as long as their buttons exist.
QWidget* SubscriptionDownloadsPanel::makeRow(const std::shared_ptr<SubscriptionDownload>& d) {
    using K = SubscriptionDownloadState::Kind;
    auto* w = new QFrame(rows);
    w->setObjectName(QStringLiteral("downloadRow"));
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, Color::withOpacity(Color::textSecondary(), 0.08));
    w->setPalette(p);
    auto* rowLayout = new QHBoxLayout(w);
    rowLayout->setContentsMargins(8, 8, 8, 8);
    rowLayout->setSpacing(8);
    if (d->state().kind == K::filing) {
        // How long filing takes is not known: it turns until it is done.
        auto* spinner = new Spinner(Spinner::small, w);
        spinner->setObjectName(QStringLiteral("filingSpinner"));
        rowLayout->addWidget(spinner, 0, Qt::AlignTop | Qt::AlignHCenter);
    } else {
        auto* icon = new QLabel(w);
        icon->setPixmap(Icons::pixmap(stateSymbol(d->state().kind), stateColor(d->state().kind), 18));
        icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
        icon->setFixedWidth(18);
        rowLayout->addWidget(icon, 0, Qt::AlignTop);
    }

    auto* text = new QVBoxLayout;
    text->setSpacing(3);
    text->addWidget(line(outsideName(d->name(), 200), w, Color::textPrimary(), false));
    text->addWidget(line(outsideName(SubscriptionViewTexts::subtitle(*d), 300), w));
    // The download's own variant wins and the one in its details is the fallback, the same order
    // subtitle() uses, so the two lines speak of the same version.
    const auto& v = d->variant() ? d->variant() : (d->details() ? d->details()->variant : std::nullopt);
    if (auto fills = browser.variantLabel(v); fills && !fills->isEmpty())
        text->addWidget(line(fills->left(1).toUpper() + fills->mid(1), w, Color::ok()));
    if (d->standInNote()) text->addWidget(line(*d->standInNote(), w, Color::warning()));
    const K k = d->state().kind;
    if (k == K::starting || k == K::downloading) {
        auto* bar = new QProgressBar(w);
        bar->setTextVisible(false);
        bar->setFixedHeight(6);
        // Half the bytes set 500 of 1000, finer steps than whole percents. Without a usable size
        // the range of 0 to 0 makes Qt show a moving busy bar.
        if (auto f = SubscriptionViewTexts::rowFraction(*d)) {
            bar->setRange(0, 1000);
            bar->setValue(int(*f * 1000));
        } else {
            bar->setRange(0, 0);
        }
        text->addWidget(bar);
    }
    const QString state = SubscriptionViewTexts::stateLine(*d);
    if (!state.isEmpty()) {
        // A stopped download turns to the warning colour only when it states a problem; the plain
        // "Cancelled." from stateLine stays in the secondary colour.
        const bool trouble = (k == K::failed || k == K::cancelled) && d->problem();
        text->addWidget(line(outsideName(state, 400), w, trouble ? std::optional(Color::warning()) : std::nullopt));
    }
    // With nothing unpacked the note is coloured as a warning; beside unpacked items it is shown
    // as ordinary information.
    if (k == K::finished && d->state().filed && d->state().filed->note)
        text->addWidget(line(*d->state().filed->note, w,
                             d->state().filed->unpacked.isEmpty() ? std::optional(Color::warning()) : std::nullopt));

    // The use row: put the file on the screen, then its outcome with the follow-ups.
    const QStringList usable = browser.usableFiles(*d);
    // The whole use section needs both a use offered by the library and at least one usable file.
    if (browser.library().use && !usable.isEmpty()) {
        // One file in use makes the whole row busy: the use button and the follow-ups are disabled
        // until a refresh finds none of its files in use.
        const bool busy = std::any_of(usable.begin(), usable.end(), [this](const QString& f) { return browser.isUsing(f); });
        // The title in the details names the download as a whole, so it is passed along only for a
        // finished download filed without unpacked items; several items would otherwise all carry
        // the same title.
        const std::optional<QString> title =
            k == K::finished && d->state().filed && d->state().filed->unpacked.isEmpty() && d->details() ? d->details()->title
                                                                                                          : std::nullopt;
        auto* use = new QToolButton(w);
        use->setText(browser.library().use->title ? browser.library().use->title() : QStringLiteral("Use"));
        QString help = browser.library().use->help ? browser.library().use->help() : QString();
        if (usable.size() > 1) {
            help += QStringLiteral("\nIts first item; ▾ for another.");
            use->setPopupMode(QToolButton::MenuButtonPopup);
            // The button is the menu's parent because setMenu does not take ownership; this way
            // the menu goes with the row.
            auto* menu = new QMenu(use);
            for (const QString& f : usable)
                menu->addAction(menuText(QFileInfo(f).completeBaseName()), this,
                                [this, f, title] { browser.use(f, title, [](auto) {}); });
            use->setMenu(menu);
        }
        use->setToolTip(plainToolTip(help));
        use->setEnabled(!busy);
        // The file name is copied into the handler, since the list it comes from ends with this
        // call.
        connect(use, &QToolButton::clicked, this, [this, first = usable.first(), title] { browser.use(first, title, [](auto) {}); });
        auto* useLine = new QHBoxLayout;
        useLine->setSpacing(6);
        useLine->addWidget(use);
        if (busy) {
            auto* spinner = new Spinner(Spinner::small, w);
            spinner->setObjectName(QStringLiteral("useSpinner"));
            useLine->addWidget(spinner);
        }
        useLine->addStretch(1);
        text->addLayout(useLine);
        // Stops at the first usable file that has an outcome, so a row shows at most one result,
        // even when a later file has one as well.
        for (const QString& f : usable) {
            const auto outcome = browser.useOutcome(f);
            if (!outcome) continue;
            auto* result = new QHBoxLayout;
            result->setSpacing(6);
            auto* mark = new QLabel(w);
            mark->setPixmap(Icons::pixmap(outcome->ok ? QStringLiteral("checkmark.circle") : QStringLiteral("exclamationmark.triangle.fill"),
                                          outcome->ok ? Color::ok() : Color::warning(), 14));
            result->addWidget(mark, 0, Qt::AlignTop);
            QLabel* message = line(outsideName(outcome->message, 600), w, Color::textPrimary());
            message->setEnabled(!busy);
            result->addWidget(message, 1);
            // The follow-ups go on a line of their own, so the sentence keeps the row's width.
            auto* followUps = new QHBoxLayout;
            followUps->setSpacing(6);
            followUps->setContentsMargins(20, 0, 0, 0);
            // One reading of the clock serves both the settled check and the timer's delay, so the
            // two cannot disagree.
            const QDateTime moment = now();
            const bool settled = outcome->isSettled(moment);
            for (const auto& a : outcome->actions) {
                auto* b = new QPushButton(a.title, w);
                b->setToolTip(plainToolTip(a.help.value_or(a.title)));
                b->setEnabled(settled && !busy);
                connect(b, &QPushButton::clicked, this, [this, id = a.id, f] { browser.runAction(id, f, [](auto) {}); });
                followUps->addWidget(b);
            }
            followUps->addStretch(1);
            // The follow-ups turn on once the use has settled.
            if (!settled)
                QTimer::singleShot(int(SubscriptionUseOutcome::settleDelayMs - outcome->at.msecsTo(moment)) + 10, this,
                                   &SubscriptionDownloadsPanel::refresh);
            text->addLayout(result);
            text->addLayout(followUps);
            break;
        }
    }
    rowLayout->addLayout(text, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    // Cancel is offered only up to the end of the transfer; a download being filed has no such
    // button.
    if (k == K::starting || k == K::downloading) {
        auto* cancel = new QPushButton(QStringLiteral("Cancel"), w);
        connect(cancel, &QPushButton::clicked, this, [d] { d->cancel(); });
        buttons->addWidget(cancel);
    }
    if (SubscriptionViewTexts::canResume(*d)) {
        auto* resume = new QPushButton(QStringLiteral("Resume"), w);
        connect(resume, &QPushButton::clicked, this, [this, d] { browser.resume(d); });
        buttons->addWidget(resume);
    }
    if (k == K::finished && d->state().filed) {
        auto* show = new QPushButton(QStringLiteral("Show in File Manager"), w);
        // Copied so that a click shows the files as they were filed when the row was built,
        // without going back to the download. A filed pack is shown by its unpacked items,
        // anything else by its media path.
        const auto filed = *d->state().filed;
        connect(show, &QPushButton::clicked, this, [filed] {
            revealInFileManager(filed.unpacked.isEmpty() ? QStringList{filed.media} : filed.unpacked);
        });
        buttons->addWidget(show);
    }
    // An active download has no remove button; it has to stop before it can be taken out here.
    if (!d->state().isActive()) {
        auto* remove = new QToolButton(w);
        remove->setAutoRaise(true);
        remove->setIcon(QIcon(Icons::pixmap(QStringLiteral("xmark"), Color::textSecondary(), 28)));
        remove->setToolTip(SubscriptionViewTexts::removeHelp(*d));
        connect(remove, &QToolButton::clicked, this, [this, d] { browser.remove(d); });
        buttons->addWidget(remove);
    }
    rowLayout->addLayout(buttons);
    // Set afterwards because addLayout takes no alignment, and setAlignment finds the buttons only
    // once they are in the row.
    rowLayout->setAlignment(buttons, Qt::AlignTop);
    return w;
}

}  // namespace lumora
