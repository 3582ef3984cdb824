/*
 * Reads the same arbitrary bytes as an RDM packet, as device info, as label text and as a UID in
 * text form. Packets and UIDs that read must survive being written and read again; results that
 * are dropped come from calls that only have to return.
 */
#include <QString>

#include "Check.h"
#include "dmx/RDMDeviceInfo.h"
#include "dmx/RDMPacket.h"

using namespace lumora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ByteView d(data, size);
    if (const auto packet = RDMPacket::fromBytes(d)) {
        const Bytes encoded = packet->encoded();
        // Four data bytes, for instance, encode to 29.
        FUZZ_CHECK(encoded.size() == 25 + packet->data.size());
        const auto again = RDMPacket::fromBytes(encoded);
        FUZZ_CHECK(again && *again == *packet);
        packet->responseType();
        RDM::pidFrom(packet->pid);
        RDM::nackReasonText(uint16_t(packet->pid));
    }
    if (const auto info = RDMDeviceInfo::fromParameterData(d)) {
        FUZZ_CHECK(!info->startAddress || (*info->startAddress >= 1 && *info->startAddress <= 512));
        info->categoryName();
    }
    RDMPacket::labelText(d);
    if (const auto uid = RDMUID::fromText(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size))))
        FUZZ_CHECK(RDMUID::fromText(uid->text()) == uid);
    return 0;
}
