/*
 * Fills one column with a header, the cue with its answer, and a summary, from texts worked out by
 * ControllerTexts::card(). The owner calls rebuild(), which throws the widgets away and lays them
 * out anew when the texts or the lock changed; nothing shows before the first call. The two
 * buttons act on the store and leave the redraw to a later rebuild(). Pointers from the accessors
 * last until the next redraw.
 */
#include "ui/scenes/OrvaneCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "store/ShowStore.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/WidgetKit.h"
#include "ui/scenes/model/ScenesColors.h"

namespace lumora {

namespace {

class OrvaneCardDot : public QWidget {
public:
    OrvaneCardDot(QColor colour, QWidget* parent) : QWidget(parent), colour_(colour) { setFixedSize(6, 6); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Without a pen the fill alone makes the circle, with no outline eating into its six
        // pixels.
        p.setPen(Qt::NoPen);
        p.setBrush(colour_);
        p.drawEllipse(rect());
    }

private:
    QColor colour_;
};

// Takes items out until none is left. Nested rows are emptied first, because deleting a layout
// does not delete the widgets it placed.
void clearOrvaneCard(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (item->layout()) clearOrvaneCard(item->layout());
        delete item->widget();
        delete item;
    }
}

QPushButton* smallCardButton(const QString& title, const QString& help, QWidget* parent) {
    auto* b = new QPushButton(title, parent);
    b->setFont(Fonts::system(11.25));
    b->setToolTip(help);
    // Fixed both ways, so the button keeps its own size and the answer beside it takes the spare
    // width.
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return b;
}

}  // namespace

OrvaneCard::OrvaneCard(ShowStore* store, QWidget* parent) : QWidget(parent), store_(store) {
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(5);
}

void OrvaneCard::rebuild(bool locked) {
    ControllerTexts::Card texts = ControllerTexts::card(*store_);
    // The lock is compared apart from the texts because it decides whether the buttons exist.
    // built_ makes the first call draw even if everything equals the defaults.
    if (built_ && texts == texts_ && locked == locked_) return;
    built_ = true;
    texts_ = std::move(texts);
    locked_ = locked;
    clearOrvaneCard(column_);
    // These went with the old rows; a part left out below stays null.
    answer_ = summary_ = nullptr;
    bringUp_ = save_ = nullptr;
    const ControllerTexts::Card& c = texts_;

    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    header->addWidget(new OrvaneCardDot(c.following ? ScenesColor::green() : ScenesColor::amber(), this), 0,
                      Qt::AlignVCenter);
    header->addWidget(Kit::text(c.title, Fonts::system(12.5, QFont::DemiBold), ScenesColor::secondary(), this));
    header->addStretch(1);
    if (c.cueTime) header->addWidget(Kit::text(*c.cueTime, Fonts::system(12.5), ScenesColor::secondary(), this));
    column_->addLayout(header);

    if (c.cueName) {
        auto* nameLine = new QHBoxLayout;
        nameLine->setSpacing(6);
        auto* name = Kit::text(*c.cueName, Fonts::system(15, QFont::DemiBold), ScenesColor::text(), this);
        // Ignored lets a long name be cut at the card's edge instead of widening the card.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        nameLine->addWidget(name, 1, Qt::AlignBaseline);
        if (c.cueTempo) nameLine->addWidget(Kit::text(*c.cueTempo, Fonts::system(12.5), ScenesColor::secondary(), this), 0, Qt::AlignBaseline);
        column_->addLayout(nameLine);

        auto* answerLine = new QHBoxLayout;
        answerLine->setSpacing(6);
        // Amber for a cue that was held or has no lighting, green for the other answers.
        const bool amber = c.answer == ControllerTexts::Card::Answer::held ||
                           c.answer == ControllerTexts::Card::Answer::noLighting;
        answer_ = Kit::text(c.answerText, Fonts::system(13.75), amber ? ScenesColor::amber() : ScenesColor::green(), this);
        answer_->setToolTip(c.answerHelp);
        answer_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        answerLine->addWidget(answer_, 1);
        // While locked, or without its help text, this button is not made at all.
        if (!locked && c.bringUpHelp) {
            bringUp_ = smallCardButton(QStringLiteral("Bring Up"), *c.bringUpHelp, this);
            ShowStore* store = store_;
            connect(bringUp_, &QPushButton::clicked, store_, [store] { store->catchUpWithCue(); });
            answerLine->addWidget(bringUp_);
        }
        if (!locked && c.saveTitle) {
            save_ = smallCardButton(*c.saveTitle, c.saveHelp.value_or(QString()), this);
            ShowStore* store = store_;
            connect(save_, &QPushButton::clicked, store_, [store] { store->saveLiveForOrvaneScene(); });
        }
        column_->addLayout(answerLine);
        // A long save title gets a line of its own rather than squeezing the answer.
        if (save_) column_->addWidget(save_, 0, Qt::AlignLeft);
    }
    // The summary stands outside the cue block, so it can show when there is no cue name.
    if (c.summary) {
        summary_ = Kit::text(*c.summary, Fonts::system(12.5), c.summaryGreen ? ScenesColor::green() : ScenesColor::secondary(), this);
        summary_->setWordWrap(true);
        column_->addWidget(summary_);
    }
}

}  // namespace lumora
