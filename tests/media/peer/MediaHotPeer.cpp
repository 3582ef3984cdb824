// Drives the local-copies cache over a real folder for the peer tests, one step per run; the cache
// keeps what it learnt in its folder between runs. Prints what it found, one "key value" a line.
//   copy FOLDER HASH SOURCE            the show wants the file: copy it now
//   look FOLDER HASH SOURCE            the source's locality and the file's state
//   follow FOLDER HASH SOURCE NEWHASH  refresh now, then as if 11 s later: is the newer version taken?
//   fill FOLDER RESERVE SOURCE...      want every source (local ones too) with that free-space reserve
//   rewrite FOLDER HASH SOURCE FOLLOWED BACKING
//                                      copy HASH from SOURCE following FOLLOWED, whose newer version
//                                      another computer rewrites (at BACKING, its own path) while it
//                                      is copied; refresh now, then as if 11 s later
#include <atomic>
#include <cstdio>
#include <future>

#include <sys/statvfs.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "media/copies/MediaHotCache.h"
#include "model/media/Sha256.h"

using namespace lumora;

namespace {

const char* localityName(MediaLocality l) {
    switch (l) {
    case MediaLocality::local: return "local";
    case MediaLocality::remote: return "remote";
    case MediaLocality::away: return "away";
    }
    return "?";
}

void drain(MediaHotCache& cache) {
    for (int i = 0; i < 2; ++i) {
        std::promise<void> done;
        cache.afterQueued([&] { done.set_value(); });
        done.get_future().wait();
    }
}

QString hashOf(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    Sha256 sha;
    while (!f.atEnd()) sha.add(f.read(1 << 20));
    return sha.finishHex();
}

void say(const char* key, const QString& value) { std::printf("%s %s\n", key, qPrintable(value)); }

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) return 2;
    const QString step = args[1], folder = args[2];
    std::atomic<double> ahead = 0;
    MediaHotClocks clocks;
    clocks.now = [&] { return Date{Date::now().seconds + ahead.load()}; };
    MediaHotCache::Options options;
    if (step == "fill") {
        options.reserveBytes = args[3].toLongLong();
        options.copyLocalOriginals = true;
        const auto cache = MediaHotCache::open(folder, options, {}, clocks);
        std::vector<MediaHotWant> wants;
        for (qsizetype i = 4; i < args.size(); ++i) wants.emplace_back(hashOf(args[i]), std::vector<QString>{args[i]});
        cache->declare(wants, "lumora-show");
        drain(*cache);
        say("copies", QString::number(cache->manifest().entries.size()));
        struct statvfs fs {};
        if (::statvfs(QFile::encodeName(folder).constData(), &fs) == 0)
            say("free", QString::number(qint64(fs.f_bavail) * qint64(fs.f_frsize)));
        // The show saves as the store does: a whole new file replaces the old one.
        QSaveFile show(folder + "/../show.json");
        const bool saved = show.open(QIODevice::WriteOnly) && show.write(QByteArray(8 << 20, ' ')) == (8 << 20) && show.commit();
        say("show", saved ? "saved" : "not saved: " + show.errorString());
        return saved ? 0 : 1;
    }
    if (args.size() < 5) return 2;
    const QString hash = args[3], source = args[4];
    const auto cache = MediaHotCache::open(folder, options, {}, clocks);
    say("locality", localityName(MediaHotCache::defaultLocality(source)));
    if (step == "copy") {
        cache->declare({MediaHotWant(hash, {source})}, "lumora-show");
        drain(*cache);
    } else if (step == "rewrite" && args.size() >= 7) {
        const QString followed = args[5], backing = args[6];
        cache->declare({MediaHotWant(hash, {source}, {}, followed)}, "lumora-show");
        drain(*cache);
        // Once a piece of the newer version is here, 1 MiB behind it and 1 MiB ahead of it change.
        std::atomic<bool> rewritten = false;
        cache->setOnChange([&] {
            const auto partials = QDir(folder + "/.partial").entryInfoList(QDir::Files | QDir::Hidden);
            if (partials.isEmpty() || partials.front().size() == 0 || rewritten.exchange(true)) return;
            QFile there(backing);
            if (!there.open(QIODevice::ReadWrite)) return;
            for (const qint64 at : {qint64(1) << 20, qint64(9) << 20})
                if (!there.seek(at) || there.write(QByteArray(1 << 20, 'R')) != 1 << 20) return;
        });
        cache->refresh();
        drain(*cache);
        say("rewritten", rewritten ? "yes" : "no");
        for (const auto& [h, e] : cache->manifest().entries) say("entry", h);
        ahead = 11;
        cache->refresh();
        drain(*cache);
        for (const auto& [h, e] : cache->manifest().entries) say("rested", h);
        if (const auto update = cache->latestUpdate(hash)) {
            say("newest", update->newer);
            if (const auto url = cache->localURL(update->newer)) say("newcopy", *url);
        }
    } else if (step == "follow") {
        cache->declare({MediaHotWant(hash, {source}, {}, source)}, "lumora-show");
        drain(*cache);
        cache->refresh();
        drain(*cache);
        say("fresh", cache->entry(args[5]) ? "taken" : "not taken");
        ahead = 11;
        cache->refresh();
        drain(*cache);
        say("settled", cache->entry(args[5]) ? "taken" : "not taken");
        if (const auto update = cache->latestUpdate(hash)) say("newest", update->newer);
        if (const auto url = cache->localURL(args[5])) say("newcopy", *url);
    }
    say("state", cache->state(hash, MediaHotCache::defaultLocality(source)).label());
    if (const auto url = cache->localURL(hash)) say("copy", *url);
    return 0;
}
