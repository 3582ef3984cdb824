#pragma once

#include <optional>
#include <variant>
#include <vector>

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include "model/screens/ScreenMessage.h"
#include "model/screens/ScreenReports.h"
#include "model/screens/ScreenSample.h"
#include "model/screens/VistrelHealth.h"

namespace lumora {

// One event the screens app pushes on its events socket. Reading is forgiving: only a message
// that is no JSON object fails; anything else becomes some event, at worst `Unknown`.
struct VistrelEvent {
    struct Samples {
        std::vector<ScreenSample> samples;
        bool operator==(const Samples&) const = default;
    };
    struct Health {
        VistrelHealth health;
        bool operator==(const Health&) const = default;
    };
    struct Layout {
        qint64 revision = 0;
        bool operator==(const Layout&) const = default;
    };
    struct Preview {
        std::vector<QString> outputs;
        bool operator==(const Preview&) const = default;
    };
    struct Video {
        ScreenVideoState video;
        bool operator==(const Video&) const = default;
    };
    struct Message {
        ScreenMessageState messages;
        bool operator==(const Message&) const = default;
    };
    struct Unknown {
        QString type;  // as received
        bool operator==(const Unknown&) const = default;
    };

    std::variant<Samples, Health, Layout, Preview, Video, Message, Unknown> value;

    bool operator==(const VistrelEvent&) const = default;
};

QJsonValue toJson(const VistrelEvent& e);
// Throws json::JsonError only for a value that is not an object.
VistrelEvent vistrelEventFromJson(const QJsonValue& v);
// One socket message's bytes; none for a message that is no JSON object.
std::optional<VistrelEvent> readVistrelEvent(const QByteArray& message);

}  // namespace lumora
