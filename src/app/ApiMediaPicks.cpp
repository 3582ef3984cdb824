/*
 * Works through the "screens" entries of a request body and replaces searches and indexed hashes
 * with items of the show's library. A run starts in resolveScreensMedia, and next() walks the
 * entries until one needs a file, which take() requests from the store. The store's callback then
 * writes the item into the entry, advances the position and calls next() again. The position,
 * entries and notes are shared by these steps, so one entry must be finished before the next
 * begins. The run ends with the rebuilt body and its notes, with a refusal, or silently when the
 * store is gone.
 */
#include "app/ApiMediaPicks.h"

#include <QJsonArray>
#include <QPointer>

#include "app/ApiMediaSearch.h"
#include "control/ApiStore.h"
#include "control/LumoraAPI.h"
#include "media/index/MediaIndexer.h"
#include "media/index/MediaIndexStore.h"
#include "media/search/BackdropSearch.h"
#include "media/search/LumoraMediaSearch.h"
#include "store/ShowStore.h"

namespace lumora::LumoraAPI {

namespace {

// One search picks from this many: the best, and three it also matched.
constexpr int picksSearched = 4;

const QString notSetUp = QStringLiteral("Media search isn't set up in this Lumora.");

// The entries one after another: a take-in answers through the event loop, and the store may go
// meanwhile, which ends the run without an answer.
class ScreensMediaRun : public std::enable_shared_from_this<ScreensMediaRun> {
public:
    ScreensMediaRun(const QJsonObject& body, ShowStore& store, std::weak_ptr<LumoraMediaSearch> search,
                    std::function<void(ScreensMediaStep)> done)
        : body_(body), store_(&store), search_(std::move(search)), done_(std::move(done)) {}

    // When the body gives no entries to work on, it is handed back unchanged, with no notes and no
    // refusal.
    void start() {
        const auto entries = screensEntries(body_);
        if (!entries) return done_({body_, {}, std::nullopt});
        entries_ = *entries;
        // Remembered because entries_ is a list either way, and next() must put a lone object back
        // as an object.
        single_ = body_.value(QLatin1String("screens")).isObject();
        next();
    }

private:
    // Entered once from start() and again after each file taken in, resuming at at_. Entries that
    // need no file are passed in the loop; one that does leaves the function with at_ still on it,
    // because take()'s callback needs that position.
    void next() {
        if (!store_) return;
        while (at_ < entries_.size()) {
            QJsonObject& entry = entries_[at_];
            try {
                if (entry.contains(QLatin1String("media_search"))) return searchFor(entry);
                const QJsonValue media = entry.value(QLatin1String("media"));
                // The hash is lowered before the lookup, so an upper-case spelling finds the same
                // item.
                if (media.isString() && MediaItem::isMediaHash(media.toString()) && takeByHash(media.toString().toLower())) return;
            } catch (const Failure& refusal) {
                // A refusal answers with an empty body, so changes already made to earlier entries
                // are not passed on.
                return done_({{}, {}, refusal.message});
            }
            ++at_;
        }
        QJsonObject body = body_;
        if (single_ && entries_.size() == 1) {
            body.insert(QStringLiteral("screens"), entries_.front());
        } else {
            QJsonArray list;
            for (const QJsonObject& entry : entries_) list.append(entry);
            body.insert(QStringLiteral("screens"), list);
        }
        done_({body, std::move(notes_), std::nullopt});
    }

    // True when a file is being taken in: the run goes on once it is.
    bool takeByHash(const QString& hash) {
        // An item already in the library needs no file, so the entry stays as it is and the loop
        // moves on.
        if (store_->mediaItem(hash)) return false;
        const std::shared_ptr<LumoraMediaSearch> search = search_.lock();
        // Not known yet is not unknown: the hash may be in the index once it is open.
        if (search && search->opening()) throw Failure(indexOpeningNote());
        const MediaIndexer* indexer = search ? search->indexer() : nullptr;
        std::optional<IndexedMedia> indexed = indexer ? indexer->store().item(hash) : std::nullopt;
        // A hash the index doesn't know either is no refusal here: the entry keeps it as given.
        if (!indexed) return false;
        // The found item is copied into the callback because `indexed` ends with this function,
        // while the callback may run later.
        take(*indexed, [this, found = *indexed](const MediaItem& item) {
            QJsonObject note{{"id", found.sha256}, {"name", item.name}, {"copied_into_library", true}};
            if (item.origin) note.insert(QStringLiteral("linked_from_share"), true);
            return note;
        });
        return true;
    }

    void searchFor(QJsonObject& entry) {
        const QJsonValue asked = entry.value(QLatin1String("media_search"));
        // A value that isn't a string becomes an empty sentence and gets the same refusal as a
        // blank one.
        const QString sentence = asked.isString() ? asked.toString().trimmed() : QString();
        if (sentence.isEmpty()) throw Failure(QStringLiteral("media_search takes a sentence: \"a slow blue loop for a reflective song\"."));
        QStringList both;
        for (const char* key : {"color", "gradient", "media", "input"})
            if (entry.contains(QLatin1String(key))) both << QLatin1String(key);
        // An entry with media_search, color and media is refused with "give media_search or color
        // or media, not both."
        if (!both.isEmpty())
            throw Failure(QStringLiteral("A backdrop shows one thing: give media_search or ") + both.join(QStringLiteral(" or ")) +
                          QStringLiteral(", not both."));
        const std::shared_ptr<LumoraMediaSearch> search = search_.lock();
        if (!search) throw Failure(notSetUp);
        const ResolvedTarget target = backdropTarget(entry, store_->show());
        const std::optional<double> ratio = BackdropSearch::aspect(BackdropTarget{target.canvas, target.area}, store_->show().screens);
        BackdropSearch::Answer answer =
            BackdropSearch::searchForAPI(sentence, ratio, picksSearched, search->sourceNames(), search->indexer());
        if (answer.results.empty())
            throw Failure(QStringLiteral("No backdrop for ") + target.title + QStringLiteral(": ") + emptySearchNote(sentence, *search));
        const MediaSearchResult pick = answer.results.front();
        // Asked before the take-in, because afterwards the item is in the library and
        // "copied_into_library" would come out false for a fresh copy too.
        const bool wasInLibrary = store_->mediaItem(pick.item.sha256).has_value();
        // `pick` is a copy of the first result, so its item stays whole when `answer` is moved
        // into the callback.
        take(pick.item, [this, sentence, answer = std::move(answer), ratio, target, wasInLibrary](const MediaItem& item) {
            QJsonArray also;
            // Starts at 1 because result 0 is the pick; with four searched, at most three others
            // are listed.
            for (size_t i = 1; i < answer.results.size() && i < size_t(picksSearched); ++i)
                also.append(QJsonObject{{"id", answer.results[i].item.sha256}, {"name", answer.results[i].item.name}});
            // Built once the file is in: "in_library" is then true.
            const std::shared_ptr<LumoraMediaSearch> now = search_.lock();
            QJsonObject note{{"for", target.title},
                             {"asked", sentence},
                             {"picked", resultReport(answer.results.front(), answer.query, *store_, now.get(), ratio)},
                             {"understood", QJsonArray::fromStringList(answer.understood)},
                             {"relaxed", QJsonArray::fromStringList(answer.relaxed)},
                             {"copied_into_library", !wasInLibrary},
                             {"also_matched", also}};
            if (ratio) note.insert(QStringLiteral("screen_shape"), BackdropSearch::aspectText(*ratio));
            if (item.origin) note.insert(QStringLiteral("linked_from_share"), true);
            // Removed so that the finished entry holds only "media", which take() inserts right
            // after this note is made.
            entries_[at_].remove(QStringLiteral("media_search"));
            return note;
        });
    }

    // Takes the file in; on success the entry names the item, `noted` makes its note and the run
    // goes on with the next entry.
    void take(const IndexedMedia& found, std::function<QJsonObject(const MediaItem&)> noted) {
        // The callback's copy of this pointer keeps the run alive while the store works; the
        // callers' lambdas hold only a bare `this` and depend on it.
        std::shared_ptr<ScreensMediaRun> self = shared_from_this();
        store_->useFoundMedia(found, [self, noted = std::move(noted)](std::optional<MediaItem> item, QString failure) {
            if (!self->store_) return;
            if (!item) return self->done_({{}, {}, failure});
            // The note comes before the position moves, since searchFor's note edits the entry at
            // at_.
            self->notes_.push_back(noted(*item));
            self->entries_[self->at_].insert(QStringLiteral("media"), item->sha256);
            ++self->at_;
            self->next();
        });
    }

    QJsonObject body_;
    // Becomes null when the store is destroyed, which next() and the callback test before going
    // on.
    QPointer<ShowStore> store_;
    std::weak_ptr<LumoraMediaSearch> search_;
    std::function<void(ScreensMediaStep)> done_;
    std::vector<QJsonObject> entries_;
    bool single_ = false;
    size_t at_ = 0;
    std::vector<QJsonObject> notes_;
};

}  // namespace

void resolveScreensMedia(const QJsonObject& body, ShowStore& store, std::weak_ptr<LumoraMediaSearch> search,
                         std::function<void(ScreensMediaStep)> done) {
    // The run must be owned by a shared_ptr for shared_from_this() to work. This temporary one
    // goes at the end of the statement, so from then on only a pending callback keeps the run.
    std::make_shared<ScreensMediaRun>(body, store, std::move(search), std::move(done))->start();
}

}  // namespace lumora::LumoraAPI
