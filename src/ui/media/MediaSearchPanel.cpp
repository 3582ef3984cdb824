/*
 * Turns a text, filters, a target screen and an optional "more like this" item into media
 * searches, and shows what they find as tiles. The setters store a change and call requestSearch,
 * which builds a key from the whole state and asks the runner only when that key is new. The
 * answer returns to takeAnswer, which keeps it only if its key is still the last one asked, then
 * redraws controls and tiles. Clicks, keys and menus on a tile mostly end in run, which allows one
 * action at a time and finishes its work in the store even after the panel is gone. Nothing is
 * searched before the panel is first shown.
 */
#include "ui/media/MediaSearchPanel.h"

#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "media/FileManagerReveal.h"
#include "media/index/MediaIndexer.h"
#include "media/search/LumoraMediaSearch.h"
#include "model/screens/LumoraPalette.h"
#include "store/ShowStore.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/kit/PictureCache.h"
#include "ui/kit/PlainText.h"
#include "ui/kit/ScrollEase.h"
#include "ui/kit/Spinner.h"
#include "ui/kit/WidgetKit.h"
#include "ui/media/BrowseTile.h"
#include "ui/media/DesktopOffer.h"
#include "ui/media/DrawerTexts.h"
#include "ui/media/HotStateBadge.h"
#include "ui/media/MediaTileMenus.h"
#include "ui/media/SubscriptionsButton.h"

namespace lumora {

namespace {

using Filters = BackdropSearch::Filters;

// The order here is the order of the segment buttons from left to right.
constexpr Filters::Kind panelKinds[] = {Filters::Kind::any, Filters::Kind::video, Filters::Kind::still};
constexpr Filters::Length panelLengths[] = {Filters::Length::any, Filters::Length::shortClip, Filters::Length::medium,
                                            Filters::Length::longClip};

QColor amber() { return Color::fromHex(0xFBBF24); }
QColor green() { return Color::fromHex(0x34D399); }

// Makes a flat button that opens its menu on a plain press. setMenu does not take ownership, so
// the menu is made a child of the button and goes with it.
QToolButton* menuButton(QWidget* parent, const QString& name) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setPopupMode(QToolButton::InstantPopup);
    b->setAutoRaise(true);
    b->setFont(Fonts::system(12.5));
    b->setMenu(new QMenu(b));
    return b;
}

QString segmentStyle() {
    return QStringLiteral("QPushButton { border: 1px solid %1; padding: 2px 10px; background: %2; color: %3; font-size: 12px; }"
                          "QPushButton:checked { background: %4; color: %5; }")
        .arg(Color::hairline().name(), Color::raised().name(), Color::textPrimary().name(), Color::accent().name(),
             Color::appBackground().name());
}

// A row of dots, one per look colour, before the button's words.
QIcon lookDots(const std::vector<RGB>& colors) {
    // With no colours the width below would come out as 0 * 11 - 3 = -3, so an empty icon is
    // returned first.
    if (colors.empty()) return {};
    const qreal dpr = 2;
    // Each dot is 8 wide and starts 11 after the one before, with no gap after the last: three
    // colours give 3 * 11 - 3 = 30 by 8, stored as 60 by 16 pixels at ratio 2.
    QPixmap pm(QSize(int(colors.size()) * 11 - 3, 8) * dpr);
    pm.setDevicePixelRatio(dpr);
    // A new pixmap's pixels are undefined, so it is cleared before anything is drawn.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (size_t i = 0; i < colors.size(); ++i) {
        const RGB& c = colors[i];
        // fromRgbF expects components from 0 to 1, so a value such as 1.2 is drawn as 1.
        p.setBrush(QColor::fromRgbF(float(std::clamp(c.r, 0.0, 1.0)), float(std::clamp(c.g, 0.0, 1.0)),
                                    float(std::clamp(c.b, 0.0, 1.0))));
        p.drawEllipse(QRectF(double(i) * 11, 0, 8, 8));
    }
    return QIcon(pm);
}

}  // namespace

// Builds the rows from top to bottom, then fills them from the stored state. The text, filters and
// target are read from the member setup, because panelSetup has been moved from by then. Without a
// scheduler of its own the runner uses the store's. mediaSearch may be null: the controls still
// work, but the index status stays hidden and no sources are listed.
MediaSearchPanel::MediaSearchPanel(ShowStore& showStore, std::shared_ptr<LumoraMediaSearch> mediaSearch,
                                   MediaSearchPanelSetup panelSetup, QWidget* parent, TaskScheduler* tasks,
                                   SearchRunner::Worker worker)
    : QWidget(parent), store(showStore), search(std::move(mediaSearch)), setup(std::move(panelSetup)),
      runner(std::make_unique<SearchRunner>(tasks ? *tasks : showStore.tasks(), std::move(worker))),
      text_(setup.text), filters_(setup.filters), target_(setup.target),
      reveal([](const QString& path) { revealInFileManager({path}); }) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);

    // The screen picker.
    if (setup.choosesTarget) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(Kit::text(QStringLiteral("For"), Fonts::system(12.5), Color::textSecondary(), this));
        targetMenu = menuButton(this, QStringLiteral("target"));
        targetMenu->setToolTip(SearchPanelTexts::targetHelp());
        row->addWidget(targetMenu);
        row->addStretch(1);
        stack->addLayout(row);
        // The menu is filled anew at each opening, so it lists the canvases that exist at that
        // moment.
        connect(targetMenu->menu(), &QMenu::aboutToShow, this, [this] {
            QMenu* menu = targetMenu->menu();
            menu->clear();
            addBackdropTargets(*menu, store.backdropCanvases(), [this](const BackdropTarget& t) { setTarget(t); });
        });
    }

    // The search box.
    const BrowseSearchBox box = makeBrowseSearchBox(this, 12, 13, 4);
    field = box.field;
    field->setPlaceholderText(SearchPanelTexts::placeholder());
    field->setText(text_);
    field->setKeyHandler([this](const BrowseKey& k) { return handleKey(k); });
    box.box->setToolTip(SearchPanelTexts::boxHelp());
    stack->addWidget(box.box);
    // textEdited fires for the user's typing only, not for setText on the field, so a text set by
    // code does not come back through here.
    connect(field, &QLineEdit::textEdited, this, [this](const QString& t) { setText(t); });

    // Row one: kind and loops.
    auto* kindRow = new QHBoxLayout;
    kindRow->setSpacing(8);
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    // A button group is exclusive by default, so checking one kind unchecks the others and a click
    // on the checked one leaves it checked.
    auto* group = new QButtonGroup(this);
    for (Filters::Kind kind : panelKinds) {
        auto* b = new QPushButton(SearchPanelTexts::kindLabel(kind), this);
        b->setCheckable(true);
        b->setStyleSheet(segmentStyle());
        // refreshControls compares this text with the current filter's to find the button to
        // check.
        b->setProperty("kind", BackdropSearch::rawText(kind));
        group->addButton(b);
        segments->addWidget(b);
        kindButtons.push_back(b);
        connect(b, &QPushButton::clicked, this, [this, kind] {
            // The filters are changed in a copy. setFilters compares what it gets with filters_,
            // so a change made directly in filters_ would look like no change and start no search.
            Filters f = filters_;
            f.kind = kind;
            setFilters(f);
        });
    }
    kindRow->addLayout(segments);
    loops = new QCheckBox(SearchPanelTexts::loopsOnly(), this);
    loops->setFont(Fonts::system(12.5));
    loops->setToolTip(SearchPanelTexts::loopsHelp());
    // toggled also fires when code sets the box, which is why refreshControls blocks its signals
    // while it does so.
    connect(loops, &QCheckBox::toggled, this, [this](bool on) {
        Filters f = filters_;
        f.loopsOnly = on;
        setFilters(f);
    });
    kindRow->addWidget(loops);
    kindRow->addStretch(1);
    stack->addLayout(kindRow);

    // Row two: the screen's shape and the length.
    auto* shapeRow = new QHBoxLayout;
    shapeRow->setSpacing(8);
    // The box gets its words in refreshControls, since they depend on the target's aspect.
    suits = new QCheckBox(this);
    suits->setObjectName(QStringLiteral("suits"));
    suits->setFont(Fonts::system(12.5));
    suits->setToolTip(SearchPanelTexts::suitsHelp());
    connect(suits, &QCheckBox::toggled, this, [this](bool on) {
        Filters f = filters_;
        f.suitsScreen = on;
        setFilters(f);
    });
    shapeRow->addWidget(suits);
    shapeRow->addStretch(1);
    lengthMenu = menuButton(this, QStringLiteral("length"));
    // The lengths are fixed, so this menu is filled once, unlike the colour, source and screen
    // menus.
    for (Filters::Length length : panelLengths)
        lengthMenu->menu()->addAction(SearchPanelTexts::lengthLabel(length), this, [this, length] {
            Filters f = filters_;
            f.length = length;
            setFilters(f);
        });
    shapeRow->addWidget(lengthMenu);
    stack->addLayout(shapeRow);

    // Row three: colour, the look's colours and the source; two lines when narrow.
    thirdRow = new QWidget(this);
    // The row folds to the panel's width (placeThirdRow), so its one-line width must not widen the panel.
    thirdRow->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    colourMenu = menuButton(thirdRow, QStringLiteral("colour"));
    // Refilled at each opening because the entry for the look's colours is enabled only while the
    // current look yields some.
    connect(colourMenu->menu(), &QMenu::aboutToShow, this, [this] {
        QMenu* menu = colourMenu->menu();
        menu->clear();
        menu->addAction(SearchPanelTexts::anyColour(), this, [this] {
            Filters f = filters_;
            f.colour.reset();
            setFilters(f);
        });
        QAction* look = menu->addAction(SearchPanelTexts::lookColours(), this, [this] {
            Filters f = filters_;
            f.colour = Filters::Colour::look();
            setFilters(f);
        });
        look->setEnabled(!lookColors().empty());
        menu->addSeparator();
        for (MediaColorName name : allMediaColorNames)
            menu->addAction(SearchPanelTexts::colourName(name), this, [this, name] {
                Filters f = filters_;
                f.colour = Filters::Colour::of(name);
                setFilters(f);
            });
    });
    lookButton = new QPushButton(SearchPanelTexts::matchLook(), thirdRow);
    lookButton->setObjectName(QStringLiteral("matchLook"));
    lookButton->setFont(Fonts::system(12.5));
    connect(lookButton, &QPushButton::clicked, this, [this] {
        Filters f = filters_;
        // A colour filter without a name stands for the look's colours. The button therefore works
        // as a switch: with the look on it clears the filter, and with no filter or a named colour
        // it changes to the look.
        if (f.colour && !f.colour->named) f.colour.reset();
        else f.colour = Filters::Colour::look();
        setFilters(f);
    });
    sourceMenu = menuButton(thirdRow, QStringLiteral("source"));
    sourceMenu->setToolTip(SearchPanelTexts::sourceHelp());
    connect(sourceMenu->menu(), &QMenu::aboutToShow, this, [this] {
        QMenu* menu = sourceMenu->menu();
        menu->clear();
        menu->addAction(SearchPanelTexts::allSources(), this, [this] {
            Filters f = filters_;
            f.source.reset();
            setFilters(f);
        });
        menu->addSeparator();
        // The name comes first in the pair because the menu is sorted by it; the id is what the
        // filter stores.
        std::vector<std::pair<QString, QString>> sources;
        if (search)
            for (const auto& [id, name] : search->sourceNames()) sources.emplace_back(name, id);
        // The names are compared by character code, so "Zoo" comes before "arch". Sources with
        // equal names keep the order in which sourceNames gave them.
        std::stable_sort(sources.begin(), sources.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // Each action holds its own copy of the id, as the local list is gone by the time an entry
        // is chosen.
        for (const auto& [name, id] : sources)
            menu->addAction(menuText(outsideName(name)), this, [this, id = id] {
                Filters f = filters_;
                f.source = id;
                setFilters(f);
            });
    });
    // This gives the row a first layout; resizeEvent chooses the number of lines again once the
    // panel has its real width.
    placeThirdRow();
    stack->addWidget(thirdRow);

    // The reading line.
    readAs = Kit::text(QString(), Fonts::system(11.25), Color::textSecondary(), this);
    readAs->setObjectName(QStringLiteral("readAs"));
    // Plain text keeps words that look like markup from being rendered as rich text, which a label
    // does by default. The other labels with changing text are set the same way.
    readAs->setTextFormat(Qt::PlainText);
    readAs->setWordWrap(true);
    stack->addWidget(readAs);
    likeRow = new QWidget(this);
    auto* likeLayout = new QHBoxLayout(likeRow);
    likeLayout->setContentsMargins(0, 0, 0, 0);
    likeLayout->setSpacing(6);
    likeLayout->addWidget(Kit::symbol(QStringLiteral("square.on.square"), Color::accent(), 13, likeRow));
    likeTitle = Kit::text(QString(), Fonts::system(12.5, QFont::DemiBold), Color::textPrimary(), likeRow);
    likeTitle->setTextFormat(Qt::PlainText);
    likeLayout->addWidget(likeTitle);
    likeLayout->addStretch(1);
    auto* back = new QToolButton(likeRow);
    back->setObjectName(QStringLiteral("back"));
    back->setAutoRaise(true);
    back->setIcon(Icons::pixmap(QStringLiteral("xmark.circle.fill"), Color::textSecondary(), 14));
    back->setToolTip(SearchPanelTexts::backToSearch());
    connect(back, &QToolButton::clicked, this, &MediaSearchPanel::clearLike);
    likeLayout->addWidget(back);
    stack->addWidget(likeRow);

    // The results.
    results_ = new QWidget;
    resultsLayout = new QVBoxLayout(results_);
    // When the results scroll, 4 pixels stay free at their right edge.
    resultsLayout->setContentsMargins(0, 0, setup.scrolls ? 4 : 0, 0);
    resultsLayout->setSpacing(6);
    if (setup.scrolls) {
        scroll = new QScrollArea(this);
        scrollEase = new ScrollEase(scroll);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidget(results_);
        stack->addWidget(scroll, 1);
    } else {
        results_->setParent(this);
        stack->addWidget(results_, 1);
    }

    // The problem line.
    problemRow = new QWidget(this);
    auto* problemLayout = new QHBoxLayout(problemRow);
    problemLayout->setContentsMargins(0, 0, 0, 0);
    problemLayout->setSpacing(6);
    problemLayout->addWidget(Kit::symbol(QStringLiteral("exclamationmark.triangle.fill"), amber(), 13, problemRow), 0, Qt::AlignTop);
    problemText = Kit::text(QString(), Fonts::system(12.5), amber(), problemRow);
    problemText->setObjectName(QStringLiteral("problem"));
    problemText->setTextFormat(Qt::PlainText);
    problemText->setWordWrap(true);
    problemLayout->addWidget(problemText, 1);
    stack->addWidget(problemRow);

    // The footer: the Desktop offer and the index status.
    stack->addWidget(new DesktopOffer(search.get(), true, this));
    auto* status = new QHBoxLayout;
    status->setSpacing(6);
    spinner = new Spinner(Spinner::mini, this);
    spinner->setObjectName(QStringLiteral("indexing"));
    status->addWidget(spinner, 0, Qt::AlignTop);
    statusLine = Kit::text(QString(), Fonts::system(11.25), Color::textSecondary(), this);
    statusLine->setObjectName(QStringLiteral("status"));
    statusLine->setTextFormat(Qt::PlainText);
    statusLine->setWordWrap(true);
    status->addWidget(statusLine, 1);
    status->addSpacing(4);
    status->addWidget(new SubscriptionsButton(QStringLiteral("Subscriptions…"), true, this), 0, Qt::AlignTop);
    stack->addLayout(status);

    // A change of the show or of blind can alter the target's title and shape, the look's colours
    // and the media count. Asking again costs no search when none of that changes the key, because
    // requestSearch compares it with the last one.
    connect(&store, &ShowStore::fieldChanged, this, [this](ShowStore::Field f) {
        using F = ShowStore::Field;
        if (f == F::show || f == F::blind) {
            refreshControls();
            requestSearch();
        }
    });
    if (search)
        connect(search.get(), &LumoraMediaSearch::changed, this, [this](LumoraMediaSearch::Field f) {
            // The revision is part of the search key, so a new one makes the key differ and the
            // search runs again.
            if (f == LumoraMediaSearch::Field::revision) requestSearch();
            if (f == LumoraMediaSearch::Field::status || f == LumoraMediaSearch::Field::itemCount) {
                refreshFooter();
                // The text shown in place of tiles depends on the item count and on whether
                // indexing runs. With tiles on show there is no such text to renew.
                if (answer.found.empty()) rebuildResults();
            }
        });

    refreshControls();
    refreshFooter();
    rebuildResults();
}

// run's completion holds a share of this flag, so it can still read it after the panel is
// destroyed and then leaves the members alone.
MediaSearchPanel::~MediaSearchPanel() { *alive = false; }

void MediaSearchPanel::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (appeared) return;
    // Set before the call below, since requestSearch returns at once while this is false. Later
    // show events stop at the check above and neither search nor take the focus again.
    appeared = true;
    // The first search runs at once, whatever the text.
    requestSearch(true);
    if (setup.takesKeyboard) field->setFocus(Qt::OtherFocusReason);
}

void MediaSearchPanel::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    placeThirdRow();
}

void MediaSearchPanel::placeThirdRow() {
    // One line when it fits; else the source menu under the colours; in a narrow card (the
    // inspector's) each control on a line of its own.
    const int pair = colourMenu->sizeHint().width() + lookButton->sizeHint().width() + 8;
    const int needed = pair + sourceMenu->sizeHint().width() + 8;
    const int lines = width() <= 0 || needed <= width() ? 1 : pair <= width() ? 2 : 3;
    // Most resizes do not change the number of lines, so the layout is rebuilt only when it does.
    // The count is kept as a property on the row itself.
    if (thirdRow->layout() && thirdRow->property("lines").toInt() == lines) return;
    // A widget takes no second layout while it has one, so the old one goes first. Deleting a
    // layout leaves its widgets alone: the three controls stay children of the row and are placed
    // again below.
    delete thirdRow->layout();
    thirdRow->setProperty("lines", lines);
    if (lines == 1) {
        auto* row = new QHBoxLayout(thirdRow);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addWidget(colourMenu);
        row->addWidget(lookButton);
        row->addStretch(1);
        row->addWidget(sourceMenu);
        return;
    }
    auto* column = new QVBoxLayout(thirdRow);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (lines == 2) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(colourMenu);
        row->addWidget(lookButton);
        row->addStretch(1);
        column->addLayout(row);
    } else {
        column->addWidget(colourMenu, 0, Qt::AlignLeft);
        column->addWidget(lookButton, 0, Qt::AlignLeft);
    }
    column->addWidget(sourceMenu, 0, Qt::AlignLeft);
}

// Empty when there is no target or no aspect is known for it; the box for the screen's shape is
// then disabled.
std::optional<double> MediaSearchPanel::targetAspect() const {
    if (!target_) return std::nullopt;
    return BackdropSearch::aspect(*target_, store.show().screens);
}

// Worked out afresh from the fixtures, profiles and current look on each call, with nothing
// cached, so a caller that needs the colours more than once should keep the result.
std::vector<RGB> MediaSearchPanel::lookColors() const {
    const ShowFile& show = store.show();
    const auto lights = LumoraPalette::vazari(show.fixtures, show.profiles, false);
    return LumoraPalette::mainColors(lights, store.currentLook().states, SearchPanel::lookColorLimit);
}

std::optional<QString> MediaSearchPanel::targetTitle() const {
    if (!target_) return std::nullopt;
    return BackdropSearch::title(*target_, store.show().screens);
}

// Gathers what decides a search's result. Two equal keys count as the same search, so an input
// that is left out here would not start a new search when it changes.
SearchPanelKey MediaSearchPanel::searchKey() const {
    SearchPanelKey key;
    key.text = text_;
    key.filters = filters_;
    key.target = target_;
    if (like_) key.like = like_->sha256;
    key.revision = search ? search->revision() : 0;
    // Adding an item to the show, say from 3 to 4, changes the key and so asks again.
    key.library = int(store.show().media.size());
    // The lights are read only while their colours are searched for.
    if (filters_.colour && !filters_.colour->named) key.look = SearchPanel::lookKey(filters_, lookColors());
    return key;
}

void MediaSearchPanel::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    // When the change comes from typing, the field already holds the text, and setting it again
    // would move the cursor to the end.
    if (field->text() != text) field->setText(text);
    requestSearch();
    emit askChanged();
}

void MediaSearchPanel::setFilters(const BackdropSearch::Filters& filters) {
    if (filters == filters_) return;
    filters_ = filters;
    refreshControls();
    requestSearch();
    emit askChanged();
}

void MediaSearchPanel::setTarget(const std::optional<BackdropTarget>& target) {
    if (target == target_) return;
    target_ = target;
    refreshControls();
    requestSearch();
    // The tiles' reasons and tool tips name the target or use its aspect, so they are rebuilt at
    // once from the answer in hand, without waiting for the new one.
    rebuildResults();
    emit targetChanged();
}

// Keeps a copy of the item and leaves the text and filters as they are, so clearLike returns to
// the earlier search. Asking twice for the same item starts one search, as the key stays equal.
void MediaSearchPanel::moreLike(const IndexedMedia& item) {
    like_ = item;
    refreshControls();
    requestSearch();
}

void MediaSearchPanel::clearLike() {
    if (!like_) return;
    like_.reset();
    refreshControls();
    requestSearch();
}

// Starts a search for the current state unless the same one was asked last. With force it skips
// that comparison and the typing delay, which the first showing uses.
void MediaSearchPanel::requestSearch(bool force) {
    if (!appeared) return;  // the first search waits for the panel to show
    SearchPanelInput input;
    input.key = searchKey();
    if (!force && asked == input.key) return;
    // Remembered before the search starts, because takeAnswer accepts only an answer that carries
    // this key.
    asked = input.key;
    input.aspect = targetAspect();
    // The same condition as in searchKey: the lights are read only when the search is for the
    // look's colours.
    if (filters_.colour && !filters_.colour->named) input.lookColors = lookColors();
    if (search) {
        input.indexer = search->sharedIndexer();
        input.sourceNames = search->sourceNames();
    }
    // The key is copied out here because input is moved into the work below, while the answer
    // needs the key too.
    const SearchPanelKey key = input.key;
    const bool waits = !force && SearchPanel::waits(key.text);
    // The work owns its whole input and touches no member of the panel; only the answer's handler
    // goes back to it.
    runner->request(
        waits, [input = std::move(input)] { return SearchPanel::run(input); },
        [this, key](DrawerSearchAnswer found) { takeAnswer(key, std::move(found)); });
}

void MediaSearchPanel::takeAnswer(const SearchPanelKey& key, DrawerSearchAnswer found) {
    // The state may have moved on while the search ran. If "sun" was asked and then "sunset", a
    // late answer for "sun" is dropped here.
    if (key != asked) return;
    QElapsedTimer took;
    // This times the redraw that follows, not the search itself; 12,000,000 nanoseconds are kept
    // as 0.012 seconds.
    took.start();
    answer = std::move(found);
    // result looks in the new answer, so this must follow the assignment above. It comes before
    // the rebuild because the tiles read lit_ when they are made.
    if (lit_ && !result(*lit_)) lit_.reset();
    refreshControls();
    rebuildResults();
    answerSeconds = double(took.nsecsElapsed()) / 1e9;
    emit searched();
}

// The pointer leads into answer.found and is good only until the next answer replaces it. Code
// that works on later, such as run and tileMenu, copies the item first.
const MediaSearchResult* MediaSearchPanel::result(const QString& sha256) const {
    const auto it = std::find_if(answer.found.begin(), answer.found.end(), [&](const MediaSearchResult& r) { return r.item.sha256 == sha256; });
    return it == answer.found.end() ? nullptr : &*it;
}

// Writes the stored state into the controls and changes none of it, so it can be called after each
// change.
void MediaSearchPanel::refreshControls() {
    if (targetMenu) targetMenu->setText(menuText(targetTitle().value_or(SearchPanelTexts::noTarget())));
    // The kind buttons listen to clicked, which setChecked does not emit, so they need no blocker.
    for (QPushButton* b : kindButtons) b->setChecked(b->property("kind").toString() == BackdropSearch::rawText(filters_.kind));
    // The blockers last to the end of the method and keep setChecked from going out through
    // toggled and back into setFilters.
    const QSignalBlocker quietLoops(loops);
    loops->setChecked(filters_.loopsOnly);
    const std::optional<double> aspect = targetAspect();
    const QSignalBlocker quietSuits(suits);
    suits->setText(SearchPanelTexts::suitsScreen(aspect));
    suits->setChecked(filters_.suitsScreen);
    // Without a known aspect the box is greyed, but the filter keeps its value and applies again
    // once a target has one.
    suits->setEnabled(aspect.has_value());
    lengthMenu->setText(SearchPanelTexts::lengthLabel(filters_.length));
    colourMenu->setText(SearchPanelTexts::colourLabel(filters_.colour));
    const std::vector<RGB> colors = lookColors();
    const bool onLook = filters_.colour && !filters_.colour->named;
    lookButton->setIcon(lookDots(colors));
    // The same width as in lookDots, so two colours give 19. The lower bound of 1 catches the -3
    // that comes out for none.
    lookButton->setIconSize(QSize(std::max(1, int(colors.size()) * 11 - 3), 8));
    lookButton->setEnabled(!colors.empty());
    lookButton->setToolTip(SearchPanelTexts::matchLookHelp(!colors.empty()));
    // The button is not checkable, so the accent-coloured border is what shows that the look's
    // colours are searched for.
    lookButton->setStyleSheet(QStringLiteral("QPushButton { border: 1.5px solid %1; border-radius: 5px; padding: 3px 8px; background: %2; color: %3; }"
                                             "QPushButton:disabled { color: %4; }")
                                  .arg(onLook ? Color::accent().name() : Color::hairline().name(), Color::raised().name(),
                                       Color::textPrimary().name(), Color::textSecondary().name()));
    sourceMenu->setText(menuText(outsideName(SearchPanelTexts::sourceLabel(filters_.source, search ? search->sourceNames()
                                                                                                  : std::map<QString, QString>{}))));
    // The reading line explains the typed text, so it gives way to the title row while similar
    // items are shown.
    readAs->setVisible(!like_ && !answer.understood.isEmpty());
    readAs->setText(SearchPanelTexts::readAs(answer.understood));
    likeRow->setVisible(like_.has_value());
    if (like_) likeTitle->setText(SearchPanelTexts::moreLike(like_->name));
}

void MediaSearchPanel::refreshFooter() {
    problemRow->setVisible(problem_.has_value());
    problemText->setText(problem_.value_or(QString()));
    spinner->setVisible(search && search->status().indexing);
    statusLine->setText(search ? search->status().line : QString());
    statusLine->setVisible(search != nullptr);
}

// Builds one result's tile from the answer and the store as they are now. The marks and tool tip
// are fixed here; refreshPicked later changes only the picked and veiled state.
BrowseTileView* MediaSearchPanel::tileView(const MediaSearchResult& r) {
    const IndexedMedia& item = r.item;
    const bool inShow = store.mediaItem(item.sha256).has_value();
    // These words are passed on only when the look's colours took part in the search, which is not
    // so for a named colour or a search by likeness.
    const std::optional<QString> colourWords =
        filters_.colour && !filters_.colour->named && !like_ ? std::optional<QString>(QStringLiteral("the look's colours")) : std::nullopt;
    const QStringList reasons = BackdropSearch::reasons(r, answer.used, colourWords, targetAspect());
    const QString detail = DrawerTexts::folderDetail(item, search ? search->sourceText(item) : QString());
    const BrowseTile t = foundFileTile(item, detail, reasons, search ? search->thumbnailURL(item) : std::nullopt,
                                       lit_ == item.sha256, picking_ == item.sha256);
    auto* view = new BrowseTileView(item.sha256, results_);
    view->setTile(t);
    view->setToolTip(plainToolTip(DrawerTexts::folderHelp(item, detail, reasons, SearchPanelTexts::clickHelp(targetTitle()))));
    if (inShow) {
        QLabel* check = Kit::symbol(QStringLiteral("checkmark.circle.fill"), green(), 11, view);
        check->setObjectName(QStringLiteral("inShow"));
        check->setToolTip(SearchPanelTexts::inShowHelp());
        view->addMark(check, Qt::AlignTop | Qt::AlignRight);
    }
    auto* hot = new HotStateBadge(view);
    hot->setState(store.hotState(item), true);
    view->addMark(hot, Qt::AlignBottom | Qt::AlignLeft);
    connect(view, &BrowseTileView::clicked, this, [this](const QString& id) { use(id); });
    connect(view, &BrowseTileView::menuAsked, this, [this](const QString& id, const QPoint& at) {
        // The tile may outlast the answer it came from, so the result is looked up again and a
        // stale id opens nothing.
        const MediaSearchResult* found = result(id);
        if (!found) return;
        emit menuAsked(*found, at);
        QMenu* menu = tileMenu(id);
        // popup returns at once and tileMenu hands over ownership, so the menu deletes itself when
        // it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(at);
    });
    return view;
}

// Replaces everything in the results area with either a grid of tiles or one line of text. Both
// start from the stored answer, so it can be called again without a new search.
void MediaSearchPanel::rebuildResults() {
    tiles.clear();
    while (QLayoutItem* item = resultsLayout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            // Hidden at once so that old and new never show together, and deleted only back in the
            // event loop, so a widget still handling an event is not destroyed in the middle of
            // it.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // The old label was among the widgets just given up, and messages would otherwise read it.
    emptyLabel = nullptr;
    if (!answer.found.empty()) {
        std::vector<QWidget*> views;
        for (const MediaSearchResult& r : answer.found) {
            BrowseTileView* v = tileView(r);
            tiles[v->id()] = v;
            views.push_back(v);
        }
        auto* grid = new BrowseGrid(results_);
        grid->setColumns(setup.columns);
        grid->setTiles(views);
        resultsLayout->addWidget(grid);
    } else {
        // An index that could not be opened, read or written is not an empty one: say what is wrong.
        const std::optional<QString> problem = search && search->itemCount() == 0 ? search->problem() : std::nullopt;
        emptyLabel = Kit::text(problem ? *problem : SearchPanelTexts::emptyText(search ? search->itemCount() : 0, search && search->status().indexing),
                               Fonts::system(12.5), Color::textSecondary(), results_);
        emptyLabel->setObjectName(QStringLiteral("empty"));
        emptyLabel->setTextFormat(Qt::PlainText);
        emptyLabel->setWordWrap(true);
        emptyLabel->setContentsMargins(0, 6, 0, 6);
        resultsLayout->addWidget(emptyLabel);
    }
    // The stretch takes the spare height, so a few tiles or a single line stay at the top.
    resultsLayout->addStretch(1);
}

QStringList MediaSearchPanel::messages() const {
    QStringList out;
    // isVisibleTo asks whether the line would show if the panel did, so the answer is right even
    // while the panel itself is hidden.
    if (readAs->isVisibleTo(this)) out << readAs->text();
    if (likeRow->isVisibleTo(this)) out << likeTitle->text();
    if (emptyLabel) out << emptyLabel->text();
    if (problemRow->isVisibleTo(this)) out << problemText->text();
    return out;
}

// Updates the tiles in place, so moving the highlight or starting an action needs no rebuild. An
// empty lit_ or picking_ equals no id and so marks nothing.
void MediaSearchPanel::refreshPicked() {
    for (auto& [id, view] : tiles) {
        if (!view) continue;
        BrowseTile t = view->tile();
        t.picked = lit_ == id;
        t.veiled = picking_ == id;
        view->setTile(t);
    }
}

void MediaSearchPanel::scrollToLit() {
    // The scroll easing exists only when the panel scrolls its own results; otherwise there is
    // nothing here to move.
    if (!scroll || !lit_) return;
    if (BrowseTileView* v = tile(*lit_)) scrollEase->bringIntoView(v);
}

BrowseTileView* MediaSearchPanel::tile(const QString& sha256) const {
    const auto it = tiles.find(sha256);
    return it == tiles.end() ? nullptr : it->second.data();
}

// Returns true when the key was used and false when the panel has no use for it. Escape undoes one
// step at a time: with similar items shown over the text "sun", the first press leaves the similar
// items, the second clears the text and the third returns false.
bool MediaSearchPanel::handleKey(const BrowseKey& key) {
    QStringList ids;
    for (const MediaSearchResult& r : answer.found) ids << r.item.sha256;
    switch (key.kind) {
    case BrowseKey::Kind::escape:
        if (like_) {
            clearLike();
            return true;
        }
        if (!text_.isEmpty()) {
            setText({});
            lit_.reset();
            refreshPicked();
            return true;
        }
        return false;
    case BrowseKey::Kind::up:
    case BrowseKey::Kind::down:
        if (ids.isEmpty()) return false;
        lit_ = SearchPanel::movedLit(lit_, ids, key.kind == BrowseKey::Kind::up ? -1 : 1);
        refreshPicked();
        scrollToLit();
        return true;
    case BrowseKey::Kind::enter: {
        if (ids.isEmpty()) return false;
        // Enter takes the highlighted tile, or the first result when none is highlighted or it is
        // no longer in the answer.
        const QString chosen = lit_ && ids.contains(*lit_) ? *lit_ : ids.front();
        if (key.option) {
            copyIntoShow(chosen);
        } else if (key.command) {
            // Blind gets the first canvas that takes a backdrop, as in the tile's menu. With no
            // such canvas the key counts as unused.
            const auto canvases = store.backdropCanvases();
            if (canvases.empty()) return false;
            putUpInBlind(chosen, BackdropTarget{canvases.front().id, std::nullopt});
        } else {
            use(chosen);
        }
        return true;
    }
    default: return false;
    }
}

// The caller owns the menu. An id that is not in the current answer gives an empty menu, not null.
QMenu* MediaSearchPanel::tileMenu(const QString& sha256) {
    auto* menu = new QMenu(this);
    const MediaSearchResult* found = result(sha256);
    if (!found) return menu;
    // A copy, because the answer can be replaced while the menu is open and its actions still need
    // the item.
    const IndexedMedia item = found->item;
    // Every result, also one the show already holds, gets the found file's menu.
    FolderTileActions actions;
    actions.targetTitle = targetTitle();
    // use looks at the target when the entry is chosen, not when the menu is built.
    actions.putUp = [this, sha256] { use(sha256); };
    // Blind always means the first screen that takes a backdrop, whatever the panel aims at.
    const std::vector<ScreenCanvas> canvases = store.backdropCanvases();
    if (!canvases.empty()) {
        const QString id = canvases.front().id;
        const ScreenCanvas* named = store.show().screens.canvas(id);
        // Falls back to the canvas's id when the show has no canvas of that id to take a name
        // from.
        actions.blindTitle = named ? named->name : id;
        actions.putUpInBlind = [this, sha256, id] { putUpInBlind(sha256, BackdropTarget{id, std::nullopt}); };
    }
    actions.copyIntoShow = [this, sha256] { copyIntoShow(sha256); };
    actions.inShow = store.mediaItem(sha256).has_value();
    actions.moreLike = [this, item] { moreLike(item); };
    actions.reveal = reveal;
    addFolderTileMenu(*menu, store, item, actions);
    return menu;
}

// A target that is unset or that the store no longer knows turns the click into a plain copy into
// the show.
void MediaSearchPanel::use(const QString& sha256) {
    if (target_ && store.isKnownTarget(*target_)) putUp(sha256, *target_);
    else copyIntoShow(sha256);
}

void MediaSearchPanel::putUp(const QString& sha256, const BackdropTarget& target) { run(sha256, Action::putUp, target); }

void MediaSearchPanel::putUpInBlind(const QString& sha256, const BackdropTarget& target) { run(sha256, Action::blind, target); }

void MediaSearchPanel::copyIntoShow(const QString& sha256) { run(sha256, Action::copy, std::nullopt); }

// The shared path of put up, blind and copy: it marks the tile as busy, lets the store fetch the
// media, then applies it to the target if there is one. A copy passes no target and so ends once
// the store has the media.
void MediaSearchPanel::run(const QString& sha256, Action action, std::optional<BackdropTarget> target) {
    if (picking_) return;  // one action at a time
    const MediaSearchResult* found = result(sha256);
    if (!found) return;
    const IndexedMedia item = found->item;
    picking_ = sha256;
    problem_.reset();
    refreshPicked();
    refreshFooter();
    // The completion may run after the panel is gone, so it reaches the store through this pointer
    // and not through the panel. The store must outlive the call.
    ShowStore* s = &store;
    store.useFoundMedia(item, [this, s, alive = alive, action, target](std::optional<MediaItem> media, QString failure) {
        // The click's work is done even when the panel went meanwhile (the inspector rebuilds its
        // column on any change of the show or the selection).
        if (media && target) {
            // The screen can disappear while the media is being fetched, so the target is checked
            // again before the item is put on it.
            if (action == Action::putUp && s->isKnownTarget(*target)) s->putMedia(*media, *target);
            else if (action == Action::blind) s->setBackdropInBlind(*media, *target);
        }
        // Checked after the store calls, because a change of the show can itself take the panel
        // down. Members may be touched only below this line.
        if (!*alive) return;
        // Cleared before the rebuild, so the new tiles are drawn without the veil and the next
        // action is let through.
        picking_.reset();
        forgetFailedImages();
        if (!media) problem_ = failure;
        refreshFooter();
        rebuildResults();
        // The host may close the panel from here.
        if (media && setup.picked) {
            // Called through a local copy, since closing the panel destroys setup and with it the
            // function that is still running.
            const auto picked = setup.picked;
            picked();
        }
    });
}

}  // namespace lumora
