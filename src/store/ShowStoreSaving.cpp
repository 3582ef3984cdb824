#include "store/ShowStore.h"

#include <QFileInfo>

#include "store/ShowWriter.h"
#include "store/StoreLog.h"

namespace lumora {

namespace {
constexpr double autosaveDelay = 0.4;
}

void ShowStore::scheduleSave() {
    schedulePreload();
    if (!fileURL_) return;
    if (saveTask_) saveTask_->cancel();
    setSaveTask(tasks_->after(autosaveDelay, [this] { save(); }));
}

void ShowStore::setSaveTask(StoreTaskHandle task) { write(Field::saveTask, saveTask_, std::move(task)); }

void ShowStore::save() { submitSave(true); }

void ShowStore::submitSave(bool spareWanted) {
    if (!fileURL_ || !writer) return;
    if (!savingEnabled_) {
        qCWarning(lcStoreShow) << "not saving the show: saving is off for this run";
        return;
    }
    // The writer shares the show; the next edit copies it only if the write is still under way.
    ShowWriter::Job job;
    job.path = *fileURL_;
    job.show = show_;
    job.generation = ++saveGeneration;
    job.keepOriginalAs = keepOriginalAs;
    job.spare = spareWanted;
    writer->submit(std::move(job));
}

std::optional<QString> ShowStore::saveAndWait() {
    // This thread waits for the write, so no edit can want a copy of the show meanwhile.
    submitSave(false);
    waitForSaves();
    if (!fileURL_) return std::nullopt;
    return fileProblem_;
}

void ShowStore::waitForSaves() {
    if (!writer) return;
    writer->waitIdle();
    takeSaveOutcomes();
}

void ShowStore::keepShowUntilExit() {
    // Reachable to the end, so no leak checker counts it; a large show's half a million records
    // took longer to free than to save.
    static auto* const kept = new std::vector<std::shared_ptr<const ShowFile>>;
    kept->push_back(show_);
}

void ShowStore::takeSaveOutcomes() {
    if (!writer) return;
    for (const ShowWriter::Outcome& outcome : writer->takeOutcomes()) {
        const QString fileName = QFileInfo(*fileURL_).fileName();
        if (outcome.keptOriginal) keepOriginalAs.reset();
        if (outcome.keepFailed) {
            // The original the lossy read could not keep must not be written over.
            savingEnabled_ = false;
            qCCritical(lcStoreShow).noquote() << "couldn't keep the original of" << fileName << "(" + *outcome.error + ");"
                                              << "saving off";
            setFileProblem(QStringLiteral("Lumora couldn’t keep a copy of %1 as it was before its repairs (%2), so it "
                                          "won’t save over the file. Your changes are only in memory.")
                               .arg(fileName, *outcome.error));
            continue;
        }
        if (outcome.error) {
            qCCritical(lcStoreShow).noquote() << "couldn't save the show:" << *outcome.error;
            setFileProblem(QStringLiteral("Lumora couldn’t save the show (%1). It will try again at your next change.")
                               .arg(*outcome.error));
            continue;
        }
        ++savesWritten_;
        if (outcome.generation == saveGeneration && savingEnabled_) setFileProblem(std::nullopt);
    }
}

void ShowStore::setFileProblem(std::optional<QString> sentence) { write(Field::fileProblem, fileProblem_, std::move(sentence)); }

}  // namespace lumora
