#include <cstddef>
#include <cstdint>

#include <QByteArray>
#include <QJsonDocument>

#include "Check.h"
#include "screens/VistrelEvent.h"

using namespace lumora;

// One events-socket message of arbitrary bytes: only a JSON object reads, and always as some event.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray message(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto event = readVistrelEvent(message);
    const bool isObject = QJsonDocument::fromJson(message).isObject();
    FUZZ_CHECK(event.has_value() == isObject);
    if (event) {
        // Samples events take the fast parser's road: it must read exactly as Qt's values do.
        FUZZ_CHECK(*event == vistrelEventFromJson(QJsonDocument::fromJson(message).object()));
        // What it writes reads back as an event of the same kind.
        const auto again = vistrelEventFromJson(toJson(*event));
        FUZZ_CHECK(again.value.index() == event->value.index() ||
                   std::holds_alternative<VistrelEvent::Unknown>(again.value));
    }
    return 0;
}
