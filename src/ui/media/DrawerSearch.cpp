/*
 * Finds the media the drawer lists, running the searches on a worker. DrawerSearcher takes an
 * input, skips it when its key is the current one, and hands SearchRunner a job that calls run(),
 * which picks the look-alike search, the word search or browsing. The runner numbers its requests;
 * a job compares its number with the shared counter before it searches and again before it
 * delivers, so only the latest request's answer reaches answered(). Without an indexer the results
 * are empty.
 */
#include "ui/media/DrawerSearch.h"

#include <algorithm>
#include <set>

#include <QRegularExpression>
#include <QThreadPool>

#include "media/index/MediaIndexer.h"
#include "media/index/MediaTokens.h"
#include "media/search/NaturalMediaQuery.h"

namespace lumora {

namespace DrawerSearch {

namespace {

std::set<IndexedMedia::Kind> drawerPictureKinds() { return {IndexedMedia::Kind::video, IndexedMedia::Kind::still}; }

int wordCount(const QString& text) {
    static const QRegularExpression runs(QStringLiteral("\\S+"));
    int n = 0;
    for (auto it = runs.globalMatch(text); it.hasNext(); it.next()) ++n;
    return n;
}

// The kind control over what a sentence asked for: a control other than Any wins; Any keeps the
// sentence's picture kinds, and never sound. The base's shape, length, colour and sources win too.
MediaSearchFilters mergedWithBase(MediaSearchFilters sentence, const MediaSearchFilters& base, bool anyKind) {
    MediaSearchFilters out = std::move(sentence);
    if (!anyKind) {
        out.kinds = base.kinds;
    } else if (out.kinds) {
        std::set<IndexedMedia::Kind> kept;
        for (IndexedMedia::Kind k : *out.kinds)
            if (k != IndexedMedia::Kind::audio) kept.insert(k);
        // A sentence that asked for sound and video keeps video; one that asked for sound alone
        // leaves nothing, and gets both picture kinds instead of an empty set.
        out.kinds = kept.empty() ? drawerPictureKinds() : kept;
    } else {
        out.kinds = drawerPictureKinds();
    }
    if (base.aspect) {
        out.aspect = base.aspect;
        // The sentence's orientation goes with its shape, or it could contradict the base's aspect
        // and leave nothing to find.
        out.orientation.reset();
    }
    if (base.duration) out.duration = base.duration;
    if (base.color) out.color = base.color;
    if (base.sources) out.sources = base.sources;
    // Either side can turn this on; neither can turn the other's off.
    out.loopsOnly = base.loopsOnly || out.loopsOnly;
    return out;
}

}  // namespace

BackdropSearch::Filters kindFilters(MediaDrawerKind kind) {
    BackdropSearch::Filters f;
    f.suitsScreen = false;
    switch (kind) {
    case MediaDrawerKind::all: f.kind = BackdropSearch::Filters::Kind::any; break;
    case MediaDrawerKind::pictures: f.kind = BackdropSearch::Filters::Kind::still; break;
    case MediaDrawerKind::videos: f.kind = BackdropSearch::Filters::Kind::video; break;
    case MediaDrawerKind::loops:
        f.kind = BackdropSearch::Filters::Kind::video;
        f.loopsOnly = true;
        break;
    }
    return f;
}

MediaSearchFilters searchFilters(MediaDrawerKind kind) { return BackdropSearch::mediaFilters(kindFilters(kind), std::nullopt, {}); }

DrawerSearchAnswer searchWords(const QString& text, MediaDrawerKind kind, const MediaIndexer* indexer,
                               const std::map<QString, QString>& sourceNames) {
    // Only All lets the sentence pick the kind: with Pictures chosen, a sentence asking for videos
    // keeps the Pictures filter.
    return searchWords(text, searchFilters(kind), kind == MediaDrawerKind::all, indexer, sourceNames);
}

// Searches up to twice. The first pass looks for the whole text, with filters read from it only
// when it has three words or more. If that finds nothing and the text isn't strict, the second
// looks for sentence->rest under the filters read from the text.
DrawerSearchAnswer searchWords(const QString& text, const MediaSearchFilters& base, bool anyKind,
                               const MediaIndexer* indexer, const std::map<QString, QString>& sourceNames) {
    DrawerSearchAnswer answer;
    if (!indexer) return answer;
    const QString trimmed = text.trimmed();
    MediaSearchQuery query;
    std::optional<NaturalMediaQuery> sentence;
    if (wordCount(trimmed) >= sentenceWords) {
        sentence = NaturalMediaQuery::parse(trimmed, sourceNames);
        query.filters = mergedWithBase(sentence->query.filters, base, anyKind);
        answer.understood = sentence->understood;
    } else {
        query.filters = base;
    }
    query.text = trimmed;
    query.limit = resultLimit;
    query.typeAhead = !trimmed.isEmpty();
    answer.found = indexer->search(query);
    answer.used = query.filters;
    // The words read as a kind, a colour or a length are asked for by the filters; searched for as
    // words too, they find only what is named by them. A quoted phrase must be found as it stands.
    if (!answer.found.empty() || trimmed.isEmpty() || MediaQueryText::parse(trimmed, false).isStrict) return answer;
    if (!sentence) sentence = NaturalMediaQuery::parse(trimmed, sourceNames);
    if (sentence->understood.isEmpty()) return answer;
    MediaSearchQuery read = query;
    read.filters = mergedWithBase(sentence->query.filters, base, anyKind);
    const MediaQueryText rest = MediaQueryText::parse(sentence->rest, query.typeAhead);
    const bool restHasWords = !rest.words.isEmpty() || !rest.phrases.isEmpty() || !rest.prefixes.isEmpty();
    // When no words are left over there is nothing to look for by text, so it is empty and the
    // filters alone decide.
    read.text = restHasWords ? sentence->rest : QString();
    read.typeAhead = restHasWords && query.typeAhead;
    std::vector<MediaSearchResult> found = indexer->search(read);
    // The first pass's answer is returned whole, so found, used and understood still describe the
    // same search.
    if (found.empty()) return answer;
    answer.found = std::move(found);
    answer.used = read.filters;
    answer.understood = sentence->understood;
    return answer;
}

std::vector<MediaSearchResult> similar(const QString& sha256, const MediaSearchFilters& filters, const MediaIndexer* indexer) {
    if (!indexer) return {};
    try {
        return indexer->similar(sha256, filters, resultLimit);
    } catch (const std::bad_alloc&) {
        // bad_alloc is a std::exception too, so it has to be caught first, or running out of
        // memory would look like having no look-alikes.
        throw;
    } catch (const std::exception&) {
        // The item left the index since it was chosen: nothing is like it any more.
        return {};
    }
}

std::vector<MediaSearchResult> newestInFolders(MediaDrawerKind kind, int count, const MediaIndexer* indexer,
                                               const QStringList& showHashes) {
    if (!indexer) return {};
    MediaSearchQuery query;
    query.filters = searchFilters(kind);
    // Room for the case where the show's items all come back first: with 5 held and 60 wanted it
    // asks for 65, and skipping 5 still leaves 60.
    query.limit = int(showHashes.size()) + count;
    const std::set<QString> held(showHashes.begin(), showHashes.end());
    std::vector<MediaSearchResult> out;
    for (MediaSearchResult& r : indexer->search(query)) {
        if (held.contains(r.item.sha256)) continue;
        out.push_back(std::move(r));
        if (int(out.size()) == count) break;
    }
    return out;
}

DrawerSearchAnswer run(const DrawerSearchInput& input) {
    const DrawerSearchKey& key = input.key;
    const MediaIndexer* indexer = input.indexer.get();
    DrawerSearchAnswer answer;
    bool done = false;
    // A look-alike key wins over typed text. Without an indexer it falls through to the branches
    // below, which then find nothing.
    if (key.like && indexer) {
        answer.used = searchFilters(key.kind);
        answer.found = similar(*key.like, answer.used, indexer);
        done = true;
    }
    if (!done && key.hasQuery()) {
        answer = searchWords(key.text, key.kind, indexer, input.sourceNames);
    } else if (!done) {
        answer.found = newestInFolders(key.kind, resultLimit, indexer, input.showHashes);
    }
    // Filled last because searchWords replaces the whole answer above.
    if (indexer && !input.showHashes.isEmpty()) answer.showIndexed = indexer->store().items(input.showHashes);
    return answer;
}

std::vector<MediaItem> showMedia(const std::vector<MediaItem>& media, MediaDrawerKind kind,
                                 const std::map<QString, IndexedMedia>& showIndexed) {
    std::vector<MediaItem> out;
    for (const MediaItem& item : media) {
        bool keep = false;
        switch (kind) {
        case MediaDrawerKind::all: keep = true; break;
        case MediaDrawerKind::pictures: keep = item.kind == MediaItem::Kind::image; break;
        case MediaDrawerKind::videos: keep = item.kind == MediaItem::Kind::video; break;
        case MediaDrawerKind::loops: {
            const auto it = showIndexed.find(item.sha256);
            // A video the index has no record of isn't known to loop, so it is left out.
            keep = item.kind == MediaItem::Kind::video && it != showIndexed.end() && it->second.loops;
            break;
        }
        }
        if (keep) out.push_back(item);
    }
    return out;
}

QStringList tileIDs(bool searching, const std::vector<MediaItem>& shown, const std::vector<MediaSearchResult>& found) {
    QStringList ids;
    if (!searching)
        for (const MediaItem& item : shown) ids << item.sha256;
    for (const MediaSearchResult& r : found) ids << r.item.sha256;
    return ids;
}

}  // namespace DrawerSearch

struct SearchRunner::Pool {
    QThreadPool threads;
};

SearchRunner::SearchRunner(TaskScheduler& tasks, Worker worker, QObject* parent)
    : QObject(parent), tasks(tasks), worker(std::move(worker)) {
    // The parameter was moved from, so the member has to be tested. A single thread keeps the
    // runner's own jobs in the order they were started and never runs two at once.
    if (!this->worker) {
        pool = std::make_unique<Pool>();
        pool->threads.setMaxThreadCount(1);
        this->worker = [threads = &pool->threads](std::function<void()> job) { threads->start(std::move(job)); };
    }
}

SearchRunner::~SearchRunner() {
    if (wait) wait->cancel();
    // Raising the counter makes queued jobs return without searching, so the wait below lasts no
    // longer than the job already running.
    generation->fetch_add(1);
    if (pool) pool->threads.waitForDone();
}

void SearchRunner::request(bool waits, Job job, Done done) {
    if (wait) wait->cancel();
    wait.reset();
    // The request's number is the counter's new value: if it was 4, this one is 5, and the next
    // request raises it to 6 and makes 5 stale.
    const quint64 mine = generation->fetch_add(1) + 1;
    pending = true;
    if (waits) {
        wait = tasks.after(DrawerSearch::typingWait, [this, job = std::move(job), done = std::move(done), mine]() mutable {
            wait.reset();
            start(std::move(job), std::move(done), mine);
        });
    } else {
        start(std::move(job), std::move(done), mine);
    }
}

void SearchRunner::start(Job job, Done done, quint64 mine) {
    // The runner outlives its jobs (its destructor waits for its worker), so the answer can be
    // posted to it from the worker.
    worker([this, job = std::move(job), done = std::move(done), mine, generation = generation]() mutable {
        // A newer request came while this one queued: its answer would be dropped anyway.
        if (generation->load() != mine) return;
        DrawerSearchAnswer answer = job();
        QMetaObject::invokeMethod(
            this,
            [this, done = std::move(done), answer = std::move(answer), mine, generation]() mutable {
                // Checked again because a newer request may have come during the search or while
                // this call was queued; pending then stays true for that request's answer.
                if (generation->load() != mine) return;
                // Cleared before done, so a request made inside done keeps the pending it sets.
                pending = false;
                done(std::move(answer));
            },
            Qt::QueuedConnection);
    });
}

DrawerSearcher::DrawerSearcher(TaskScheduler& tasks, Worker worker, QObject* parent)
    : QObject(parent), runner(tasks, std::move(worker)) {
    qRegisterMetaType<DrawerSearchKey>();
    qRegisterMetaType<DrawerSearchAnswer>();
}

void DrawerSearcher::request(DrawerSearchInput input) {
    // Holds after the answer has landed too, until forget(). Only the key is compared, so new
    // source names or hashes alone start no search.
    if (current == input.key) return;
    current = input.key;
    // Copied before input is moved into the job; the choice to wait and the signal still need it.
    const DrawerSearchKey key = input.key;
    runner.request(
        key.hasQuery(), [input = std::move(input)] { return DrawerSearch::run(input); },
        [this, key](DrawerSearchAnswer answer) { emit answered(key, answer); });
}

}  // namespace lumora
