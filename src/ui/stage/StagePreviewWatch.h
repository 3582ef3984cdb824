#pragma once

#include <functional>
#include <optional>
#include <set>

#include <QImage>
#include <QObject>
#include <QString>
#include <QUuid>

namespace lumora {

class StageView;

// What the stage takes of the screens app's link: output pictures, kept coming while watched.
struct StagePreviewSource {
    std::function<QUuid(const std::set<QString>& outputs)> watch;
    std::function<void(const QUuid& watch)> unwatch;
    std::function<std::optional<QImage>(const QString& output)> picture;  // none unless fresh
    // Calls `arrived` (within `context`'s life) whenever a new picture comes in.
    std::function<void(QObject* context, std::function<void()> arrived)> onArrival;
};

// Keeps the screens app sending the pictures of the outputs that show a placed canvas whole while
// the stage is on screen, and hands them to the stage as its screens' live pictures.
class StagePreviewWatch : public QObject {
    Q_OBJECT
public:
    StagePreviewWatch(StageView* view, StagePreviewSource source, QObject* parent = nullptr);
    ~StagePreviewWatch() override;

    // A new picture arrived: the stage draws it.
    void previewsChanged();
    const std::set<QString>& watched() const { return watched_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Watches what the show's layout asks for while the stage is visible, nothing otherwise.
    void rewatch();
    void stop();

    StageView* view_;
    StagePreviewSource source_;
    std::optional<QUuid> watch_;
    std::set<QString> watched_;
};

}  // namespace lumora
