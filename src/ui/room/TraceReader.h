#pragma once

#include <functional>
#include <optional>
#include <variant>

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>

#include "fixtures/chart/ReaderRun.h"

namespace lumora {

// Reads the pictures the room drawing traces over, never on the main thread: a picture file or
// dropped picture bytes on a worker thread, a PDF page in the reader process. Each read is numbered;
// only the answer to the latest one is handed over (on the main thread), so a late answer for a
// picture replaced meanwhile, or for a window that has closed (the reader with it), is dropped.
class TraceReader : public QObject {
    Q_OBJECT
public:
    struct Page {
        QImage image;
        std::optional<QImage> negative;
        int pageCount = 1;
        bool isPDF = false;
    };
    // The page, or the sentence for the "Can’t trace that" alert.
    using Answer = std::variant<Page, QString>;
    using Then = std::function<void(Answer)>;

    explicit TraceReader(QObject* parent = nullptr);

    // The limits of the reader process for PDF pages.
    void setLimits(ChartImporter::ReaderLimits limits) { limits_ = limits; }
    // Page `page` (from 0) of a picture or PDF file.
    void read(const QString& path, int page, Then then);
    // Picture bytes from a drop.
    void readData(QByteArray data, Then then);
    // True while the latest read has not answered.
    bool isReading() const { return reading_; }

signals:
    // The latest read answered (after its `then` ran).
    void answered();

private:
    struct FileRead {
        std::optional<Page> page;
        QByteArray pdf;  // a PDF's bytes, for the reader process
        std::optional<QString> problem;
    };
    void onWorker(std::function<FileRead()> work, std::function<void(FileRead)> back);
    void drawPdfPage(quint64 generation, QByteArray pdf, QString name, int page, Then then);
    void deliver(quint64 generation, const Then& then, Answer answer);

    ChartImporter::ReaderLimits limits_;
    quint64 generation_ = 0;
    bool reading_ = false;
};

}  // namespace lumora
