#include <atomic>
#include <cstdlib>
#include <memory>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "fixtures/FixtureLibrary.h"
#include "model/show/SettingsStore.h"
#include "store/ShowStore.h"
#include "model/show/ShowFile.h"
#include "store/ShowWriter.h"
#include "support/SampleShow.h"

// Every heap allocation of this program goes through malloc, Qt's included, on whatever thread:
// the largest ones made while a show is saved or read show how often its whole text was in memory.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
}

namespace {
std::atomic<size_t> largestSaveAllocation{0};
// How many allocations of at least `textSized` bytes were made.
std::atomic<size_t> textSized{~size_t(0)};
std::atomic<int> textSizedAllocations{0};
void noteSaveAllocation(size_t n) {
    size_t seen = largestSaveAllocation.load(std::memory_order_relaxed);
    while (n > seen && !largestSaveAllocation.compare_exchange_weak(seen, n, std::memory_order_relaxed)) {
    }
    if (n >= textSized.load(std::memory_order_relaxed)) textSizedAllocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

extern "C" {
void* malloc(size_t n) {
    noteSaveAllocation(n);
    return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
    noteSaveAllocation(n * size);
    return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
    noteSaveAllocation(n);
    return __libc_realloc(p, n);
}
}

using namespace lumora;

TEST(SaveMemory, TheWriterStreamsTheShowToTheFileNeverHoldingItsWholeText) {
    QTemporaryDir dir;
    const QString file = dir.path() + "/show.json";
    auto show = std::make_shared<ShowFile>(test::sampleShow(400, 12));
    ShowWriter writer;
    largestSaveAllocation = 0;
    ShowWriter::Job job{file, show, 1, std::nullopt};
    job.spare = false;
    writer.submit(std::move(job));
    writer.waitIdle();
    ASSERT_FALSE(writer.takeOutcomes().front().error);
    const qint64 size = QFileInfo(file).size();
    ASSERT_GT(size, qint64(4) << 20) << "a show larger than the writer's pieces";
    EXPECT_LE(largestSaveAllocation.load(), size_t(2) << 20) << "of a text of " << size << " bytes";
}

TEST(SaveMemory, AShowFileIsReadWithItsTextNeverOnTheHeap) {
    QTemporaryDir dir;
    const QString file = dir.path() + "/show.json";
    const ShowFile show = test::sampleShow(400, 12);
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(writeShow(show));
    }
    const qint64 size = QFileInfo(file).size();
    InMemorySettingsStore settings;
    ShowStore::Options options;
    options.fileURL = file;
    options.library = std::make_unique<FixtureLibrary>(dir.path() + "/Profiles");
    ShowStore::Environment env;
    env.settings = &settings;
    textSizedAllocations = 0;
    textSized = size_t(size);
    ShowStore store(std::move(options), std::move(env));
    textSized = ~size_t(0);
    // The text lies in a mapping of its own, given back as it is parsed: none on the heap.
    EXPECT_EQ(textSizedAllocations.load(), 0) << "allocations of the file's " << size << " bytes or more";
    EXPECT_EQ(store.show().scenes, show.scenes);
}
