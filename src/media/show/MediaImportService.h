/*
 * Runs probing and importing on the global thread pool and hands each result back through a
 * callback. Both methods have the same shape: the worker fills a plain result, turns the
 * exceptions it catches into a state of that result, then queues the callback on the application
 * object. The worker shares no state with the caller, because the closures own copies of what they
 * need.
 */
#pragma once

#include <new>

#include <QCoreApplication>
#include <QFileInfo>
#include <QThreadPool>

#include "media/show/MediaImport.h"
#include "store/StoreServices.h"

namespace lumora {

// The store's show-media service that imports: each file on a worker, the answer on the main
// thread. Header-only, so the media library itself needs nothing of the store's.
class MediaImportService : public ShowMediaService {
public:
    void probeNewVersion(const QString& localCopy, const MediaItem& item, const QString& newHash, const QString& thumbnail,
                         std::function<void(NewVersion)> done) override {
        // The item is a reference that need not outlive this call, so only its kind and name are
        // copied into the closure.
        QThreadPool::globalInstance()->start(
            [localCopy, kind = item.kind, name = item.name, newHash, thumbnail, done = std::move(done)]() mutable {
                NewVersion result;
                try {
                    const MediaImport::Probe p = MediaImport::probe(localCopy, kind, thumbnail, name);
                    // Assigned as a whole after the probe returns, so a throw leaves the
                    // default-built result.
                    result = {p.width, p.height, p.duration, true, std::nullopt};
                } catch (const MediaImport::Failure&) {
                    // The swap goes on with what the item had.
                } catch (const std::bad_alloc&) {
                }
                // Tried even when the probe failed; pictures never get bars.
                if (kind == MediaItem::Kind::video) result.bars = MediaImport::findBars(newHash, localCopy);
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(),
                    [done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); },
                    Qt::QueuedConnection);
            });
    }

    void importFile(const QString& source, const QString& mediaFolder, std::function<void(Imported)> done) override {
        QThreadPool::globalInstance()->start([source, mediaFolder, done = std::move(done)]() mutable {
            Imported result;
            try {
                result.item = MediaImport::importFile(source, mediaFolder);
            } catch (const MediaImport::Failure& f) {
                // A Failure already carries the operator's sentence, while bad_alloc has none and
                // gets one built below.
                result.problem = f.message;
            } catch (const std::bad_alloc&) {
                result.problem = QStringLiteral("“%1” couldn't be imported: there isn't enough memory for it.")
                                     .arg(QFileInfo(source).fileName());
            }
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); },
                Qt::QueuedConnection);
        });
    }
};

}  // namespace lumora
