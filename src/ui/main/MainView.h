#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include <QPointer>
#include <QStringList>
#include <QUuid>
#include <QWidget>

#include "ui/patch/logic/DropRouting.h"
#include "ui/stage/MainViewState.h"
#include "ui/kit/WindowEnvironment.h"

class QDialog;

namespace lumora {

class AimKey;
class ChartImportView;
class DisabledPill;
class KeyMonitor;
class MidiLearnBanner;
class PairingBanner;
class StageArea;
class TopBar;
class LookNoticeBanner;
class PasteLookSheet;
class BackdropPaletteSheet;
class LookChangeBanner;
struct ChartSaveOutcome;

// A chart read from a dropped PDF, waiting for the operator to check it.
struct ChartReview {
    QUuid id;
    ChartImporter::Draft draft;
    QString source;  // the file's name with its extension
};

// What fills the main window: the top bar, the scenes panel, the stage column and the inspector,
// with the pairing and learning banners hanging under the top bar.
class UndoRegistrar;

class MainView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kScenesWidth = 300;
    static constexpr int kInspectorWidth = 340;

    MainView(const WindowEnvironment& env, bool editingLayout, QWidget* parent = nullptr);
    ~MainView() override;

    MainViewState* state() const { return state_; }
    TopBar* topBar() const { return topBar_; }
    StageArea* stageArea() const { return stage_; }
    QWidget* scenesPanel() const { return scenes_; }
    QWidget* inspector() const { return inspector_; }
    // Undo or redo the show's last edit, from whichever window it was made in; a refusal is
    // presented and, unless the step can run later, the step is gone.
    void undoStep(bool redo);
    PairingBanner* pairingBanner() const { return pairing_; }
    MidiLearnBanner* learnBanner() const { return learn_; }
    AimKey* aimKey() const { return aimKey_; }
    LookNoticeBanner* lookNotice() const { return notice_; }
    // The count of disabled fixtures at the stage's top-left corner while the layout is edited.
    DisabledPill* disabledPill() const { return disabledPill_; }
    // The paste sheet up for the store's request, if any.
    PasteLookSheet* pasteSheet() const;
    // The colouring sheet up for the store's palette request, if any.
    BackdropPaletteSheet* paletteSheet() const;
    // The banners offering the last look change and paste back.
    LookChangeBanner* lookChangeBanner() const { return changes_; }
    // A tap of the aim key in toggle mode: Select and Aim change places, unless editing or locked.
    void aimTap();

    // One shortcut action from the key monitor; whether the key press was used.
    bool handleShortcut(const QString& actionID);

    // Files dropped on the window: refused while locked, else each handled in turn, a chart read in
    // the reader process while the windows go on. A drop made meanwhile waits its turn.
    bool importDroppedFiles(const QStringList& paths);
    // The patch window while it is open.
    QWidget* patchWindow() const { return patchWindow_; }
    // Whether dropped files are still being handled.
    bool handlingDrops() const { return dropsBusy_ || !drops_.empty(); }
    // The chart review's save: into the fixture library (asking first before it replaces a profile of
    // the same id), then the patch window opens.
    ChartSaveOutcome saveChartProfile(const FixtureProfile& profile);
    void setImporters(DropImporters importers) { importers_ = std::move(importers); }
    const std::optional<QString>& dropProblem() const { return dropProblem_; }
    void clearDropProblem() { dropProblem_.reset(); }
    const std::optional<ChartReview>& chartReview() const { return chartReview_; }
    void clearChartReview();
    // The chart review sheet up for `chartReview`, if any.
    ChartImportView* chartSheet() const;
    // Shows the alert; the default is a message box. Tests put their own.
    std::function<void(const QString& title, const QString& message)> presentProblem;
    // Whether a profile read from a chart may take the place of the library's one of its id; the
    // default asks the operator. Tests put their own.
    std::function<bool(const FixtureProfile& inLibrary)> confirmReplace;
    // Runs a task later on the main thread; tests run it when they choose.
    std::function<void(int milliseconds, std::function<void()> task)> later;

protected:
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void dragEnterEvent(class QDragEnterEvent*) override;
    void dropEvent(class QDropEvent*) override;

private:
    void openPatchWhenAsked();
    void refresh();
    void placeBanners();
    void placeDisabledPill();
    void reportProblem(const QString& path, const QString& reason);

    WindowEnvironment env;
    MainViewState* state_;
    QPointer<QWidget> patchWindow_;
    TopBar* topBar_;
    StageArea* stage_;
    QWidget* scenes_;
    QWidget* inspectorLine_;
    QWidget* inspector_;
    QWidget* banners_;
    PairingBanner* pairing_;
    MidiLearnBanner* learn_;
    std::unique_ptr<KeyMonitor> keyMonitor;
    // The show's history (the store's), which the window's parts register on.
    std::shared_ptr<UndoRegistrar> lookUndo;
    AimKey* aimKey_;
    LookNoticeBanner* notice_ = nullptr;
    DisabledPill* disabledPill_ = nullptr;
    QPointer<PasteLookSheet> pasteSheet_;  // deletes itself when it closes
    void presentPasteSheet();
    QPointer<BackdropPaletteSheet> paletteSheet_;  // deletes itself when it closes
    void presentPaletteSheet();
    LookChangeBanner* changes_ = nullptr;
    struct PendingDrop {
        QStringList paths;
        qsizetype next = 0;
        bool problem = false;
    };
    void handleDrops();
    void presentChartReview();
    bool askToReplace(const FixtureProfile& inLibrary);
    DropImporters importers_ = DropImporters::standard();
    std::deque<PendingDrop> drops_;
    bool dropsBusy_ = false;  // a drop is being handled, or waits for its chart
    std::optional<QString> dropProblem_;
    std::optional<ChartReview> chartReview_;
    QPointer<QDialog> chartDialog_;
    bool wasLocked = false;
    bool focusGiven = false;
};

}  // namespace lumora
