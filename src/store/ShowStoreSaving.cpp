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
    savesInFlight_[job.generation] = showVersion_;
    writer->submit(std::move(job));
}

std::optional<QString> ShowStore::saveAndWait() {
    // This thread waits for the write, so no edit can want a copy of the show meanwhile.
    submitSave(false);
    waitForSaves();
    if (!fileURL_) return std::nullopt;
    return fileProblem_;
}

std::optional<QString> ShowStore::saveAtQuit() {
    if (!fileURL_ || !writer) return std::nullopt;
    takeSaveOutcomes();
    // A save of this very show is being written: that one is enough.
    if (!savesInFlight_.empty() && savesInFlight_.rbegin()->second == showVersion_) waitForSaves();
    if (fileHoldsThisShow()) {
        qCDebug(lcStoreShow) << "the show file already holds the show; nothing to write at quit";
        return std::nullopt;
    }
    return saveAndWait();
}

bool ShowStore::fileHoldsThisShow() const {
    // Any doubt writes: a save failed or owed, a copy of the original owed, the file changed by
    // someone else since (or gone).
    return onDisk_ && onDisk_->version == showVersion_ && savesInFlight_.empty() && savingEnabled_ && !keepOriginalAs &&
           !fileProblem_ && fileStampOf(*fileURL_) == onDisk_->file;
}

void ShowStore::noteShowAsRead(const std::optional<FileStamp>& before, bool refreshedNothing) {
    // Only a clean read of a file nobody wrote meanwhile, with nothing refreshed, is the show in memory.
    if (!before || !refreshedNothing || !savingEnabled_ || keepOriginalAs || fileProblem_ || !lossReport_.isEmpty()) return;
    if (fileStampOf(*fileURL_) != before) return;
    onDisk_ = OnDisk{showVersion_, *before};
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
        // Saves dropped for a newer one end with it.
        if (const auto saved = savesInFlight_.find(outcome.generation);
            outcome.error || !outcome.written || saved == savesInFlight_.end())
            onDisk_.reset();
        else
            onDisk_ = OnDisk{saved->second, *outcome.written};
        savesInFlight_.erase(savesInFlight_.begin(), savesInFlight_.upper_bound(outcome.generation));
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
