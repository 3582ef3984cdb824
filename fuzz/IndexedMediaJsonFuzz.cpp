#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "Check.h"
#include "model/json/Json.h"
#include "model/media/IndexedMedia.h"

using namespace lumora;

// An indexed item from anywhere (a control request, a stored record): it reads or is refused
// with JsonError, and what reads writes out to JSON that reads back to an equal item.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QJsonValue value = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
    IndexedMedia item;
    try {
        item = indexedMediaFromJson(value);
    } catch (const JsonError&) {
        return 0;
    }
    const QJsonValue written = toJson(item);
    const IndexedMedia again = indexedMediaFromJson(QJsonDocument::fromJson(QJsonDocument(written.toObject()).toJson()).object());
    FUZZ_CHECK(again == item);
    for (const MediaSwatch& s : item.colors) FUZZ_CHECK(s.color.r >= 0 && s.color.r <= 1 && s.color.b >= 0 && s.color.b <= 1);
    return 0;
}
