/*
 * Carries the add-fixture sheet's roads in for profiles: the site search, the online catalogues,
 * dropped or picked files, charts and the builder. Files wait in a queue that importNext() empties
 * one at a time, and a chart's reading holds the queue until it is done. Profiles from charts and
 * the builder pass through keepProfile(), which settles a clash with the library; each road that
 * succeeds ends in choose(). Failed imports and downloads are told in one error line. Answers of
 * the site search are matched against a generation counter, so a late one cannot overwrite a newer
 * search.
 */
#include "ui/patch/AddFixtureSources.h"

#include <QDragEnterEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "fixtures/FixtureLibrary.h"
#include "fixtures/import/ImportError.h"
#include "fixtures/import/OFLImporter.h"
#include "fixtures/import/QLCImporter.h"
#include "model/geometry/LengthUnit.h"
#include "model/show/SettingsStore.h"
#include "store/ShowStore.h"
#include "ui/chart/ChartImportView.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/patch/logic/DropRouting.h"
#include "ui/patch/AddFixtureSheet.h"
#include "ui/patch/FixtureBuilderSheet.h"

namespace lumora {

namespace {

bool onlineSourcesOn = false;

// Blanks and tabs off both ends.
QString trimmedSiteSearch(const QString& text) {
    // Only blanks and tabs count here, where QString::trimmed() would take line breaks too. Two
    // blanks, "ab" and a tab give start 2 and end 4, so mid(2, 2) is "ab"; with nothing but
    // blanks, start reaches the end, the second loop stops at once and the result is empty.
    qsizetype start = 0, end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t')) ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t')) --end;
    return text.mid(start, end - start);
}

}  // namespace

bool onlineSourcesForNewSheets() { return onlineSourcesOn; }

FixtureDropOverlay::FixtureDropOverlay(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("dropOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FixtureDropOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor veil = Color::appBackground();
    veil.setAlphaF(0.55);
    p.fillRect(rect(), veil);
    QPen dashed(Color::accent(), 2);
    dashed.setDashPattern({3, 3});  // 6 on, 6 off at a width of 2
    p.setPen(dashed);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(6, 6, -6, -6), 12, 12);
    const QFont font = Fonts::system(16.25, QFont::DemiBold);
    p.setFont(font);
    // The plate is sized from the caption in the font it is drawn with, plus 10 on each side: a
    // text of 300 by 20 gets a plate of 320 by 40.
    const QRectF text = QFontMetricsF(font).boundingRect(caption());
    QRectF plate(0, 0, text.width() + 20, text.height() + 20);
    plate.moveCenter(QRectF(rect()).center());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1F, 0x2B, 0x36));
    p.drawRoundedRect(plate, 8, 8);
    p.setPen(Color::textPrimary());
    p.drawText(plate, Qt::AlignCenter, caption());
}

void AddFixtureSheet::setOnlineSources(bool on) { onlineSourcesOn = on; }

void AddFixtureSheet::useSources(FixtureCatalogs* catalogs, ElationSite* site) {
    if (catalogs_) catalogs_->disconnect(this);
    catalogs_ = catalogs;
    site_ = site;
    if (catalogs_) {
        connect(catalogs_, &FixtureCatalogs::catalogChanged, this, [this] { rebuildList(); });
        catalogs_->loadCatalog(false);
    }
    rebuildList();
    // Runs the text already typed against the new site; the raised generation also drops answers
    // still due from the former one.
    searchChanged();
}

// Asks isHidden() rather than isVisible(), which is also false for a line set to show while the
// sheet itself is not on screen.
QString AddFixtureSheet::errorText() const { return error_->isHidden() ? QString() : error_->text(); }

void AddFixtureSheet::showError(const QString& text) {
    error_->setText(text);
    error_->show();
}

void AddFixtureSheet::clearError() {
    error_->clear();
    error_->hide();
}

// Each change of the text starts a new run; an older one finds its generation gone and ends.
void AddFixtureSheet::searchChanged() {
    const quint64 generation = ++elationGeneration_;
    const QString text = trimmedSiteSearch(search_->text());
    if (text.size() < 3 || !site_) {
        // The generation has already gone up, so shortening "abc" to "ab" also drops a search
        // under way. The list is rebuilt only if site results or a state were there to remove.
        const bool shown = !elation_.empty() || elationState_;
        elation_.clear();
        elationState_.reset();
        if (shown) rebuildList();
        return;
    }
    later(kElationPauseMs, [this, generation, text] { searchElation(generation, text); });
}

void AddFixtureSheet::searchElation(quint64 generation, const QString& text) {
    // With "max" as run 1 and "maxi" typed within the pause as run 2, the first task wakes to find
    // 1 against 2 and asks the site nothing. The site may also have gone during the wait, hence
    // the second test.
    if (generation != elationGeneration_ || !site_) return;
    elationState_ = QStringLiteral("searching\u2026");
    rebuildList();
    site_->productsMatching(text, this, [this, generation](ElationSite::Found found) {
        // Checked again because the text can change while the site answers. From here on there are
        // either products and no state, or no products and a state saying why.
        if (generation != elationGeneration_) return;
        if (auto* products = std::get_if<std::vector<ElationCatalog::Product>>(&found)) {
            elation_ = std::move(*products);
            elationState_ = elation_.empty() ? std::optional(QStringLiteral("nothing matching")) : std::nullopt;
        } else {
            elation_.clear();
            elationState_ = QStringLiteral("couldn't reach it");
        }
        rebuildList();
    });
}

void AddFixtureSheet::importFiles(const QStringList& paths) {
    for (const QString& path : paths) imports_.push_back(path);
    // While a run is going the new paths just join the queue: a second importNext() would read two
    // files at once.
    if (!importing_) importNext();
}

void AddFixtureSheet::importNext() {
    importing_ = !imports_.empty();
    if (!importing_) return;
    const QString path = imports_.front();
    imports_.pop_front();
    clearError();
    const QString name = QFileInfo(path).fileName();
    const bool chart = QFileInfo(path).suffix().toLower() == u"pdf";
    // Refused past the caps before a byte is read: a dropped video is not read whole.
    auto read = DropRouting::readFile(path, chart ? DropRouting::kMaxFileBytes : DropRouting::maxBytes(DropRouting::Route::oflFixture));
    if (auto* reason = std::get_if<QString>(&read)) {
        showError(name + QStringLiteral(": ") + *reason);
        return importNext();
    }
    const QByteArray bytes = std::get<QByteArray>(std::move(read));
    if (chart) {
        // Reading goes on after this function returns, with importing_ still true. The next file
        // is taken from the done handler, so files keep their order, and the sheet as parent takes
        // the reader with it when it goes.
        auto* reading = new ChartImporter::ChartReading(bytes, this);
        connect(reading, &ChartImporter::ChartReading::done, this, [this, reading, path, name] {
            ChartImporter::DraftRead draft = ChartImporter::draftFromWords(reading->result(), QFileInfo(path).completeBaseName());
            reading->deleteLater();
            if (const QString* problem = std::get_if<QString>(&draft)) showError(name + QStringLiteral(": ") + *problem);
            else openReview(std::get<ChartImporter::Draft>(std::move(draft)), name);
            importNext();
        });
        reading->start();
        return;
    }
    try {
        const FixtureProfile profile = name.toLower().endsWith(QStringLiteral(".qxf"))
                                           ? QLCImporter::parse(bytes)
                                           : OFLImporter::parse(bytes, DropRouting::manufacturerKey(path), DropRouting::fixtureKey(path));
        store.library().save(profile);
        choose(profile, std::nullopt);
    } catch (const FixtureImportError& error) {
        showError(name + QStringLiteral(": ") + error.description());
    } catch (const FixtureLibrary::FileError& error) {
        showError(name + QStringLiteral(": ") + error.sentence());
    }
    importNext();
}

bool AddFixtureSheet::askToReplace(const FixtureProfile& inLibrary) {
    const QString name = (inLibrary.manufacturer + u' ' + inLibrary.model).trimmed();
    QMessageBox box(QMessageBox::Question, QStringLiteral("Replace \u201c%1\u201d?").arg(name),
                    QStringLiteral("The fixture library already has \u201c%1\u201d. It goes to the Trash and this one takes its "
                                   "place; fixtures already patched keep their copy.")
                        .arg(name),
                    QMessageBox::Cancel, this);
    box.setTextFormat(Qt::PlainText);
    QPushButton* replace = box.addButton(QStringLiteral("Replace"), QMessageBox::AcceptRole);
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    // Compared by button, since the value of exec() does not name a custom one; Escape or closing
    // the box counts as Cancel and gives false.
    return box.clickedButton() == replace;
}

bool AddFixtureSheet::keepProfile(const FixtureProfile& profile) {
    FixtureLibrary& library = store.library();
    const auto& imported = library.imported();
    const auto same = std::find_if(imported.begin(), imported.end(), [&](const FixtureProfile& p) { return p.id == profile.id; });
    try {
        if (same != imported.end()) {
            // A copy, because the question runs its own event loop, in which the library's list
            // can change under the iterator.
            const FixtureProfile inLibrary = *same;
            if (!(confirmReplace ? confirmReplace(inLibrary) : askToReplace(inLibrary))) return false;
            library.replace(profile);
        } else {
            library.save(profile);
        }
    } catch (const FixtureLibrary::FileError& failure) {
        showError(profile.model + QStringLiteral(": ") + failure.sentence());
        return false;
    }
    choose(profile, std::nullopt);
    return true;
}

void AddFixtureSheet::fetchChart(const ElationCatalog::Product& product) {
    // One chart at a time: further requests are dropped until the callback resets fetchingChart_.
    // The product is captured by value, since a search can replace elation_, where it may live,
    // before the answer comes.
    if (!site_ || fetchingChart_) return;
    fetchingChart_ = product.handle;
    clearError();
    rebuildList();
    site_->downloadChart(product, this, [this, product](ElationSite::ChartRead read) {
        fetchingChart_.reset();
        if (const QString* problem = std::get_if<QString>(&read)) {
            showError(product.title + QStringLiteral(": ") + *problem);
        } else {
            auto& chart = std::get<ElationSite::Chart>(read);
            openReview(std::move(chart.draft), QStringLiteral("Elation's site (") + chart.address.fileName() + u')');
        }
        rebuildList();
    });
}

void AddFixtureSheet::downloadEntry(CatalogEntry entry) {
    if (!catalogs_ || downloading_) return;
    downloading_ = entry.id();
    clearError();
    rebuildList();
    // Not bound to the sheet: a download still running when it closes saves its profile all the same.
    catalogs_->download(entry, this, [this, entry](FixtureCatalogs::Downloaded result) {
        downloading_.reset();
        if (const QString* problem = std::get_if<QString>(&result)) showError(entry.model + QStringLiteral(": ") + *problem);
        else choose(std::get<FixtureProfile>(result), std::nullopt);
        rebuildList();
    });
}

FixtureBuilder* AddFixtureSheet::openBuilder() {
    if (builderSheet_) builderSheet_->close();
    // The answer of keepProfile() goes back to the builder, which stays open on false, so the
    // typed table is not lost when a replacement is declined or saving fails.
    auto* sheet = new FixtureBuilder(currentLengthUnit(store.settings()), [this](const FixtureProfile& p) { return keepProfile(p); }, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    builderSheet_ = sheet;
    sheet->open();
    return sheet;
}

FixtureBuilder* AddFixtureSheet::builderSheet() const { return builderSheet_.data(); }

ChartImportView* AddFixtureSheet::reviewSheet() const {
    return reviewDialog_ ? reviewDialog_->findChild<ChartImportView*>() : nullptr;
}

// One review at a time: a later chart's takes the place of an earlier one, which keeps nothing.
void AddFixtureSheet::openReview(ChartImporter::Draft draft, const QString& source) {
    if (reviewDialog_) {
        reviewDialog_->disconnect(this);
        reviewDialog_->close();
    }
    reviewID_ = QUuid::createUuid();
    auto* dialog = new QDialog(this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QStringLiteral("Check the Fixture"));
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    // Calling front() on an empty list would be undefined, so a draft without modes opens with an
    // empty name.
    const QString mode = draft.profile.modes.empty() ? QString() : draft.profile.modes.front().name;
    auto* view = new ChartImportView(draft.profile, draft.warnings, source,
                                     [this](const FixtureProfile& p) {
                                         // The outcome carries no text of its own: keepProfile()
                                         // has already shown a file error in the sheet, and
                                         // declining to replace needs no message.
                                         return keepProfile(p) ? ChartSaveOutcome{} : ChartSaveOutcome{false, QString()};
                                     },
                                     mode, dialog);
    layout->addWidget(view);
    dialog->setFixedSize(ChartImportView::kSize);
    connect(view, &ChartImportView::dismissed, dialog, &QDialog::accept);
    reviewDialog_ = dialog;
    // Returns at once, so a queue of files goes on while the review is shown.
    dialog->open();
}

void AddFixtureSheet::setDropTargeted(bool on) {
    overlay_->setGeometry(rect());
    overlay_->setVisible(on);
    if (on) overlay_->raise();
}

void AddFixtureSheet::dragEnterEvent(QDragEnterEvent* event) {
    // Without acceptance Qt sends no drop. Web addresses pass here as well, since they are URLs
    // too, and dropEvent() sorts them out.
    if (!event->mimeData()->hasUrls()) return;
    event->acceptProposedAction();
    setDropTargeted(true);
}

void AddFixtureSheet::dragLeaveEvent(QDragLeaveEvent*) { setDropTargeted(false); }

void AddFixtureSheet::dropEvent(QDropEvent* event) {
    // A drop is not followed by a leave event, so the overlay has to be hidden here too.
    setDropTargeted(false);
    event->acceptProposedAction();
    // Only local files: addresses on the web and other items are passed over.
    const QStringList files = DropRouting::droppedFiles(*event->mimeData());
    if (!files.isEmpty()) importFiles(files);
}

void AddFixtureSheet::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (overlay_) overlay_->setGeometry(rect());
}

}  // namespace lumora
