#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include <QDialog>
#include <QPointer>
#include <QUuid>

#include "fixtures/GenericFixtures.h"
#include "fixtures/catalog/ElationCatalog.h"
#include "fixtures/catalog/FixtureCatalogs.h"
#include "model/rig/FixtureProfile.h"
#include "model/rig/FixtureMount.h"
#include "model/rig/HouseStyle.h"
#include "ui/patch/AddPrefill.h"
#include "ui/patch/PatchStepper.h"

class QAbstractButton;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QStackedWidget;

namespace lumora {

class CellShapeFields;
class CellShapePreviewView;
class ChartImportView;
class FixtureBuilder;
class ShowStore;

// The placing pane: name, mode, count, where, universe and start address of the new fixtures, the
// channel list and the line on which slots they take; Add patches them and closes the sheet.
class PlacingPane : public QWidget {
public:
    PlacingPane(ShowStore& store, const FixtureProfile& base, std::optional<AddPrefill> prefill,
                std::optional<GenericFixtures::Order> generic, GenericFixtures::Layout layout, QWidget* parent = nullptr);

    std::function<void()> done;
    // Another profile chosen in the sheet: the mode is chosen again, the rest stays.
    void setBase(const FixtureProfile& base, std::optional<GenericFixtures::Order> generic);

    FixtureProfile effectiveProfile() const;
    FixtureMount effectiveMount() const;
    QLineEdit* nameField() const { return name_; }
    QSpinBox* countField() const { return count_; }
    QSpinBox* universeField() const { return universe_; }
    QLineEdit* addressField() const { return address_; }
    QComboBox* modeField() const { return mode_; }
    QComboBox* whereField() const { return where_; }
    QPushButton* addButton() const { return add_; }
    QString roomLine() const;
    QString refusal() const;
    // Where the new fixtures end up, as Markdown.
    QString placementText() const;
    void add();

    // "Built as": the layout of a generic fixture's cells.
    const GenericFixtures::Layout& cellLayout() const { return layout; }
    QAbstractButton* builtAsButton(const QString& label) const;
    QSpinBox* cellsField() const { return cells_; }
    QSpinBox* columnsField() const { return columns_; }
    QSpinBox* rowsField() const { return rows_; }
    // The shape's fields while the layout is a shape (runs: none while a cone's strings count them).
    CellShapeFields* shapeFields() const { return shapeFields_; }
    QLineEdit* runsField() const;
    // The checked option and the steppers shown, as they read: "Matrix | Columns: 5 | Rows: 5 (75 channels)".
    QString builtAsText() const;

private:
    void buildBuiltAs();
    void refillBuiltAs();
    void changeLayout(GenericFixtures::Layout changed);
    void chooseModeFor(const FixtureProfile& profile);
    void refill();
    void refreshPlan();
    int footprint() const;

    ShowStore& store;
    FixtureProfile base;
    std::optional<AddPrefill> prefill;
    std::optional<GenericFixtures::Order> generic;
    GenericFixtures::Layout layout;
    std::optional<FixtureMount> pickedMount;
    QString mode;

    QFormLayout* form_ = nullptr;
    QLabel* symbol_ = nullptr;
    QLabel* model_ = nullptr;
    QLabel* line_ = nullptr;
    QWidget* builtAs_ = nullptr;
    std::vector<QAbstractButton*> kindButtons_;
    QSpinBox* cells_ = nullptr;
    QSpinBox* columns_ = nullptr;
    QSpinBox* rows_ = nullptr;
    QWidget* shapeBox_ = nullptr;
    CellShapePreviewView* preview_ = nullptr;
    CellShapeFields* shapeFields_ = nullptr;
    QWidget* channelScroll_ = nullptr;
    QLineEdit* name_ = nullptr;
    QComboBox* mode_ = nullptr;
    PatchStepper* count_ = nullptr;
    QComboBox* where_ = nullptr;
    QComboBox* mountOn_ = nullptr;
    QComboBox* side_ = nullptr;
    QWidget* mountRows_ = nullptr;
    PatchStepper* universe_ = nullptr;
    QLineEdit* address_ = nullptr;
    QLabel* channels_ = nullptr;
    QLabel* room_ = nullptr;
    QLabel* refusal_ = nullptr;
    QLabel* note_ = nullptr;
    QPushButton* add_ = nullptr;
    bool filling = false;
};

// The add-fixture sheet: a search over the built-in and library profiles (and a generic profile read
// from the search text), the maker's site and the online catalogues, beside the placing pane of the
// chosen one. Profiles come in by the import button, dropped files, the builder, a product's chart
// and a catalogue download; whatever the road, the new profile becomes the chosen one.
class AddFixtureSheet : public QDialog {
public:
    AddFixtureSheet(ShowStore& store, std::optional<AddPrefill> prefill, QWidget* parent = nullptr);
    ~AddFixtureSheet() override;

    static constexpr QSize kSize{900, 760};
    static constexpr int kElationPauseMs = 450;

    // Whether new sheets reach the online catalogues and the maker's site on their own; the windowed
    // console turns it on, the snapshot run and the tests leave it off (tests hand their own sources).
    static void setOnlineSources(bool on);
    // The catalogues and the site this sheet uses; null leaves that section without answers.
    void useSources(FixtureCatalogs* catalogs, ElationSite* site);
    // How the sheet waits (the pause after typing); tests drive it by hand.
    std::function<void(int milliseconds, std::function<void()> task)> later;

    QLineEdit* searchField() const { return search_; }
    QListWidget* list() const { return list_; }
    PlacingPane* pane() const { return pane_; }
    const std::optional<FixtureProfile>& chosen() const { return chosen_; }
    // Picks the list's row of this profile id ("generic" for the generic row, "elation:" and a handle,
    // "catalog:" and an entry's id).
    bool pick(const QString& id);
    // Asks before moving a library profile's file to the trash; `confirm` stands in for the question.
    void deleteFromLibrary(const FixtureProfile& profile, const std::function<bool()>& confirm = {});

    // The error line's text; empty when hidden.
    QString errorText() const;
    const std::vector<ElationCatalog::Product>& elationProducts() const { return elation_; }
    const std::optional<QString>& elationState() const { return elationState_; }
    const std::optional<QString>& downloading() const { return downloading_; }
    const std::optional<QString>& fetchingChart() const { return fetchingChart_; }
    QPushButton* importButton() const { return import_; }
    QPushButton* builderButton() const { return builder_; }
    QWidget* dropOverlay() const { return overlay_; }

    // The roads in: files one after another (a chart to review, definitions saved at once), a
    // profile kept (saved, then chosen), a product's chart, a catalogue entry's file.
    void importFiles(const QStringList& paths);
    bool isImporting() const { return importing_; }
    // False when the operator chose not to replace the library's profile of the same id.
    bool keepProfile(const FixtureProfile& profile);
    void fetchChart(const ElationCatalog::Product& product);
    // By value: the entry often lives in the rows this rebuilds.
    void downloadEntry(CatalogEntry entry);
    // Whether a profile may take the place of the library's one of its id; asks by default.
    std::function<bool(const FixtureProfile& inLibrary)> confirmReplace;

    // The sheets over this one, while shown.
    FixtureBuilder* openBuilder();
    FixtureBuilder* builderSheet() const;
    ChartImportView* reviewSheet() const;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildList();
    void choose(const FixtureProfile& profile, std::optional<GenericFixtures::Order> generic);
    void searchChanged();
    void searchElation(quint64 generation, const QString& text);
    void importNext();
    void showError(const QString& text);
    void clearError();
    void openReview(ChartImporter::Draft draft, const QString& source);
    bool askToReplace(const FixtureProfile& inLibrary);
    void setDropTargeted(bool on);

    ShowStore& store;
    std::unique_ptr<AddPrefill> prefill;
    std::optional<FixtureProfile> chosen_;
    std::optional<GenericFixtures::Order> generic;
    QLineEdit* search_ = nullptr;
    QPushButton* import_ = nullptr;
    QPushButton* builder_ = nullptr;
    QListWidget* list_ = nullptr;
    QLabel* error_ = nullptr;
    QStackedWidget* right_ = nullptr;
    PlacingPane* pane_ = nullptr;
    QWidget* overlay_ = nullptr;

    QPointer<FixtureCatalogs> catalogs_;
    QPointer<ElationSite> site_;
    std::vector<ElationCatalog::Product> elation_;
    std::optional<QString> elationState_;
    quint64 elationGeneration_ = 0;
    std::vector<CatalogEntry> catalogRows_;
    std::optional<QString> downloading_;
    std::optional<QString> fetchingChart_;
    std::deque<QString> imports_;
    bool importing_ = false;
    QPointer<FixtureBuilder> builderSheet_;
    QPointer<QDialog> reviewDialog_;
    QUuid reviewID_;
};

}  // namespace lumora
