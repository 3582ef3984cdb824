#pragma once

#include <optional>

#include <QObject>
#include <QString>
#include <QStringList>

#include "model/screens/Backdrop.h"

namespace lumora {

class SettingsStore;

// Which media the library drawer lists.
enum class MediaDrawerKind { all, pictures, videos, loops };

QString rawText(MediaDrawerKind kind);
// Exactly "all", "pictures", "videos" or "loops"; none for anything else.
std::optional<MediaDrawerKind> mediaDrawerKindFromText(const QString& text);

// The library drawer's lasting state, one per show store: whether it is open and how tall (kept
// in the user defaults when it is given some), and what outlives the drawer's view. Observers hear
// of a field only when its value changed; shown and height are written on every assignment.
// Main thread only.
class MediaDrawer final : public QObject {
    Q_OBJECT

public:
    enum class Field { shown, height, kind, text, lit, target, focus, wantsKeyboard };
    Q_ENUM(Field)

    static constexpr double defaultHeight = 250;

    MediaDrawer() = default;
    // Reads the stored state; with no store the drawer starts closed and keeps nothing.
    void load(SettingsStore* defaults);

    bool shown() const { return shown_; }
    double height() const { return height_; }
    MediaDrawerKind kind() const { return kind_; }
    const QString& text() const { return text_; }
    const std::optional<QString>& lit() const { return lit_; }
    const std::optional<BackdropTarget>& target() const { return target_; }
    bool keepsDefaults() const { return defaults != nullptr; }
    // The search field takes the keyboard when `focus` grows while this is set.
    bool wantsKeyboard() const { return wantsKeyboard_; }
    int focus() const { return focus_; }
    // The text holds something besides blanks.
    bool hasQuery() const { return !text_.trimmed().isEmpty(); }

    void setShown(bool shown);
    void setHeight(double height);
    void setKind(MediaDrawerKind kind);
    void setText(const QString& text);
    void setLit(const std::optional<QString>& lit);
    void setTarget(const std::optional<BackdropTarget>& target);
    // Closes an open drawer (its search emptied, nothing lit) or opens a closed one without taking
    // the keyboard.
    void toggle();
    // Opens the drawer with its search field taking the keyboard.
    void openForSearch();
    // Steps the lit id through `ids` without wrapping; from nothing lit, down lights the first and
    // up the last.
    void moveLit(int step, const QStringList& ids);

    // Older names of the text, kept for the callers that set the search from outside.
    const QString& searchText() const { return text_; }
    void setSearchText(const QString& text) { setText(text); }

signals:
    void changed(lumora::MediaDrawer::Field field);

private:
    SettingsStore* defaults = nullptr;
    bool shown_ = false;
    double height_ = defaultHeight;
    MediaDrawerKind kind_ = MediaDrawerKind::all;
    QString text_;
    std::optional<QString> lit_;
    std::optional<BackdropTarget> target_;
    bool wantsKeyboard_ = false;
    int focus_ = 0;
};

}  // namespace lumora
