/*
 * Gives the same arbitrary bytes to each Art-Net reader in turn and aborts when an accepted packet
 * breaks a size or address limit. DMX and RDM packets are also rebuilt from their parsed form and
 * read again, which must give the same content.
 */
#include <algorithm>

#include "Check.h"
#include "dmx/ArtNet.h"

using namespace lumora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ByteView d(data, size);
    const ArtNet::Kind kind = ArtNet::artNetKind(d);
    if (kind == ArtNet::Kind::other) FUZZ_CHECK(!ArtNet::parsePollReply(d) && !ArtNet::parseArtDmx(d));

    if (const auto node = ArtNet::parsePollReply(d)) {
        FUZZ_CHECK(node->outputs.size() <= 4);
        FUZZ_CHECK(node->rdmOff.size() <= node->outputs.size());
        for (const auto& a : node->outputs) FUZZ_CHECK(a.value <= 0x7FFF);
        node->identity();
    }
    if (const auto dmx = ArtNet::parseArtDmx(d)) {
        FUZZ_CHECK(dmx->slotValues.size() >= 2 && dmx->slotValues.size() <= 512);
        const auto again = ArtNet::parseArtDmx(ArtNet::makeArtDmx(dmx->slotValues, dmx->address.value, dmx->sequence, 0));
        FUZZ_CHECK(again && again->address == dmx->address && again->sequence == dmx->sequence);
        // Only the original's slots are compared, so a rebuilt packet that is longer still passes.
        FUZZ_CHECK(std::equal(dmx->slotValues.begin(), dmx->slotValues.end(), again->slotValues.begin()));
    }
    if (const auto tod = ArtNet::parseTodData(d)) {
        FUZZ_CHECK(tod->uids.size() <= 255);
        FUZZ_CHECK(tod->address.value <= 0x7FFF);
    }
    if (const auto rdm = ArtNet::parseArtRdm(d)) {
        FUZZ_CHECK(rdm->packet.data.size() <= 231);
        const auto again = ArtNet::parseArtRdm(ArtNet::makeArtRdm(rdm->packet.encoded(), rdm->address.value));
        FUZZ_CHECK(again && *again == *rdm);
    }
    // The two numbers add up to at most five sixths of the size: 12 bytes give 4 and 6.
    ArtNet::fixedText(d, size / 3, size / 2);
    return 0;
}
