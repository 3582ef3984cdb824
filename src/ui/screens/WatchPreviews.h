#pragma once

#include <optional>
#include <set>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>

class QWidget;

namespace lumora {

class VistrelLink;

// Keeps the link fetching the pictures of some outputs while a view is on screen: one watch of its
// own from the view's showing (or the last change of the outputs) to its hiding or its end, so
// several views can watch one output and the last to go lets the fetching stop.
class WatchPreviews : public QObject {
    Q_OBJECT
public:
    // Becomes a child of `view` and follows its showing and hiding.
    WatchPreviews(VistrelLink* link, QWidget* view, std::set<QString> outputs = {});
    ~WatchPreviews() override;

    void setOutputs(std::set<QString> outputs);
    const std::set<QString>& outputs() const { return outputs_; }
    bool isWatching() const { return watch_.has_value(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void begin();
    void end();

    QPointer<VistrelLink> link_;
    QWidget* view_;
    std::set<QString> outputs_;
    std::optional<QUuid> watch_;
};

}  // namespace lumora
