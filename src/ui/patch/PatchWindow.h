#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>

#include <QMenu>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include "store/RigRecords.h"
#include "ui/patch/AddPrefill.h"
#include "ui/patch/logic/PatchTexts.h"

class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;
class QHBoxLayout;

namespace lumora {

class RDMManager;
class SettingsStore;
class ShowStore;
class UndoRegistrar;

namespace patch {
class PatchEdits;
class PatchTableModel;
}  // namespace patch

class RdmTab;

// The patch window: every fixture in a table sorted five ways, the overlap warning, duplicate,
// disable and remove in the footer, the add-fixture sheet and the RDM tab. Its edits join the
// show's one history: Ctrl+Z here or in the main window takes them back, also once it is closed.
class PatchWindow : public QWidget {
public:
    enum class Tab { patch, rdm };

    PatchWindow(ShowStore& store, RDMManager* rdm, std::set<QUuid> selection, SettingsStore* sortSettings = nullptr,
                QWidget* parent = nullptr);
    ~PatchWindow() override;

    static constexpr QSize kSize{1416, 640};

    // The window's state, for tests and the snapshot run.
    Tab tab() const { return tab_; }
    void setTab(Tab tab);
    PatchSort sort() const { return sort_; }
    void setSort(PatchSort sort);
    const std::set<QUuid>& selection() const { return selection_; }
    void setSelection(const std::set<QUuid>& ids);
    QString footerText() const;
    QTableView* table() const { return table_; }
    patch::PatchTableModel* model() const { return model_; }
    const std::shared_ptr<UndoRegistrar>& undo() const { return undo_; }
    QWidget* sheet() const { return sheet_.data(); }
    RdmTab* rdmTab() const { return rdmTab_; }

    // The actions of the footer and the fixture menu.
    void duplicate(const std::set<QUuid>& ids, bool sharing);
    void remove(const std::set<QUuid>& ids, bool fromFooter);
    void openAddSheet(std::optional<AddPrefill> prefill);
    // The fixture menu for these fixtures, as a right click on the rows opens it.
    void fillFixtureMenu(QMenu& menu, const std::set<QUuid>& ids);
    // The "Mount On" items for these fixtures: the fixture menu's submenu and the mount cell's menu.
    void fillMountItems(QMenu& menu, const std::set<QUuid>& ids);
    // Opens the line-up sheet for one moving fixture; set by whoever opens the window. Without it the
    // fixture menu's "Line Up with the Room…" is shown disabled.
    std::function<void(const QUuid&)> lineUp;
    // Shows a menu of the window's cells at a place on the screen; tests pick from it instead.
    std::function<void(QMenu&, const QPoint&)> popMenu = [](QMenu& menu, const QPoint& at) { menu.exec(at); };

    // Re-reads the store: the counts, the rows and the footer.
    void refresh();

private:
    void buildHeader(QHBoxLayout* row);
    void refreshFooter();
    // Why an edit stored nothing, in the footer until the show next changes.
    void sayInFooter(const QString& why);
    void showSelectionInTable();
    void readTableSelection();

    ShowStore& store;
    RDMManager* rdm;
    SettingsStore* sortSettings;
    std::shared_ptr<UndoRegistrar> undo_;
    std::unique_ptr<patch::PatchEdits> edits;
    patch::PatchTableModel* model_ = nullptr;
    std::set<QUuid> selection_;
    Tab tab_ = Tab::patch;
    PatchSort sort_ = PatchSort::number;
    std::optional<patch::DuplicateNote> note;
    std::optional<QString> said;
    bool syncingSelection = false;
    bool revealed = false;

    QLabel* count_ = nullptr;
    QLabel* disabled_ = nullptr;
    QPushButton* patchTab_ = nullptr;
    QPushButton* rdmTabButton_ = nullptr;
    QWidget* sortControls_ = nullptr;
    QComboBox* sortMenu_ = nullptr;
    QLabel* dragHint_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QWidget* tablePage_ = nullptr;
    QWidget* emptyPage_ = nullptr;
    RdmTab* rdmTab_ = nullptr;
    QTableView* table_ = nullptr;
    QLabel* footer_ = nullptr;
    QWidget* footerButtons_ = nullptr;
    // The sheet deletes itself when it closes.
    QPointer<QWidget> sheet_;
};

}  // namespace lumora
