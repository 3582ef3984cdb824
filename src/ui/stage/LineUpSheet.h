#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include <QDialog>
#include <QUuid>

#include "model/look/LookState.h"
#include "ui/stage/view/Calibration.h"

class QScrollArea;
class QVBoxLayout;

namespace lumora {

class ShowStore;

// The sheet that lines one moving head up with the room: a quick check of which way it leans, and
// marks taped on the floor that the beam is nudged onto. While it is open the head shines plain
// white and leaves its effects; however the sheet closes, the look and the effects come back as they
// were when it opened. Its edits reach the stage even in Blind.
class LineUpSheet : public QDialog {
    Q_OBJECT
public:
    enum class QuickStep { start, leaning, panned, done };
    struct MarkSample {
        QString name;
        Calibration::Sample sample;
        bool operator==(const MarkSample&) const = default;
    };

    LineUpSheet(ShowStore& store, const QUuid& fixtureID, QWidget* parent = nullptr);
    ~LineUpSheet() override;

    void turnOnOutput();
    void enableFixture();
    void startQuickCheck();
    void answerLeaning(Calibration::Facing facing);
    void answerPanned(Calibration::Facing facing);
    void chooseMark(int index);
    void nudge(double pan, double tilt);
    void recordMark(int index);
    // Starts the solution on a worker thread; the result panel shows when it comes back.
    void workItOut();
    void clearMarks();
    void apply();

    QuickStep step() const { return step_; }
    const std::optional<QString>& quickResult() const { return quickResult_; }
    std::optional<int> markIndex() const { return markIndex_; }
    const std::vector<MarkSample>& samples() const { return samples_; }
    const std::optional<Calibration::Result>& solved() const { return solved_; }
    bool solving() const { return solving_; }
    // Waits for a solution under way and takes in its result.
    void finishSolving();
    std::vector<Calibration::Mark> marks() const;

    // Asks before the output starts, as the output pill does; the default shows a message box.
    std::function<bool(const QString& title, const QString& message)> confirm;

    // The sheet's texts.
    static QString title(const QString& name);
    static QString subtitle(int number, int universe, int address, double yaw, bool invertPan, bool invertTilt);
    static QString resultLine(double yaw, bool invertPan, bool invertTilt);
    static QString errorLine(double degrees);

public slots:
    void done(int result) override;

private:
    // Runs a store edit on the live look, also in Blind, so the head moves on stage.
    template <class Edit>
    void live(Edit&& edit);
    void aimAt(const Vec3& point);
    void putBack();
    void stopSolving();
    void rebuild();

    ShowStore& store;
    QUuid fixtureID;
    LookState before;
    bool restored = false;
    QuickStep step_ = QuickStep::start;
    std::optional<QString> quickResult_;
    std::optional<int> markIndex_;
    std::vector<MarkSample> samples_;
    std::optional<Calibration::Result> solved_;
    std::optional<PatchedFixture> solvedFor;
    bool solving_ = false;
    std::atomic<bool> cancel{false};
    std::thread worker;
    QScrollArea* scroll = nullptr;
    QWidget* content = nullptr;
    QVBoxLayout* column = nullptr;
};

// Opens the line-up sheet for a fixture over a window; the sheet deletes itself when it closes.
LineUpSheet* openLineUpSheet(QWidget* parent, ShowStore& store, const QUuid& fixtureID);

}  // namespace lumora
