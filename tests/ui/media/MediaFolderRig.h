#pragma once

#include <memory>
#include <optional>

#include <QColor>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "media/search/LumoraMediaSearch.h"
#include "media/search/MediaFolders.h"
#include "media/show/MediaImportService.h"
#include "store/ShowStore.h"
#include "store/StoreHarness.h"
#include "support/ManualClock.h"
#include "support/QuietStore.h"

namespace lumora::test {

inline StoreServices importingServices() {
    StoreServices services;
    services.media = std::make_shared<MediaImportService>();
    return services;
}

// A store that imports media, a media search with an index of its own, and a folder of real
// pictures for it to index; the views' rigs build their show and view on it. `desktop` stands in
// for the user's Desktop folder.
struct MediaFolderRig {
    explicit MediaFolderRig(std::optional<QString> desktop = std::nullopt) {
        folder = temp.path() + "/Folder";
        QDir().mkpath(folder);
        search = std::make_shared<LumoraMediaSearch>(temp.path() + "/Index", std::make_unique<MemoryMediaFolderSettings>(),
                                                     nullptr, nullptr, false, desktop);
    }
    ~MediaFolderRig() {
        QDir(q.store->mediaFolder()).removeRecursively();
        search->stop();
        search->closeIndex();
    }

    // Hands the search to the store and waits (bounded) for its first run over the show.
    void attachSearch() {
        q.store->setMediaSearch(search);
        for (int i = 0; i < 600 && search->running(); ++i) QTest::qWait(20);
    }
    // A real picture in the folder, by its SHA-256; index() has the index read it.
    QString addPicture(const QString& name, QColor colour, QSize size = {64, 36}) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = folder + "/" + name + ".png";
        image.save(path);
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        ++pictures;
        return QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex());
    }
    // Adds the folder and waits (bounded) for the index run to take every picture.
    void index() {
        search->addFolders({folder});
        for (int i = 0; i < 600 && (search->running() || search->itemCount() < pictures); ++i) QTest::qWait(20);
        ASSERT_GE(search->itemCount(), pictures);
    }
    // Lets the worker's answers land.
    void settle() { QCoreApplication::sendPostedEvents(); }
    ShowStore& store() { return *q.store; }

    QTemporaryDir temp;
    QString folder;
    QuietStore q{std::nullopt, importingServices()};
    ManualClock uptime;
    ManualScheduler clock{uptime};
    std::shared_ptr<LumoraMediaSearch> search;
    int pictures = 0;
};

}  // namespace lumora::test
