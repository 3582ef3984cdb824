#pragma once

#include <functional>
#include <memory>

#include <QImage>
#include <QRect>

namespace lumora {

// Pixel work on the rows of a large part shared with helper threads: `work` is called once for each
// band of the area's rows, on whichever thread is free, while the calling thread goes on with work
// of its own; finish() joins in and returns when every band is done. The bands of one area never
// share a row, so work that writes only its band's rows needs no lock. A band holds `leastPixels`
// at least (less a row), so an area smaller than that is one band, done by finish() on the calling
// thread: waking a helper costs more than a small part's work.
class BandWork {
public:
    BandWork(const QRect& area, qint64 leastPixels, std::function<void(const QRect&)> work);
    ~BandWork();
    BandWork(const BandWork&) = delete;
    BandWork& operator=(const BandWork&) = delete;

    // Does on this thread the bands no helper has taken, then waits for the others.
    void finish();

    // The helper threads the bands are shared with: none on a machine of one core.
    static int helpers();
    static void setHelpers(int count);

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

// Work on the area's rows in bands, returning when all are done.
void inBands(const QRect& area, qint64 leastPixels, const std::function<void(const QRect&)>& work);

// A picture's memory as a helper thread paints it: each call gives a QImage of its own over the same
// pixels. Threads must not share one QImage even for different rows, since its non-const accessors
// write to the image's own record.
class PictureMemory {
public:
    explicit PictureMemory(QImage& picture);
    QImage image() const;

private:
    uchar* bits_ = nullptr;
    QSize size_;
    qsizetype stride_ = 0;
    QImage::Format format_ = QImage::Format_Invalid;
    double ratio_ = 1;
};

}  // namespace lumora
