#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "media/playback/ClipPlayback.h"
#include "model/screens/CropEdges.h"
#include "ui/media/ClipEditState.h"

class QLabel;
class QPushButton;
class QShortcut;
class QStackedWidget;
class QVBoxLayout;

namespace lumora {

class ClipFrames;
class ClipPlayerView;
class CropPicture;
class EdgeField;
class FadeSlider;
class FoundBarsBanner;
class FrameCard;
class TrimTimeline;

// The trim-and-crop editor of one picture or video: a video is stepped through frame by frame, its
// start, end and fades set and its part played here in a loop; either is cropped by hand or to the
// black bars found in it. Nothing reaches the screens: Save hands the result to the opener.
class ClipEditor : public QWidget {
    Q_OBJECT
public:
    struct Services {
        // Starts the loop of a part of the file (muted unless `sound`); the editor owns what it returns.
        std::function<ClipPlayback*(const QString& path, bool sound, double start, double end)> play;
        // The black-bar search of a video; asks `cancelled` between frames.
        std::function<std::optional<CropEdges>(const QString& path, const std::function<bool()>& cancelled)> findBars;
        // Runs a job away from the main thread.
        std::function<void(std::function<void()>)> runAway;
    };
    // The real player, search and thread pool.
    static Services systemServices();

    ClipEditor(ClipFrames* frames, const ClipEditState& start, const std::optional<FoundBars>& found,
               const QStringList& notes, Services services, QWidget* parent = nullptr);
    ~ClipEditor() override;

    const ClipEditState& state() const { return edit; }
    ClipPlayback* playback() const { return playing; }
    bool isFinding() const { return finding; }
    std::optional<QString> findText() const { return found ? std::optional(foundLine) : std::nullopt; }
    FoundBarsBanner* banner() const { return offer; }

    // The opener's remarks, shown under the panels.
    void setNotes(const QStringList& notes);
    const QStringList& notes() const { return shownNotes; }

    // What the buttons and keys do.
    void seek(double t);
    void step(int k);
    void togglePlaying();
    void setSound(bool on);
    void setStart();
    void setEnd();
    void playWholeFile();
    void setMode(ClipEditMode mode);
    void setCrop(const CropEdges& crop);
    void findBlackBars();
    void save();
    void cancel();

signals:
    void saved(const ClipEditResult& result);
    void cancelled();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class PictureArea;

    QWidget* buildHeader();
    QWidget* buildModeSwitch();
    QWidget* buildTrimPanel();
    QWidget* buildCropPanel();
    QWidget* buildFooter();
    void buildKeys();
    void stopPlaying();
    void barsFound(const std::optional<CropEdges>& bars);
    void positionMoved();
    void refresh();
    void refreshTrim();
    void refreshCrop();
    void refreshBanner();

    ClipFrames* frames;
    ClipEditState edit;
    std::optional<FoundBars> foundBars;
    Services services;
    QPointer<ClipPlayback> playing;
    bool sound = false;
    bool finding = false;
    bool found = false;
    QString foundLine;
    std::shared_ptr<std::atomic<bool>> searchCancelled;

    QLabel* titleLabel = nullptr;
    QLabel* detailsLabel = nullptr;
    QPushButton* trimMode = nullptr;
    QPushButton* cropMode = nullptr;
    QWidget* modeSwitch = nullptr;
    PictureArea* pictureArea = nullptr;
    ClipPlayerView* playerView = nullptr;
    CropPicture* cropPicture = nullptr;
    QStackedWidget* panels = nullptr;
    QStackedWidget* trimPages = nullptr;
    QLabel* trimWaiting = nullptr;
    TrimTimeline* timeline = nullptr;
    QPushButton* playButton = nullptr;
    QPushButton* soundButton = nullptr;
    QLabel* timecodeLabel = nullptr;
    QLabel* frameLineLabel = nullptr;
    FrameCard* firstCard = nullptr;
    FrameCard* lastCard = nullptr;
    QPushButton* setStartButton = nullptr;
    QPushButton* setEndButton = nullptr;
    QLabel* playsLabel = nullptr;
    QLabel* ofLabel = nullptr;
    QPushButton* wholeFileButton = nullptr;
    FadeSlider* fadeIn = nullptr;
    FadeSlider* fadeOut = nullptr;
    EdgeField* edges[4] = {};
    QPushButton* findButton = nullptr;
    QPushButton* noCropButton = nullptr;
    QVBoxLayout* bannerSlot = nullptr;
    FoundBarsBanner* offer = nullptr;
    QLabel* findLabel = nullptr;
    QLabel* whatsLeftLabel = nullptr;
    QShortcut* trimKeys[5] = {};
    QWidget* notesBox = nullptr;
    QStringList shownNotes;
    bool notesShown = false;
};

}  // namespace lumora
