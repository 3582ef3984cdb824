/*
 * Builds the review sheet for a fixture profile and edits its own copy of that profile as the
 * operator types. The identity fields write straight into the copy, while the slot rows only emit
 * requests, which the sheet applies through ChartReviewRules. Switching mode or renaming a channel
 * throws the rows away and builds them again from the copy. Saving hands the copy to the opener's
 * action, and the outcome either ends the sheet or leaves it open, with the problem shown if there
 * is one.
 */
#include "ui/chart/ChartImportView.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/chart/ChartReviewRules.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/kit/PlainText.h"
#include "ui/kit/WidgetKit.h"

namespace lumora {

namespace {

constexpr double kTitleSize = 18.75;
constexpr double kBodySize = 13.75;
constexpr double kSmallSize = 12.5;
constexpr int kPadding = 20;
constexpr int kPickerWidth = 150;
constexpr int kModePickerWidth = 360;
constexpr int kSlotListHeight = 260;
constexpr int kNumberWidth = 26;

// The warnings on the warning colour, faintly, in a rounded box.
class ChartWarningsBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), 8, 8);
        p.fillPath(box, Color::withOpacity(Color::warning(), 0.08));
    }
};

}  // namespace

// Return is kept from QLineEdit altogether, so the field emits neither returnPressed nor
// editingFinished for it; `submitted` stands in for both.
void ChannelNameField::keyPressEvent(QKeyEvent* e) {
    // Return renames the channel; it must not reach the sheet's default button as well.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        emit submitted();
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

ChannelReviewRow::ChannelReviewRow(int number, const std::optional<QString>& name, const FixtureProfile& profile, QWidget* parent)
    : QWidget(parent), number_(number), name_(name) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(10);
    QLabel* numberLabel = Kit::text(QString::number(number), Fonts::monospacedDigits(kBodySize), Color::textSecondary(), this);
    numberLabel->setFixedWidth(kNumberWidth);
    numberLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(numberLabel);

    // Null for a slot without a channel to show, which ends the row early with the name field,
    // picker and summary still null. Past this check the name is taken to be set, since it is
    // dereferenced below.
    const ChannelDef* channel = profile.channel(name);
    if (!channel) {
        // As tall as a line with a field, so that the list keeps one rhythm.
        QLineEdit probe;
        probe.setFont(Fonts::system(kBodySize));
        // The 4 makes up for the row's margins, 2 above and 2 below: a field hint of 22 gives a
        // minimum height of 26.
        setMinimumHeight(probe.sizeHint().height() + 4);
        unused_ = Kit::text(QStringLiteral("Unused"), Fonts::system(kBodySize), Color::textSecondary(), this);
        row->addWidget(unused_);
        row->addStretch(1);
        return;
    }
    nameField_ = new ChannelNameField(*name, this);
    nameField_->setPlaceholderText(QStringLiteral("Name"));
    nameField_->setFont(Fonts::system(kBodySize));
    row->addWidget(nameField_, 1);
    // Return and leaving the field both end here, and an unchanged name asks for nothing. name_
    // stays the old name for the row's whole life; a successful rename replaces the row.
    const auto askRename = [this] {
        if (nameField_->text() != *name_) emit renameAsked(*name_, nameField_->text());
    };
    connect(nameField_, &ChannelNameField::submitted, this, askRename);
    connect(nameField_, &QLineEdit::editingFinished, this, askRename);

    meaning_ = new QComboBox(this);
    meaning_->setFixedWidth(kPickerWidth);
    meaning_->setAccessibleName(QStringLiteral("Meaning"));
    // Each entry carries the enum value as its data, so the table's order need not match the
    // enum's.
    for (const auto& [function, json] : channelFunctionNames) meaning_->addItem(label(function), int(function));
    // The current meaning is set before the signal is connected, so building a row does not count
    // as a choice.
    meaning_->setCurrentIndex(meaning_->findData(int(channel->function)));
    connect(meaning_, &QComboBox::currentIndexChanged, this, [this] {
        emit meaningChosen(*name_, ChannelFunction(meaning_->currentData().toInt()));
    });
    row->addWidget(meaning_);

    const QFont small = Fonts::system(kSmallSize);
    // The summary is cut to the fixed column width; the tooltip gives the help text for the
    // ranges.
    summary_ = Kit::text(QFontMetrics(small).elidedText(ChartReviewRules::rangeSummary(*channel), Qt::ElideRight, kPickerWidth),
                         small, Color::textSecondary(), this);
    summary_->setFixedWidth(kPickerWidth);
    summary_->setToolTip(plainToolTip(ChartReviewRules::rangeHelp(*channel)));
    row->addWidget(summary_);
}

ChartImportView::ChartImportView(FixtureProfile profile, QStringList warnings, QString source, ChartSaveAction save,
                                 QString mode, QWidget* parent)
    : QWidget(parent), profile_(std::move(profile)), warnings_(std::move(warnings)), saveAction_(std::move(save)),
      mode_(std::move(mode)) {
    setFixedSize(kSize);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(12);

    auto* header = new QVBoxLayout;
    header->setSpacing(2);
    header->addWidget(Kit::text(ChartReviewRules::title(), Fonts::system(kTitleSize, QFont::DemiBold), Color::textPrimary(), this));
    QLabel* from = Kit::text(ChartReviewRules::sourceLine(source), Fonts::system(kBodySize), Color::textSecondary(), this);
    from->setWordWrap(true);
    header->addWidget(from);
    column->addLayout(header);

    auto* identity = new QHBoxLayout;
    identity->setSpacing(8);
    // The texts are passed in before the connections below are made, so filling the fields
    // triggers no write and no refresh. A refresh this early would use the save button before it
    // exists.
    maker_ = new QLineEdit(profile_.manufacturer, this);
    maker_->setPlaceholderText(QStringLiteral("Maker"));
    maker_->setAccessibleName(QStringLiteral("Maker"));
    maker_->setToolTip(QStringLiteral("Maker"));
    maker_->setFixedWidth(kPickerWidth);
    model_ = new QLineEdit(profile_.model, this);
    model_->setPlaceholderText(QStringLiteral("Model"));
    model_->setAccessibleName(QStringLiteral("Model"));
    model_->setToolTip(QStringLiteral("Model"));
    kind_ = new QComboBox(this);
    kind_->setFixedWidth(kPickerWidth);
    kind_->setAccessibleName(QStringLiteral("Kind"));
    for (const auto& [kind, json] : fixtureKindNames) kind_->addItem(label(kind), int(kind));
    kind_->setCurrentIndex(kind_->findData(int(profile_.kind)));
    identity->addWidget(maker_);
    identity->addWidget(model_, 1);
    identity->addWidget(kind_);
    column->addLayout(identity);
    connect(maker_, &QLineEdit::textChanged, this, [this](const QString& t) { profile_.manufacturer = t; });
    // A model edit also decides anew whether Save is enabled; a maker or kind edit only writes to
    // the profile.
    connect(model_, &QLineEdit::textChanged, this, [this](const QString& t) {
        profile_.model = t;
        refresh();
    });
    connect(kind_, &QComboBox::currentIndexChanged, this,
            [this] { profile_.kind = FixtureKind(kind_->currentData().toInt()); });

    // With no warnings the box is never made, and warningTexts() then returns an empty list.
    if (!warnings_.isEmpty()) {
        warningsBox_ = new ChartWarningsBox(this);
        auto* lines = new QVBoxLayout(warningsBox_);
        lines->setContentsMargins(8, 8, 8, 8);
        lines->setSpacing(3);
        auto* heading = new QHBoxLayout;
        heading->setSpacing(6);
        heading->addWidget(Kit::symbol(QStringLiteral("exclamationmark.triangle.fill"), Color::warning(), kBodySize, warningsBox_));
        heading->addWidget(Kit::text(QStringLiteral("Worth a look"), Fonts::system(kBodySize, QFont::DemiBold), Color::warning(), warningsBox_));
        heading->addStretch(1);
        lines->addLayout(heading);
        for (const QString& line : ChartReviewRules::warningLines(warnings_)) {
            QLabel* l = Kit::text(line, Fonts::system(kSmallSize), Color::textSecondary(), warningsBox_);
            // The object name marks the warning lines, so that warningTexts() finds them and
            // leaves out the heading, which is also a label in this box.
            l->setObjectName(QStringLiteral("warning"));
            l->setWordWrap(true);
            lines->addWidget(l);
        }
        column->addWidget(warningsBox_);
    }

    if (profile_.modes.size() >= 2) {
        auto* pickerRow = new QHBoxLayout;
        pickerRow->setSpacing(8);
        pickerRow->addWidget(Kit::text(QStringLiteral("Mode"), Fonts::system(kBodySize), Color::textPrimary(), this));
        modePicker_ = new QComboBox(this);
        modePicker_->setAccessibleName(QStringLiteral("Mode"));
        modePicker_->setMaximumWidth(kModePickerWidth);
        // Entries are added in the order of profile_.modes, so a mode's place in that vector is
        // also its index here: the third mode gives a pointer difference of 2. The name travels as
        // item data, because the visible entry is worded by the rules.
        for (const FixtureProfile::ModeDef& m : profile_.modes) modePicker_->addItem(ChartReviewRules::modeEntry(m), m.name);
        if (const FixtureProfile::ModeDef* shown = profile_.mode(mode_))
            modePicker_->setCurrentIndex(int(shown - profile_.modes.data()));
        // Connected after the first index is set, so opening the sheet does not go through
        // setMode().
        connect(modePicker_, &QComboBox::currentIndexChanged, this, [this] { setMode(modePicker_->currentData().toString()); });
        pickerRow->addWidget(modePicker_, 1);
        pickerRow->addStretch(0);
        column->addLayout(pickerRow);
    }

    // Without modes there are no slots to list: slotColumn_ stays null, rebuildRows() returns at
    // once, and a stretch fills the space instead.
    if (!profile_.modes.empty()) {
        auto* scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setMinimumHeight(kSlotListHeight);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        slotList_ = new QWidget(scroll);
        slotColumn_ = new QVBoxLayout(slotList_);
        slotColumn_->setContentsMargins(0, 0, 4, 0);
        slotColumn_->setSpacing(2);
        // This stretch stays last in the column and pushes a short list to the top; rows are
        // inserted in front of it.
        slotColumn_->addStretch(1);
        scroll->setWidget(slotList_);
        column->addWidget(scroll, 1);
        rebuildRows();
    } else {
        column->addStretch(1);
    }

    problem_ = Kit::text(QString(), Fonts::system(kBodySize), Color::alert(), this);
    problem_->setWordWrap(true);
    problem_->hide();
    column->addWidget(problem_);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    footer_ = Kit::text(ChartReviewRules::footer(profile_), Fonts::system(kBodySize), Color::textSecondary(), this);
    bottom->addWidget(footer_);
    bottom->addStretch(1);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    // Cancel gives up auto-default, so that in a dialog Save remains the button that Return
    // presses, even with the focus on Cancel.
    cancel_->setAutoDefault(false);
    save_ = new QPushButton(QStringLiteral("Save to Library"), this);
    save_->setDefault(true);
    bottom->addWidget(cancel_);
    bottom->addWidget(save_);
    column->addLayout(bottom);
    connect(cancel_, &QPushButton::clicked, this, &ChartImportView::dismissed);
    connect(save_, &QPushButton::clicked, this, &ChartImportView::save);
    // Sets the first state of the Save button, which had to be created before this call.
    refresh();
}

QStringList ChartImportView::warningTexts() const {
    QStringList out;
    if (warningsBox_)
        for (const QLabel* l : warningsBox_->findChildren<QLabel*>(QStringLiteral("warning"))) out << l->text();
    return out;
}

void ChartImportView::setMode(const QString& mode) {
    // Choosing the mode already shown keeps the rows, and with them any name still being typed.
    if (mode == mode_) return;
    mode_ = mode;
    rebuildRows();
}

void ChartImportView::rebuildRows() {
    if (!slotColumn_) return;
    for (ChannelReviewRow* row : rows_) {
        // A field that loses the keyboard as it goes must not rename anything.
        row->blockSignals(true);
        // Deletion waits for the event loop, so the old row is hidden now to keep it from showing
        // beside the new ones.
        row->hide();
        // A rename reaches this method from a signal of one of these rows. Deleting that row at
        // once would destroy it while its own handler is still running.
        row->deleteLater();
    }
    // The old pointers are dropped before the mode is looked up, so an unknown mode leaves an
    // empty list.
    rows_.clear();
    const FixtureProfile::ModeDef* shown = profile_.mode(mode_);
    if (!shown) return;
    for (size_t i = 0; i < shown->channels.size(); ++i) {
        // Slots are numbered from 1, so index 0 shows as 1.
        auto* row = new ChannelReviewRow(int(i) + 1, shown->channels[i], profile_, slotList_);
        connect(row, &ChannelReviewRow::renameAsked, this, &ChartImportView::rename);
        connect(row, &ChannelReviewRow::meaningChosen, this,
                [this](const QString& name, ChannelFunction f) { ChartReviewRules::setFunction(profile_, name, f); });
        // The last layout item is the stretch, so count() - 1 is the place just before it. On the
        // first build the count is 1, and the first row goes in at 0 and the second at 1.
        slotColumn_->insertWidget(slotColumn_->count() - 1, row);
        rows_.push_back(row);
    }
}

void ChartImportView::rename(const QString& oldName, const QString& typed) {
    // A successful rename rebuilds all the rows, because each keeps the name it was built with and
    // several slots may hold the same channel.
    if (ChartReviewRules::rename(profile_, oldName, typed)) {
        rebuildRows();
        return;
    }
    // A refused name is put back on each row of that channel. setText() does not emit
    // editingFinished, so this asks for no new rename, and leaving the field afterwards finds the
    // text unchanged.
    for (ChannelReviewRow* row : rows_)
        if (row->name() == oldName && row->nameField()) row->nameField()->setText(oldName);
}

void ChartImportView::refresh() { save_->setEnabled(ChartReviewRules::canSave(profile_)); }

void ChartImportView::save() {
    // Checked again here because save() is public and can be called without the button.
    if (!ChartReviewRules::canSave(profile_)) return;
    // With no action given, the default outcome counts as saved, so the sheet simply closes.
    const ChartSaveOutcome outcome = saveAction_ ? saveAction_(profile_) : ChartSaveOutcome{};
    if (outcome.saved) {
        problem_->hide();
        emit dismissed();
        return;
    }
    // The sheet stays open with the edits kept. An empty problem also hides the message of an
    // earlier failed attempt.
    problem_->setText(outcome.problem);
    problem_->setVisible(!outcome.problem.isEmpty());
}

}  // namespace lumora
