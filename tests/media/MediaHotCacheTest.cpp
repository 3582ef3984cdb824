/*
 * Exercises MediaHotCache, which keeps copies of media files from a share in a local folder, with
 * a manifest that lists them. A Fixture supplies the folders, the answers about where a path lies,
 * and two clocks that tests move by hand. A test usually places files or a manifest, opens the
 * cache, declares the wanted hashes for an owner, and then drains the copy thread before it looks
 * at entries, states and files. Where the queue itself is under test, HeldQueue blocks that thread
 * instead. What the fixture provides must outlive the cache's work, so its destructor stops caches
 * that are still alive.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>
#include <thread>
#include <mutex>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>

#include "MediaTestFiles.h"
#include "media/copies/MediaHotCache.h"
#include "model/media/Sha256.h"
#include "support/Eventually.h"
#include "support/ManualClock.h"

namespace lumora {
namespace {

using mediatest::fakeSha;
using HotKind = MediaHotState::Kind;
using Locality = MediaLocality;

// In seconds, the unit of Date::seconds, to which it is added below.
constexpr double day = 86'400;

// A file that cannot be opened gives the same empty result as an empty file, so compare with bytes
// that are not empty.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Uses the project's own Sha256. Two of the copying tests therefore also ask the sha256sum
// program, which would not share an error in it.
QString shaOf(const QByteArray& bytes) {
    Sha256 sha;
    sha.add(bytes);
    return sha.finishHex();
}

// Sets the access and modification times alike. The time is split into whole seconds and
// nanoseconds: 100.25 becomes tv_sec 100 and tv_nsec 250,000,000. It must not lie before 1970, as
// the cast cuts toward zero and a negative fraction would make tv_nsec negative.
void setModified(const QString& path, Date when) {
    const double unix = when.unixSeconds();
    struct timespec times[2];
    times[0].tv_sec = time_t(unix);
    times[0].tv_nsec = long((unix - double(time_t(unix))) * 1e9);
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// A cache folder and a "share" folder for one test; the locality of each path is what the test
// says, and every question is counted.
struct Fixture {
    // Declared first because the two paths below are built from it, and members are initialised in
    // the order of their declaration.
    QTemporaryDir dir;
    // Not made by the fixture, unlike the share: opening the cache has to make it, and the first
    // opening test relies on that.
    QString folder = dir.path() + "/support/HotMedia";
    QString share = dir.path() + "/share";
    std::mutex mutex;
    std::map<QString, Locality> places;
    std::map<QString, int> asked;
    // The wall time the cache sees. It stands still until a test assigns it, so ages such as "14
    // days" come out exact.
    Date clock = Date::now();
    // A second clock, apart from the wall time. Tests advance it inside a change callback to let
    // time pass during a copy.
    ManualClock uptime;

    // Weak, so that this list does not keep a cache alive after the test has let go of it.
    std::vector<std::weak_ptr<MediaHotCache>> opened;

    Fixture() { QDir().mkpath(share); }
    // A copy under way when a test lets go of its cache still asks this fixture for places and the
    // time: it ends before the fixture does.
    ~Fixture() {
        for (const auto& weak : opened)
            if (const auto cache = weak.lock()) cache->stop(60);
    }

    // A path that was not placed counts as remote, so a file made with source() is a candidate for
    // copying without further set-up. The lock is needed because the copy thread may ask while the
    // test thread places or counts.
    MediaHotCache::LocalityFunction locality() {
        return [this](const QString& path) {
            std::lock_guard hold(mutex);
            ++asked[path];
            const auto found = places.find(path);
            return found == places.end() ? Locality::remote : found->second;
        };
    }
    void place(const QString& path, Locality where) {
        std::lock_guard hold(mutex);
        places[path] = where;
    }
    // Gives 0 for a path nobody asked about. Tests use the count to show that a source was, or was
    // not, considered.
    int askedOf(const QString& path) {
        std::lock_guard hold(mutex);
        return asked[path];
    }
    std::shared_ptr<MediaHotCache> open(MediaHotCache::Options options = {}) {
        // No disk space is held back, so the free space of the machine that runs the tests does
        // not decide whether a copy is made. A test of the reserve itself calls openWith.
        options.reserveBytes = 0;
        return openWith(options);
    }
    std::shared_ptr<MediaHotCache> openWith(MediaHotCache::Options options) {
        auto cache = MediaHotCache::open(folder, options, locality(), {[this] { return clock; }, &uptime});
        opened.push_back(cache);
        return cache;
    }
    QString source(const QString& name, const QByteArray& bytes) {
        const QString path = share + "/" + name;
        mediatest::writeFile(path, bytes);
        return path;
    }
    // Puts a file straight into the cache folder, as if it had been copied in an earlier run.
    QString copyFile(const QString& name, const QByteArray& bytes = "x") {
        QDir().mkpath(folder);
        mediatest::writeFile(folder + "/" + name, bytes);
        return folder + "/" + name;
    }
    // Call this before the cache is opened; the tests that use it expect opening to read it.
    void writeManifest(const MediaHotManifest& m) {
        QDir().mkpath(folder);
        mediatest::writeFile(folder + "/HotMedia.json", encodeMediaHotManifest(m));
    }
};

// Waits until the copy thread has done all it was given.
void drain(MediaHotCache& cache) {
    // A queued task may queue more work, which then lands behind the first marker. The second and
    // third rounds wait for such work, up to two steps deep.
    for (int round = 0; round < 3; ++round) {
        std::promise<void> done;
        cache.afterQueued([&] { done.set_value(); });
        done.get_future().wait();
    }
}

// Holds the copy thread until the end of its scope, so what is queued stays queued.
struct HeldQueue {
    std::promise<void> release;
    explicit HeldQueue(MediaHotCache& cache) {
        // The future is shared because a std::function needs a callable that can be copied. The
        // constructor returns at once; tasks queued after it wait behind this one.
        cache.afterQueued([future = release.get_future().share()] { future.wait(); });
    }
    // Declare the holder after its cache: it is then destroyed first and frees the thread before
    // the cache goes.
    ~HeldQueue() { release.set_value(); }
};

MediaHotEntry entryOf(const QString& hash, int64_t bytes, Date lastUsed, const QString& extension = "jpg") {
    MediaHotEntry e;
    e.sha256 = hash;
    e.fileExtension = extension;
    e.bytes = bytes;
    e.copiedAt = lastUsed;
    e.lastUsed = lastUsed;
    return e;
}

// A manifest of `entries` with their copy files made, opened as a cache.
std::shared_ptr<MediaHotCache> withEntries(Fixture& f, const std::vector<MediaHotEntry>& entries,
                                           MediaHotCache::Options options = {},
                                           const std::map<QString, MediaHotUpdate>& updates = {}) {
    MediaHotManifest m;
    for (const auto& e : entries) {
        m.entries[e.sha256] = e;
        // The file has at most 64 bytes whatever the entry claims, so a test can have an entry of
        // 1.5 MB without writing it. The size rules are thus tested against the manifest's
        // numbers.
        f.copyFile(e.fileName(), QByteArray(int(std::min<int64_t>(e.bytes, 64)), 'z'));
    }
    m.updates = updates;
    f.writeManifest(m);
    return f.open(options);
}

TEST(MediaHotCacheOpening, MakesItsFolderAndFailsOverAPlainFile) {
    Fixture f;
    const auto cache = f.open();
    EXPECT_TRUE(QFileInfo(f.folder).isDir());
    EXPECT_TRUE(cache->manifest().entries.empty());

    mediatest::writeFile(f.dir.path() + "/plain", "x");
    try {
        // The plain file stands where the cache folder should be. The message must not be empty;
        // an exception of another type would fail the test in GoogleTest itself.
        MediaHotCache::open(f.dir.path() + "/plain", {});
        FAIL() << "opened over a plain file";
    } catch (const MediaHotOpenError& e) {
        EXPECT_FALSE(QString::fromLocal8Bit(e.what()).isEmpty());
    }
}

TEST(MediaHotCacheOpening, DropsEntriesWithoutTheirCopyAndSweepsPartials) {
    Fixture f;
    MediaHotManifest m;
    m.entries[fakeSha('a')] = entryOf(fakeSha('a'), 1, f.clock, "");
    // This entry gets no file, so opening must drop it, while the one above has its copy.
    m.entries[fakeSha('b')] = entryOf(fakeSha('b'), 1, f.clock);
    f.writeManifest(m);
    f.copyFile(fakeSha('a') + ".");  // the dot stays when the extension is empty
    QDir().mkpath(f.folder + "/.partial");
    mediatest::writeFile(f.folder + "/.partial/" + fakeSha('c') + "-12345678", "half");
    f.clock = Date::now();
    const auto cache = f.open();
    EXPECT_EQ(cache->manifest().entries.size(), 1u);
    // Asked for with 'A', found under 'a': a hash is matched without regard to case.
    EXPECT_EQ(cache->localURL(fakeSha('A')), f.folder + "/" + fakeSha('a') + ".");
    EXPECT_TRUE(QDir(f.folder + "/.partial").isEmpty());
    // Writes the manifest now, so that the entry dropped at opening can be seen to be gone from
    // disk too.
    cache->saveManifest();
    const QByteArray written = readFile(f.folder + "/HotMedia.json");
    EXPECT_FALSE(written.contains(fakeSha('b').toLatin1()));
}

TEST(MediaHotCacheOpening, AHostileManifestDeletesNothingOutsideItsFolder) {
    Fixture f;
    const QString canary = f.dir.path() + "/support/x";
    QDir().mkpath(f.folder);
    mediatest::writeFile(canary, "canary");
    // One entry has path parts in its extension and one in its hash. The third is well formed and
    // is the one expected to remain after opening.
    mediatest::writeFile(f.folder + "/HotMedia.json", R"({"entries": {
        ")" + fakeSha('a').toLatin1() + R"(": {"sha256": ")" + fakeSha('a').toLatin1() + R"(", "fileExtension": "../x",
            "bytes": 1, "copiedAt": 0, "lastUsed": 0, "replacedBy": ")" + fakeSha('b').toLatin1() + R"("},
        "../../x": {"sha256": "../../x", "fileExtension": "", "bytes": 1, "copiedAt": 0, "lastUsed": 0},
        ")" + fakeSha('c').toLatin1() + R"(": {"sha256": ")" + fakeSha('c').toLatin1() + R"(", "fileExtension": "jpg",
            "bytes": 1, "copiedAt": 0, "lastUsed": 0}}})");
    mediatest::writeFile(f.folder + "/" + fakeSha('a') + ".", "x");
    f.copyFile(fakeSha('c') + ".jpg");
    const auto cache = f.open();
    EXPECT_EQ(cache->manifest().entries.size(), 1u);
    cache->declare({}, "show");
    // A year on, the remaining copy has expired too. Deletion really runs here, so the untouched
    // canary means something.
    cache->removeExpired(Date{f.clock.seconds + 365 * day}, false);
    EXPECT_EQ(readFile(canary), "canary");
    EXPECT_TRUE(cache->manifest().entries.empty());
}

TEST(MediaHotCacheOpening, TheDefaultLocalityOfThisComputersFilesIsLocalAndOfWhatCannotBeReadAway) {
    Fixture f;
    const QString here = f.source("here.jpg", "x");
    EXPECT_EQ(MediaHotCache::defaultLocality(here), Locality::local);
    EXPECT_EQ(MediaHotCache::defaultLocality(f.share + "/missing.jpg"), Locality::away);
    EXPECT_EQ(MediaHotCache::defaultLocality(f.share), Locality::away) << "a folder is no media file";
    // The kernel's own files are on no share.
    EXPECT_EQ(MediaHotCache::defaultLocality("/proc/self/status"), Locality::local);
}

TEST(MediaHotCacheQueries, NeedsACopyUnlessItOrANewerVersionIsHere) {
    Fixture f;
    const QString a = fakeSha('a'), b = fakeSha('b'), c = fakeSha('c'), d = fakeSha('d');
    // The updates form the chain a→b→c, and of these three only c has a copy. The entry d stands
    // apart from the chain.
    const auto cache = withEntries(f, {entryOf(c, 1, f.clock), entryOf(d, 1, f.clock)}, {},
                                   {{a, {a, b, "/p", f.clock, 1}}, {b, {b, c, "/p", f.clock, 1}}});
    EXPECT_FALSE(cache->needsCopy(c)) << "has a copy";
    EXPECT_FALSE(cache->needsCopy(a)) << "a newer version two steps on has a copy";
    EXPECT_FALSE(cache->needsCopy(b));
    EXPECT_TRUE(cache->needsCopy(fakeSha('e')));
    cache->declare({MediaHotWant(a, {"/p"})}, "show");
    // Wanting a keeps a itself and c, the version that stands in for it. The middle version b has
    // no copy to keep, though it still counts as a newer one.
    EXPECT_EQ(cache->keptHashes(), (std::set<QString>{a, c}));
    EXPECT_EQ(cache->newerHashes(), (std::set<QString>{b, c}));
    EXPECT_TRUE(cache->pending().empty());
    EXPECT_EQ(cache->state(a, Locality::away), MediaHotState::of(HotKind::onThisComputer));
    // The steps are joined into one answer: it starts at the hash asked for and ends at c, not at
    // b.
    EXPECT_EQ(cache->latestUpdate(a)->newer, c);
    EXPECT_EQ(cache->latestUpdate(a)->old, a);
    EXPECT_FALSE(cache->latestUpdate(d));
}

TEST(MediaHotCacheEviction, TheSizeRuleGivesUpTheLeastRecentlyUsedUntilWithinTheLimit) {
    struct Case {
        int64_t first, second, third;
        QString gone;
        int64_t left;
    };
    // Last used 3 h, 1 h and 2 h ago.
    const Case cases[] = {{60, 50, 40, fakeSha('1'), 90}, {50, 60, 40, fakeSha('1'), 100}};
    for (const Case& c : cases) {
        Fixture f;
        const double h = 3600;
        MediaHotCache::Options o;
        o.maxBytes = 100;
        const auto cache = withEntries(f,
                                       {entryOf(fakeSha('1'), c.first, Date{f.clock.seconds - 3 * h}),
                                        entryOf(fakeSha('2'), c.second, Date{f.clock.seconds - h}),
                                        entryOf(fakeSha('3'), c.third, Date{f.clock.seconds - 2 * h})},
                                       o);
        // Until an owner has declared its wants, the cache cannot tell an unwanted copy from a
        // wanted one.
        cache->removeExpired(f.clock, false);
        EXPECT_EQ(cache->manifest().entries.size(), 3u) << "nothing goes before the first declaration";
        cache->declare({}, "show");
        cache->removeExpired(f.clock, false);
        const auto left = cache->manifest().entries;
        int64_t total = 0;
        for (const auto& [hash, e] : left) total += e.bytes;
        EXPECT_EQ(total, c.left);
        EXPECT_EQ(left.count(c.gone), 0u);
        EXPECT_FALSE(QFile::exists(f.folder + "/" + c.gone + ".jpg"));
        EXPECT_TRUE(QFile::exists(f.folder + "/" + fakeSha('2') + ".jpg"));
    }
}

TEST(MediaHotCacheEviction, AnUnusedCopyIsKeptForExactlyKeepUnused) {
    Fixture f;
    // The two copies lie on either side of the limit under the default options: an age of exactly
    // 14 days stays, one second more goes.
    const auto cache = withEntries(f, {entryOf(fakeSha('1'), 1, Date{f.clock.seconds - 14 * day}),
                                       entryOf(fakeSha('2'), 1, Date{f.clock.seconds - 14 * day - 1})});
    cache->declare({}, "show");
    EXPECT_EQ(cache->manifest().entries.size(), 2u) << "a declaration gives up only replaced copies";
    cache->removeExpired(f.clock, false);
    EXPECT_EQ(cache->manifest().entries.size(), 1u);
    EXPECT_TRUE(cache->entry(fakeSha('1')));
}

TEST(MediaHotCacheEviction, WantedCopiesStayWhateverTheirSize) {
    Fixture f;
    MediaHotCache::Options o;
    o.maxBytes = 100;
    const auto cache = withEntries(f, {entryOf(fakeSha('1'), 80, f.clock), entryOf(fakeSha('2'), 80, f.clock),
                                       entryOf(fakeSha('3'), 10, f.clock)},
                                   o);
    // The two wanted copies make 160 against a limit of 100. The unwanted one goes although that
    // cannot bring the total within the limit, and the wanted ones still stay.
    cache->declare({MediaHotWant(fakeSha('1'), {"/p"}), MediaHotWant(fakeSha('2'), {"/p"})}, "show");
    cache->removeExpired(f.clock, false);
    const auto left = cache->manifest().entries;
    EXPECT_EQ(left.size(), 2u);
    EXPECT_EQ(left.count(fakeSha('3')), 0u);
}

TEST(MediaHotCacheEviction, ChainsKeepTheNewestCopyAndPruneOldRecords) {
    Fixture f;
    const QString a = fakeSha('a'), b = fakeSha('b'), c = fakeSha('c');
    const Date old{f.clock.seconds - 20 * day};
    MediaHotEntry eb = entryOf(b, 1, old);
    // Marks b as replaced. As b is neither wanted nor the newest version, the declaration below
    // can give it up without waiting for its age.
    eb.replacedBy = c;
    // All three versions have copies here, and all are 20 days old, past the 14 days. What stays
    // does so because of the want for a, not because of its age.
    const auto cache = withEntries(f, {entryOf(a, 1, old), eb, entryOf(c, 1, old)}, {},
                                   {{a, {a, b, "/p", old, 1}}, {b, {b, c, "/p", old, 1}}});
    cache->declare({MediaHotWant(a, {"/p"})}, "show");
    // The replaced-only pass of the declaration already gave B up.
    EXPECT_FALSE(cache->entry(b));
    EXPECT_FALSE(QFile::exists(f.folder + "/" + b + ".jpg"));
    cache->removeExpired(f.clock, false);
    EXPECT_TRUE(cache->entry(a));
    EXPECT_TRUE(cache->entry(c));
    const auto updates = cache->manifest().updates;
    EXPECT_EQ(updates.count(a), 0u) << "A→B is older than keepUnused and A is no newer version";
    EXPECT_EQ(updates.count(b), 1u) << "B→C is on the live chain";
}

TEST(MediaHotCacheEviction, CopiesNoEntryNamesAreGivenUpLikeUnwantedOnes) {
    Fixture f;
    MediaHotCache::Options o;
    o.maxBytes = 100;
    // An unreadable manifest: the copies lie in the folder unnamed.
    f.copyFile(fakeSha('1') + ".mov", QByteArray(70, 'x'));
    f.copyFile(fakeSha('2') + ".mov", QByteArray(70, 'y'));
    f.copyFile(fakeSha('3') + ".mov", QByteArray(10, 'y'));
    // Without entries, the file's modification time serves as its last use. Copy 3 goes by its age
    // of 15 days; 1 and 2 then make 140 over a limit of 100, so the older one, 1, goes and 70 is
    // left.
    setModified(f.folder + "/" + fakeSha('1') + ".mov", Date{f.clock.seconds - 2 * 3600});
    setModified(f.folder + "/" + fakeSha('3') + ".mov", Date{f.clock.seconds - 15 * day});
    const QString notACopy = f.copyFile("notes.txt");
    mediatest::writeFile(f.folder + "/HotMedia.json", "{ not json");
    const auto cache = f.open(o);
    cache->declare({}, "show");
    cache->removeExpired(f.clock, false);
    EXPECT_FALSE(QFile::exists(f.folder + "/" + fakeSha('3') + ".mov")) << "older than keepUnused";
    EXPECT_FALSE(QFile::exists(f.folder + "/" + fakeSha('1') + ".mov")) << "the least recently used over the limit";
    EXPECT_TRUE(QFile::exists(f.folder + "/" + fakeSha('2') + ".mov"));
    // Its name does not have the form of a copy, so the cache leaves it alone.
    EXPECT_TRUE(QFile::exists(notACopy));
}

TEST(MediaHotCacheStates, FollowTheirRulesInOrder) {
    Fixture f;
    const QString here = fakeSha('1'), queued = fakeSha('2'), neither = fakeSha('3');
    const auto cache = withEntries(f, {entryOf(here, 1, f.clock)});
    // Keeps the second hash in the queue; otherwise its copy could be tried and its state change
    // before the cases are read.
    HeldQueue held(*cache);
    cache->declare({MediaHotWant(queued, {"/p"}), MediaHotWant(here, {"/p"})}, "show");
    struct Case {
        QString hash;
        Locality where;
        HotKind kind;
    };
    // The order of the rules shows where two could apply. A copy here wins over a source that is
    // away, a source that is away wins over the queue, and the queue wins over a local source.
    const Case cases[] = {
        {here, Locality::away, HotKind::onThisComputer},  {queued, Locality::remote, HotKind::waiting},
        {queued, Locality::away, HotKind::unavailable},   {queued, Locality::local, HotKind::waiting},
        {neither, Locality::local, HotKind::onThisComputer}, {neither, Locality::remote, HotKind::remoteOnly},
        {neither, Locality::away, HotKind::unavailable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hash.left(1).toStdString() + " " + std::to_string(int(c.where)));
        EXPECT_EQ(cache->state(c.hash, c.where), MediaHotState::of(c.kind));
    }
}

TEST(MediaHotCacheStates, ACopyInProgressShowsItsFraction) {
    Fixture f;
    const QByteArray bytes(10'000'000, 'p');
    const QString src = f.source("ten.mov", bytes);
    const auto cache = f.open();
    std::mutex seenLock;
    std::vector<MediaHotState> seen;
    cache->setOnChange([&] {
        // The callback asks the cache for a state, so the cache must be able to answer while it
        // reports a change.
        const auto state = cache->state(shaOf(bytes), Locality::remote);
        std::lock_guard hold(seenLock);
        if (state.kind == HotKind::copying) seen.push_back(state);
    });
    cache->declare({MediaHotWant(shaOf(bytes), {src})}, "show");
    drain(*cache);
    // Taken from the queue with no fraction, then the first report after the first 4 MiB piece.
    std::lock_guard hold(seenLock);
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen.front(), MediaHotState::copying());
    const auto reported = std::find_if(seen.begin(), seen.end(), [](const MediaHotState& s) { return s.progress; });
    ASSERT_NE(reported, seen.end());
    // One piece of 4,194,304 bytes out of 10,000,000 is 0.4194, shown as 42%.
    EXPECT_EQ(*reported, MediaHotState::copying(4'194'304.0 / 10'000'000.0));
    EXPECT_EQ(reported->label(), "Copying 42%");
    EXPECT_EQ(MediaHotState::copying(0.426).label(), "Copying 43%");
    // 12.5 rounds up to 13, so the label rounds halves away from zero and not to the even number.
    EXPECT_EQ(MediaHotState::copying(0.125).label(), "Copying 13%");
    EXPECT_EQ(MediaHotState::copying(0.5).label(), "Copying 50%");
    EXPECT_EQ(MediaHotState::copying().label(), "Copying…");
}

TEST(MediaHotCacheStates, AnEmptyFileIsCopiedWithoutAFraction) {
    Fixture f;
    // With a length of 0 a fraction would be 0 divided by 0, so the copy must report none.
    const QString src = f.source("empty.jpg", "");
    const auto cache = f.open();
    std::mutex seenLock;
    std::vector<std::optional<double>> seen;
    cache->setOnChange([&] {
        const auto progress = cache->progress();
        std::lock_guard hold(seenLock);
        if (cache->copying()) seen.push_back(progress);
    });
    cache->declare({MediaHotWant(shaOf(""), {src})}, "show");
    drain(*cache);
    // The entry has to exist with 0 bytes: an empty file is a valid copy, not a failed one.
    ASSERT_TRUE(cache->entry(shaOf("")));
    EXPECT_EQ(cache->entry(shaOf(""))->bytes, 0);
    std::lock_guard hold(seenLock);
    for (const auto& p : seen) EXPECT_FALSE(p);
}

TEST(MediaHotCacheStates, SummariesCountCopiesInUseAndBeingCopied) {
    // The summaries format sizes by the default locale. Setting it keeps "1.5 MB" from turning
    // into "1,5 MB" on a machine with other settings.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Fixture f;
    {
        const auto cache = f.open();
        EXPECT_EQ(cache->summary(), "Nothing copied to this computer yet.");
    }
    Fixture g;
    const auto cache = withEntries(g, {entryOf(fakeSha('1'), 1'500'000, g.clock), entryOf(fakeSha('2'), 60, g.clock)});
    cache->declare({MediaHotWant(fakeSha('1'), {"/p"})}, "show");
    // 1,500,000 and 60 bytes together show as 1.5 MB, so the units are decimal. Of the two copies,
    // one is declared.
    EXPECT_EQ(cache->summary(), "2 files on this computer (1.5 MB), 1 in use.");
    Fixture h;
    const auto one = withEntries(h, {entryOf(fakeSha('2'), 60, h.clock)});
    HeldQueue held(*one);
    one->declare({MediaHotWant(fakeSha('a'), {"/p"}), MediaHotWant(fakeSha('b'), {"/p"})}, "show");
    // The two declared hashes have no copies, so none is in use. They count as being copied
    // although the held thread has not begun them.
    EXPECT_EQ(one->summary(), "1 file on this computer (60 bytes), 0 in use. 2 being copied.");
    Fixture k;
    const auto none = k.open();
    HeldQueue heldToo(*none);
    none->declare({MediaHotWant(fakeSha('a'), {"/p"}), MediaHotWant(fakeSha('b'), {"/p"})}, "show");
    EXPECT_EQ(none->summary(), "Nothing copied to this computer yet. 2 being copied.");
}

TEST(MediaHotCacheCopying, TakesTheFirstSourceThatCanBeReadAndChecksItsHash) {
    Fixture f;
    // 5,000,003 bytes, more than one piece of 4 MiB, so the last and shorter piece has to be
    // copied and hashed as well.
    const QByteArray bytes = QByteArray(5'000'000, 'q') + "end";
    const QString hash = shaOf(bytes);
    const QString away = f.source("away.MOV", bytes);
    const QString there = f.source("there.MOV", bytes);
    f.place(away, Locality::away);
    const auto cache = f.open();
    // The hash is given in capitals, and the first source is marked as away. The entry must still
    // be filed under the lower-case hash and name the second source.
    cache->declare({MediaHotWant(hash.toUpper(), {away, there})}, "show");
    drain(*cache);
    const auto entry = cache->entry(hash);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->sourcePath, there);
    EXPECT_EQ(entry->fileExtension, "mov") << "the source's extension, lower-cased";
    EXPECT_EQ(entry->bytes, bytes.size());
    const auto judged = mediatest::runProgram("sha256sum", {*cache->localURL(hash)});
    EXPECT_TRUE(judged.out.startsWith(hash)) << judged.out.toStdString();
    EXPECT_EQ(cache->state(hash, Locality::away), MediaHotState::of(HotKind::onThisComputer));
    EXPECT_TRUE(QDir(f.folder + "/.partial").isEmpty());
    // The manifest on disk says the same, read by another program.
    const auto listed = mediatest::runProgram("jq", {"-r", ".entries[].sourcePath", f.folder + "/HotMedia.json"});
    EXPECT_EQ(listed.out, there);
}

TEST(MediaHotCacheCopying, ALocalOriginalIsNotCopiedUnlessAskedTo) {
    for (const bool copyLocal : {false, true}) {
        Fixture f;
        const QString here = f.source("here.jpg", "local bytes");
        f.place(here, Locality::local);
        MediaHotCache::Options o;
        o.copyLocalOriginals = copyLocal;
        const auto cache = f.open(o);
        // The first source is local and decides the matter either way: without the option the want
        // ends there, with it the copy comes from there.
        cache->declare({MediaHotWant(shaOf("local bytes"), {here, f.source("second.jpg", "local bytes")})}, "show");
        drain(*cache);
        EXPECT_EQ(bool(cache->entry(shaOf("local bytes"))), copyLocal);
        EXPECT_EQ(f.askedOf(f.share + "/second.jpg"), 0) << "no later source is tried";
    }
}

TEST(MediaHotCacheCopying, AFailedSourceIsNotReadAgainUntilItChanges) {
    Fixture f;
    const QByteArray right = "the right bytes";
    const QString hash = shaOf(right);
    // Both texts are 15 bytes long, so swapping them later leaves the size unchanged and the date
    // alone tells the file apart.
    const QString wrong = f.source("a.jpg", "the wrong bytes");
    const Date when{f.clock.seconds - 100};
    setModified(wrong, when);
    const auto cache = f.open();
    cache->declare({MediaHotWant(hash, {wrong})}, "show");
    drain(*cache);
    EXPECT_FALSE(cache->entry(hash));
    // Same size and date, other bytes: had it been read again it would now be copied.
    mediatest::writeFile(wrong, right);
    setModified(wrong, when);
    cache->refresh();
    drain(*cache);
    EXPECT_FALSE(cache->entry(hash));
    // One second on the date is enough to make the file count as changed, and the earlier failure
    // no longer holds.
    setModified(wrong, Date{when.seconds + 1});
    cache->refresh();
    drain(*cache);
    EXPECT_TRUE(cache->entry(hash));
}

TEST(MediaHotCacheCopying, ASourceThatIsNoRegularFileIsNeverOpened) {
    Fixture f;
    const QString fifo = f.share + "/pipe.jpg";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const auto cache = f.open();
    cache->declare({MediaHotWant(fakeSha('a'), {fifo})}, "show");
    drain(*cache);  // would block for ever on the FIFO
    EXPECT_FALSE(cache->entry(fakeSha('a')));
    // The want is off the queue although nothing was copied, so it is not shown as still waiting.
    EXPECT_TRUE(cache->pending().empty());
}

TEST(MediaHotCacheCopying, DroppingTheWantMidCopyDeletesThePartialAndTriesNoOtherSource) {
    Fixture f;
    // Three full pieces of 4 MiB and a rest of 417,088 bytes, so the copy has several pieces left
    // after its first report.
    const QByteArray bytes(13'000'000, 'm');
    const QString hash = shaOf(bytes);
    const QString first = f.source("first.mov", bytes);
    const QString second = f.source("second.mov", bytes);
    const auto cache = f.open();
    std::atomic<bool> dropped = false;
    std::optional<double> seen;
    cache->setOnChange([&] {
        // The first report comes after the first piece; the want goes, and time passes on.
        if (dropped || !cache->progress()) return;
        seen = cache->progress();
        // Set before declare(), because a declaration may itself report a change and enter this
        // callback again; the test at the top then returns.
        dropped = true;
        cache->declare({}, "show");
        f.uptime.advance(1);
    });
    cache->declare({MediaHotWant(hash, {first, second})}, "show");
    drain(*cache);
    ASSERT_TRUE(seen);
    // 4,194,304 of 13,000,000 bytes, about 0.32: the want was dropped after the first piece.
    EXPECT_NEAR(*seen, 4'194'304.0 / 13'000'000.0, 1e-9);
    EXPECT_FALSE(cache->entry(hash));
    EXPECT_EQ(f.askedOf(second), 0);
    EXPECT_TRUE(QDir(f.folder + "/.partial").isEmpty());
}

TEST(MediaHotCacheCopying, AFileStillBeingWrittenIsReadOnlyAsFarAsItWasPlusOnePiece) {
    Fixture f;
    const QString growing = f.source("recording.mov", QByteArray(5'000'000, 'r'));
    const auto cache = f.open();
    std::atomic<int> reports = 0;
    cache->setOnChange([&] {
        // The limit of 100 keeps a copy that chased the growing file from running without end; the
        // test would then fail on the count.
        if (!cache->progress() || reports >= 100) return;
        // Each report finds the file longer: another program is still writing it on the share.
        ++reports;
        QFile more(growing);
        ASSERT_TRUE(more.open(QIODevice::Append));
        more.write(QByteArray(4'194'304, 'r'));
        f.uptime.advance(1);
    });
    cache->declare({MediaHotWant(fakeSha('a'), {growing})}, "show");
    drain(*cache);
    // The file had 5,000,000 bytes at the start; one piece more makes 9,194,304. That is passed
    // within the third piece, which ends at 12,582,912, so at most three reports can come.
    EXPECT_LE(reports, 3);
    EXPECT_FALSE(cache->entry(fakeSha('a')));
    EXPECT_TRUE(QDir(f.folder + "/.partial").isEmpty());
}

TEST(MediaHotCacheCopying, StoppingAtQuitEndsTheCopyUnderWayAndStartsNoOther) {
    Fixture f;
    const QByteArray big(13'000'000, 'b');
    const QString first = f.source("first.mov", big);
    const QString second = f.source("second.mov", "second file");
    const auto cache = f.open();
    // One promise tells the test that the copy is under way, the other lets the copy go on.
    // Between the two the copy thread is parked in its own report.
    std::promise<void> reported, goOn;
    auto going = goOn.get_future().share();
    std::atomic<bool> once = false;
    cache->setOnChange([&] {
        // The exchange lets a single report through; setting a promise twice would throw.
        if (!cache->progress() || once.exchange(true)) return;
        reported.set_value();
        going.wait();
    });
    cache->declare({MediaHotWant(shaOf(big), {first}), MediaHotWant(shaOf("second file"), {second})}, "show");
    reported.get_future().wait();
    // stop() is called on a thread of its own because the copy it waits for is parked until goOn
    // is set below.
    std::thread quitting([&] { cache->stop(10); });
    // Once stop() has raised its flag, the copy goes on from its report and meets it.
    ASSERT_TRUE(test::eventually([&] { return cache->isStopping(); }));
    goOn.set_value();
    quitting.join();
    EXPECT_FALSE(cache->entry(shaOf(big)));
    EXPECT_FALSE(cache->entry(shaOf("second file")));
    EXPECT_EQ(f.askedOf(second), 0);
    EXPECT_TRUE(QDir(f.folder + "/.partial").isEmpty());
}

TEST(MediaHotCacheCopying, ACopyThatWouldEatTheReserveWaitsForTheNextRefresh) {
    Fixture f;
    const QString src = f.source("big.mov", "some bytes");
    MediaHotCache::Options o;
    // More than any disk has free, so the copy must be refused. Half of the maximum still leaves
    // room to add a file's size without overflow.
    o.reserveBytes = INT64_MAX / 2;
    const auto cache = f.openWith(o);
    cache->declare({MediaHotWant(shaOf("some bytes"), {src})}, "show");
    drain(*cache);
    EXPECT_FALSE(cache->entry(shaOf("some bytes")));
    // The cache asks for the place of a source when it tries it, so this count stands for the
    // number of tries.
    EXPECT_EQ(f.askedOf(src), 1);
    cache->refresh();
    drain(*cache);
    EXPECT_EQ(f.askedOf(src), 2) << "tried again, not remembered as a failure";
}

TEST(MediaHotCacheFollowing, ANewerVersionIsTakenOnlyOnceItHasSettled) {
    Fixture f;
    const QByteArray v1 = "version one", v2 = "version two!";
    const QString path = f.source("song.jpg", v1);
    setModified(path, Date{f.clock.seconds - 60});
    const auto cache = f.open();
    // The last argument is the path to follow: when that file changes, its new bytes are taken as
    // a newer version of the wanted hash.
    cache->declare({MediaHotWant(shaOf(v1), {path}, "jpg", path)}, "show");
    drain(*cache);
    ASSERT_TRUE(cache->entry(shaOf(v1)));
    EXPECT_EQ(cache->entry(shaOf(v1))->followedPath, path);

    mediatest::writeFile(path, v2);
    setModified(path, Date{f.clock.seconds - 3});
    cache->refresh();
    drain(*cache);
    EXPECT_FALSE(cache->entry(shaOf(v2))) << "3 s old: not settled";

    // The waiting time lies above 3 s and at most at 10 s: at this age the file counts as settled.
    setModified(path, Date{f.clock.seconds - 10});
    cache->refresh();
    drain(*cache);
    const auto newer = cache->entry(shaOf(v2));
    ASSERT_TRUE(newer);
    EXPECT_EQ(newer->replaces, shaOf(v1));
    EXPECT_TRUE(newer->updatedAt);
    // The link is kept in three places that must agree: replaces on the new entry, replacedBy on
    // the old one, and the record in updates.
    EXPECT_EQ(cache->entry(shaOf(v1))->replacedBy, shaOf(v2));
    EXPECT_EQ(cache->manifest().updates.at(shaOf(v1)).newer, shaOf(v2));
    EXPECT_EQ(cache->latestUpdate(shaOf(v1))->newer, shaOf(v2));
    EXPECT_EQ(mediatest::runProgram("sha256sum", {*cache->localURL(shaOf(v2))}).out.left(64), shaOf(v2));

    // Touched but the same bytes: the stamps move on, nothing new is copied.
    const auto before = cache->manifest().entries.size();
    setModified(path, Date{f.clock.seconds - 30});
    // The want moves on to the second version, so the first is replaced and unwanted and may be
    // given up. The count below may therefore fall but not rise.
    cache->declare({MediaHotWant(shaOf(v2), {path}, "jpg", path)}, "show");
    cache->refresh();
    drain(*cache);
    EXPECT_EQ(cache->entry(shaOf(v2))->followedModified->seconds, f.clock.seconds - 30);
    EXPECT_LE(cache->manifest().entries.size(), before);
}

// Bytes that differ at every place, so a copy made of two versions hashes as neither.
QByteArray patterned(int size, int seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    uint32_t x = 2'463'534'242u + uint32_t(seed);
    for (char& c : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x);
    }
    return bytes;
}

// Bytes of the partial copy under way, 0 when there is none.
qint64 partialBytes(const QString& folder) {
    // Looks at the file on disk and not at the reported progress, so a result above 0 means that
    // bytes have really been written.
    const auto partials = QDir(folder + "/.partial").entryInfoList(QDir::Files | QDir::Hidden);
    return partials.isEmpty() ? 0 : partials.front().size();
}

TEST(MediaHotCacheFollowing, AFileRewrittenWhileItIsCopiedIsNeverTakenAndIsTriedAgainOnceItHasRested) {
    // The newer version is met by the refresh of a copy that is here, or by the first copy when
    // the share already holds another file than the show named.
    for (const bool byRefresh : {true, false}) {
        SCOPED_TRACE(byRefresh ? "by the refresh" : "by the first copy");
        Fixture f;
        const QByteArray v1 = "version one";
        const QByteArray v2 = patterned(13'000'000, 2);
        QByteArray v3 = v2;
        // The piece from 1 to 2 MiB lies inside the first 4 MiB copied, the one from 9 to 10 MiB
        // in the third. Both replacements have the length of what they replace, so v3 is as long
        // as v2.
        v3.replace(1 << 20, 1 << 20, patterned(1 << 20, 3));
        v3.replace(9 << 20, 1 << 20, patterned(1 << 20, 4));
        const Date rested{f.clock.seconds - 60};
        // In the second round the share holds v2 from the start although the want names v1, so the
        // very first copy already meets a newer version.
        const QString path = f.source("Easter.mov", byRefresh ? v1 : v2);
        setModified(path, rested);
        const auto cache = f.open();
        const MediaHotWant want(shaOf(v1), {path}, "mov", path);
        if (byRefresh) {
            cache->declare({want}, "show");
            drain(*cache);
            ASSERT_TRUE(cache->entry(shaOf(v1)));
            mediatest::writeFile(path, v2);
            setModified(path, rested);
        }
        // Once the first piece is copied, another computer rewrites a piece behind it and one ahead
        // of it, and keeps the file's size and date (as a share that caches them shows them).
        std::atomic<bool> rewritten = false;
        cache->setOnChange([&] {
            // Acts on the first report that finds bytes in the partial file. The exchange keeps
            // later reports from rewriting the share again.
            if (partialBytes(f.folder) == 0 || rewritten.exchange(true)) return;
            QFile share(path);
            // ReadWrite keeps the bytes in place; WriteOnly alone would empty the file first.
            ASSERT_TRUE(share.open(QIODevice::ReadWrite));
            for (const qint64 at : {qint64(1) << 20, qint64(9) << 20})
                ASSERT_TRUE(share.seek(at) && share.write(v3.mid(at, 1 << 20)) == 1 << 20);
            share.close();
            // Puts the old date back, so size and date alone cannot tell the cache that the file
            // was rewritten.
            setModified(path, rested);
        });
        if (byRefresh) cache->refresh();
        else cache->declare({want}, "show");
        drain(*cache);
        ASSERT_TRUE(rewritten);
        // What one pass over the file would gather: the first piece from before the rewrite, the
        // rest from after it.
        const QByteArray torn = v2.left(4'194'304) + v3.mid(4'194'304);
        EXPECT_FALSE(cache->entry(shaOf(torn))) << "bytes the share never held";
        EXPECT_FALSE(cache->entry(shaOf(v3))) << "not before it has rested";
        EXPECT_FALSE(cache->latestUpdate(shaOf(v1)));
        EXPECT_TRUE(cache->manifest().updates.empty());
        EXPECT_TRUE(QDir(f.folder + "/.partial").isEmpty());
        if (byRefresh) EXPECT_FALSE(cache->entry(shaOf(v1))->replacedBy);

        // The next pass at once does not read it again; one once it has rested takes it whole.
        cache->refresh();
        drain(*cache);
        EXPECT_FALSE(cache->entry(shaOf(v3)));
        // Ten seconds on the wall clock are enough for the file to count as rested; the file
        // itself is not touched again.
        f.clock = Date{f.clock.seconds + 10};
        cache->refresh();
        drain(*cache);
        ASSERT_TRUE(cache->entry(shaOf(v3)));
        // The new version is linked straight to v1. The bytes of v2 and the mixed ones leave no
        // step in between.
        EXPECT_EQ(cache->entry(shaOf(v3))->replaces, shaOf(v1));
        EXPECT_EQ(cache->latestUpdate(shaOf(v1))->newer, shaOf(v3));
        EXPECT_EQ(readFile(*cache->localURL(shaOf(v3))), v3);
        EXPECT_EQ(cache->manifest().entries.count(shaOf(torn)), 0u);
    }
}

TEST(MediaHotCacheRefresh, ACopyDeletedByHandIsCopiedAgain) {
    Fixture f;
    const QString src = f.source("a.png", "png bytes");
    const auto cache = f.open();
    cache->declare({MediaHotWant(shaOf("png bytes"), {src})}, "show");
    drain(*cache);
    // The entry is still in the manifest at this point, so the refresh has to look for the file
    // itself to notice that it is gone.
    ASSERT_TRUE(QFile::remove(*cache->localURL(shaOf("png bytes"))));
    cache->refresh();
    drain(*cache);
    ASSERT_TRUE(cache->localURL(shaOf("png bytes")));
    EXPECT_TRUE(QFile::exists(*cache->localURL(shaOf("png bytes"))));
}

TEST(MediaHotCacheDeclaring, QueuesOnceAcrossOwnersAndDropsWhatNobodyWants) {
    Fixture f;
    const auto cache = withEntries(f, {entryOf(fakeSha('e'), 1, Date{f.clock.seconds - day})});
    HeldQueue held(*cache);
    const MediaHotWant w(fakeSha('a'), {"/p"});
    f.clock = Date{f.clock.seconds + 5};
    // The first two wants name one hash in different case and with different paths, and make one
    // place in the queue. The third has its copy and is not queued.
    cache->declare({w, MediaHotWant(fakeSha('A'), {"/other"}), MediaHotWant(fakeSha('e'), {"/p"})}, "one");
    EXPECT_EQ(cache->entry(fakeSha('e'))->lastUsed, f.clock) << "a declaration moves lastUsed";
    cache->declare({w}, "two");
    cache->declare({w}, "two");
    EXPECT_EQ(cache->pending(), std::vector<QString>{fakeSha('a')});
    // A declaration replaces the whole list of its own owner and leaves the other owner's list as
    // it is.
    cache->declare({}, "one");
    EXPECT_EQ(cache->pending(), std::vector<QString>{fakeSha('a')}) << "still wanted by the other owner";
    cache->declare({}, "two");
    EXPECT_TRUE(cache->pending().empty());
    // A want whose hash or extension could name a file outside the folder is left out.
    cache->declare({MediaHotWant(fakeSha('b'), {"/x"}, "../x"), MediaHotWant("../../etc", {"/x"})}, "two");
    EXPECT_TRUE(cache->pending().empty());
}

}  // namespace
}  // namespace lumora
