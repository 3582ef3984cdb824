#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <vector>

namespace lumora {

class SettingsStore;

// One folder the operator chose for the media index.
struct MediaFolder {
    QString id;    // "folder-" and a lower-case UUID
    QString path;  // absolute, standard form
    QString name;  // shown; by default the path's last component
    // It was a mount point when it was indexed: once it no longer is, its volume is gone (an
    // unmounted volume leaves its empty folder behind) and the folder is away, not empty.
    bool mountPoint = false;

    bool operator==(const MediaFolder&) const = default;

    static QString newID();
    static MediaFolder at(const QString& standardPath);
};

struct MediaFolderSettings {
    std::vector<MediaFolder> folders;

    bool operator==(const MediaFolderSettings&) const = default;
};

QJsonValue toJson(const MediaFolder& folder);
QJsonValue toJson(const MediaFolderSettings& settings);
// Lenient: a value that is not an object, or whose "folders" is not a list, gives no folders; a
// folder without a text "path" is dropped; a missing id is made afresh, a missing name from the path;
// "mountPoint" is there only when true (lists written before it read as plain folders).
MediaFolderSettings mediaFolderSettingsFromJson(const QJsonValue& v);

// Where the folder list is kept; neither call fails.
class MediaFolderSettingsStore {
public:
    virtual ~MediaFolderSettingsStore() = default;
    virtual MediaFolderSettings load() = 0;
    virtual void save(const MediaFolderSettings& settings) = 0;
};

// The user defaults' key "mediaFolders": the list's JSON as binary data.
class UserDefaultsMediaFolderSettings : public MediaFolderSettingsStore {
public:
    static constexpr const char* key = "mediaFolders";
    explicit UserDefaultsMediaFolderSettings(SettingsStore& defaults) : defaults(defaults) {}
    MediaFolderSettings load() override;
    void save(const MediaFolderSettings& settings) override;

private:
    SettingsStore& defaults;
};

// For the demo and the snapshots: kept in memory only.
class MemoryMediaFolderSettings : public MediaFolderSettingsStore {
public:
    explicit MemoryMediaFolderSettings(MediaFolderSettings settings = {}) : settings(std::move(settings)) {}
    MediaFolderSettings load() override { return settings; }
    void save(const MediaFolderSettings& s) override { settings = s; }

private:
    MediaFolderSettings settings;
};

}  // namespace lumora
