/*
 * Builds the settings block that shows where subscription downloads go and lets the operator
 * change it. The block and its note view hold a reference to one browser model, which has to
 * outlive them. Clicks call the model, the model's change signals call refresh(), and refresh()
 * reads the state again, so the click handlers set no labels themselves. The folder line keeps its
 * full text apart from what it draws, because it is cut again whenever its width changes.
 */
#include "ui/subscriptions/folders/SubscriptionDownloadFolderSetting.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "media/subscriptions/SubscriptionBrowser.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/kit/PlainText.h"
#include "ui/subscriptions/folders/SubscriptionFolderPanel.h"
#include "ui/subscriptions/folders/SubscriptionFolderTexts.h"

namespace lumora {

namespace {

// Folder names and notes are the file system's and the browser's: shown as typed, never as markup.
QLabel* folderLine(double size, QColor colour, QWidget* parent, QFont::Weight weight = QFont::Normal) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setFont(Fonts::system(size, weight));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colour);
    l->setPalette(pal);
    return l;
}

// The picture is centred in a fixed box of 16 by 16, so symbols of different shapes take the same
// room and the text beside them lines up.
QLabel* folderSymbol(const QString& name, QColor colour, QWidget* parent) {
    auto* s = new QLabel(parent);
    s->setPixmap(Icons::pixmap(name, colour, 14));
    s->setFixedSize(16, 16);
    s->setAlignment(Qt::AlignCenter);
    return s;
}

// The loop over a braced list compiles only while the four signals have the same pointer type, so
// a signal with other parameters needs its own connect. The view is the context object: Qt drops
// the connections when it is destroyed, and refresh is not run on a dead widget.
void watchFolders(SubscriptionBrowser& browser, QWidget* view, std::function<void()> refresh) {
    for (auto signal : {&SubscriptionBrowser::foldersRevisionChanged, &SubscriptionBrowser::sitesChanged,
                        &SubscriptionBrowser::selectedSiteIDChanged, &SubscriptionBrowser::downloadsChanged})
        QObject::connect(&browser, signal, view, refresh);
}

}  // namespace

// A path has no spaces to wrap at: it is cut in the middle to the room there is, whenever that
// changes, so the folder's own name stays readable.
class SubscriptionPlaceLabel : public QLabel {
public:
    explicit SubscriptionPlaceLabel(QWidget* parent) : QLabel(parent) {
        setTextFormat(Qt::PlainText);
        setWordWrap(false);
        // Ignored leaves the text's width out of the layout's sums. With another policy a long
        // path would hold the label at its full width, and cut() would have nothing to shorten.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        setFont(Fonts::system(13.75));
        QPalette pal = palette();
        pal.setColor(QPalette::WindowText, Color::textPrimary());
        setPalette(pal);
    }
    // Stores the full text before cutting, so each later cut starts from the whole path and the
    // label can show more again when it widens. The tooltip carries the full path as well.
    void setWhole(const QString& text) {
        whole = text;
        setToolTip(plainToolTip(text));
        cut();
    }
    const QString& wholeText() const { return whole; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        cut();
    }

private:
    // The width is held to at least 1 for a label that has no room yet. Changing the text does not
    // change the label's width, thanks to the Ignored policy, so a cut does not undo the width it
    // was made for.
    void cut() { setText(fontMetrics().elidedText(whole, Qt::ElideMiddle, std::max(1, contentsRect().width()))); }
    QString whole;
};

SubscriptionDestinationNoteView::SubscriptionDestinationNoteView(SubscriptionBrowser& model, QWidget* parent)
    : QWidget(parent), browser(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    symbol = new QLabel(this);
    symbol->setFixedSize(16, 16);
    note = folderLine(12.5, Color::textSecondary(), this);
    line->addWidget(symbol, 0, Qt::AlignTop);
    line->addWidget(note, 1);
    column->addLayout(line);
    narrow = new QPushButton(QStringLiteral("Search Only the Download Folders"), this);
    narrow->setToolTip(QStringLiteral("Take this folder out of the media folders and search only the provider folders "
                                      "downloads made in it. Nothing is deleted."));
    narrow->setFont(Fonts::system(11.25));
    // Nothing is redrawn here: the view changes when the browser signals or when its owner calls
    // refresh().
    connect(narrow, &QPushButton::clicked, this, [this] { browser.narrowSearch(); });
    column->addWidget(narrow, 0, Qt::AlignLeft);
    watchFolders(browser, this, [this] { refresh(); });
    // The signals only tell of later changes, so the first state has to be read by hand.
    refresh();
}

// Without a scope note the whole view hides and the children keep their last contents unseen. With
// one, canNarrow decides two things together: the exclamation mark comes with the button, the info
// mark without it.
void SubscriptionDestinationNoteView::refresh() {
    const auto scope = browser.searchScopeNote();
    setVisible(scope.has_value());
    if (!scope) return;
    symbol->setPixmap(Icons::pixmap(scope->canNarrow ? QStringLiteral("exclamationmark.circle") : QStringLiteral("info.circle"),
                                    Color::textSecondary(), 14));
    note->setText(scope->text);
    narrow->setVisible(scope->canNarrow);
}

// Defined here rather than in the header, which only forward-declares SubscriptionPlaceLabel:
// turning it into a QLabel pointer needs the full class.
QLabel* SubscriptionDownloadFolderSetting::placeLabel() const { return place; }

QString SubscriptionDownloadFolderSetting::placeText() const { return place->wholeText(); }

QString SubscriptionDownloadFolderSetting::panelMessage() {
    return QStringLiteral("Subscription downloads go in this folder, by provider and pack. A folder on the NAS keeps the "
                          "whole library there. Each provider’s folder in it (ZivEredida, Motion Worship) becomes a media "
                          "folder, so they're indexed; the rest of the folder isn't.");
}

// Builds the column from top to bottom. refresh() uses place, awayRow, away, notes and useFirst
// without null checks, so it must not run before all of them have been made; that is why watching
// and the first refresh come last.
SubscriptionDownloadFolderSetting::SubscriptionDownloadFolderSetting(SubscriptionBrowser& model, ChooseFolder chooser,
                                                                     QWidget* parent)
    : QWidget(parent), browser(model), choose(chooser ? std::move(chooser) : &SubscriptionFolderPanel::choose) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    QLabel* headline = folderLine(16.25, Color::textPrimary(), this, QFont::DemiBold);
    headline->setText(QStringLiteral("Subscription downloads"));
    column->addWidget(headline);

    auto* placeRow = new QHBoxLayout;
    placeRow->setSpacing(6);
    placeRow->addWidget(folderSymbol(QStringLiteral("folder"), Color::textSecondary(), this), 0, Qt::AlignTop);
    place = new SubscriptionPlaceLabel(this);
    placeRow->addWidget(place, 1);
    column->addLayout(placeRow);

    // The symbol and its text sit in a widget of their own, so that refresh() can hide them
    // together; a bare layout has no visibility to set.
    awayRow = new QWidget(this);
    auto* awayLine = new QHBoxLayout(awayRow);
    awayLine->setContentsMargins(0, 0, 0, 0);
    awayLine->setSpacing(6);
    awayLine->addWidget(folderSymbol(QStringLiteral("exclamationmark.triangle.fill"), Color::warning(), awayRow), 0, Qt::AlignTop);
    away = folderLine(12.5, Color::warning(), awayRow);
    awayLine->addWidget(away, 1);
    column->addWidget(awayRow);

    notes = new SubscriptionDestinationNoteView(browser, this);
    column->addWidget(notes);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    chooseIt = new QPushButton(QStringLiteral("Choose…"), this);
    chooseIt->setToolTip(QStringLiteral("Pick the folder downloads go in: a folder on the NAS for the whole library, or one on this computer"));
    // Offers the folder in use as the starting point, or none when there is none. A cancelled
    // choice comes back empty and leaves the destination as it was.
    connect(chooseIt, &QPushButton::clicked, this, [this] {
        const auto inUse = browser.destinationFolder();
        const auto chosen = choose(this, panelMessage(), inUse ? std::optional(inUse->path) : std::nullopt);
        if (chosen) browser.setDestination(*chosen);
    });
    useFirst = new QPushButton(QStringLiteral("Use the First Media Folder"), this);
    connect(useFirst, &QPushButton::clicked, this, [this] { browser.clearDestination(); });
    buttons->addWidget(chooseIt);
    buttons->addWidget(useFirst);
    buttons->addStretch(1);
    column->addLayout(buttons);

    QLabel* caption = folderLine(12.5, Color::textSecondary(), this);
    caption->setText(QStringLiteral(
        "Each download is filed in it as Provider ▸ Pack, with its description, and a pack that comes as a zip is unpacked. "
        "Each provider’s folder there becomes a media folder, not the whole folder. A folder on the NAS is cold storage: what "
        "a show uses is copied to this computer while it's used, so it plays when the NAS is away."));
    column->addWidget(caption);
    column->addStretch(1);

    watchFolders(browser, this, [this] { refresh(); });
    refresh();
}

void SubscriptionDownloadFolderSetting::refresh() {
    place->setWhole(SubscriptionViewTexts::placeText(browser));
    const auto note = browser.destinationNote();
    awayRow->setVisible(note.has_value());
    // Cleared without a note, so awayLabel() does not keep an old warning in its hidden row.
    away->setText(note.value_or(QString()));
    // The note view also listens to the browser itself; this call keeps it in step when refresh()
    // is called directly.
    notes->refresh();
    // Offered only while a destination is set, since otherwise there is no choice to clear.
    useFirst->setVisible(browser.settings().destinationPath.has_value());
}

}  // namespace lumora
