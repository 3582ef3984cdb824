/*
 * Edits which parts an output carries and whether a video fills it. Each rule unpacks the optional
 * feed, changes one thing and packs it again, giving no feed when nothing is left to say. The
 * section fills its controls from a copy of the output taken at construction; a control's signal
 * runs through a setter and a rule to store(), which passes the whole changed output to the
 * ShowStore. That copy isn't refreshed afterwards, so showing and editing the new state takes a
 * new section.
 */
#include "ui/screens/editor/OutputFeedSection.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "store/ShowStore.h"
#include "ui/kit/Palette.h"
#include "ui/screens/editor/EditorParts.h"
#include "ui/screens/editor/SliceRow.h"

namespace lumora {

namespace {

// A feed with the defaults filled in, so a rule can change one field without asking whether the
// output had a feed.
struct FeedParts {
    std::vector<ScreenPart> leaveOut;
    bool fill = false;
    ScreenFit fit = ScreenFit::fit;
};

FeedParts feedParts(const std::optional<ScreenFeed>& feed) {
    if (!feed) return {};
    return {feed->leaveOut, feed->fillWithVideo, feed->videoFit};
}

// The fit alone doesn't count as saying something. Turning the fill off on a feed that only fills
// with stretch gives none, and turning it on again starts from fit; had the words been left out
// too, the feed would stay and keep stretch.
std::optional<ScreenFeed> feedSayingSomething(FeedParts p) {
    if (p.leaveOut.empty() && !p.fill) return std::nullopt;
    return ScreenFeed{std::move(p.leaveOut), p.fill, p.fit};
}

// Both the menu's order and the lookup from a chosen index back to a fit, so the items must be
// added in just this order.
constexpr ScreenFit kFeedFits[] = {ScreenFit::fit, ScreenFit::fill, ScreenFit::stretch};

}  // namespace

const std::vector<OutputFeedRules::PartToggle>& OutputFeedRules::partToggles() {
    static const std::vector<PartToggle> toggles{
        {ScreenPart::backdrop, QStringLiteral("Backdrop"),
         QStringLiteral("Lumora\u2019s backdrop. Off: the canvas\u2019s own background instead")},
        {ScreenPart::words, QStringLiteral("Kestrune\u2019s words"),
         QStringLiteral("Kestrune\u2019s lyrics, scripture, captions and announcements\u2019 words")},
        {ScreenPart::lowerThirds, QStringLiteral("Lower thirds"),
         QStringLiteral("Kestrune\u2019s names and words in areas for lower thirds")},
    };
    return toggles;
}

bool OutputFeedRules::carries(const std::optional<ScreenFeed>& feed, ScreenPart part) {
    return !feed || std::ranges::find(feed->leaveOut, part) == feed->leaveOut.end();
}

std::optional<ScreenFeed> OutputFeedRules::withPart(const std::optional<ScreenFeed>& feed, ScreenPart part, bool carried) {
    FeedParts p = feedParts(feed);
    // Erasing first keeps a part from being listed twice when it is left out again. From no feed,
    // dropping the words gives a feed that leaves out the words; carrying them again empties the
    // list and gives none.
    std::erase(p.leaveOut, part);
    if (!carried) p.leaveOut.push_back(part);
    return feedSayingSomething(std::move(p));
}

std::optional<ScreenFeed> OutputFeedRules::withVideoFill(const std::optional<ScreenFeed>& feed, bool fill) {
    FeedParts p = feedParts(feed);
    p.fill = fill;
    return feedSayingSomething(std::move(p));
}

// On an output with no feed this still gives none, as a fit needs a fill or a left-out part beside
// it to be stored.
std::optional<ScreenFeed> OutputFeedRules::withVideoFit(const std::optional<ScreenFeed>& feed, ScreenFit fit) {
    FeedParts p = feedParts(feed);
    p.fit = fit;
    return feedSayingSomething(std::move(p));
}

// A feed's video fits as a slice's content does, in the same words.
QString OutputFeedRules::fitTitle(ScreenFit fit) { return SliceRowRules::fitTitle(fit); }

QString OutputFeedRules::videoFitTip(ScreenFit fit) { return SliceRowRules::fitTip(fit); }

OutputFeedSection::OutputFeedSection(ShowStore& store, const ScreenOutput& output, QWidget* parent)
    : QWidget(parent), store_(store), output(output) {
    namespace R = OutputFeedRules;
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* heading = new QHBoxLayout;
    heading->addWidget(EditorParts::text(R::kHeading, 15, QFont::DemiBold, Color::textPrimary(), this));
    heading->addWidget(EditorParts::text(R::kHint, 13.75, QFont::Normal, Color::textSecondary(), this));
    heading->addStretch(1);
    column->addLayout(heading);

    auto* partsRow = new QHBoxLayout;
    partsRow->setSpacing(14);
    for (const R::PartToggle& t : R::partToggles()) {
        auto* box = new QCheckBox(t.title, this);
        box->setToolTip(t.tip);
        // Set before the signal is connected, so building the section doesn't write to the store.
        box->setChecked(R::carries(output.feed, t.part));
        // The part is captured by value because the lambda outlives the loop's reference.
        connect(box, &QCheckBox::toggled, this, [this, part = t.part](bool on) { setCarried(part, on); });
        partsRow->addWidget(box);
        parts_.emplace_back(t.part, box);
    }
    partsRow->addStretch(1);
    column->addLayout(partsRow);

    auto* videoRow = new QHBoxLayout;
    videoRow->setSpacing(10);
    video_ = new QCheckBox(R::kVideoToggle, this);
    video_->setToolTip(R::kVideoTip);
    video_->setChecked(output.isFilledWithVideo());
    connect(video_, &QCheckBox::toggled, this, [this](bool on) { setVideoFill(on); });
    videoRow->addWidget(video_);
    // The fit menu exists only while a video fills the output, otherwise fit_ stays null. The code
    // below reads output.feed without a test, so it relies on isFilledWithVideo() being true only
    // when there is a feed.
    if (output.isFilledWithVideo()) {
        fit_ = new QComboBox(this);
        fit_->setFixedWidth(100);
        fit_->setAccessibleName(QStringLiteral("Fit"));
        for (ScreenFit f : kFeedFits) fit_->addItem(R::fitTitle(f), int(f));
        // A fit no item offers (1:1 from a file) selects none.
        fit_->setCurrentIndex(fit_->findData(int(output.feed->videoFit)));
        fit_->setToolTip(R::videoFitTip(output.feed->videoFit));
        // activated comes only from the user's choice, not from setCurrentIndex, so selecting the
        // stored fit above sends nothing.
        connect(fit_, &QComboBox::activated, this, [this](int i) { setVideoFit(kFeedFits[i]); });
        videoRow->addWidget(fit_);
    }
    videoRow->addStretch(1);
    column->addLayout(videoRow);

    summary_ = EditorParts::text(output.feedSummary(), 12.5, QFont::Normal, Color::textSecondary(), this);
    summary_->setWordWrap(true);
    column->addWidget(summary_);
}

// Null for a part that has no toggle.
QCheckBox* OutputFeedSection::partToggle(ScreenPart part) const {
    for (const auto& [p, box] : parts_)
        if (p == part) return box;
    return nullptr;
}

// The change is made on a second copy, so each call starts from the feed the section was built
// with, and the output's other fields go to the store as they were then.
void OutputFeedSection::store(std::optional<ScreenFeed> feed) {
    ScreenOutput changed = output;
    changed.feed = std::move(feed);
    store_.updateOutput(std::nullopt, changed);
}

void OutputFeedSection::setCarried(ScreenPart part, bool carried) {
    store(OutputFeedRules::withPart(output.feed, part, carried));
}

void OutputFeedSection::setVideoFill(bool fill) { store(OutputFeedRules::withVideoFill(output.feed, fill)); }

void OutputFeedSection::setVideoFit(ScreenFit fit) { store(OutputFeedRules::withVideoFit(output.feed, fit)); }

}  // namespace lumora
