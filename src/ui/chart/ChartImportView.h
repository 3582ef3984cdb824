#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QLineEdit>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "model/rig/FixtureProfile.h"

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace lumora {

// What the opener's save did with the reviewed profile.
struct ChartSaveOutcome {
    bool saved = true;
    // Why it was not saved, shown on the sheet; empty when the operator chose not to (and the sheet
    // simply stays).
    QString problem;
};
using ChartSaveAction = std::function<ChartSaveOutcome(const FixtureProfile&)>;

// A channel name typed in the review: Return renames, as leaving the field does, without saving
// the sheet.
class ChannelNameField : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

signals:
    void submitted();

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

// One slot of the listed mode: its number, and its channel's name, meaning and ranges, or "Unused".
class ChannelReviewRow : public QWidget {
    Q_OBJECT
public:
    ChannelReviewRow(int number, const std::optional<QString>& name, const FixtureProfile& profile, QWidget* parent = nullptr);
    int number() const { return number_; }
    const std::optional<QString>& name() const { return name_; }
    // Null on an unused slot.
    ChannelNameField* nameField() const { return nameField_; }
    QComboBox* meaningPicker() const { return meaning_; }
    QLabel* summary() const { return summary_; }
    QLabel* unusedLabel() const { return unused_; }

signals:
    void renameAsked(const QString& oldName, const QString& typed);
    void meaningChosen(const QString& name, ChannelFunction function);

private:
    int number_;
    std::optional<QString> name_;
    ChannelNameField* nameField_ = nullptr;
    QComboBox* meaning_ = nullptr;
    QLabel* summary_ = nullptr;
    QLabel* unused_ = nullptr;
};

// The review of a profile read from a DMX chart: maker, model, kind, the reader's warnings and each
// mode's slots, every channel's name and meaning open to correction. "Save to Library" hands the
// profile to the opener's save; Cancel, or a save that worked, ends it (`dismissed`).
class ChartImportView : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kSize{700, 620};

    ChartImportView(FixtureProfile profile, QStringList warnings, QString source, ChartSaveAction save, QString mode,
                    QWidget* parent = nullptr);

    const FixtureProfile& profile() const { return profile_; }
    const QString& mode() const { return mode_; }
    void setMode(const QString& mode);
    // Save to Library, as its button does.
    void save();

    QLineEdit* makerField() const { return maker_; }
    QLineEdit* modelField() const { return model_; }
    QComboBox* kindPicker() const { return kind_; }
    // Null with fewer than two modes.
    QComboBox* modePicker() const { return modePicker_; }
    // Null without warnings.
    QWidget* warningsBox() const { return warningsBox_; }
    QStringList warningTexts() const;
    const std::vector<ChannelReviewRow*>& rows() const { return rows_; }
    QLabel* footerLabel() const { return footer_; }
    QLabel* problemLabel() const { return problem_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }

signals:
    void dismissed();

private:
    void rebuildRows();
    void refresh();
    void rename(const QString& oldName, const QString& typed);

    FixtureProfile profile_;
    QStringList warnings_;
    ChartSaveAction saveAction_;
    QString mode_;
    QLineEdit* maker_;
    QLineEdit* model_;
    QComboBox* kind_;
    QComboBox* modePicker_ = nullptr;
    QWidget* warningsBox_ = nullptr;
    QWidget* slotList_ = nullptr;
    QVBoxLayout* slotColumn_ = nullptr;
    std::vector<ChannelReviewRow*> rows_;
    QLabel* footer_;
    QLabel* problem_;
    QPushButton* cancel_;
    QPushButton* save_;
};

}  // namespace lumora
