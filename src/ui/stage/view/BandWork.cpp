#include "ui/stage/view/BandWork.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <QThread>

namespace lumora {

namespace {

// Bands a helper may take in turn: a few more than there are threads, so that a band of rows with
// much more light in it than the others holds up no one.
constexpr int kBandsPerThread = 3;

// Threads of the band work's own, started when first asked for, rather than Qt's global pool, which
// Qt's painting hands pieces of large fills to.
class BandPool {
public:
    BandPool() : helpers_(std::clamp(QThread::idealThreadCount() - 1, 0, 7)) {}
    ~BandPool() { stop(); }

    int helpers() {
        const std::lock_guard held(lock_);
        return helpers_;
    }
    // Waits for the helpers to end what they hold.
    void setHelpers(int count) {
        stop();
        const std::lock_guard held(lock_);
        helpers_ = std::max(0, count);
    }
    void start(std::function<void()> job) {
        const std::lock_guard held(lock_);
        while (int(threads_.size()) < helpers_) threads_.emplace_back([this] { serve(); });
        jobs_.push_back(std::move(job));
        wake_.notify_one();
    }

private:
    void serve() {
        std::unique_lock held(lock_);
        for (;;) {
            wake_.wait(held, [&] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return;
            std::function<void()> job = std::move(jobs_.front());
            jobs_.pop_front();
            held.unlock();
            job();
            held.lock();
        }
    }
    void stop() {
        std::vector<std::thread> ending;
        {
            const std::lock_guard held(lock_);
            stopping_ = true;
            ending.swap(threads_);
        }
        wake_.notify_all();
        for (std::thread& t : ending) t.join();
        const std::lock_guard held(lock_);
        stopping_ = false;
    }

    std::mutex lock_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    int helpers_;
    bool stopping_ = false;
};

BandPool& bandPool() {
    static BandPool pool;
    return pool;
}

}  // namespace

struct BandWork::Shared {
    QRect area;
    int bands = 0;
    std::function<void(const QRect&)> work;
    std::atomic<int> next{0};
    std::mutex lock;
    std::condition_variable doneChanged;
    int done = 0;
    std::exception_ptr failure;  // the first that a band threw, thrown again by finish()

    QRect band(int i) const {
        const auto rowAt = [&](int k) { return area.top() + int(qint64(area.height()) * k / bands); };
        return QRect(QPoint(area.left(), rowAt(i)), QPoint(area.right(), rowAt(i + 1) - 1));
    }

    // Takes bands until none is left; a helper that starts late finds none and leaves `work` alone.
    // A band that throws counts as done, so that finish() never waits for it.
    void takeBands() {
        int did = 0;
        std::exception_ptr thrown;
        for (int i = next.fetch_add(1); i < bands; i = next.fetch_add(1)) {
            try {
                work(band(i));
            } catch (...) {
                if (!thrown) thrown = std::current_exception();
            }
            ++did;
        }
        if (did == 0) return;
        std::lock_guard held(lock);
        if (thrown && !failure) failure = thrown;
        done += did;
        if (done == bands) doneChanged.notify_all();
    }
    // Does the bands left on this thread and waits for the helpers' to end.
    void waitForAll() {
        takeBands();
        std::unique_lock held(lock);
        doneChanged.wait(held, [&] { return done == bands; });
    }
};

BandWork::BandWork(const QRect& area, qint64 leastPixels, std::function<void(const QRect&)> work)
    : shared_(std::make_shared<Shared>()) {
    shared_->area = area;
    shared_->work = std::move(work);
    if (area.isEmpty()) return;
    const int helpers = BandWork::helpers();
    const qint64 pixels = qint64(area.width()) * area.height();
    const qint64 most = std::min<qint64>(area.height(), (helpers + 1) * kBandsPerThread);
    shared_->bands = helpers == 0 ? 1 : int(std::clamp<qint64>(pixels / std::max<qint64>(1, leastPixels), 1, most));
    const int helping = std::min(helpers, shared_->bands - 1);
    for (int i = 0; i < helping; ++i) bandPool().start([shared = shared_] { shared->takeBands(); });
}

// What a band threw is left to an explicit finish(): a destructor must not throw.
BandWork::~BandWork() { shared_->waitForAll(); }

void BandWork::finish() {
    shared_->waitForAll();
    if (shared_->failure) std::rethrow_exception(std::exchange(shared_->failure, nullptr));
}

int BandWork::helpers() { return bandPool().helpers(); }

void BandWork::setHelpers(int count) { bandPool().setHelpers(count); }

void inBands(const QRect& area, qint64 leastPixels, const std::function<void(const QRect&)>& work) {
    BandWork(area, leastPixels, work).finish();
}

PictureMemory::PictureMemory(QImage& picture)
    : bits_(picture.bits()),
      size_(picture.size()),
      stride_(picture.bytesPerLine()),
      format_(picture.format()),
      ratio_(picture.devicePixelRatio()) {}

QImage PictureMemory::image() const {
    if (!bits_) return {};
    QImage view(bits_, size_.width(), size_.height(), stride_, format_);
    view.setDevicePixelRatio(ratio_);
    return view;
}

}  // namespace lumora
