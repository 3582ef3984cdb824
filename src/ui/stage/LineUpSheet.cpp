/*
 * Runs a dialog that finds out how a moving fixture really hangs. Opening it saves the current
 * look and takes the fixture out of the effects; done and the destructor both stop the solver and
 * put the look back. The quick check asks twice which way the beam leans and writes rotation and
 * pan direction to the patch at once. The marks route collects samples, solves them on a worker
 * thread and changes the patch only on Apply. The steps change the store or the dialog's state and
 * then call rebuild, which makes the whole page anew from both.
 */
#include "ui/stage/LineUpSheet.h"

#include <cmath>

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "model/geometry/AimGeometry.h"
#include "model/geometry/LengthUnit.h"
#include "model/show/SettingsStore.h"
#include "store/ShowStore.h"
#include "ui/kit/Icons.h"
#include "ui/kit/OutputPillTexts.h"

namespace lumora {

namespace {

const QColor kLineUpMuted(0x98, 0xA6, 0xB3);
const QColor kLineUpWarning(0xFB, 0xBF, 0x24);
const QColor kLineUpSuccess(0x34, 0xD3, 0x99);
const QColor kLineUpMarkIcon(0x22, 0xD3, 0xEE);

// The label has no parent until a layout takes it in. Pixel sizes are whole numbers in QFont, so
// 18.75 becomes 19 and 13.75 becomes 14.
QLabel* lineUpText(const QString& text, double size, const QColor& color, bool semibold = false) {
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    QFont f = l->font();
    f.setPixelSize(int(std::round(size)));
    if (semibold) f.setWeight(QFont::DemiBold);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, color);
    l->setPalette(p);
    return l;
}

QLabel* lineUpIcon(const QString& symbol, const QColor& color) {
    auto* l = new QLabel;
    l->setPixmap(Icons::pixmap(symbol, color, 16));
    l->setFixedSize(18, 18);
    return l;
}

QPushButton* lineUpButton(const QString& title, QWidget* owner, std::function<void()> run, int minWidth = 0) {
    auto* b = new QPushButton(title);
    // Push buttons in a dialog are auto-default, so Enter could press whichever has the focus.
    // Switching that off leaves Enter to the Done button.
    b->setAutoDefault(false);
    if (minWidth) b->setMinimumWidth(minWidth);
    // The owner is the connection's context, so the callback can't run once the owner is gone.
    QObject::connect(b, &QPushButton::clicked, owner, [run = std::move(run)] { run(); });
    return b;
}

QString facingTitle(Calibration::Facing f) {
    switch (f) {
    case Calibration::Facing::audience: return QStringLiteral("Toward the audience");
    case Calibration::Facing::stageLeft: return QStringLiteral("Stage left (audience's right)");
    case Calibration::Facing::upstage: return QStringLiteral("Upstage (away from the audience)");
    case Calibration::Facing::stageRight: return QStringLiteral("Stage right (audience's left)");
    }
    return {};
}

QString lineUpLength(double metres, LengthUnit unit) {
    return unit == LengthUnit::imperial ? feetAndInches(metres) : lengthNumber(metres, 2) + QStringLiteral(" m");
}

}  // namespace

QString LineUpSheet::title(const QString& name) { return QStringLiteral("Line up \u201C%1\u201D with the room").arg(name); }

// The rotation is cut to whole degrees and not rounded: 89.9 shows as 89.
QString LineUpSheet::subtitle(int number, int universe, int address, double yaw, bool invertPan, bool invertTilt) {
    QString s = QStringLiteral("#%1 \u00B7 universe %2, address %3 \u00B7 rotation %4\u00B0")
                    .arg(number)
                    .arg(universe)
                    .arg(address)
                    .arg(qint64(std::trunc(yaw)));
    if (invertPan) s += QStringLiteral(" \u00B7 pan inverted");
    if (invertTilt) s += QStringLiteral(" \u00B7 tilt inverted");
    return s;
}

QString LineUpSheet::resultLine(double yaw, bool invertPan, bool invertTilt) {
    return QStringLiteral("Rotation %1\u00B0, pan %2, tilt %3")
        .arg(QString::asprintf("%.1f", yaw), invertPan ? QStringLiteral("inverted") : QStringLiteral("normal"),
             invertTilt ? QStringLiteral("inverted") : QStringLiteral("normal"));
}

QString LineUpSheet::errorLine(double degrees) {
    return QStringLiteral("Beams miss the marks by %1\u00B0 on average").arg(QString::asprintf("%.1f", degrees));
}

LineUpSheet::LineUpSheet(ShowStore& showStore, const QUuid& id, QWidget* parent)
    : QDialog(parent), store(showStore), fixtureID(id) {
    setWindowTitle(QStringLiteral("Line Up with the Room"));
    resize(640, 640);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    // Closing the box or pressing Escape leaves another button, or none, as the clicked one, so
    // anything but the send button counts as no.
    confirm = [this](const QString& title, const QString& message) {
        QMessageBox box(QMessageBox::Question, title, message, QMessageBox::Cancel, this);
        QPushButton* send = box.addButton(OutputPillTexts::confirmButton(), QMessageBox::AcceptRole);
        box.exec();
        return box.clickedButton() == send;
    };
    // Changes of the show can also come from outside the sheet, such as a new name or address for
    // the fixture, and the page must follow them.
    connect(&store, &ShowStore::fieldChanged, this, [this](ShowStore::Field f) {
        if (f == ShowStore::Field::show) rebuild();
    });

    // The sheet keeps its own copy of the look to put back: the snapshot ring is the control API's,
    // and a hundred requests while the sheet is open would push this one out.
    live([&] {
        // Taken before the effects are touched, so that putBack also restores the fixture's place
        // in them.
        before = store.currentLook();
        // A copy, because removeEffect and updateEffect change the store's effects while this loop
        // runs.
        const std::vector<LightEffect> effects = store.currentLook().effects;
        for (LightEffect e : effects) {
            const auto at = std::find(e.fixtureIDs.begin(), e.fixtureIDs.end(), fixtureID);
            if (at == e.fixtureIDs.end()) continue;
            e.fixtureIDs.erase(at);
            // An effect on this fixture alone would be left with no fixtures, so it is removed;
            // one on three fixtures goes on with the other two.
            if (e.fixtureIDs.empty()) store.removeEffect(e.id);
            else store.updateEffect(e);
        }
        store.setLineUpState(std::set<QUuid>{fixtureID});
    });
    rebuild();
}

// Covers a sheet that is deleted without passing through done. The worker must be joined here, as
// destroying a joinable std::thread ends the program. The store must outlive the sheet, since
// putBack writes to it.
LineUpSheet::~LineUpSheet() {
    stopSolving();
    putBack();
}

// Runs an edit with the store's forcedLive flag on, then sets the flag back to its former value,
// so a caller that already had it on keeps it on. The edit runs before this returns, so it may
// capture locals by reference.
template <class Edit>
void LineUpSheet::live(Edit&& edit) {
    const bool was = store.forcedLive();
    store.setForcedLive(true);
    edit();
    store.setForcedLive(was);
}

void LineUpSheet::putBack() {
    // done and the destructor both come here. A second run would put the old look over whatever
    // the operator has done since the sheet closed.
    if (restored) return;
    restored = true;
    live([&] {
        const std::optional<double> wasFade = store.fadeOverride();
        // The override has to be in place before the look goes in, and the saved one, which may be
        // none, returns after lookChanged.
        store.setFadeOverride(0.5);
        store.setLook(before);
        store.lookChanged(false, true, false);
        store.setFadeOverride(wasFade);
    });
}

void LineUpSheet::done(int result) {
    // Done, Escape and closing the window all end here.
    stopSolving();
    putBack();
    // Comes last because it hides the dialog and emits its result signals: whoever listens finds
    // the look already restored.
    QDialog::done(result);
}

void LineUpSheet::stopSolving() {
    // The flag goes up before the join. The solver was given a pointer to it, and without it the
    // join would hold the window until the whole search was over.
    cancel = true;
    if (worker.joinable()) worker.join();
    solving_ = false;
}

void LineUpSheet::aimAt(const Vec3& point) {
    // aim is told no fixture, so this one is made the selection for the call and the operator's
    // own selection is put back afterwards.
    const std::set<QUuid> saved = store.selection();
    store.setSelection({fixtureID});
    live([&] { store.aim(point, currentAimSpread(store.settings())); });
    store.setSelection(saved);
}

void LineUpSheet::turnOnOutput() {
    if (store.show().output.enabled) return;
    // An empty confirm counts as no, so output goes on only after a clear yes.
    if (!confirm || !confirm(OutputPillTexts::confirmTitle(), OutputPillTexts::confirmMessage(store.show().output.universes)))
        return;
    // The settings are copied and one field changed, which keeps the universes and the rest as
    // they were.
    OutputSettings o = store.show().output;
    o.enabled = true;
    store.setOutputSettings(o);
    rebuild();
}

void LineUpSheet::enableFixture() {
    store.setDisabled(false, {fixtureID});
    rebuild();
}

void LineUpSheet::startQuickCheck() {
    // Pan 0 and tilt 45 make the first of two poses. answerLeaning sends the second with pan 90
    // and the same tilt, so the two answers differ by pan alone.
    live([&] { store.setPanTiltFromPad(std::set<QUuid>{fixtureID}, 0, 45); });
    step_ = QuickStep::leaning;
    rebuild();
}

void LineUpSheet::answerLeaning(Calibration::Facing facing) {
    const PatchedFixture* f = store.fixture(fixtureID);
    if (!f) return;
    // f points at the store's own record, so the change is made on a copy and handed over through
    // updateFixture.
    PatchedFixture changed = *f;
    // An inverted tilt is traded for a half turn and the flag cleared: a facing with angle 90 then
    // gives rotation 270, and one with angle 180 gives 360, which fmod brings back to 0.
    changed.yaw = std::fmod((f->invertTilt ? 180 : 0) + Calibration::angle(facing), 360);
    changed.invertTilt = false;
    store.updateFixture(changed);
    live([&] { store.setPanTiltFromPad(std::set<QUuid>{fixtureID}, 90, 45); });
    step_ = QuickStep::panned;
    rebuild();
}

void LineUpSheet::answerPanned(Calibration::Facing facing) {
    const PatchedFixture* f = store.fixture(fixtureID);
    if (!f) return;
    // The quarter turn is passed as -90 while pan is set as inverted. The result is empty when the
    // answer fits neither direction, for example when the beam seems not to have moved.
    const std::optional<bool> inverted = Calibration::panInverted(facing, f->yaw, f->invertPan ? -90 : 90);
    // Set before the result is tested, so that a misfit also ends on the page with the message and
    // the Check Again button. The patch stays untouched in that case.
    step_ = QuickStep::done;
    if (!inverted) {
        quickResult_ = QStringLiteral("That doesn\u2019t fit a quarter turn either way \u2014 did it move? Try again.");
        rebuild();
        return;
    }
    PatchedFixture changed = *f;
    // The answer is relative to the present setting: true flips it, so a pan already marked as
    // inverted becomes normal.
    if (*inverted) changed.invertPan = !changed.invertPan;
    store.updateFixture(changed);
    quickResult_ = QStringLiteral("Rotation %1\u00B0, pan %2. It\u2019s now pointing at center stage as the app sees it.")
                       .arg(qint64(std::trunc(changed.yaw)))
                       .arg(changed.invertPan ? QStringLiteral("inverted") : QStringLiteral("normal"));
    // Aiming has to follow updateFixture, since the message promises a beam worked out with the
    // new rotation and pan direction.
    aimAt({0, 0, 0});
    rebuild();
}

std::vector<Calibration::Mark> LineUpSheet::marks() const { return Calibration::marks(store.show().stage); }

void LineUpSheet::chooseMark(int index) {
    const std::vector<Calibration::Mark> all = marks();
    // The list is read from the stage afresh, while the index was fixed when the button was made,
    // so it may no longer fit.
    if (index < 0 || size_t(index) >= all.size()) return;
    markIndex_ = index;
    aimAt(all[size_t(index)].point);
    rebuild();
}

void LineUpSheet::nudge(double pan, double tilt) {
    const PatchedFixture* f = store.fixture(fixtureID);
    if (!f) return;
    const FixtureProfile* p = store.profile(*f);
    if (!p) return;
    // Takes relative steps, so repeated clicks add up: four of 0.5 move as far as one of 2.
    live([&] { store.nudgeFromLineUp(std::set<QUuid>{fixtureID}, *p, pan, tilt); });
    rebuild();
}

void LineUpSheet::recordMark(int index) {
    const PatchedFixture* f = store.fixture(fixtureID);
    const std::vector<Calibration::Mark> all = marks();
    if (!f || index < 0 || size_t(index) >= all.size()) return;
    FixtureState s;
    // Read with forcedLive on, as the nudges were made, so that the sample holds the pose the beam
    // was moved to.
    live([&] { s = store.state(fixtureID); });
    const Calibration::Mark& mark = all[size_t(index)];
    // Matched by name: recording a mark a second time replaces its first sample and doesn't count
    // as a further mark.
    std::erase_if(samples_, [&](const MarkSample& m) { return m.name == mark.name; });
    // The sign of an inverted axis is turned back, so pan 30 on a fixture with inverted pan is
    // stored as -30. The sample then no longer depends on how the invert flags stood when it was
    // taken.
    samples_.push_back({mark.name, {f->invertPan ? -s.pan : s.pan, f->invertTilt ? -s.tilt : s.tilt, mark.point}});
    // With no mark chosen, rebuild leaves out the nudge panel until the operator picks the next
    // one.
    markIndex_.reset();
    rebuild();
}

void LineUpSheet::workItOut() {
    const PatchedFixture* f = store.fixture(fixtureID);
    if (!f || solving_) return;
    std::vector<Calibration::Sample> given;
    // The samples and the fixture are copied for the worker, which must not read samples_ or the
    // store while the main thread may change them.
    for (const MarkSample& m : samples_) given.push_back(m.sample);
    const PatchedFixture fixture = *f;
    // A worker that has finished is still joinable, and assigning a new thread over it would end
    // the program. This call also raises cancel and clears solving_, so both are set after it.
    stopSolving();
    cancel = false;
    solving_ = true;
    rebuild();
    // Three marks search thousands of positions: off the main thread, so the window keeps answering.
    worker = std::thread([this, given, fixture] {
        std::optional<Calibration::Result> r = Calibration::solve(given, fixture, &cancel);
        if (cancel) return;
        // Widgets may be touched only on the main thread, so the result is queued to the sheet.
        // The sheet is also the receiver, and a result still waiting when it is destroyed is
        // dropped.
        QMetaObject::invokeMethod(
            this,
            [this, r, fixture] {
                solving_ = false;
                // May be empty when the solver finds no answer; rebuild then shows no result
                // panel.
                solved_ = r;
                solvedFor = fixture;
                rebuild();
            },
            Qt::QueuedConnection);
    });
}

void LineUpSheet::finishSolving() {
    // Waits for the search to end without cancelling it, then delivers the queued result at once,
    // so it is in place on return without a turn of the event loop. Call it from the sheet's own
    // thread.
    if (worker.joinable()) worker.join();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void LineUpSheet::clearMarks() {
    // A result belongs to the samples it came from, so both go together.
    samples_.clear();
    solved_.reset();
    rebuild();
}

void LineUpSheet::apply() {
    if (!solved_ || !solvedFor) return;
    PatchedFixture f = solvedFor.value();
    // The present record is preferred, so that a name or address edited since the solve isn't
    // overwritten; the one that was solved for is the fallback.
    if (const PatchedFixture* now = store.fixture(fixtureID)) f = *now;
    f.yaw = solved_->yaw;
    f.invertPan = solved_->invertPan;
    f.invertTilt = solved_->invertTilt;
    // With two samples only the rotation and the inverts are taken. The position needs at least
    // three, as the text on the page says.
    if (samples_.size() > 2) f.position = solved_->position;
    store.updateFixture(f);
    // Aims at the last recorded mark using the values just stored, so the operator can see on the
    // stage whether the beam now lands on it.
    if (!samples_.empty()) aimAt(samples_.back().sample.target);
    // Removes the result panel, and a second call finds nothing to apply.
    solved_.reset();
    rebuild();
}

void LineUpSheet::rebuild() {
    if (!scroll) return;
    // A fresh page each time; the old one may hold the button being clicked, so it goes later.
    if (QWidget* old = scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    content = new QWidget;
    column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    // Null once the fixture has left the show: the title then falls back to a plain word, and the
    // subtitle and the result panel are left out.
    const PatchedFixture* f = store.fixture(fixtureID);
    const QColor text = palette().color(QPalette::WindowText);
    const auto row = [&](std::initializer_list<QWidget*> widgets, int spacing = 8) {
        auto* w = new QWidget;
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(spacing);
        // Text labels stretch to fill the row, while buttons and labels holding a pixmap keep
        // their own size.
        for (QWidget* x : widgets) h->addWidget(x, qobject_cast<QLabel*>(x) && !qobject_cast<QLabel*>(x)->pixmap().isNull() ? 0 : (qobject_cast<QLabel*>(x) ? 1 : 0));
        h->addStretch(1);
        column->addWidget(w);
        return h;
    };

    auto* header = new QWidget;
    auto* hv = new QVBoxLayout(header);
    hv->setContentsMargins(0, 0, 0, 0);
    hv->setSpacing(2);
    hv->addWidget(lineUpText(title(f ? f->name : QStringLiteral("fixture")), 18.75, text, true));
    if (f) hv->addWidget(lineUpText(subtitle(f->number, f->universe, f->address, f->yaw, f->invertPan, f->invertTilt), 13.75, kLineUpMuted));
    column->addWidget(header);

    // This warning and the next come from the store's state, so they vanish by themselves in the
    // rebuild after their button has worked.
    if (!store.show().output.enabled)
        row({lineUpIcon(QStringLiteral("exclamationmark.triangle.fill"), kLineUpWarning),
             lineUpText(QStringLiteral("DMX output is off, so the fixture won't move."), 15, text),
             lineUpButton(QStringLiteral("Turn On Output"), this, [this] { turnOnOutput(); })});
    if (f && f->isHeld())
        row({lineUpIcon(QStringLiteral("lightbulb.slash"), kLineUpWarning),
             lineUpText(QStringLiteral("It\u2019s disabled, so it won\u2019t light or move."), 15, text),
             lineUpButton(QStringLiteral("Enable"), this, [this] { enableFixture(); })});

    column->addWidget(lineUpText(QStringLiteral("Quick check"), 16.25, text, true));
    // Both questions share these buttons; the flag is copied into the callback and decides which
    // answer a click gives.
    const auto facingRow = [&](bool panned) {
        auto* w = new QWidget;
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(6);
        for (Calibration::Facing facing : Calibration::facings())
            h->addWidget(lineUpButton(facingTitle(facing), this, [this, facing, panned] {
                if (panned) answerPanned(facing);
                else answerLeaning(facing);
            }));
        h->addStretch(1);
        column->addWidget(w);
    };
    switch (step_) {
    case QuickStep::start:
        column->addWidget(lineUpText(QStringLiteral("It will tilt toward where the app thinks the audience is. You say which way it really "
                                                    "leans, then once more after it pans. That sets its rotation and whether pan runs backwards."),
                                     13.75, kLineUpMuted));
        row({lineUpButton(QStringLiteral("Start"), this, [this] { startQuickCheck(); })});
        break;
    case QuickStep::leaning:
        column->addWidget(lineUpText(QStringLiteral("Which way is the beam leaning, from the audience's point of view?"), 15, text));
        facingRow(false);
        break;
    case QuickStep::panned:
        column->addWidget(lineUpText(QStringLiteral("It just panned a quarter turn. Which way is it leaning now?"), 15, text));
        facingRow(true);
        break;
    case QuickStep::done:
        column->addWidget(lineUpText(quickResult_.value_or(QString()), 15, kLineUpSuccess));
        row({lineUpButton(QStringLiteral("Check Again"), this, [this] { startQuickCheck(); })});
        break;
    }

    auto* rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    column->addWidget(rule);

    column->addWidget(lineUpText(QStringLiteral("Fine-tune with marks"), 16.25, text, true));
    column->addWidget(lineUpText(QStringLiteral("Tape a mark, choose it, and nudge until the beam sits on it. Two marks set rotation and "
                                                "inverts; three or more also correct where it hangs."),
                                 13.75, kLineUpMuted));
    auto* marksRow = new QWidget;
    auto* mr = new QHBoxLayout(marksRow);
    mr->setContentsMargins(0, 0, 0, 0);
    mr->setSpacing(16);
    auto* list = new QWidget;
    list->setFixedWidth(210);
    auto* lv = new QVBoxLayout(list);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->setSpacing(4);
    const std::vector<Calibration::Mark> all = marks();
    for (size_t i = 0; i < all.size(); ++i) {
        const bool recorded = std::any_of(samples_.begin(), samples_.end(), [&](const MarkSample& m) { return m.name == all[i].name; });
        // Recorded wins over chosen, so a mark picked again to be redone keeps its check mark
        // while the panel beside it is open.
        const QString symbol = recorded ? QStringLiteral("checkmark.circle.fill")
                               : markIndex_ == int(i) ? QStringLiteral("scope")
                                                      : QStringLiteral("circle");
        auto* b = lineUpButton(all[i].name, this, [this, i] { chooseMark(int(i)); });
        b->setFlat(true);
        b->setIcon(QIcon(Icons::pixmap(symbol, recorded ? kLineUpSuccess : kLineUpMarkIcon, 32)));
        b->setStyleSheet(QStringLiteral("text-align: left;"));
        lv->addWidget(b);
    }
    lv->addStretch(1);
    mr->addWidget(list, 0, Qt::AlignTop);
    // The chosen index is tested against the present list, as the stage may have changed since the
    // choice.
    if (markIndex_ && size_t(*markIndex_) < all.size()) {
        auto* panel = new QWidget;
        auto* pv = new QVBoxLayout(panel);
        pv->setContentsMargins(0, 0, 0, 0);
        pv->setSpacing(6);
        pv->addWidget(lineUpText(QStringLiteral("Nudge onto \u201C%1\u201D").arg(all[size_t(*markIndex_)].name), 15, text));
        // Steps are pairs of pan, then tilt: {0, 2} raises tilt by 2 and {-0.5, 0} takes pan back
        // by a half.
        const auto nudgeRow = [&](bool gap, std::vector<std::pair<QString, std::pair<double, double>>> steps) {
            auto* w = new QWidget;
            auto* h = new QHBoxLayout(w);
            h->setContentsMargins(0, 0, 0, 0);
            h->setSpacing(4);
            // 60 is one button of the least width, 56, plus the spacing of 4, so the tilt buttons
            // stand over the two middle ones of the pan row.
            if (gap) h->addSpacing(60);
            for (const auto& [t, s] : steps)
                h->addWidget(lineUpButton(t, this, [this, s = s] { nudge(s.first, s.second); }, 56));
            h->addStretch(1);
            pv->addWidget(w);
        };
        nudgeRow(true, {{QStringLiteral("Tilt +"), {0, 2}}, {QStringLiteral("+0.5"), {0, 0.5}}});
        nudgeRow(false, {{QStringLiteral("Pan \u2212"), {-2, 0}}, {QStringLiteral("\u22120.5"), {-0.5, 0}},
                         {QStringLiteral("+0.5"), {0.5, 0}}, {QStringLiteral("Pan +"), {2, 0}}});
        nudgeRow(true, {{QStringLiteral("Tilt \u2212"), {0, -2}}, {QStringLiteral("\u22120.5"), {0, -0.5}}});
        auto* onMark = lineUpButton(QStringLiteral("It\u2019s on the Mark"), this, [this, i = *markIndex_] { recordMark(i); });
        onMark->setDefault(false);
        pv->addWidget(onMark, 0, Qt::AlignLeft);
        mr->addWidget(panel, 1, Qt::AlignTop);
    } else {
        mr->addStretch(1);
    }
    column->addWidget(marksRow);

    if (samples_.size() >= 2) {
        auto* work = lineUpButton(solving_ ? QStringLiteral("Working It Out\u2026")
                                           : QStringLiteral("Work It Out (%1 marks)").arg(samples_.size()),
                                  this, [this] { workItOut(); });
        // Goes with the test of solving_ in workItOut: a second search can't be started before the
        // first has reported.
        work->setEnabled(!solving_);
        row({work, lineUpButton(QStringLiteral("Clear Marks"), this, [this] { clearMarks(); })});
    }
    if (solved_ && f) {
        auto* panel = new QFrame;
        panel->setStyleSheet(QStringLiteral("QFrame { background: rgba(31, 43, 54, 153); border-radius: 8px; }"));
        auto* pv = new QVBoxLayout(panel);
        pv->setContentsMargins(8, 8, 8, 8);
        pv->setSpacing(4);
        pv->addWidget(lineUpText(resultLine(solved_->yaw, solved_->invertPan, solved_->invertTilt), 15, text));
        // The same limit as in apply, so a position is shown exactly when it would be written. The
        // last figure is the distance from the patched position: one 0.3 across and 0.4 deep away
        // counts as moved by 0.5.
        if (samples_.size() >= 3) {
            const LengthUnit unit = currentLengthUnit(store.settings());
            const Vec3 p = solved_->position;
            pv->addWidget(lineUpText(QStringLiteral("Hangs at %1 across, %2 high, %3 deep (moved %4)")
                                         .arg(lineUpLength(p.x, unit), lineUpLength(p.y, unit), lineUpLength(p.z, unit),
                                              lineUpLength((p - f->position).length(), unit)),
                                     15, text));
        }
        // The colour changes at 2 degrees: an average of 1.9 shows as success and 2.0 as a
        // warning.
        pv->addWidget(lineUpText(errorLine(solved_->errorDegrees), 15, solved_->errorDegrees < 2 ? kLineUpSuccess : kLineUpWarning));
        pv->addWidget(lineUpButton(QStringLiteral("Apply"), this, [this] { apply(); }), 0, Qt::AlignLeft);
        column->addWidget(panel);
    }
    column->addStretch(1);
    auto* footer = new QWidget;
    auto* fh = new QHBoxLayout(footer);
    fh->setContentsMargins(0, 0, 0, 0);
    fh->addWidget(lineUpText(QStringLiteral("Measure where it hangs first (Across, Height, Depth in the patch): the marks are only as "
                                            "good as that, though three or more marks correct it."),
                             12.5, kLineUpMuted), 1);
    auto* doneButton = new QPushButton(QStringLiteral("Done"));
    doneButton->setDefault(true);
    // accept ends in done, so this button also stops the solver and puts the look back; what was
    // written to the patch stays.
    connect(doneButton, &QPushButton::clicked, this, &QDialog::accept);
    fh->addWidget(doneButton);
    column->addWidget(footer);
    // The scroll area now owns the page, until takeWidget hands it back at the next rebuild.
    scroll->setWidget(content);
}

LineUpSheet* openLineUpSheet(QWidget* parent, ShowStore& store, const QUuid& fixtureID) {
    auto* sheet = new LineUpSheet(store, fixtureID, parent);
    // The sheet deletes itself when closed, so the returned pointer is good only while it is open.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    // open returns at once, unlike exec, and the caller goes on while the sheet blocks its parent
    // window.
    sheet->open();
    return sheet;
}

}  // namespace lumora
