/*
 * Puts a MediaPanel into an inspector card and wires it up: its state comes from the context, its
 * item sheets open a MediaClipSheet, and it gets a search panel when the context can make one.
 */
#include "ui/inspector/MediaSection.h"

#include <QVBoxLayout>

#include "store/ShowStore.h"
#include "ui/inspector/InspectorCard.h"
#include "ui/inspector/InspectorContext.h"
#include "ui/media/MediaClipSheet.h"
#include "ui/media/MediaPanel.h"

namespace lumora {

QWidget* mediaSection(InspectorContext& context, QWidget* parent) {
    ShowStore& store = context.store;
    if (store.backdropCanvases().empty() && store.show().media.empty()) return nullptr;
    // The search panel factory in InspectorView makes the same state if it runs first, so both
    // work on one object.
    if (!context.mediaPanel) context.mediaPanel = std::make_shared<MediaPanelState>();
    InspectorCard::Spec spec{QStringLiteral("Media"), QStringLiteral("photo.on.rectangle"), std::nullopt, QStringLiteral("media")};
    auto* card = new InspectorCard(context, spec, [&context, &store](QVBoxLayout* body) {
        auto* panel = new MediaPanel(store, context.mediaPanel);
        // Plain pointers, copied into the lambda, which lives on after the builder returns.
        ShowStore* s = &store;
        VistrelLink* link = context.screensLink;
        panel->setItemHooks(mediaItemSheets(panel, [s, link](const QString& sha256, QWidget* owner) -> QDialog* {
            return new MediaClipSheet(*s, link, sha256, ClipEditor::systemServices(), MediaClipSheet::systemFrames(), owner);
        }));
        if (context.mediaSearchPanel) panel->setSearchPanelFactory(context.mediaSearchPanel);
        body->addWidget(panel);
    }, parent);
    card->setObjectName(QStringLiteral("mediaCard"));
    return card;
}

}  // namespace lumora
