/*
 * Finds the post a download belongs to and builds the download's description from it. A PostLookup
 * tries the ids in the known addresses, then the file name's words as a slug, then a search scored
 * by bestMatch, and stops at the first post it accepts. Two lookups then turn the post's category
 * and tag ids into names, and finish hands over the result. Each pending request holds a shared
 * pointer to the lookup, which keeps it alive from one answer to the next.
 */
#include <memory>
#include <set>

#include "media/sites/MediaSiteText.h"
#include "media/sites/MotionWorship.h"

namespace lumora::MotionWorship {

namespace {

// The comparison with these words is exact, so only lower-case words match.
const QSet<QString>& trailingNoise() {
    static const QSet<QString> words{"hd",  "sd",      "4k",   "uhd",  "1080p", "720p", "2160p",
                                     "prv", "preview", "h264", "h265", "hevc",  "mp4",  "mov"};
    return words;
}

// No response, a status other than 200 and a body without a usable post all come out as none, so
// the caller just goes on to its next step.
std::optional<MotionWorshipPost> firstPostOf(const MediaSiteFetched& fetched) {
    if (!fetched.response || fetched.response->status != 200) return std::nullopt;
    auto list = posts(fetched.response->body);
    if (list.empty()) return std::nullopt;
    return list.front();
}

// Names are gathered in the order of the post's ids, not of the map, and an id without a name is
// dropped.
QStringList namesOf(const std::vector<qint64>& ids, const std::map<qint64, QString>& names) {
    QStringList out;
    for (qint64 id : ids)
        if (auto it = names.find(id); it != names.end()) out.append(it->second);
    return MediaSiteText::cleanList(out);
}

// One description's lookup: the steps run one after another, each from the answer of the last.
struct PostLookup : std::enable_shared_from_this<PostLookup> {
    MediaDownloadContext context;
    MediaSite site;
    MediaSiteFetching* fetcher = nullptr;
    std::function<void(std::optional<MediaDownloadDetails>)> done;
    QUrl root;
    // In order of preference, and some may be unset; next is the index of the first one not tried
    // yet.
    std::vector<std::optional<QUrl>> candidates;
    size_t next = 0;
    QStringList words;
    MotionWorshipPost post;
    // Unset means the answer is still awaited, while an empty map is an answer without names.
    std::optional<std::map<qint64, QString>> categoryNames, tagNames;

    // The object must be held by a shared_ptr already, since the steps call shared_from_this.
    void start() {
        root = site.baseURL(context.pageURL ? context.pageURL : context.downloadURL);
        candidates = {context.pageURL, context.page ? context.page->canonicalURL : std::nullopt, context.downloadURL};
        words = fileWords(context.suggestedFilename);
        tryNextCandidate();
    }

    bool isSiteAddress(const QUrl& url) const { return site.matches(url) || url.host() == root.host(); }

    // Sends one request at most and returns; a miss calls it again from the answer. Three
    // addresses, a slug, a search and two name lookups add up to the limit of seven requests.
    void tryNextCandidate() {
        while (next < candidates.size()) {
            // The index moves on before the checks, so a skipped or failed address isn't tried
            // again.
            const std::optional<QUrl> candidate = candidates[next++];
            // An address on another host may hold a number too, but as an id here it would name an
            // unrelated post.
            if (!candidate || !isSiteAddress(*candidate)) continue;
            const auto reference = postID(candidate);
            if (!reference || !reference->id) continue;
            fetcher->fetch(postRequest(*reference->id, root), [self = shared_from_this()](MediaSiteFetched fetched) {
                if (auto found = firstPostOf(fetched)) return self->found(std::move(*found));
                self->tryNextCandidate();
            });
            return;
        }
        bySlug();
    }

    void bySlug() {
        // Without words neither the slug nor the search has anything to ask for, so both are
        // skipped.
        if (words.isEmpty()) return finish(std::nullopt);
        fetcher->fetch(slugRequest(words.join(QLatin1Char('-')), root), [self = shared_from_this()](MediaSiteFetched fetched) {
            if (auto found = firstPostOf(fetched)) return self->found(std::move(*found));
            self->bySearch();
        });
    }

    void bySearch() {
        fetcher->fetch(searchRequest(words.join(QLatin1Char(' ')), root), [self = shared_from_this()](MediaSiteFetched fetched) {
            std::vector<MotionWorshipPost> list;
            if (fetched.response && fetched.response->status == 200) list = posts(fetched.response->body);
            // Search results may be only loosely related, so the first isn't simply taken as in
            // the earlier steps: bestMatch has to accept one.
            if (auto found = bestMatch(list, self->words)) return self->found(std::move(*found));
            self->finish(std::nullopt);
        });
    }

    void found(MotionWorshipPost p) {
        // Stored before the lookups start, because termNames calls back at once for an empty list,
        // and a post with neither categories nor tags is described before this method returns.
        post = std::move(p);
        // The two name lookups run side by side; the details wait for both.
        termNames(QStringLiteral("categories"), post.categories, root, *fetcher, [self = shared_from_this()](auto names) {
            self->categoryNames = std::move(names);
            self->describeWhenNamed();
        });
        termNames(QStringLiteral("tags"), post.tags, root, *fetcher, [self = shared_from_this()](auto names) {
            self->tagNames = std::move(names);
            self->describeWhenNamed();
        });
    }

    void describeWhenNamed() {
        // Passed once both answers are in, whichever comes first. A failed lookup gives an empty
        // map, so it costs the names but not the description.
        if (!categoryNames || !tagNames) return;
        MediaDownloadDetails d;
        d.provider = site.name;
        d.providerID = site.id;
        d.title = post.title;
        d.description = post.excerpt;
        d.tags = namesOf(post.tags, *tagNames);
        d.categories = namesOf(post.categories, *categoryNames);
        if (auto variant = MediaVariant::fromName(context.suggestedFilename)) {
            variant->downloadURL = context.downloadURL;
            d.variant = variant;
        }
        d.sourceURL = post.link ? post.link : context.pageURL;
        d.ids = {{QStringLiteral("post"), QString::number(post.id)}};
        d.readBy = QStringLiteral("motionworship");
        finish(std::move(d));
    }

    void finish(std::optional<MediaDownloadDetails> details) {
        // The callback is taken out before it is called, so a second finish does nothing.
        if (auto callback = std::exchange(done, nullptr)) callback(std::move(details));
    }
};

}  // namespace

// Words are dropped from the end until one isn't noise, so the same word further forward stays:
// 4k, sky, hd, prv becomes 4k, sky.
QStringList fileWords(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    QStringList words = MediaSiteText::splitWords(dot < 0 ? fileName : fileName.left(dot));
    for (;;) {
        if (!words.isEmpty() && trailingNoise().contains(words.last())) {
            words.removeLast();
        } else if (words.size() >= 2 && (words.last() == QLatin1String("264") || words.last() == QLatin1String("265")) &&
                   words[words.size() - 2] == QLatin1String("h")) {
            // The codec can come as two words, "h" and "264"; they go together, while a 264
            // without the h before it is kept.
            words.removeLast();
            words.removeLast();
        } else {
            return words;
        }
    }
}

std::optional<QString> slugFromFileName(const QString& fileName) {
    const QStringList words = fileWords(fileName);
    if (words.isEmpty()) return std::nullopt;
    return words.join(QLatin1Char('-'));
}

// The score is the number of shared words over the number of distinct words on both sides. Asked
// for blue, sky, loop, a title of blue, sky scores 2/3 and passes; one of blue, ocean scores 1/4
// and doesn't.
std::optional<MotionWorshipPost> bestMatch(const std::vector<MotionWorshipPost>& list, const QStringList& words) {
    const QSet<QString> asked(words.begin(), words.end());
    const QString slug = words.join(QLatin1Char('-'));
    const MotionWorshipPost* best = nullptr;
    double bestScore = 0;
    for (const MotionWorshipPost& post : list) {
        const QStringList titleWords = MediaSiteText::splitWords(post.title);
        const QSet<QString> title(titleWords.begin(), titleWords.end());
        const QSet<QString> either = QSet<QString>(asked).unite(title);
        // With no words on either side the division below would be zero by zero.
        if (either.isEmpty()) continue;
        double score = double(QSet<QString>(asked).intersect(title).size()) / double(either.size());
        // Shared words alone give at most 1, so an exact slug passes the limit by itself, and a
        // post without it can equal it but not beat it.
        if (post.slug == slug) score += 1.0;
        // Only a higher score replaces the best, so the earlier of two equal posts is kept.
        if ((!best && score > 0) || (best && score > bestScore)) {
            best = &post;
            bestScore = score;
        }
    }
    if (!best || bestScore < 0.5) return std::nullopt;
    return *best;
}

// Calls done on failure too, with an empty map, since describeWhenNamed waits for both answers.
// With no ids it calls done before it returns.
void termNames(const QString& taxonomy, const std::vector<qint64>& ids, const QUrl& root, MediaSiteFetching& fetcher,
               std::function<void(std::map<qint64, QString>)> done) {
    if (ids.empty()) return done({});
    fetcher.fetch(termsRequest(taxonomy, ids, root), [done = std::move(done)](MediaSiteFetched fetched) {
        if (!fetched.response || fetched.response->status != 200) return done({});
        done(termNames(fetched.response->body));
    });
}

void details(const MediaDownloadContext& context, const MediaSite& site, MediaSiteFetching& fetcher,
             std::function<void(std::optional<MediaDownloadDetails>)> done) {
    auto lookup = std::make_shared<PostLookup>();
    lookup->context = context;
    lookup->site = site;
    lookup->fetcher = &fetcher;
    lookup->done = std::move(done);
    // The pointer held here goes when this call ends; from then on the pending request's callback
    // keeps the lookup alive.
    lookup->start();
}

}  // namespace lumora::MotionWorship
