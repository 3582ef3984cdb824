/*
 * Shows the selected site's web page under a toolbar, with rows for notices, problems and
 * downloadable files that come and go with the state. The browser model and the current tab own
 * that state; their change signals all end in refresh, which reads everything anew and writes it
 * into the widgets. On its way refresh calls showTab, which attaches the tab and brings its page
 * to the front, and rebuildStrip, which remakes the download buttons. User actions go the other
 * way, to the browser or the tab, and come back as signals. Dialogs pass through replaceable hooks
 * or through the page dialogs object lent to each tab shown.
 */
#include "ui/subscriptions/SubscriptionBrowserView.h"

#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineView>

#include "media/subscriptions/SubscriptionBrowser.h"
#include "media/web/SubscriptionWebTab.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/kit/PlainText.h"
#include "ui/subscriptions/SubscriptionAddSiteSheet.h"
#include "ui/subscriptions/SubscriptionDownloadsButton.h"
#include "ui/subscriptions/SubscriptionDownloadsPanel.h"
#include "ui/subscriptions/SubscriptionViewTexts.h"
#include "ui/subscriptions/folders/SubscriptionFolderPanel.h"

namespace lumora {

namespace {

QToolButton* symbolButton(const QString& symbol, const QString& help, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setAutoRaise(true);
    // The pixmap is asked for at 32 and shown at 16, which leaves detail for displays that draw
    // two pixels per point.
    b->setIcon(QIcon(Icons::pixmap(symbol, Color::textPrimary(), 32)));
    b->setIconSize(QSize(16, 16));
    b->setToolTip(plainToolTip(help));
    return b;
}

QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* l = new QLabel(parent);
    // The format is set before the text, so the label never guesses whether a string is rich text.
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    return l;
}

QLabel* warningLabel(QWidget* parent) {
    auto* l = plainLabel(QString(), parent);
    l->setWordWrap(true);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, Color::warning());
    l->setPalette(p);
    return l;
}

// The pages' own dialogs: their text shows as text, never as markup.
class ViewPageDialogs : public SubscriptionPageDialogs {
public:
    // Only the reference is kept. The view makes this object in its initialiser list, before its
    // own hooks are assigned, so nothing may be called on the view here.
    explicit ViewPageDialogs(SubscriptionBrowserView& view) : view(view) {}
    void alert(const QString& message) override {
        QMessageBox box(&view);
        box.setTextFormat(Qt::PlainText);
        box.setText(outsideName(message, 2000));
        box.exec();
    }
    bool confirm(const QString& message) override {
        QMessageBox box(&view);
        box.setTextFormat(Qt::PlainText);
        box.setText(outsideName(message, 2000));
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        // Closing the box or pressing Escape counts as Cancel, so the page gets true only for a
        // click on OK or its keyboard equivalent.
        return box.exec() == QMessageBox::Ok;
    }
    QStringList chooseFiles(bool multiple, bool folders) override {
        QFileDialog dialog(&view);
        // Set ahead of the file mode, because the choice of dialog implementation has to stand
        // before other properties are applied to it.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // Folders win over the multiple flag: with both set, the dialog picks a directory. A
        // cancelled dialog gives an empty list.
        dialog.setFileMode(folders ? QFileDialog::Directory : multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        if (dialog.exec() != QDialog::Accepted) return {};
        return dialog.selectedFiles();
    }
    bool confirmDownload(const QString& title, const QString& text) override {
        // Goes through the view's hook, looked up at the time of the call, so a replaced confirm
        // also answers for downloads that a page starts.
        return view.confirm(outsideName(title, 400), text, QStringLiteral("Download"));
    }

private:
    SubscriptionBrowserView& view;
};

// Control characters would break a line of the window; markup shows as typed.
QString siteText(const QString& text) { return outsideName(text, 400); }

}  // namespace

SubscriptionBrowserView::SubscriptionBrowserView(SubscriptionBrowser& model, std::function<SubscriptionWebTab&()> tabOf,
                                                 QWidget* parent)
    : QWidget(parent), browser(model), tabOf(std::move(tabOf)), dialogs(std::make_unique<ViewPageDialogs>(*this)) {
    setPalette(darkPalette());
    setAutoFillBackground(true);
    chooseFolder = [this](const QString& message, const std::optional<QString>& start) {
        return SubscriptionFolderPanel::choose(this, message, start);
    };
    confirm = [this](const QString& title, const QString& text, const QString& action) {
        QMessageBox box(this);
        box.setTextFormat(Qt::PlainText);
        box.setText(title);
        box.setInformativeText(text);
        QPushButton* yes = box.addButton(action, QMessageBox::AcceptRole);
        box.addButton(QMessageBox::Cancel);
        box.setDefaultButton(yes);
        box.exec();
        // Only the action button gives true; Cancel, Escape and closing the box all give false.
        return box.clickedButton() == yes;
    };

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    sites = new QComboBox(bar);
    sites->setFixedWidth(170);
    sites->setAccessibleName(QStringLiteral("Site"));
    addMenu = symbolButton(QStringLiteral("plus"), QStringLiteral("Add another site (Sermon Spice, a church's own), with its own sign-in"), bar);
    addMenu->setPopupMode(QToolButton::InstantPopup);
    addMenu->setMenu(new QMenu(addMenu));
    addMenu->menu()->setPalette(darkPalette());
    auto* rule = new QFrame(bar);
    rule->setFrameShape(QFrame::VLine);
    rule->setFixedHeight(18);
    back = symbolButton(QStringLiteral("chevron.left"), QStringLiteral("Back"), bar);
    forward = symbolButton(QStringLiteral("chevron.right"), QStringLiteral("Forward"), bar);
    reload = symbolButton(QStringLiteral("arrow.clockwise"), QStringLiteral("Reload"), bar);
    // The help text is empty here because it depends on the site; refresh sets it.
    home = symbolButton(QStringLiteral("house"), QString(), bar);
    address = new QLineEdit(bar);
    address->setPlaceholderText(QStringLiteral("Address"));
    folderMenu = new QToolButton(bar);
    folderMenu->setAutoRaise(true);
    folderMenu->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    folderMenu->setPopupMode(QToolButton::InstantPopup);
    folderMenu->setMenu(new QMenu(folderMenu));
    // Menus are windows of their own: they take the dark palette here, not from their button.
    folderMenu->menu()->setPalette(darkPalette());
    downloadsButton = new SubscriptionDownloadsButton(bar);
    signOutButton = new QToolButton(bar);
    signOutButton->setText(QStringLiteral("Sign Out"));
    for (QWidget* w : std::initializer_list<QWidget*>{sites, addMenu, rule, back, forward, reload, home})
        row->addWidget(w);
    row->addWidget(address, 1);
    row->addWidget(folderMenu);
    row->addWidget(downloadsButton);
    row->addWidget(signOutButton);
    column->addWidget(bar);

    loading = new QProgressBar(this);
    // The tab's progress is a fraction that refresh multiplies by 1000, so 0.5 stands at 500. The
    // bar and the divider below it swap places: one is visible while the page loads, the other
    // when it does not.
    loading->setRange(0, 1000);
    loading->setTextVisible(false);
    loading->setFixedHeight(2);
    column->addWidget(loading);
    divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);

    noticeRow = new QWidget(this);
    auto* noticeLine = new QHBoxLayout(noticeRow);
    noticeLine->setContentsMargins(12, 6, 12, 6);
    noticeLine->setSpacing(6);
    auto* noticeIcon = new QLabel(noticeRow);
    noticeIcon->setPixmap(Icons::pixmap(QStringLiteral("exclamationmark.triangle.fill"), Color::warning(), 14));
    noticeText = warningLabel(noticeRow);
    auto* dismiss = symbolButton(QStringLiteral("xmark.circle.fill"), QStringLiteral("Dismiss"), noticeRow);
    noticeLine->addWidget(noticeIcon);
    noticeLine->addWidget(noticeText, 1);
    noticeLine->addWidget(dismiss);
    column->addWidget(noticeRow);

    // Unlike the notice above, this row has no dismiss button: it follows the tab's problem and
    // goes when the tab reports none, or when the unreachable page takes over the message.
    problemRow = new QWidget(this);
    auto* problemLine = new QHBoxLayout(problemRow);
    problemLine->setContentsMargins(12, 6, 12, 6);
    problemLine->setSpacing(6);
    auto* problemIcon = new QLabel(problemRow);
    problemIcon->setPixmap(Icons::pixmap(QStringLiteral("exclamationmark.triangle.fill"), Color::warning(), 14));
    problemIcon->setAlignment(Qt::AlignTop);
    problem = warningLabel(problemRow);
    problemLine->addWidget(problemIcon, 0, Qt::AlignTop);
    problemLine->addWidget(problem, 1);
    column->addWidget(problemRow);

    strip = new QWidget(this);
    stripLayout = new QVBoxLayout(strip);
    stripLayout->setContentsMargins(12, 8, 12, 8);
    stripLayout->setSpacing(6);
    column->addWidget(strip);

    // The unreachable page is the only entry at first. showTab adds one web view for each site
    // when that site is first shown.
    pages = new QStackedWidget(this);
    pages->setMinimumHeight(280);
    column->addWidget(pages, 1);

    // Where the site can't be reached: the console's own dark page, not the engine's white one.
    unreachable = new QWidget(pages);
    unreachable->setObjectName(QStringLiteral("unreachablePage"));
    unreachable->setAutoFillBackground(true);
    auto* away = new QVBoxLayout(unreachable);
    away->setSpacing(14);
    // With the stretch of 2 at the end, the content sits a third of the way down: 300 spare points
    // split into 100 above and 200 below.
    away->addStretch(1);
    auto* awayIcon = new QLabel(unreachable);
    awayIcon->setPixmap(Icons::pixmap(QStringLiteral("globe"), Color::textSecondary(), 96));
    awayIcon->setAlignment(Qt::AlignCenter);
    away->addWidget(awayIcon);
    unreachableText = plainLabel(QString(), unreachable);
    unreachableText->setAlignment(Qt::AlignCenter);
    unreachableText->setWordWrap(true);
    QFont larger = unreachableText->font();
    larger.setPointSizeF(larger.pointSizeF() * 1.25);
    unreachableText->setFont(larger);
    away->addWidget(unreachableText);
    auto* tryAgain = new QPushButton(QStringLiteral("Try Again"), unreachable);
    away->addWidget(tryAgain, 0, Qt::AlignHCenter);
    away->addStretch(2);
    pages->addWidget(unreachable);
    connect(tryAgain, &QPushButton::clicked, this, [this] { if (tab) tab->tryAgain(); });

    panel = new SubscriptionDownloadsPanel(browser, this);
    // Forwards at call time instead of copying the function, so a chooseFolder replaced after
    // construction reaches the panel too.
    panel->chooseFolder = [this](const QString& m, const std::optional<QString>& s) { return chooseFolder(m, s); };

    // activated fires only for the operator's own choice. refresh clears and refills this box each
    // time, and a signal for index changes would turn that into site selections.
    connect(sites, &QComboBox::activated, this, [this](int index) {
        browser.setSelectedSiteID(sites->itemData(index).toString());
    });
    connect(back, &QToolButton::clicked, this, [this] { if (tab) tab->goBack(); });
    connect(forward, &QToolButton::clicked, this, [this] { if (tab) tab->goForward(); });
    connect(reload, &QToolButton::clicked, this, [this] { if (tab) tab->stopOrReload(); });
    connect(home, &QToolButton::clicked, this, [this] { if (tab) tab->goHome(); });
    connect(address, &QLineEdit::returnPressed, this, [this] {
        // Dropping the focus afterwards matters: it triggers the event filter, which lets refresh
        // put the tab's own address back in the field.
        if (tab) tab->open(address->text());
        address->clearFocus();
    });
    address->installEventFilter(this);
    connect(dismiss, &QToolButton::clicked, this, [this] { browser.setNotice(std::nullopt); });
    connect(signOutButton, &QToolButton::clicked, this, [this] { signOut(); });
    connect(downloadsButton, &QToolButton::clicked, this, [this] { openDownloads(); });
    connect(folderMenu->menu(), &QMenu::aboutToShow, this, [this] { fillFolderMenu(); });
    // Filled on each opening, since the removal entry depends on the tab on show and exists for
    // custom sites alone. The id is copied into the action so that it names the site the menu was
    // opened for.
    connect(addMenu->menu(), &QMenu::aboutToShow, this, [this] {
        QMenu* m = addMenu->menu();
        m->clear();
        m->addAction(QStringLiteral("Add a Site…"), this, [this] { openAddSite(); });
        if (tab && tab->site().kind == MediaSite::Kind::custom) {
            const QString id = tab->site().id;
            m->addAction(menuText(SubscriptionViewTexts::removeSiteTitle(tab->site())), this,
                         [this, id] { browser.removeSite(id); });
        }
    });

    // All of these signals must share one signature, as the list deduces a single type from them.
    // Each one causes a full refresh; there are no partial updates to keep in step.
    for (auto signal : {&SubscriptionBrowser::sitesChanged, &SubscriptionBrowser::selectedSiteIDChanged,
                        &SubscriptionBrowser::noticeChanged, &SubscriptionBrowser::foldersRevisionChanged,
                        &SubscriptionBrowser::downloadsChanged})
        connect(&browser, signal, this, &SubscriptionBrowserView::refresh);
    // Last, because it writes to nearly every widget made above. It also calls tabOf, so the
    // selected site's tab is fetched as soon as the view is built.
    refresh();
}

SubscriptionBrowserView::~SubscriptionBrowserView() {
    // The pages belong to the tabs, which outlive this window.
    for (auto& [id, view] : views) view->setPage(nullptr);
    // The dialogs object dies with this view, so tabs still pointing at it are cleared first. A
    // tab whose dialogs were since set to another object is left alone. The loop covers all listed
    // sites because showTab does not take the dialogs back when it moves to another tab.
    for (const auto& s : browser.sites())
        if (auto* t = dynamic_cast<SubscriptionWebTab*>(browser.existingTab(s.id)); t && t->dialogs == dialogs.get())
            t->dialogs = nullptr;
}

QWebEngineView* SubscriptionBrowserView::shownView() const {
    // Null while the unreachable page is in front, as that is a plain widget.
    return qobject_cast<QWebEngineView*>(pages->currentWidget());
}

bool SubscriptionBrowserView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == address && event->type() == QEvent::FocusOut && tab) {
        // The page's address comes back once the operator leaves the field.
        lastURL.clear();
        // Queued so that refresh runs after the focus change is done with. An emptied lastURL
        // differs from any real address, so refresh then overwrites what was typed even if the
        // page has not moved.
        QMetaObject::invokeMethod(this, &SubscriptionBrowserView::refresh, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void SubscriptionBrowserView::showTab() {
    SubscriptionWebTab& t = tabOf();
    if (tab != &t) {
        // Cuts only the old tab's connections to this view. Without it, a tab in the background
        // would go on causing refreshes here.
        if (tab) disconnect(tab, nullptr, this, nullptr);
        tab = &t;
        t.dialogs = dialogs.get();
        connect(tab, &SubscriptionWebTab::changed, this, &SubscriptionBrowserView::refresh);
    }
    // The same tab may stand on a new page (a sign-out makes one): the view follows it.
    const QString id = t.site().id;
    auto it = views.find(id);
    if (it == views.end()) {
        auto* view = new QWebEngineView(pages);
        view->setPage(t.page());
        pages->addWidget(view);
        it = views.emplace(id, view).first;
    } else if (it->second->page() != t.page()) {
        it->second->setPage(t.page());
    }
    // The site's view is kept up to date even when the unreachable page covers it, so it only has
    // to be raised once the site answers again.
    pages->setCurrentWidget(t.isUnreachable() ? unreachable : it->second);
}

void SubscriptionBrowserView::refresh() {
    // Signals raised while a refresh is under way, for instance by tabOf making a tab, would
    // otherwise start another one inside it and rebuild the strip twice. Such calls are dropped,
    // not queued.
    if (refreshing) return;
    refreshing = true;
    const MediaSite site = browser.selectedSite();
    sites->clear();
    for (const MediaSite& s : browser.sites()) sites->addItem(s.name, s.id);
    // findData gives -1 for an id that is not in the list; the first site is then shown as
    // selected.
    sites->setCurrentIndex(std::max(0, sites->findData(site.id)));
    showTab();

    const bool siteChanged = shownSite != site.id;
    shownSite = site.id;
    home->setToolTip(plainToolTip(SubscriptionViewTexts::homeHelp(site)));
    signOutButton->setToolTip(plainToolTip(SubscriptionViewTexts::signOutHelp(site)));
    back->setEnabled(tab && tab->canGoBack());
    forward->setEnabled(tab && tab->canGoForward());
    const bool isLoading = tab && tab->isLoading();
    reload->setIcon(QIcon(Icons::pixmap(isLoading ? QStringLiteral("xmark") : QStringLiteral("arrow.clockwise"),
                                        Color::textPrimary(), 32)));
    reload->setToolTip(isLoading ? QStringLiteral("Stop") : QStringLiteral("Reload"));
    const QString url = tab && tab->url() ? tab->url()->toString() : QString();
    // While the operator is typing, a page that moves on does not overwrite the field, and lastURL
    // keeps its old value so the difference is still there for a later refresh. A change of site
    // replaces the text in any case, since it belonged to another page.
    if (siteChanged || (url != lastURL && !address->hasFocus())) {
        address->setText(url);
        lastURL = url;
    }

    folderMenu->setText(menuText(SubscriptionViewTexts::folderMenuTitle(browser)));
    folderMenu->setIcon(QIcon(Icons::pixmap(SubscriptionViewTexts::folderMenuWarns(browser)
                                                ? QStringLiteral("exclamationmark.triangle.fill")
                                                : QStringLiteral("folder"),
                                            SubscriptionViewTexts::folderMenuWarns(browser) ? Color::warning()
                                                                                            : Color::textPrimary(),
                                            32)));
    folderMenu->setToolTip(plainToolTip(SubscriptionViewTexts::folderMenuHelp(browser)));
    // Plain pointers borrowed from the browser's downloads, used only for the status computed on
    // the next lines.
    std::vector<const SubscriptionDownload*> list;
    for (const auto& d : browser.downloads()) list.push_back(d.get());
    const auto status = SubscriptionViewTexts::downloads(list);
    downloadsButton->setStatus(status);

    loading->setVisible(isLoading);
    loading->setValue(tab ? int(tab->progress() * 1000) : 0);
    divider->setVisible(!isLoading);
    noticeRow->setVisible(browser.notice().has_value());
    noticeText->setText(browser.notice().value_or(QString()));
    // A problem is told in one place: on the dark page when the site is unreachable, otherwise in
    // the row above the page.
    const bool away = tab && tab->isUnreachable();
    problemRow->setVisible(tab && tab->problem().has_value() && !away);
    problem->setText(tab && tab->problem() ? siteText(*tab->problem()) : QString());
    unreachableText->setText(away && tab->problem() ? siteText(*tab->problem()) : QString());
    // Nothing to sign out of while the site holds no sign-in.
    signOutButton->setVisible(tab && tab->holdsSignIn());
    rebuildStrip();
    refreshing = false;
}

void SubscriptionBrowserView::rebuildStrip() {
    // takeAt hands over the items, so they are deleted here. Widgets belong to the strip, not to
    // the layout, and need their own removal, which is why nested rows are emptied first. One
    // level of nesting is handled, matching the rows built below. deleteLater is needed because a
    // click on one of these buttons can start a download whose signal leads back here, while that
    // button is still delivering its click.
    while (QLayoutItem* item = stripLayout->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        if (item->layout()) {
            while (QLayoutItem* inner = item->layout()->takeAt(0)) {
                if (inner->widget()) inner->widget()->deleteLater();
                delete inner;
            }
        }
        delete item;
    }
    const std::optional<ZivEredidaPage> page = tab ? tab->zivEredidaPage() : std::nullopt;
    const bool shows = tab && tab->site().kind == MediaSite::Kind::zivEredida && page && page->asset;
    strip->setVisible(shows);
    if (!shows) return;
    // Refers into the local page value, which ends with this call. Anything a button or menu entry
    // needs later must therefore be captured by copy, as the handlers below do.
    const ZivEredidaAsset& asset = *page->asset;
    const auto screens = SubscriptionViewTexts::stripScreens(browser.library().screens ? browser.library().screens()
                                                                                       : std::vector<MediaScreenTarget>{});
    const auto variants = SubscriptionViewTexts::stripVariants(asset, screens);
    if (!variants.empty()) {
        // The suggestion is picked from every file version that has a download address, in page
        // order, while the buttons come from stripVariants. The star appears only if the suggested
        // variant equals one of those buttons.
        std::vector<MediaVariant> inPageOrder;
        for (const auto& f : asset.fileVersions)
            if (f.downloadURL) inPageOrder.push_back(f.variant());
        const auto preferred = MediaVariant::preferred(inPageOrder);
        auto* header = new QHBoxLayout;
        header->setSpacing(6);
        QLabel* title = plainLabel(SubscriptionViewTexts::stripHeader(siteText(asset.name)), strip);
        QFont bold = title->font();
        bold.setWeight(QFont::DemiBold);
        title->setFont(bold);
        header->addWidget(title);
        if (preferred) {
            QLabel* suits = plainLabel(preferred->detail() + QStringLiteral(" suits every screen, scaled to fill"), strip);
            suits->setForegroundRole(QPalette::PlaceholderText);
            suits->setToolTip(plainToolTip(SubscriptionViewTexts::variantFitLines(*preferred, screens)));
            header->addWidget(suits);
        }
        header->addStretch(1);
        stripLayout->addLayout(header);
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(6);
        for (const MediaVariant& v : variants) {
            const bool best = preferred && *preferred == v;
            auto* b = new QPushButton(v.detail(), strip);
            if (best) {
                b->setIcon(QIcon(Icons::pixmap(QStringLiteral("star.fill"), Color::textPrimary(), 24)));
                b->setDefault(true);
            }
            const QString help = SubscriptionViewTexts::variantHelp(v, best, screens);
            b->setToolTip(plainToolTip(help.isEmpty() ? v.name : help));
            connect(b, &QPushButton::clicked, this, [this, v] {
                // The tab is looked up at click time and may be gone by then; in that case, or
                // with no address, the click does nothing.
                if (tab && v.downloadURL) browser.startDownload(*v.downloadURL, *tab, v);
            });
            buttons->addWidget(b);
        }
        buttons->addStretch(1);
        stripLayout->addLayout(buttons);
    } else if (!asset.contents.empty()) {
        // Reached only when the asset offers no variants of its own but lists contents: one row
        // then stands for the whole pack.
        auto* packRow = new QHBoxLayout;
        packRow->setSpacing(8);
        QLabel* title = plainLabel(SubscriptionViewTexts::packRowText(siteText(asset.name), qsizetype(asset.contents.size())), strip);
        QFont bold = title->font();
        bold.setWeight(QFont::DemiBold);
        title->setFont(bold);
        packRow->addWidget(title);
        const auto packVariants = SubscriptionViewTexts::packVariants(asset, screens);
        if (!packVariants.empty()) {
            auto* all = new QToolButton(strip);
            all->setText(QStringLiteral("Download All As…"));
            all->setPopupMode(QToolButton::InstantPopup);
            auto* menu = new QMenu(all);
            menu->setPalette(darkPalette());
            const auto preferred = MediaVariant::preferred(packVariants);
            for (const MediaVariant& v : packVariants) {
                // This text is also the key by which packFiles finds the matching files, so the
                // "suggested" remark is added to the label alone and never to the text.
                const QString text = v.detail();
                const QString label = text + (preferred && *preferred == v ? QStringLiteral(" (suggested: suits every screen)") : QString());
                menu->addAction(menuText(label), this, [this, text, asset] {
                    const auto files = SubscriptionViewTexts::packFiles(asset, text);
                    if (!confirm(SubscriptionViewTexts::packConfirmTitle(qsizetype(files.size())),
                                 SubscriptionViewTexts::packConfirmMessage(siteText(asset.name), text), QStringLiteral("Download")))
                        return;
                    // The confirmation ran its own event loop and each start can send signals, so
                    // the tab is tested again for every file. packFiles has to return only files
                    // with a downloadURL, which is read here without a test.
                    for (const auto& f : files)
                        if (tab) browser.startDownload(*f.downloadURL, *tab, f.variant());
                });
            }
            all->setMenu(menu);
            packRow->addWidget(all);
        }
        QLabel* hint = plainLabel(QStringLiteral("Or open an item to pick its file."), strip);
        hint->setForegroundRole(QPalette::PlaceholderText);
        packRow->addWidget(hint);
        packRow->addStretch(1);
        stripLayout->addLayout(packRow);
    }
    // Independent of the rows above: the warning can follow the variant buttons or the pack row,
    // or be all the strip shows.
    if (asset.canDownload == false) {
        QLabel* refused = warningLabel(strip);
        refused->setText(SubscriptionViewTexts::cannotDownloadText());
        stripLayout->addWidget(refused);
    }
}

void SubscriptionBrowserView::fillFolderMenu() {
    QMenu* m = folderMenu->menu();
    // Emptied and filled on each opening, so the notes, the tick and the optional entries match
    // the browser's state at that moment.
    m->clear();
    const auto away = browser.destinationNote();
    const auto scope = browser.searchScopeNote();
    // The notes are entries switched off, to be read and not chosen. The separator appears only if
    // at least one of them does.
    if (away) m->addAction(menuText(*away))->setEnabled(false);
    if (scope) m->addAction(menuText(scope->text))->setEnabled(false);
    if (away || scope) m->addSeparator();
    m->addSection(QStringLiteral("Downloads go into"));
    const auto inUse = browser.destinationFolder();
    for (const auto& f : browser.folderChoices()) {
        QAction* a = m->addAction(menuText(f.name), this, [this, path = f.path] { browser.setDestination(path); });
        // Both sides are normalised so that two spellings of one folder still match. With no
        // destination in use, no entry is ticked.
        if (inUse && normalisedPath(inUse->path) == normalisedPath(f.path))
            a->setIcon(QIcon(Icons::pixmap(QStringLiteral("checkmark"), Color::textPrimary(), 32)));
    }
    m->addSeparator();
    m->addAction(QStringLiteral("Choose a Folder…"), this, [this] {
        const auto start = browser.destinationFolder();
        // The panel opens at the folder in use, or without a start when there is none. An empty
        // answer leaves the destination as it was.
        if (auto chosen = chooseFolder(QStringLiteral("Downloads go in this folder, by provider and pack. Each provider’s "
                                                      "folder in it (ZivEredida, Motion Worship) becomes a media folder, so "
                                                      "they're indexed; the rest of the folder isn't."),
                                       start ? std::optional(start->path) : std::nullopt))
            browser.setDestination(*chosen);
    });
    // Offered only while a destination is set explicitly; otherwise there is nothing to clear.
    if (browser.settings().destinationPath)
        m->addAction(QStringLiteral("Use the First Media Folder"), this, [this] { browser.clearDestination(); });
    if (scope && scope->canNarrow) {
        m->addSeparator();
        m->addAction(QStringLiteral("Search Only the Download Folders"), this, [this] { browser.narrowSearch(); });
    }
}

void SubscriptionBrowserView::signOut() {
    if (!tab) return;
    // A copy, because the confirmation runs an event loop during which the tab may change. The
    // site signed out is then the one the question named.
    const MediaSite site = tab->site();
    if (!confirm(SubscriptionViewTexts::signOutTitle(site), SubscriptionViewTexts::signOutMessage(site), QStringLiteral("Sign Out")))
        return;
    browser.signOut(site, true);
}

void SubscriptionBrowserView::openAddSite() {
    SubscriptionAddSiteSheet sheet(browser, this);
    // The result is not used: a site that was added reaches this view through the browser's
    // signals.
    sheet.exec();
}

void SubscriptionBrowserView::openDownloads() {
    // The order counts: fresh content decides the size, and the position needs the final width.
    // The panel's right edge lines up with the button's, just below it: a button 40 wide and a
    // panel 360 wide give an offset of -320 from the button's left edge.
    panel->refresh();
    panel->adjustSize();
    panel->move(downloadsButton->mapToGlobal(QPoint(downloadsButton->width() - panel->width(), downloadsButton->height())));
    panel->show();
}

}  // namespace lumora
