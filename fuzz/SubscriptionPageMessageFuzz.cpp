#include <QByteArray>
#include <QString>

#include "Check.h"
#include "media/subscriptions/SubscriptionPageLogic.h"
#include "media/subscriptions/SubscriptionPageMessages.h"

using namespace lumora;

// A message from a page, as a broken or hostile page script would post it: it reads as a message
// or not at all, a key it names is valid only in its normal form, and answering it never fails.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString body = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto message = SubscriptionPageText::inbound(body);
    if (!message) return 0;
    FUZZ_CHECK(body.toUtf8().size() <= SubscriptionPageText::maxInboundBytes);
    const auto again = SubscriptionPageInbound::fromJson(message->toJson());
    FUZZ_CHECK(again && *again == *message);
    const SubscriptionPageOutbound answer = SubscriptionPageLogic::holdingsMessage(message->keys.value_or(QStringList()), {});
    for (const QString& key : *answer.answered) {
        FUZZ_CHECK(SubscriptionPageLogic::normalizedKey(key) == key);
        FUZZ_CHECK(key == key.trimmed().toLower());
    }
    FUZZ_CHECK(answer.answered->size() <= SubscriptionPageLogic::maxKeysPerQuery);
    FUZZ_CHECK(!SubscriptionPageText::jsonText(answer).contains(QLatin1String("\\/")));
    if (message->key) SubscriptionPageLogic::normalizedKey(*message->key);
    return 0;
}
