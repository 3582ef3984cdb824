#pragma once

#include <optional>
#include <vector>

#include <QString>

#include "dmx/RDMDevice.h"
#include "model/rig/FixtureProfile.h"
#include "model/show/UniverseRoute.h"
#include "ui/patch/logic/PatchTexts.h"

namespace lumora::patch {

// The show universe of an Art-Net port: the first route sending there by Art-Net; none: not ours.
std::optional<int> showUniverse(const std::vector<UniverseRoute>& routes, ArtNet::PortAddress port);

// What discovery knows of one node's port, for its chip.
struct PortFacts {
    bool ours = false;
    bool rdmOff = false;
    bool discovering = false;
    bool asked = false;
    std::optional<int> devices;  // the node's table for the port, when it answered
};
// The chip's status part (empty for none) and its colour.
ToneText portStatus(const PortFacts& facts);
// "0:0:1 · universe 1 · 2 devices".
QString portChipText(ArtNet::PortAddress port, std::optional<int> universe, const QString& status);

// The cards' order: port, start address (none last), manufacturer id, device id.
std::vector<RDMDevice> sortedDevices(std::vector<RDMDevice> devices);
// The other devices on the same port whose DMX range shares a slot with this one's.
std::vector<RDMDevice> overlapping(const RDMDevice& device, const std::vector<RDMDevice>& all);
QString overlapText(const std::vector<RDMDevice>& others);

// The add-fixture search for a device: the maker's first word and the model.
QString deviceSearchText(const RDMDevice& device);
// A personality picker entry: "Name · 12ch", or "Mode 3".
QString personalityEntry(const RDMDevice& device, int number);
// The card's details line: UID, node, port, universe and software.
QString deviceDetails(const RDMDevice& device, std::optional<int> universe);
// "–16" for a device at 1 with 16 channels; empty without a start or footprint.
QString rangeEnd(const RDMDevice& device);
// Whether the card's "Set" shows for the typed text.
bool offersSet(const RDMDevice& device, const QString& typed);

// What the card says about a typed start address before it is sent: a refusal (nothing is sent)
// or a warning about the patch (it is sent).
struct AddressCheck {
    std::optional<int> address;     // none: refused
    std::optional<QString> refusal;
    std::optional<QString> warning;
    bool operator==(const AddressCheck&) const = default;
};
// `others` are the patch's slots in the device's universe, the device's own fixture left out.
AddressCheck checkDeviceAddress(const RDMDevice& device, const QString& typed, const std::vector<bool>& others);

// The card's patch row: "Patched as 12 · Wash 3 (16ch)" and the footprint mismatch, if any.
QString patchedAsText(const PatchedFixture& fixture);
std::optional<QString> footprintMismatch(int deviceFootprint, std::optional<int> patchedCount);

}  // namespace lumora::patch
