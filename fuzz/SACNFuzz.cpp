/*
 * Parses arbitrary bytes as an sACN data packet and, when they are accepted, checks the fields'
 * ranges, builds a new packet from them and parses that one too. Refused input ends the run early.
 */
#include "Check.h"
#include "dmx/SACN.h"

using namespace lumora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto packet = SACN::DataPacket::fromBytes(ByteView(data, size));
    if (!packet) return 0;
    FUZZ_CHECK(packet->slotValues.size() <= 512);
    FUZZ_CHECK(packet->universe >= SACN::kMinUniverse && packet->universe <= SACN::kMaxUniverse);
    FUZZ_CHECK(packet->priority <= SACN::kMaxPriority);
    // The length must match exactly: 512 slots mean 638 bytes, so a datagram with spare bytes at
    // the end must be refused.
    FUZZ_CHECK(size == 126 + packet->slotValues.size());
    const Bytes rebuilt = SACN::dataPacket(packet->slotValues, packet->universe, packet->sequence, packet->cid,
                                           packet->sourceName, packet->priority, packet->options);
    FUZZ_CHECK(rebuilt.size() == 126 + packet->slotValues.size());
    const auto again = SACN::DataPacket::fromBytes(rebuilt);
    FUZZ_CHECK(again);
    FUZZ_CHECK(again->universe == packet->universe && again->sequence == packet->sequence);
    FUZZ_CHECK(again->options == packet->options && again->cid == packet->cid);
    FUZZ_CHECK(again->priority == packet->priority);
    FUZZ_CHECK(again->slotValues == packet->slotValues);
    FUZZ_CHECK(again->priority <= SACN::kMaxPriority);
    // Measured in UTF-8 bytes, which can outnumber the characters.
    FUZZ_CHECK(again->sourceName.toUtf8().size() <= SACN::kSourceNameBytes);
    return 0;
}
