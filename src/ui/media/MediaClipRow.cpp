/*
 * Shows one media item's summary, the button for its sheet and, when bars were found, the offer to
 * crop them. The labels that depend on the item are filled in setItem alone, which the constructor
 * calls and the store's show changes call again. The two answers only tell the store the item's
 * hash, so the offer stays until the item that comes back no longer has it.
 */
#include "ui/media/MediaClipRow.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "store/ShowStore.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/media/MediaClipSheet.h"
#include "ui/media/MediaClipTexts.h"

namespace lumora {

MediaClipRow::MediaClipRow(ShowStore& store, const MediaItem& item, SheetMaker makeSheet, QWidget* parent)
    : QWidget(parent), store(store), makeSheet(std::move(makeSheet)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    summaryLabel = new QLabel;
    summaryLabel->setTextFormat(Qt::PlainText);
    summaryLabel->setWordWrap(true);
    summaryLabel->setFont(Fonts::system(12.5));
    summaryLabel->setStyleSheet(QStringLiteral("color: %1;").arg(Color::textSecondary().name()));
    top->addWidget(summaryLabel, 1, Qt::AlignTop);
    top->addSpacing(4);
    edit = new QPushButton;
    // The summary wraps; the button keeps its whole label.
    edit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(edit, &QPushButton::clicked, this, &MediaClipRow::openSheet);
    top->addWidget(edit, 0, Qt::AlignTop);
    column->addLayout(top);

    // Mark, sentence and answers share one box, so a single call shows or hides the whole offer.
    offerBox = new QWidget;
    auto* offerColumn = new QVBoxLayout(offerBox);
    offerColumn->setContentsMargins(0, 0, 0, 0);
    offerColumn->setSpacing(4);
    auto* offerLine = new QHBoxLayout;
    offerLine->setSpacing(6);
    auto* mark = new QLabel;
    mark->setPixmap(Icons::pixmap(QStringLiteral("rectangle.dashed"), Color::warning(), 14));
    offerLine->addWidget(mark, 0, Qt::AlignTop);
    offerLabel = new QLabel;
    offerLabel->setTextFormat(Qt::PlainText);
    offerLabel->setWordWrap(true);
    offerLabel->setFont(Fonts::system(12.5));
    offerLabel->setStyleSheet(QStringLiteral("color: %1;").arg(Color::warning().name()));
    offerLine->addWidget(offerLabel, 1);
    offerColumn->addLayout(offerLine);
    auto* answers = new QHBoxLayout;
    answers->setSpacing(6);
    cropThem = new QPushButton(QStringLiteral("Crop Them"));
    cropThem->setToolTip(QStringLiteral("Crop the bars off, so the screen fits the picture inside them"));
    // The constructor's parameters hide the members of the same names, hence this->. The hash is
    // read at the click, so it is that of the item shown by then.
    connect(cropThem, &QPushButton::clicked, this, [this] { this->store.cropFoundBars(this->item.sha256); });
    answers->addWidget(cropThem);
    notNow = new QPushButton(QStringLiteral("Not Now"));
    notNow->setToolTip(QStringLiteral("Leave it as it is; it isn’t offered again for this file"));
    connect(notNow, &QPushButton::clicked, this, [this] { this->store.dismissFoundBars(this->item.sha256); });
    answers->addWidget(notNow);
    answers->addStretch(1);
    offerColumn->addLayout(answers);
    column->addWidget(offerBox);
    // Comes after the widgets above are made, since it fills them.
    setItem(item);
    // The answers change the item in the show; the row follows it there.
    connect(&store, &ShowStore::fieldChanged, this, [this](ShowStore::Field field) {
        if (field != ShowStore::Field::show) return;
        // An item that has left the show leaves the row as it was, and an equal one is skipped, so
        // other edits to the show don't set the labels again.
        if (const std::optional<MediaItem> now = this->store.mediaItem(this->item.sha256); now && *now != this->item)
            setItem(*now);
    });
}

void MediaClipRow::setItem(const MediaItem& shown) {
    item = shown;
    const bool video = item.kind == MediaItem::Kind::video;
    summaryLabel->setText(mediaclip::summary(item));
    edit->setText(video ? QStringLiteral("Trim and Crop…") : QStringLiteral("Crop…"));
    edit->setToolTip(video ? QStringLiteral("Where it starts and ends (a loop inside a longer file), its fades, and "
                                            "what’s cropped off its edges")
                           : QStringLiteral("What’s cropped off its edges"));
    const bool offered = mediaclip::offeredBars(item).has_value();
    offerLabel->setText(offered ? mediaclip::offerText(item) : QString());
    offerBox->setVisible(offered);
}

QString MediaClipRow::summary() const { return summaryLabel->text(); }

// Asks whether the box itself was hidden, not whether it is on screen, so an offer is reported
// even before the row's window is shown.
QWidget* MediaClipRow::offer() const { return offerBox->isHidden() ? nullptr : offerBox; }

void MediaClipRow::openSheet() {
    // The pointer turns null by itself when the sheet is deleted, so there is one sheet at a time
    // and a new one can open after it closes. Without a maker, or when it returns null, nothing
    // opens.
    if (sheet || !makeSheet) return;
    sheet = makeSheet(item.sha256, this);
    if (!sheet) return;
    // open() returns at once, so the sheet has to delete itself when it closes.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

}  // namespace lumora
