/*
 * Shows one target's backdrop and writes each change straight to the look. refresh() builds a
 * whole new body from the store, with the kind row on top and below it either the controls or a
 * note, then deletes the old body. Store changes reach it through scheduleRefresh(), which folds a
 * burst into one redraw and waits while a gesture is under way. The kind picked last sits in the
 * shared state, so the row can show a pick that the stored backdrop does not reflect.
 */
#include "ui/inspector/BackdropEditor.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "model/show/ShowFile.h"
#include "store/ShowStore.h"
#include "store/StoreRecords.h"
#include "ui/inspector/InspectorContext.h"
#include "ui/inspector/LevelSlider.h"
#include "ui/kit/Fonts.h"
#include "ui/kit/Palette.h"
#include "ui/kit/WidgetKit.h"
#include "ui/media/BackdropEdits.h"
#include "ui/media/BackdropSwatch.h"

namespace lumora {

namespace {

QLabel* backdropNote(const QString& text, QWidget* parent) {
    auto* label = Kit::text(text, Fonts::system(12.5), Color::textSecondary(), parent);
    label->setObjectName(QStringLiteral("note"));
    label->setWordWrap(true);
    return label;
}

}  // namespace

// A null `state` is replaced with a new one, so state_ is set from here on and the other methods
// use it unchecked. The first draw happens before the constructor returns, so `body` exists by
// then too.
BackdropEditor::BackdropEditor(InspectorContext& c, BackdropTarget target, std::shared_ptr<backdrops::EditorState> state,
                               QWidget* parent)
    : QWidget(parent), context(c), target_(std::move(target)),
      state_(state ? std::move(state) : std::make_shared<backdrops::EditorState>()) {
    setObjectName(QStringLiteral("backdropEditor"));
    column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    // Only the fields listed lead to a redraw. Anything new that the body reads from the store
    // needs its field added here, or the editor goes on showing the old value until one of the
    // others changes.
    connect(&context.store, &ShowStore::fieldChanged, this, [this](ShowStore::Field f) {
        using F = ShowStore::Field;
        switch (f) {
        case F::show: case F::blind: case F::forcedLive: case F::blindSceneID: case F::blindPresetID:
        case F::mediaSearch: case F::lastLookChange:
            scheduleRefresh();
            break;
        default: break;
        }
    });
    refresh();
}

// Folds changes together: three signals in one turn of the loop queue one refresh, because
// `pending` stays set until the timer fires. Passing `this` to the timer drops the call if the
// editor is destroyed first.
void BackdropEditor::scheduleRefresh() {
    if (pending) return;
    pending = true;
    QTimer::singleShot(0, this, [this] {
        pending = false;
        // Mid-drag the slider under the hand stays; the drag's end draws again.
        if (context.inGesture()) {
            // `pending` is already false here, so the retry gets past the guard above. It tries
            // again every 50 ms until the gesture is over, and changes arriving meanwhile start
            // retries of their own that may merge with this one.
            QTimer::singleShot(50, this, [this] { scheduleRefresh(); });
            return;
        }
        refresh();
    });
}

void BackdropEditor::refresh() {
    ShowStore& store = context.store;
    const Backdrop* backdrop = Backdrop::find(store.currentLook().backdrops, target_);
    // The user's pick wins over the stored kind. With neither, `shown` stays empty.
    std::optional<Backdrop::Kind> shown = state_->chosen;
    if (!shown && backdrop) shown = backdrops::kindOf(backdrop->media.kind);

    // Built complete while the old body still stands; only at the end do the two change places.
    auto* next = new QWidget(this);
    auto* stack = new QVBoxLayout(next);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);
    std::vector<QString> labels;
    // Stays 0 when no choice equals `shown`, so the first chip is then the one marked.
    int chosen = 0;
    const auto& choices = backdrops::kindChoices();
    for (size_t i = 0; i < choices.size(); ++i) {
        labels.push_back(choices[i].label);
        if (choices[i].kind == shown) chosen = int(i);
    }
    QWidget* kinds = backdrops::choiceRow(QStringLiteral("What it shows"), labels, chosen, [this](int i) {
        const auto kind = backdrops::kindChoices()[size_t(i)].kind;
        // After this turn of the loop: the click's own button is part of what is drawn again.
        QTimer::singleShot(0, this, [this, kind] { choose(kind); });
    }, next);
    kinds->setToolTip(QStringLiteral("What it shows"));
    stack->addWidget(kinds);

    // The body depends on both the stored backdrop and the picked kind. The dereference in the
    // first case relies on editorBody() answering `controls` only when there is a backdrop.
    switch (backdrops::editorBody(backdrop, shown)) {
    case backdrops::EditorBody::controls: stack->addWidget(controls(*backdrop, next)); break;
    case backdrops::EditorBody::noInputs: stack->addWidget(backdropNote(backdrops::noInputsText(), next)); break;
    case backdrops::EditorBody::emptyLibrary: {
        const bool canSearch = store.mediaSearch() != nullptr;
        stack->addWidget(backdropNote(backdrops::emptyLibraryText(canSearch), next));
        if (QWidget* search = backdrops::searchButton(context, target_, state_, next)) stack->addWidget(search, 0, Qt::AlignLeft);
        break;
    }
    case backdrops::EditorBody::nothing: stack->addWidget(backdropNote(backdrops::nothingText(target_), next)); break;
    }

    // Every road here runs from a timer or the constructor, never from a control of the body.
    delete body;
    body = next;
    column->addWidget(body);
}

// Records the pick before writing, so that each redraw that follows already shows it. No kind
// removes the backdrop; otherwise chooseKind() works out the new one from what is stored now, and
// an empty answer means there is nothing to write. Each write is one gesture named "Backdrop".
void BackdropEditor::choose(std::optional<Backdrop::Kind> kind) {
    ShowStore& store = context.store;
    state_->chosen = kind;
    if (!kind) {
        context.gesture(QStringLiteral("Backdrop"), [&] { store.setBackdrop(std::nullopt, target_); });
    } else {
        const std::optional<Backdrop> next =
            backdrops::chooseKind(Backdrop::find(store.currentLook().backdrops, target_), *kind, target_, store.show());
        if (next) context.gesture(QStringLiteral("Backdrop"), [&] { store.setBackdrop(next, target_); });
    }
    // The pick alone may change nothing in the store; the row shows it all the same.
    refresh();
}

// `backdrop` is only read while the controls are built. What a callback needs later is captured by
// value (the target, or a copy of the backdrop), because the look may have changed by the time of
// a click.
QWidget* BackdropEditor::controls(const Backdrop& backdrop, QWidget* parent) {
    ShowStore& store = context.store;
    InspectorContext* ctx = &context;
    const BackdropTarget target = target_;
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("backdropControls"));
    auto* stack = new QVBoxLayout(box);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(8);

    // Picking a colour, gradient, item or camera is offered only while the colours are the
    // backdrop's own. When they come from the lights, a swatch and a line of text take that place.
    if (!backdrops::coloursFromLights(backdrop)) {
        switch (backdrops::kindOf(backdrop.media.kind)) {
        case Backdrop::Kind::color: {
            // A colour backdrop without a stored colour starts at {0, 0, 0, 1}. The wheel handles
            // three components, so the fourth is dropped on the way in and written back as 1: a
            // stored {0.2, 0.4, 0.6, 0.5} shows as 0.2, 0.4, 0.6, and the next pick ends in 1.
            const ScreenColor c = backdrop.media.color.value_or(ScreenColor{0, 0, 0, 1});
            stack->addWidget(backdrops::colorPick(RGB{c.r, c.g, c.b}, [ctx, target](const RGB& rgb) {
                backdrops::editBackdrop(*ctx, target, QStringLiteral("Backdrop Colour"), [&](Backdrop& b) {
                    b.media = ScreenMedia::colorMedia(ScreenColor{rgb.r, rgb.g, rgb.b, 1});
                });
            }, box));
            break;
        }
        // The redraw goes through scheduleRefresh(), not refresh(): refresh() deletes the body at
        // once, and with it the gradient control that is still making the call.
        case Backdrop::Kind::gradient: stack->addWidget(backdrops::gradientControls(context, target, backdrop, state_, [this] { scheduleRefresh(); }, box)); break;
        case Backdrop::Kind::media: stack->addWidget(backdrops::mediaControls(context, target, backdrop, state_, box)); break;
        case Backdrop::Kind::input: stack->addWidget(backdrops::cameraControls(context, target, backdrop, box)); break;
        }
    } else {
        auto* line = new QWidget(box);
        line->setObjectName(QStringLiteral("followedLine"));
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        auto* swatch = new BackdropSwatch(BackdropSwatch::showThumbnails(store), line);
        swatch->setFixedSize(64, 22);
        // The stored backdrop does not hold the followed colours, so the look is resolved again at
        // each draw. `now` points into `resolved`, which therefore has to stay alive until the
        // swatch has been set.
        const LookState resolved = store.resolveFollowingBackdrops(store.currentLook());
        if (const Backdrop* now = Backdrop::find(resolved.backdrops, target)) swatch->setBackdrop(*now);
        row->addWidget(swatch);
        auto* note = Kit::text(QStringLiteral("Set by the lights' colours in the look."), Fonts::system(12.5),
                               Color::textSecondary(), line);
        // Wraps rather than widening the inspector's column.
        note->setWordWrap(true);
        row->addWidget(note, 1);
        stack->addWidget(line);
    }

    if (backdrops::offersColouring(backdrop)) {
        auto* colour = Kit::button(QStringLiteral("Colour the lights from this backdrop…"), QStringLiteral("paintpalette"), box);
        colour->setObjectName(QStringLiteral("colourLights"));
        colour->setFont(Fonts::system(12.5));
        colour->setToolTip(QStringLiteral("Give the lights this backdrop's main colours, a colour a group, in what you're "
                                          "working in (Blind, or live). Their levels stay as they are."));
        // A copy, since the click comes long after the `backdrop` reference was handed in.
        const Backdrop stored = backdrop;
        ShowStore* s = &store;
        // Each click makes a new id, so two clicks on the same backdrop are two distinct requests.
        connect(colour, &QPushButton::clicked, colour, [s, stored] {
            s->setPaletteRequest(PaletteRequest{QUuid::createUuid(), s->paletteSourceName(stored), stored,
                                                PaletteTarget{PaletteTarget::Editing{}}});
        });
        stack->addWidget(colour, 0, Qt::AlignLeft);
    }

    stack->addWidget(backdrops::followControls(context, target, backdrop, box));
    // Opacity runs from 0 to 1. The callback changes that one field of whatever backdrop the store
    // holds at that moment, not of the one drawn here, so other edits made since are kept.
    auto* opacity = new LevelSlider(context, QStringLiteral("Opacity"), backdrop.opacity, 0, 1, backdrops::wholePercent,
                                    [ctx, target](double v) { ctx->store.editBackdrop(target, [v](Backdrop& b) { b.opacity = v; }); },
                                    box);
    opacity->setObjectName(QStringLiteral("opacity"));
    stack->addWidget(opacity);
    stack->addWidget(backdrops::effectsControls(context, target, backdrop, box));
    if (QWidget* back = backToPreset(box)) stack->addWidget(back, 0, Qt::AlignLeft);
    return box;
}

// Gives a button only when there is something to hand back: a current scene that is partial, owns
// this target's backdrop and has a preset to name. If one of these fails the answer is null, and
// the caller adds nothing.
QWidget* BackdropEditor::backToPreset(QWidget* parent) {
    ShowStore& store = context.store;
    const std::optional<QUuid> sceneID = store.currentSceneID();
    if (!sceneID) return nullptr;
    const VazarIcene* scene = store.scene(*sceneID);
    if (!scene || !scene->isPartial()) return nullptr;
    const auto& owned = scene->ownedBackdrops;
    if (std::find(owned.begin(), owned.end(), target_) == owned.end()) return nullptr;
    const std::optional<LightPreset> preset = store.preset(*scene);
    if (!preset) return nullptr;
    auto* b = Kit::button(QStringLiteral("Back to “") + preset->name + QStringLiteral("”"), QString(), parent);
    b->setObjectName(QStringLiteral("backToPreset"));
    b->setFont(Fonts::system(12.5));
    b->setToolTip(QStringLiteral("This scene stops setting this backdrop; the preset's shows"));
    // The scene's id is fixed when the button is drawn, so a click acts on the scene the button
    // was made for even if another has become current since.
    InspectorContext* ctx = &context;
    const BackdropTarget target = target_;
    const QUuid id = *sceneID;
    connect(b, &QPushButton::clicked, b, [ctx, id, target] {
        ctx->gesture(QStringLiteral("Back to the Preset"), [&] { ctx->store.giveBack(id, {}, {target}); });
    });
    return b;
}

}  // namespace lumora
