/*
 * Turns a path or dropped bytes into one Answer, with the slow work off the main thread. A picture
 * takes a single worker pass; a PDF is read by a worker, drawn by PdfPageDrawing, then goes back
 * to a worker for its negative, and all the roads end in deliver. The counter and the reading flag
 * are touched only in the reader's own thread: the worker lambdas capture values, never `this`, so
 * they can outlive the reader.
 */
#include "ui/room/TraceReader.h"

#include <memory>

#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QFutureWatcher>
#include <QPromise>
#include <QThreadPool>

#include "fixtures/chart/ChartReading.h"
#include "fixtures/chart/PdfPageDrawing.h"
#include "model/geometry/TracingImage.h"

namespace lumora {

namespace {

QString droppedPictureSentence() { return QStringLiteral("Only a picture or a PDF can be traced."); }

}  // namespace

TraceReader::TraceReader(QObject* parent) : QObject(parent) {}

// Runs `work` on the global pool and `back` in the reader's thread, through the watcher's finished
// signal. `work` must not use the reader, which may be destroyed while it runs.
void TraceReader::onWorker(std::function<FileRead()> work, std::function<void(FileRead)> back) {
    // Shared because QPromise can only be moved, while the pool's std::function needs a lambda
    // that can be copied.
    auto promise = std::make_shared<QPromise<FileRead>>();
    QFuture<FileRead> future = promise->future();
    promise->start();
    // A child of ours: a reader that is gone takes the answer's road with it.
    auto* watcher = new QFutureWatcher<FileRead>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [watcher, back = std::move(back)] {
        watcher->deleteLater();
        // A future can also finish without a result, and then there is nothing to fetch; `back` is
        // not called.
        if (watcher->future().resultCount() > 0) back(watcher->future().result());
    });
    // Set after the connection is made, so even a job that ends at once is noticed.
    watcher->setFuture(future);
    QThreadPool::globalInstance()->start([promise, work = std::move(work)] {
        promise->addResult(work());
        promise->finish();
    });
}

void TraceReader::read(const QString& path, int page, Then then) {
    // Raising the number makes every earlier read stale at once, before the new one has begun.
    const quint64 generation = ++generation_;
    reading_ = true;
    const QString name = QFileInfo(path).fileName();
    onWorker(
        [path, name] {
            FileRead r;
            // LoadError becomes a sentence here, since an exception leaving a pool thread would
            // end the program.
            try {
                if (!TracingImage::isPDF(path)) {
                    TracingImage::Loaded loaded = TracingImage::loadPicture(path);
                    r.page = Page{loaded.image, TracingImage::negativeOf(loaded.image), 1, false};
                    return r;
                }
            } catch (const TracingImage::LoadError& e) {
                r.problem = e.message();
                return r;
            }
            QFile file(path);
            // One byte past the reader's cap is enough to know it is past it.
            if (file.open(QIODevice::ReadOnly)) r.pdf = file.read(ChartImporter::kMaxPdfBytes + 1);
            // Empty bytes stand for a file that would not open, could not be read or holds
            // nothing; all three get the same sentence.
            if (r.pdf.isEmpty()) r.problem = TracingImage::LoadError::unreadable(name).message();
            return r;
        },
        [this, generation, name, page, then](FileRead r) {
            // A stale read stops here, before a drawing is started for a PDF that is no longer
            // wanted. Past this point the result is a problem, a finished page or, with neither
            // set, PDF bytes still to be drawn.
            if (generation != generation_) return;
            if (r.problem) return deliver(generation, then, *r.problem);
            if (r.page) return deliver(generation, then, std::move(*r.page));
            drawPdfPage(generation, std::move(r.pdf), name, page, then);
        });
}

void TraceReader::drawPdfPage(quint64 generation, QByteArray pdf, QString name, int page, Then then) {
    auto* drawing = new ChartImporter::PdfPageDrawing(std::move(pdf), page, this, limits_);
    connect(drawing, &ChartImporter::PdfPageDrawing::done, this, [this, drawing, generation, name, page, then] {
        // Deleted later because its own signal is still running; `read` below refers to its result
        // and stays valid until control is back in the event loop.
        drawing->deleteLater();
        if (generation != generation_) return;
        const ChartImporter::PageRead& read = drawing->result();
        if (const auto* problem = std::get_if<ChartImporter::PageProblem>(&read)) {
            const TracingImage::LoadError e = *problem == ChartImporter::PageProblem::noPage
                                                  ? TracingImage::LoadError::noPage(name, page)
                                                  : TracingImage::LoadError::unreadable(name);
            return deliver(generation, then, e.message());
        }
        // The page's negative is a pass over every pixel: away from the main thread too.
        ChartImporter::DrawnPdfPage drawn = std::get<ChartImporter::DrawnPdfPage>(read);
        onWorker(
            [drawn] {
                FileRead r;
                r.page = Page{drawn.image, TracingImage::negativeOf(drawn.image), drawn.pageCount, true};
                return r;
            },
            [this, generation, then](FileRead r) {
                // This worker always fills in the page, so it is taken without a test.
                if (generation == generation_) deliver(generation, then, std::move(*r.page));
            });
    });
    drawing->start();
}

void TraceReader::readData(QByteArray data, Then then) {
    const quint64 generation = ++generation_;
    reading_ = true;
    onWorker(
        [data = std::move(data)] {
            FileRead r;
            if (std::optional<QImage> image = TracingImage::pictureFromData(data))
                r.page = Page{*image, TracingImage::negativeOf(*image), 1, false};
            else
                r.problem = droppedPictureSentence();
            return r;
        },
        [this, generation, then](FileRead r) {
            if (generation != generation_) return;
            if (r.problem) return deliver(generation, then, *r.problem);
            deliver(generation, then, std::move(*r.page));
        });
}

// The flag drops before `then` runs, so a `then` that starts another read leaves it true; answered
// is still emitted for the finished one. An empty `then` is allowed.
void TraceReader::deliver(quint64 generation, const Then& then, Answer answer) {
    if (generation != generation_) return;
    reading_ = false;
    if (then) then(std::move(answer));
    emit answered();
}

}  // namespace lumora
