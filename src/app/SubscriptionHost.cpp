/*
 * Connects the subscription browser to the show store and the media search.
 * makeSubscriptionLibrary gives the browser a set of callbacks, and the one that uses a file runs
 * useAsBackdrop: it waits for the index, looks the file up, imports it if it isn't found, and puts
 * it on the first backdrop screen through putOn. The outcome handed back carries actions that run
 * on the store later and answer with outcomes of the same make. Callbacks hold the store by
 * QPointer and check it before use, while the search wrapper is kept alive by shared_ptr.
 */
#include "app/SubscriptionHost.h"

#include <cmath>

#include <QFileInfo>
#include <QPointer>
#include <QUrl>

#include "app/AppVersion.h"
#include "media/search/LumoraMediaSearch.h"
#include "model/media/MediaItem.h"
#include "store/ShowStore.h"

namespace lumora {

namespace {

// Forwards to the search while it lives. The QPointer turns null when the search is destroyed, so
// a wrapper still held by callbacks then gives empty answers instead of reaching a dead object.
class LiveSearch : public SubscriptionHostSearch {
public:
    explicit LiveSearch(LumoraMediaSearch& search) : search(&search) {}
    std::vector<MediaFolder> folders() const override { return search ? search->folders() : std::vector<MediaFolder>{}; }
    std::optional<QString> desktop() const override { return search ? search->desktop() : std::nullopt; }
    void addFolders(const QStringList& paths) override {
        if (search) search->addFolders(paths);
    }
    void removeFolder(const QString& id) override {
        if (search) search->removeFolder(id);
    }
    void reindex(const QStringList& folders) override {
        if (search) search->reindex(folders);
    }
    void whenIdle(std::function<void()> done) override {
        // Waits only when a run is going and a report exists; a run without a report counts as
        // nothing to wait for.
        if (!search || !search->running() || !search->lastReport()) return done();
        // Checked again after every change of the search, until its run is over.
        auto* waiter = new QObject(search);
        // The waiter is a child of the search, so if the search is destroyed during the wait,
        // `done` is not called. The lambda uses `this`, so the wrapper has to outlive the wait;
        // useAsBackdrop sees to that by holding the shared_ptr inside `done`.
        QObject::connect(search, &LumoraMediaSearch::changed, waiter, [this, waiter, done] {
            if (search->running() && search->lastReport()) return;
            waiter->deleteLater();
            waiter->disconnect();
            done();
        });
    }
    void item(const QString& path, std::function<void(std::optional<IndexedMedia>)> done) override {
        // useAsBackdrop takes this nullopt as a file that wasn't found and goes on to import it.
        if (!search) return done(std::nullopt);
        search->item(path, std::move(done));
    }

private:
    QPointer<LumoraMediaSearch> search;
};

SubscriptionUseOutcome refusal(const QString& sentence) {
    SubscriptionUseOutcome o;
    o.ok = false;
    o.message = sentence;
    o.at = QDateTime::currentDateTimeUtc();
    return o;
}

// The same canvas backdropScreenName names, so the texts and the place the file goes to agree.
// With no backdrop canvas there is no target.
std::optional<BackdropTarget> firstTarget(const ShowStore& store) {
    const std::vector<ScreenCanvas> canvases = store.backdropCanvases();
    if (canvases.empty()) return std::nullopt;
    return BackdropTarget{canvases.front().id, std::nullopt};
}

// Calls `done` once, before returning, whether the change was made or not.
void putOn(ShowStore& store, const MediaItem& item, const BackdropTarget& target, const QString& fileName,
           const std::function<void(SubscriptionUseOutcome)>& done) {
    const std::optional<LookChange> change = store.setBackdropInBlind(item, target);
    if (!change) {
        // The store is asked for its reason only after the change failed; the general sentence
        // covers a failure it gives no reason for.
        if (auto why = store.backdropRefusal(target)) return done(refusal(*why));
        return done(refusal(QStringLiteral("It couldn’t go on the ") + store.targetTitle(target) + QStringLiteral(".")));
    }
    SubscriptionUseOutcome o = lookChangeOutcome(store, *change);
    // Added to this first outcome only. Set Live Now and Undo build their outcomes from the look
    // change again, so their messages don't name the file.
    o.message += QStringLiteral(" From ") + fileName + QStringLiteral(".");
    done(std::move(o));
}

}  // namespace

std::shared_ptr<SubscriptionHostSearch> subscriptionSearch(LumoraMediaSearch& search) {
    return std::make_shared<LiveSearch>(search);
}

std::vector<MediaScreenTarget> screenTargets(const std::vector<ScreenCanvas>& canvases,
                                             const std::vector<ScreenOutput>& outputs) {
    std::vector<MediaScreenTarget> out;
    const auto aspect = [](const MediaPixelSize& s) { return s.height < 1 ? 0.0 : double(s.width) / double(s.height); };
    const auto take = [&](const QString& id, const QString& name, const ScreenSize& size) {
        // An empty size has no shape. Dropping it here also keeps the ratio below above zero,
        // which the relative comparison needs.
        if (size.width <= 0 || size.height <= 0) return;
        const MediaScreenTarget t{id, name, {size.width, size.height}};
        const double own = aspect(t.size);
        // Shapes within 2% of each other count as one, whatever their pixel size. With 1920×1080
        // kept (1.778), 1366×768 (1.779) is dropped, while 1920×1200 (1.6) differs by 0.178
        // against a limit of 0.032 and is added.
        for (const MediaScreenTarget& kept : out)
            if (std::abs(aspect(kept.size) - own) < 0.02 * own) return;
        out.push_back(t);
    };
    // Canvases go first because the first of a shape wins: an output of the same shape then leaves
    // the canvas's id, name and size in the list.
    for (const ScreenCanvas& c : canvases)
        if (c.backdrop) take(c.id, c.name, c.size);
    for (const ScreenOutput& o : outputs)
        if (o.enabled) take(o.id, o.name, o.size);
    return out;
}

QString backdropScreenName(const ShowStore& store) {
    const std::vector<ScreenCanvas> canvases = store.backdropCanvases();
    if (canvases.empty()) return QStringLiteral("screen");
    // The show's own name for the canvas comes first; its id stands in when the show doesn't know
    // the canvas.
    if (const ScreenCanvas* c = store.show().screens.canvas(canvases.front().id)) return c->name;
    return canvases.front().id;
}

// Both actions come back through this function for the change they lead to, so the new outcome
// offers its own Undo, and Set Live Now if that change has a live step.
SubscriptionUseOutcome lookChangeOutcome(ShowStore& store, const LookChange& change) {
    SubscriptionUseOutcome o;
    o.ok = true;
    o.message = change.message;
    o.at = QDateTime::currentDateTimeUtc();
    // The actions may be run long after this returns. If the store is gone by then, they answer
    // nullopt rather than an outcome.
    QPointer<ShowStore> at(&store);
    if (change.liveStep) {
        o.actions.push_back({QStringLiteral("live"), QStringLiteral("Set Live Now"),
                             QStringLiteral("On the screens now, fading over the live change time"),
                             [at, change](std::function<void(std::optional<SubscriptionUseOutcome>)> done) {
                                 if (!at) return done(std::nullopt);
                                 // Asked when the action runs, not when it is offered, as the show
                                 // may have changed in between.
                                 if (auto why = at->liveStepRefusal(change)) return done(refusal(*why));
                                 const std::optional<LookChange> live = at->takeLiveStep(change);
                                 if (!live) return done(refusal(QStringLiteral("It couldn’t go live.")));
                                 done(lookChangeOutcome(*at, *live));
                             }});
    }
    o.actions.push_back({QStringLiteral("undo"), QStringLiteral("Undo"), QStringLiteral("Put it back as it was"),
                         [at, change](std::function<void(std::optional<SubscriptionUseOutcome>)> done) {
                             if (!at) return done(std::nullopt);
                             if (auto why = at->undoRefusal(change)) return done(refusal(*why));
                             at->undoLookChange(change);
                             // After the undo, whatever change the store reports as its last
                             // becomes the outcome, so that one can be undone next. With none
                             // left, the outcome is a plain success without actions.
                             const std::optional<LookChange> last = at->lastLookChange();
                             if (!last) {
                                 SubscriptionUseOutcome back;
                                 back.ok = true;
                                 back.message = QStringLiteral("Put back.");
                                 back.at = QDateTime::currentDateTimeUtc();
                                 return done(back);
                             }
                             SubscriptionUseOutcome back = lookChangeOutcome(*at, *last);
                             back.message = QStringLiteral("Put back. ") + back.message;
                             done(std::move(back));
                         }});
    return o;
}

// The steps run one after another through callbacks. If the store is destroyed while one is
// pending, the chain ends there and `done` is not called.
void useAsBackdrop(ShowStore& store, std::shared_ptr<SubscriptionHostSearch> search, const QString& file,
                   const std::optional<QString>& pageTitle, std::function<void(SubscriptionUseOutcome)> done) {
    const std::optional<BackdropTarget> target = firstTarget(store);
    // The store is asked first, even without a target, so its own sentence is preferred to the
    // general one below. Past both checks the target is known to be set.
    if (auto why = store.backdropRefusal(target)) return done(refusal(*why));
    if (!target) return done(refusal(QStringLiteral("There’s no screen for a backdrop.")));
    const QString fileName = QFileInfo(file).fileName();
    QPointer<ShowStore> at(&store);
    // A lookup during an index run could miss a file that was just downloaded and import it
    // needlessly. Capturing `search` keeps the wrapper alive until the lookup has been started.
    search->whenIdle([at, search, file, fileName, pageTitle, target = *target, done] {
        if (!at) return;
        search->item(file, [at, file, fileName, pageTitle, target, done](std::optional<IndexedMedia> found) {
            if (!at) return;
            if (found) {
                return at->useFoundMedia(*found, [at, target, fileName, done](std::optional<MediaItem> item, QString failure) {
                    if (!at) return;
                    if (!item) return done(refusal(failure));
                    putOn(*at, *item, target, fileName, done);
                });
            }
            at->importMedia(QStringList{file}, [at, fileName, pageTitle, target, done](std::vector<MediaItem> items,
                                                                                        QStringList problems) {
                if (!at) return;
                // The first problem the import reports explains the failure; the sentence with the
                // file name is for an import that brings nothing and reports nothing.
                if (items.empty())
                    return done(refusal(!problems.isEmpty() ? problems.first()
                                                             : QStringLiteral("“") + fileName +
                                                                   QStringLiteral("” couldn’t be brought in.")));
                MediaItem item = items.front();
                // The page's title is given to newly imported files only; media found in the index
                // keeps its name. The item is read again after the rename because the local copy
                // still has the old name.
                if (pageTitle && !pageTitle->isEmpty() && *pageTitle != item.name) {
                    at->renameMedia(item.sha256, *pageTitle);
                    if (auto renamed = at->mediaItem(item.sha256)) item = *renamed;
                }
                putOn(*at, item, target, fileName, done);
            });
        });
    });
}

SubscriptionLibrary makeSubscriptionLibrary(ShowStore& store, std::shared_ptr<SubscriptionHostSearch> search) {
    SubscriptionLibrary lib;
    lib.appName = QStringLiteral("Lumora ") + appVersion();
    lib.folders = [search] {
        std::vector<SubscriptionLibrary::Folder> out;
        for (const MediaFolder& f : search->folders()) out.push_back({f.name, f.path});
        return out;
    };
    // The desktop is offered only while the search has no folders at all. Without a desktop
    // either, there is no fallback.
    lib.fallback = [search]() -> std::optional<SubscriptionLibrary::Folder> {
        if (!search->folders().empty()) return std::nullopt;
        if (auto desktop = search->desktop()) return SubscriptionLibrary::Folder{QStringLiteral("Desktop"), *desktop};
        return std::nullopt;
    };
    lib.ensureIndexed = [search](const QString& folder) { search->addFolders({folder}); };
    lib.removeFolder = [search](const QString& folder) {
        // Both paths are normalised so that two spellings of one folder match. folders() returns a
        // list of its own, so removing from the search inside the loop doesn't disturb the
        // iteration.
        const QString path = normalisedPath(folder);
        for (const MediaFolder& f : search->folders())
            if (normalisedPath(f.path) == path) search->removeFolder(f.id);
    };
    lib.filed = [search](const MediaDownloadFiling::Filed& filed) { search->reindex({filed.folder}); };
    QPointer<ShowStore> at(&store);
    // Read from the show at each call, so changes to canvases and outputs are picked up without
    // making the library again.
    lib.screens = [at] {
        if (!at) return std::vector<MediaScreenTarget>{};
        return screenTargets(at->show().screens.canvases, at->show().screens.outputs);
    };
    SubscriptionUse use;
    use.title = [at] {
        return QStringLiteral("Set as the ") + (at ? backdropScreenName(*at) : QStringLiteral("screen")) +
               QStringLiteral("’s backdrop");
    };
    use.pageTitle = QStringLiteral("Use as backdrop");
    use.help = [at] {
        return QStringLiteral("Puts it on the ") + (at ? backdropScreenName(*at) : QStringLiteral("screen")) +
               QStringLiteral(" in Blind first: the screens keep showing live until it’s taken live "
                              "(Apply in Blind, or Set Live Now).");
    };
    use.accepts = [](const QString& file) { return MediaItem::kindFromUrl(QUrl::fromLocalFile(file)).has_value(); };
    use.use = [at, search](const QString& file, const std::optional<QString>& title,
                           std::function<void(SubscriptionUseOutcome)> done) {
        // Checked here because useAsBackdrop takes the store by reference. Unlike a store lost
        // midway, one already gone is answered with a refusal.
        if (!at) return done(refusal(QStringLiteral("There’s no screen for a backdrop.")));
        useAsBackdrop(*at, search, file, title, std::move(done));
    };
    lib.use = use;
    return lib;
}

}  // namespace lumora
