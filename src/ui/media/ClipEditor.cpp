/*
 * Builds the trim-and-crop editor and keeps its widgets in step with one edit state. Buttons,
 * keys, the timeline and the crop controls change that state, and refresh() then writes it back to
 * the widgets; news from the frame reader leads there too, or to the part of it concerned. A loop
 * is a single playback object, and stopPlaying() turns its last position into the playhead before
 * a seek, a step, a set end or a save goes on. The search for black bars runs away from the
 * interface and returns through the application's event queue. Saving only emits the result, which
 * the owner must act on.
 */
#include "ui/media/ClipEditor.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QThreadPool>
#include <QVBoxLayout>

#include "dmx/UptimeClock.h"
#include "media/clips/ClipFrames.h"
#include "media/playback/ClipPlayback.h"
#include "media/show/BlackBars.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Icons.h"
#include "ui/kit/Palette.h"
#include "ui/media/ClipPlayerView.h"
#include "ui/media/ClipTrimGeometry.h"
#include "ui/media/CropPicture.h"
#include "ui/media/EdgeField.h"
#include "ui/media/FadeSlider.h"
#include "ui/media/FoundBarsBanner.h"
#include "ui/media/FrameCard.h"
#include "ui/media/TrimTimeline.h"

namespace lumora {
namespace {

// With `digits` the figures all have one width, so a timecode does not jitter as it counts. The
// label has no parent yet; the layout it is added to provides one.
QLabel* clipEditorLabel(const QString& text, double points, const QColor& colour, QFont::Weight weight = QFont::Normal,
                        bool digits = false) {
    auto* label = new QLabel(text);
    // Names and sentences from files carry no markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(digits ? Fonts::monospacedDigits(points, weight) : Fonts::system(points, weight));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    return label;
}

// Taking no focus means a click leaves the keyboard where it was, so the shortcuts go on working
// from the same place.
QPushButton* clipEditorSymbolButton(const QString& symbol, const QString& help) {
    auto* button = new QPushButton;
    button->setIcon(QIcon(Icons::pixmap(symbol, Color::textPrimary(), 32)));
    button->setIconSize({14, 14});
    button->setToolTip(help);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

// The black area that shows the picture, the crop picture or the playing loop, with a sentence while
// there is nothing to show.
class ClipEditor::PictureArea : public QWidget {
public:
    // Painting reads the editor's frames, crop picture and player view through this reference. The
    // constructor makes the area before the two views, which is fine only because no paint event
    // is delivered until the constructor has returned.
    explicit PictureArea(ClipEditor& editor) : editor(editor) { setFixedHeight(360); }

    // Fits the child to the area at once; resizeEvent does it again whenever the area's size
    // changes. No layout is involved, so a view added without this call would keep its own
    // position until the next resize.
    void place(QWidget* child) {
        child->setParent(this);
        child->setGeometry(rect());
    }

protected:
    void resizeEvent(QResizeEvent*) override {
        // Direct children only: widgets inside the views are placed by the views themselves, and
        // stretching those over the whole area would break them.
        for (QWidget* child : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) child->setGeometry(rect());
    }

    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath box;
        // The outline is 1 wide and centred on this path, so half a pixel of inset puts it on
        // whole pixels inside the widget. On a side 360 high the path runs from 0.5 to 359.5 and
        // the line fills the first and last pixel rows.
        box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p.fillPath(box, Qt::black);
        const QImage& picture = editor.frames->picture();
        // The crop picture and the loop draw over the whole area themselves.
        const bool covered = !editor.cropPicture->isHidden() || !editor.playerView->isHidden();
        if (!covered && !picture.isNull()) {
            // The clip keeps the picture's square corners inside the rounded box. It has to be
            // lifted again before the outline, or the outer half of that line would be cut away.
            p.save();
            p.setClipPath(box);
            p.drawImage(cliptrim::pictureRect(picture.width(), picture.height(), rect()), picture);
            p.restore();
        } else if (!covered) {
            p.setFont(Fonts::system(12.5));
            p.setPen(Color::textSecondary());
            p.drawText(rect().adjusted(20, 0, -20, 0), Qt::AlignCenter | Qt::TextWordWrap,
                       editor.frames->problem().value_or(QStringLiteral("Reading the file…")));
        }
        p.setPen(QPen(Color::hairline(), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(box);
    }

private:
    ClipEditor& editor;
};

// The real playback, bar search and background runner. They are passed in as functions so that an
// owner can supply others, and the editor checks that each one is set before calling it.
ClipEditor::Services ClipEditor::systemServices() {
    Services s;
    s.play = [](const QString& path, bool sound, double start, double end) {
        // One clock serves every playback and lives until the program ends, so the reference
        // handed over outlives them all.
        static const SystemUptimeClock clock;
        return new ClipPlayback(path, sound, start, end, clock);
    };
    // This runs on a pool thread when started through runAway, so it may use only its arguments
    // and nothing of the editor.
    s.findBars = [](const QString& path, const std::function<bool()>& cancelled) {
        return BlackBars::findInVideo(path, BlackBars::Options{}, cancelled);
    };
    s.runAway = [](std::function<void()> job) { QThreadPool::globalInstance()->start(std::move(job)); };
    return s;
}

// All widgets are built before the signals are connected and before the first refresh(), because
// refresh() touches the header, both panels and the picture area without checking that they exist.
// A new widget that refresh() uses must be made above that call.
ClipEditor::ClipEditor(ClipFrames* frames, const ClipEditState& start, const std::optional<FoundBars>& found,
                       const QStringList& notes, Services services, QWidget* parent)
    : QWidget(parent), frames(frames), edit(start), foundBars(found), services(std::move(services)) {
    // The grid may have been read before the editor opened, in which case no gridChanged would
    // follow, so the present one is taken here. Later changes arrive through the signal.
    edit.grid = frames->grid();
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Color::appBackground());
    setPalette(palette);
    setFixedWidth(860);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    column->addWidget(buildHeader());
    column->addWidget(buildModeSwitch());
    pictureArea = new PictureArea(*this);
    playerView = new ClipPlayerView;
    pictureArea->place(playerView);
    cropPicture = new CropPicture;
    cropPicture->setFileSize(edit.item.width, edit.item.height);
    pictureArea->place(cropPicture);
    connect(cropPicture, &CropPicture::cropEdited, this, &ClipEditor::setCrop);
    column->addWidget(pictureArea);
    panels = new QStackedWidget;
    // The order matters: refresh() picks the trim panel as page 0 and the crop panel as page 1.
    panels->addWidget(buildTrimPanel());
    panels->addWidget(buildCropPanel());
    column->addWidget(panels);
    notesBox = new QWidget;
    auto* noteLines = new QVBoxLayout(notesBox);
    noteLines->setContentsMargins(0, 0, 0, 0);
    noteLines->setSpacing(6);
    column->addWidget(notesBox);
    setNotes(notes);
    column->addStretch(1);
    column->addWidget(buildFooter());
    buildKeys();

    connect(frames, &ClipFrames::gridChanged, this, [this] {
        edit.grid = this->frames->grid();
        refresh();
    });
    connect(frames, &ClipFrames::pictureChanged, this, [this] { refresh(); });
    connect(frames, &ClipFrames::problemChanged, this, [this] { refresh(); });
    // The strip is no part of the edit state and refresh() does not pass it on, so it goes
    // straight to the timeline, here and once by hand below for a strip that is already there.
    connect(frames, &ClipFrames::stripChanged, this, [this] { timeline->setStrip(this->frames->strip()); });
    connect(frames, &ClipFrames::thumbnailsChanged, this, [this] { refreshTrim(); });
    timeline->setStrip(frames->strip());
    refresh();
}

void ClipEditor::setNotes(const QStringList& notes) {
    // An unchanged list is left alone, which spares rebuilding the lines. The flag lets the first
    // call through even with an empty list: that list equals the initial one, and without the flag
    // the empty box would never be hidden.
    if (notesShown && notes == shownNotes) return;
    notesShown = true;
    shownNotes = notes;
    // Deleting a line also takes it out of the layout, so the new lines start from an empty box.
    for (QWidget* line : notesBox->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) delete line;
    for (const QString& note : notes) {
        auto* line = new QWidget;
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        auto* mark = new QLabel;
        mark->setPixmap(Icons::pixmap(QStringLiteral("info.circle"), Color::textSecondary(), 14));
        row->addWidget(mark, 0, Qt::AlignTop);
        QLabel* text = clipEditorLabel(note, 10, Color::textSecondary());
        text->setWordWrap(true);
        row->addWidget(text, 1);
        notesBox->layout()->addWidget(line);
        // Notes may change while the editor is already on screen, and a child added then is not
        // visible by itself straight away.
        line->show();
    }
    notesBox->setVisible(!notes.isEmpty());
}

// This body runs while the child widgets still exist, which stopPlaying() needs to detach the
// player view. The flag is shared with the search, so it stays valid for the worker after the
// editor is gone.
ClipEditor::~ClipEditor() {
    if (searchCancelled) searchCancelled->store(true);
    stopPlaying();
}

QWidget* ClipEditor::buildHeader() {
    auto* header = new QWidget;
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    titleLabel = clipEditorLabel(edit.title(), 17, Color::textPrimary(), QFont::DemiBold);
    column->addWidget(titleLabel);
    detailsLabel = clipEditorLabel(QString(), 12.5, Color::textSecondary());
    detailsLabel->setWordWrap(true);
    column->addWidget(detailsLabel);
    return header;
}

QWidget* ClipEditor::buildModeSwitch() {
    modeSwitch = new QWidget;
    auto* row = new QHBoxLayout(modeSwitch);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const auto modeButton = [this, row](const QString& text, ClipEditMode mode) {
        auto* button = new QPushButton(text);
        button->setFont(Fonts::system(12.5, QFont::DemiBold));
        button->setFixedWidth(70);
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QPushButton::clicked, this, [this, mode] { setMode(mode); });
        row->addWidget(button);
        return button;
    };
    trimMode = modeButton(QStringLiteral("Trim"), ClipEditMode::trim);
    cropMode = modeButton(QStringLiteral("Crop"), ClipEditMode::crop);
    row->addStretch(1);
    // A still picture has nothing to trim, so it gets no switch; setMode() refuses for the same
    // reason.
    modeSwitch->setVisible(edit.item.isVideo);
    return modeSwitch;
}

// Page 0 is a sentence shown while there is no grid or there is a problem, page 1 the controls.
// refreshTrim() chooses between them by these numbers.
QWidget* ClipEditor::buildTrimPanel() {
    trimPages = new QStackedWidget;
    trimWaiting = clipEditorLabel(QString(), 12.5, Color::textSecondary());
    trimWaiting->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    trimWaiting->setWordWrap(true);
    trimPages->addWidget(trimWaiting);

    auto* panel = new QWidget;
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    timeline = new TrimTimeline;
    timeline->setFixedHeight(58);
    // The timeline sends a complete trim, which replaces the one held here, fades included. The
    // timeline must therefore have been given the current trim beforehand, as refreshTrim() does.
    connect(timeline, &TrimTimeline::trimEdited, this, [this](const ScreenVideoTrim& trim) {
        edit.trim = trim;
        refresh();
    });
    connect(timeline, &TrimTimeline::playheadDragged, this, &ClipEditor::seek);
    column->addWidget(timeline);

    auto* transport = new QHBoxLayout;
    transport->setSpacing(8);
    auto* first = clipEditorSymbolButton(QStringLiteral("backward.end.fill"), QStringLiteral("To the first frame"));
    // Goes to the first frame of the part, not of the file: with a start at 4 seconds it seeks to
    // 4, not 0.
    connect(first, &QPushButton::clicked, this, [this] { seek(edit.trim.start); });
    transport->addWidget(first);
    auto* back = clipEditorSymbolButton(QStringLiteral("chevron.left"), QStringLiteral("Back a frame (←)"));
    connect(back, &QPushButton::clicked, this, [this] { step(-1); });
    transport->addWidget(back);
    playButton = new QPushButton;
    playButton->setMinimumWidth(110);
    playButton->setIconSize({12, 12});
    playButton->setFocusPolicy(Qt::NoFocus);
    playButton->setToolTip(QStringLiteral("Plays from the first frame to the last, round and round, here only (Space)"));
    connect(playButton, &QPushButton::clicked, this, &ClipEditor::togglePlaying);
    transport->addWidget(playButton);
    auto* on = clipEditorSymbolButton(QStringLiteral("chevron.right"), QStringLiteral("On a frame (→)"));
    connect(on, &QPushButton::clicked, this, [this] { step(1); });
    transport->addWidget(on);
    auto* last = clipEditorSymbolButton(QStringLiteral("forward.end.fill"), QStringLiteral("To the last frame"));
    connect(last, &QPushButton::clicked, this, [this] {
        if (const auto t = edit.lastFrameTime()) seek(*t);
    });
    transport->addWidget(last);
    soundButton = clipEditorSymbolButton(QStringLiteral("speaker.slash.fill"),
                                         QStringLiteral("Hear it on this computer while it plays here. Nothing is heard on Vistrel’s computer."));
    soundButton->setCheckable(true);
    connect(soundButton, &QPushButton::toggled, this, &ClipEditor::setSound);
    transport->addWidget(soundButton);
    transport->addStretch(1);
    timecodeLabel = clipEditorLabel(QString(), 17, Color::textPrimary(), QFont::DemiBold, true);
    transport->addWidget(timecodeLabel);
    frameLineLabel = clipEditorLabel(QString(), 10, Color::textSecondary(), QFont::Normal, true);
    transport->addWidget(frameLineLabel);
    column->addLayout(transport);

    auto* cards = new QHBoxLayout;
    cards->setSpacing(16);
    firstCard = new FrameCard(QStringLiteral("First frame"));
    setStartButton = new QPushButton(QStringLiteral("Set Start"));
    setStartButton->setToolTip(QStringLiteral("Start at the frame showing (I)"));
    setStartButton->setFocusPolicy(Qt::NoFocus);
    connect(setStartButton, &QPushButton::clicked, this, &ClipEditor::setStart);
    firstCard->addControl(setStartButton);
    cards->addWidget(firstCard, 0, Qt::AlignTop);
    auto* middle = new QVBoxLayout;
    middle->setSpacing(6);
    middle->addWidget(clipEditorLabel(QStringLiteral("Plays"), 10, Color::textSecondary()));
    playsLabel = clipEditorLabel(QString(), 17, Color::textPrimary(), QFont::DemiBold, true);
    middle->addWidget(playsLabel);
    ofLabel = clipEditorLabel(QString(), 10, Color::textSecondary(), QFont::Normal, true);
    middle->addWidget(ofLabel);
    wholeFileButton = new QPushButton(QStringLiteral("Whole File"));
    wholeFileButton->setFocusPolicy(Qt::NoFocus);
    connect(wholeFileButton, &QPushButton::clicked, this, &ClipEditor::playWholeFile);
    middle->addWidget(wholeFileButton, 0, Qt::AlignLeft);
    cards->addLayout(middle);
    lastCard = new FrameCard(QStringLiteral("Last frame"));
    setEndButton = new QPushButton(QStringLiteral("Set End"));
    setEndButton->setToolTip(QStringLiteral("End on the frame showing (O)"));
    setEndButton->setFocusPolicy(Qt::NoFocus);
    connect(setEndButton, &QPushButton::clicked, this, &ClipEditor::setEnd);
    lastCard->addControl(setEndButton);
    cards->addWidget(lastCard, 0, Qt::AlignTop);
    cards->addStretch(1);
    column->addLayout(cards);

    auto* fades = new QHBoxLayout;
    fades->setSpacing(24);
    fadeIn = new FadeSlider(QStringLiteral("Fade in"));
    connect(fadeIn, &FadeSlider::secondsEdited, this, [this](double s) {
        edit.trim.fadeIn = s;
        refresh();
    });
    fades->addWidget(fadeIn);
    fadeOut = new FadeSlider(QStringLiteral("Fade out"));
    connect(fadeOut, &FadeSlider::secondsEdited, this, [this](double s) {
        edit.trim.fadeOut = s;
        refresh();
    });
    fades->addWidget(fadeOut);
    fades->addStretch(1);
    column->addLayout(fades);
    trimPages->addWidget(panel);
    return trimPages;
}

QWidget* ClipEditor::buildCropPanel() {
    auto* panel = new QWidget;
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* row = new QHBoxLayout;
    row->setSpacing(14);
    // The order top, bottom, left, right is shared with the pointers in the handler below and the
    // shares in refreshCrop(); all three must change together.
    const QString titles[4] = {QStringLiteral("Top"), QStringLiteral("Bottom"), QStringLiteral("Left"),
                               QStringLiteral("Right")};
    for (int i = 0; i < 4; ++i) {
        edges[i] = new EdgeField(titles[i]);
        // Top and bottom are measured along the height, left and right along the width: for a
        // 1920×1080 file the first two fields get 1080 and the others 1920.
        edges[i]->setPixels(i < 2 ? edit.item.height : edit.item.width);
        connect(edges[i], &EdgeField::shareEdited, this, [this, i](double share) {
            // A copy with one edge changed goes through setCrop(), so the other three keep their
            // values and the picture, banner and text follow.
            CropEdges crop = edit.crop;
            double* edge[4] = {&crop.top, &crop.bottom, &crop.left, &crop.right};
            *edge[i] = share;
            setCrop(crop);
        });
        row->addWidget(edges[i], 0, Qt::AlignBottom);
    }
    row->addStretch(1);
    findButton = new QPushButton(QStringLiteral("Find Black Bars"));
    findButton->setIcon(QIcon(Icons::pixmap(QStringLiteral("rectangle.dashed"), Color::textPrimary(), 32)));
    findButton->setToolTip(QStringLiteral("Looks at a few frames through the video for black bars on every edge"));
    connect(findButton, &QPushButton::clicked, this, &ClipEditor::findBlackBars);
    row->addWidget(findButton, 0, Qt::AlignBottom);
    noCropButton = new QPushButton(QStringLiteral("No Crop"));
    connect(noCropButton, &QPushButton::clicked, this, [this] { setCrop(CropEdges{}); });
    row->addWidget(noCropButton, 0, Qt::AlignBottom);
    column->addLayout(row);
    // An empty place that holds the spot between the fields and the text; refreshBanner() fills it
    // only while found bars are on offer.
    bannerSlot = new QVBoxLayout;
    bannerSlot->setContentsMargins(0, 0, 0, 0);
    column->addLayout(bannerSlot);
    findLabel = clipEditorLabel(QString(), 10, Color::textSecondary());
    findLabel->setWordWrap(true);
    column->addWidget(findLabel);
    whatsLeftLabel = clipEditorLabel(QString(), 10, Color::textSecondary());
    whatsLeftLabel->setWordWrap(true);
    column->addWidget(whatsLeftLabel);
    column->addStretch(1);
    return panel;
}

QWidget* ClipEditor::buildFooter() {
    auto* footer = new QWidget;
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(clipEditorLabel(QStringLiteral("Nothing changes on the screens until you save."), 10,
                                   Color::textSecondary()));
    row->addStretch(1);
    auto* cancelButton = new QPushButton(QStringLiteral("Cancel"));
    connect(cancelButton, &QPushButton::clicked, this, &ClipEditor::cancel);
    row->addWidget(cancelButton);
    auto* saveButton = new QPushButton(QStringLiteral("Save"));
    saveButton->setDefault(true);
    saveButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 5px; "
                                             "padding: 4px 14px; font-weight: 600; }")
                                  .arg(Color::accent().name(), Color::appBackground().name()));
    connect(saveButton, &QPushButton::clicked, this, &ClipEditor::save);
    row->addWidget(saveButton);
    return footer;
}

void ClipEditor::buildKeys() {
    const auto key = [this](QKeySequence sequence, auto action) {
        auto* shortcut = new QShortcut(sequence, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
        return shortcut;
    };
    trimKeys[0] = key(QKeySequence(Qt::Key_Left), [this] { step(-1); });
    trimKeys[1] = key(QKeySequence(Qt::Key_Right), [this] { step(1); });
    trimKeys[2] = key(QKeySequence(Qt::Key_Space), [this] { togglePlaying(); });
    // Asks the button, so the key obeys the same limit as a click: it does nothing when the frame
    // shown is not before the last one. The O key does likewise with its own button.
    trimKeys[3] = key(QKeySequence(Qt::Key_I), [this] {
        if (setStartButton->isEnabled()) setStart();
    });
    trimKeys[4] = key(QKeySequence(Qt::Key_O), [this] {
        if (setEndButton->isEnabled()) setEnd();
    });
    key(QKeySequence(Qt::Key_Escape), [this] { cancel(); });
    // Return in an edge field saves what was typed there too: the key never reaches the field.
    const auto saveTyped = [this] {
        // The focused field may belong to another part of the program, hence the ancestor test.
        // The signal has to go out before save(), since its handler is what brings the typed value
        // into the crop that save() reads.
        if (auto* typing = qobject_cast<QLineEdit*>(QApplication::focusWidget()); typing && isAncestorOf(typing))
            emit typing->editingFinished();
        save();
    };
    key(QKeySequence(Qt::Key_Return), saveTyped);
    // Qt tells the main Return key from the keypad's Enter, so both need a shortcut.
    key(QKeySequence(Qt::Key_Enter), saveTyped);
}

// The loop is stopped first because stopping writes its last frame to the playhead; done
// afterwards, it would undo the seek. Without a grid there is no target and the playhead stays
// put.
void ClipEditor::seek(double t) {
    stopPlaying();
    const std::optional<double> to = edit.seekTime(t);
    if (!to) return;
    edit.playhead = *to;
    frames->showPicture(edit.playhead);
    refresh();
}

void ClipEditor::step(int k) {
    // The step is taken from the frame the loop was on, before stopping moves the playhead there.
    const std::optional<double> to = edit.stepTime(k);
    stopPlaying();
    if (to) seek(*to);
}

// The member `playing` and the state's `edit.playing` are set and cleared together, and refresh()
// relies on it: it reads the position whenever there is a playback object.
void ClipEditor::togglePlaying() {
    if (playing) {
        stopPlaying();
        refresh();
        return;
    }
    if (!frames->path() || !edit.grid || !services.play) return;
    // The effective end stands in for a trim with no end: a 10 second clip with a start at 4 and
    // no end plays from 4 to 10. The range is fixed at this moment for this loop.
    playing = services.play(*frames->path(), sound, edit.trim.start, edit.effectiveEnd());
    if (!playing) return;
    // Parented to the editor, so the object cannot outlive it; stopPlaying() normally deletes it
    // sooner.
    playing->setParent(this);
    // Filled before refresh() runs, as the fade preview there needs a position before the first
    // positionChanged arrives.
    edit.playing = playing->position();
    connect(playing, &ClipPlayback::positionChanged, this, &ClipEditor::positionMoved);
    playerView->setPlayback(playing);
    refresh();
}

// The choice is remembered for the next loop, which gets it when it is made; a loop already
// running is muted or unmuted in place.
void ClipEditor::setSound(bool on) {
    sound = on;
    soundButton->setIcon(QIcon(Icons::pixmap(on ? QStringLiteral("speaker.wave.2.fill") : QStringLiteral("speaker.slash.fill"),
                                             Color::textPrimary(), 32)));
    if (playing) playing->setMuted(!on);
}

// Stopping comes first so that the playhead sits on the frame the loop had reached; the state then
// takes its start from that frame. setEnd() follows the same order.
void ClipEditor::setStart() {
    stopPlaying();
    edit.setStart();
    refresh();
}

void ClipEditor::setEnd() {
    stopPlaying();
    edit.setEnd();
    refresh();
}

void ClipEditor::playWholeFile() {
    edit.playWholeFile();
    refresh();
}

// Switching to crop does not stop a loop. refresh() only hides its view, which comes back with
// trim mode if the loop is still running.
void ClipEditor::setMode(ClipEditMode mode) {
    if (!edit.item.isVideo) return;
    edit.mode = mode;
    refresh();
}

// The crop is taken as given, without limits or rounding to pixels; result() does both on saving,
// so dragging and typing stay free of jumps.
void ClipEditor::setCrop(const CropEdges& crop) {
    edit.crop = crop;
    refresh();
}

// One search at a time: `finding` blocks a second press until barsFound() clears it. `found` stays
// set from the first search on, which keeps the line about its outcome visible.
void ClipEditor::findBlackBars() {
    if (!frames->path() || finding || !services.findBars || !services.runAway) return;
    finding = true;
    found = true;
    foundLine = QStringLiteral("Looking at frames through it…");
    // Closing the editor cancels the search between frames, and a late result finds no editor.
    searchCancelled = std::make_shared<std::atomic<bool>>(false);
    refresh();
    QPointer<ClipEditor> self(this);
    // The job carries its own copies of the search function, the path and the flag, so the worker
    // never reads the editor. The guarded pointer only travels with it and is tested later, in the
    // call queued to the application's thread.
    services.runAway([self, search = services.findBars, path = *frames->path(), cancelled = searchCancelled] {
        const std::optional<CropEdges> bars = search(path, [cancelled] { return cancelled->load(); });
        // Queued to the application object and not to the editor, which may have been deleted by
        // then.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, bars, cancelled] {
                if (self && !cancelled->load()) self->barsFound(bars);
            },
            Qt::QueuedConnection);
    });
}

// No value means the search could not tell, empty edges mean there are no bars, and other edges
// replace the current crop. Only the last case changes the edit.
void ClipEditor::barsFound(const std::optional<CropEdges>& bars) {
    finding = false;
    const qint64 w = edit.item.width;
    const qint64 h = edit.item.height;
    if (!bars) {
        foundLine = QStringLiteral("Too few frames with a picture in them to tell. Crop it by hand.");
    } else if (bars->isEmpty()) {
        foundLine = QStringLiteral("No black bars: the picture fills its frame.");
    } else {
        foundLine = QStringLiteral("Found: ") + bars->description(w, h) +
                    QStringLiteral(". Cropped to them; Cancel leaves it as it was.");
        // Whole pixels need a known size; without one the found shares are used unrounded.
        edit.crop = w > 0 && h > 0 ? bars->snapped(w, h) : *bars;
    }
    refresh();
}

// The result is a tidied copy of the edit. The editor neither closes itself nor stores anything
// here.
void ClipEditor::save() {
    stopPlaying();
    emit saved(edit.result());
}

void ClipEditor::cancel() {
    stopPlaying();
    emit cancelled();
}

// A video's picture is asked for once the editor is shown, at the playhead, which begins at the
// trim's start.
void ClipEditor::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (edit.item.isVideo) frames->showPicture(edit.playhead);
}

// Hiding ends the loop and its sound. The refresh is needed because stopPlaying() leaves the
// button and the views as they were.
void ClipEditor::hideEvent(QHideEvent* event) {
    stopPlaying();
    refresh();
    QWidget::hideEvent(event);
}

// Does nothing without a loop, so handlers call it unasked. The position is read before the stop,
// and the view lets go of the playback before it is deleted. Deletion waits for the event loop, so
// the object survives any code of its own still running. The playhead then takes the start of the
// last frame, and its picture replaces the loop's. Widgets are not refreshed here; a caller that
// stays open must do that.
void ClipEditor::stopPlaying() {
    if (!playing) return;
    const double last = playing->position();
    playing->stop();
    playerView->setPlayback(nullptr);
    playing->deleteLater();
    playing = nullptr;
    edit.playing.reset();
    if (const auto at = edit.stoppedAt(last)) {
        edit.playhead = *at;
        frames->showPicture(edit.playhead);
    }
}

void ClipEditor::positionMoved() {
    if (!playing) return;
    edit.playing = playing->position();
    refresh();
}

// Writes the edit state to the widgets of the current mode. The hidden panel is left out of date
// on purpose, so a mode change has to come through here as well. It runs on every move of a loop
// and therefore must stay cheap.
void ClipEditor::refresh() {
    titleLabel->setText(edit.title());
    detailsLabel->setText(edit.details(frames->problem()));
    // A picture counts as cropping whatever its mode says.
    const bool cropping = !edit.item.isVideo || edit.mode == ClipEditMode::crop;
    const auto modeStyle = [](bool current) {
        const QColor accent = Color::accent();
        return QStringLiteral("QPushButton { padding: 5px 0; border-radius: 6px; background: %1; border: 1px solid %2; "
                              "color: %3; }")
            .arg(current ? Color::withOpacity(accent, 0.25).name(QColor::HexArgb) : Color::raised().name(),
                 current ? accent.name() : Color::hairline().name(),
                 current ? Color::textPrimary().name() : Color::textSecondary().name());
    };
    trimMode->setStyleSheet(modeStyle(!cropping));
    cropMode->setStyleSheet(modeStyle(cropping));

    // The fade is worked out from the time since the part's start: a loop at 12.5 in a part from
    // 10 is 2.5 seconds in. If the start has been dragged past the loop's position, the negative
    // time counts as 0.
    const bool showLoop = playing && !cropping;
    playerView->setVisible(showLoop);
    if (showLoop) {
        // The fades are previewed on the picture; the sound is not faded here.
        playerView->setOpacity(edit.grid ? edit.trim.fade(std::max(*edit.playing - edit.trim.start, 0.0), edit.partLength())
                                         : 1.0);
    }
    // Until a picture has arrived the crop view stays hidden, which lets the area beneath paint
    // its waiting or problem sentence.
    const bool showCrop = cropping && !frames->picture().isNull();
    cropPicture->setVisible(showCrop);
    if (showCrop) {
        cropPicture->setImage(frames->picture());
        cropPicture->setCrop(edit.crop);
    }
    // The area paints from the editor's data and has no setter that would tell it of a change, so
    // it is asked to repaint.
    pictureArea->update();
    panels->setCurrentIndex(cropping ? 1 : 0);
    if (cropping) refreshCrop();
    else refreshTrim();
    // The keys follow the controls they stand for: off in crop mode, before the grid is known, and
    // when the file has a problem.
    const bool trimKeysOn = !cropping && edit.grid.has_value() && !frames->problem() && isEnabled();
    for (QShortcut* key : trimKeys) key->setEnabled(trimKeysOn);
}

void ClipEditor::refreshTrim() {
    // A problem hides the controls even when a grid was read earlier.
    if (!edit.grid || frames->problem()) {
        trimWaiting->setText(frames->problem().value_or(QStringLiteral("Reading its frames…")));
        trimPages->setCurrentIndex(0);
        return;
    }
    trimPages->setCurrentIndex(1);
    const FrameGrid& grid = *edit.grid;
    timeline->setGrid(grid);
    timeline->setTrim(edit.trim);
    timeline->setPlayhead(edit.shownTime());
    playButton->setText(playing ? QStringLiteral("Stop") : QStringLiteral("Play the Part"));
    playButton->setIcon(QIcon(Icons::pixmap(playing ? QStringLiteral("stop.fill") : QStringLiteral("play.fill"),
                                            Color::textPrimary(), 32)));
    timecodeLabel->setText(grid.timecodeOfFrameAt(edit.shownTime()));
    timecodeLabel->setToolTip(QStringLiteral("Minutes, seconds and the frame within that second, at the file’s own ") +
                              grid.rateText());
    frameLineLabel->setText(edit.frameLine());
    // These are frame numbers, used for both the timecodes and the thumbnails. When thumbnails
    // change this method runs again, so the cards pick up pictures that come later.
    const qint64 s = edit.firstFrame();
    const qint64 e = edit.lastFrame();
    firstCard->setTime(grid.timecode(s));
    firstCard->setImage(frames->thumbnail(s));
    lastCard->setTime(grid.timecode(e));
    lastCard->setImage(frames->thumbnail(e));
    setStartButton->setEnabled(edit.canSetStart());
    setEndButton->setEnabled(edit.canSetEnd());
    playsLabel->setText(grid.timecodeAtTime(edit.partLength()));
    ofLabel->setText(QStringLiteral("of ") + grid.timecodeAtTime(grid.length()));
    wholeFileButton->setEnabled(edit.canPlayWholeFile());
    fadeIn->setSeconds(edit.trim.fadeIn);
    fadeOut->setSeconds(edit.trim.fadeOut);
}

void ClipEditor::refreshCrop() {
    const double shares[4] = {edit.crop.top, edit.crop.bottom, edit.crop.left, edit.crop.right};
    for (int i = 0; i < 4; ++i) edges[i]->setShare(shares[i]);
    // A search needs a video with a path; during one the button stays visible but disabled.
    findButton->setVisible(edit.item.isVideo && frames->path().has_value());
    findButton->setEnabled(!finding);
    noCropButton->setEnabled(!edit.crop.isEmpty());
    refreshBanner();
    findLabel->setVisible(found);
    findLabel->setText(foundLine);
    whatsLeftLabel->setText(edit.whatsLeft());
}

void ClipEditor::refreshBanner() {
    const bool offered = foundBars && !edit.setAside && foundBars->shouldOffer(edit.crop);
    // Acts only when the banner's presence must change, so the many refreshes during a loop
    // neither rebuild it nor stack up a second one.
    if (offered == (offer != nullptr)) return;
    if (!offered) {
        // Later: the banner may be the sender of the press that took it away.
        offer->hide();
        offer->deleteLater();
        offer = nullptr;
        return;
    }
    offer = new FoundBarsBanner(*foundBars, edit.item.width, edit.item.height);
    // The found edges as they are; the banner then goes, as the crop matches them.
    connect(offer, &FoundBarsBanner::used, this, [this] { setCrop(foundBars->edges); });
    // Recorded in the state, so the banner stays away for the rest of this edit and result()
    // passes the choice on.
    connect(offer, &FoundBarsBanner::dismissed, this, [this] {
        edit.setAside = true;
        refresh();
    });
    bannerSlot->addWidget(offer);
    // At once, not when the layout would get round to it.
    offer->show();
}

}  // namespace lumora
