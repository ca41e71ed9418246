/*
 * Builds the device list in two passes, recorders first, renames each device to its stable form
 * and then numbers duplicates. Because inputs come first, input rows equal list indices.
 * fillInfo() writes one device's numbers and names into the caller's blocks, with every string cut
 * to leave room for its NUL.
 */
#include "SoundDeviceList.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <regex>

namespace audio {

namespace {

// Written in place of a row for a device that has no inputs or no outputs.
constexpr uint32_t kNone = 0xFFFFFFFFu;

std::string cutToFit(std::string text, size_t bytes)
{
    const size_t limit = bytes - 1;
    if (text.size() <= limit)
        return text;
    size_t end = limit;
    // Backs off over UTF-8 continuation bytes so the cut lands where a character starts. With a
    // limit of 1023 and a two-byte character beginning at 1022, 1022 bytes are kept.
    while (end > 0 && (uint8_t(text[end]) & 0xC0) == 0x80) // not inside a UTF-8 sequence
        --end;
    return text.substr(0, end);
}

void makeUnique(std::vector<SoundDevice> &devices)
{
    std::map<std::string, int> seen;
    for (SoundDevice &d : devices) {
        // The first device with a name keeps it; the second becomes "name #2", the third "name
        // #3".
        const int copy = ++seen[d.name];
        if (copy > 1)
            d.name = cutToFit(d.name + " #" + std::to_string(copy), SoundDeviceList::kBlockBytes);
    }
}

} // namespace

std::string stableDeviceName(const std::string &systemName)
{
    // Strips "(hw:N)" or "(hw:N,M)" and the spaces around it, only at the end: "USB Audio
    // (hw:2,0)" becomes "USB Audio".
    static const std::regex cardAddress(R"(\s*\(hw:\d+(,\d+)?\)\s*$)");
    return cutToFit(std::regex_replace(systemName, cardAddress, ""), SoundDeviceList::kBlockBytes);
}

SoundDeviceList::SoundDeviceList(const std::vector<SoundDevice> &enumerated)
{
    for (int recording = 1; recording >= 0; --recording)
        for (const SoundDevice &d : enumerated)
            if ((d.inputChannels > 0) == bool(recording)) {
                devices_.push_back(d);
                devices_.back().name = stableDeviceName(d.name);
            }
    for (const SoundDevice &d : devices_)
        inputCount_ += d.inputChannels > 0 ? 1 : 0;
    // Runs after the card addresses are stripped, so "X (hw:1,0)" and "X (hw:2,0)" become "X" and
    // "X #2".
    makeUnique(devices_);
}

const SoundDevice *SoundDeviceList::device(size_t index) const
{
    return index < devices_.size() ? &devices_[index] : nullptr;
}

const SoundDevice *SoundDeviceList::input(size_t row) const
{
    return row < inputCount_ ? &devices_[row] : nullptr;
}

std::optional<size_t> SoundDeviceList::inputRow(const std::string &name) const
{
    for (size_t row = 0; row < inputCount_; ++row)
        if (devices_[row].name == name)
            return row;
    return std::nullopt;
}

bool SoundDeviceList::fillInfo(size_t index, void *info, void *name) const
{
    const SoundDevice *d = device(index);
    if (!d || !info || !name)
        return false;
    size_t outputRow = 0;
    // Counts output devices before this one: for an input-only, an input-output and an output-only
    // device, the last has output row 1.
    for (size_t i = 0; i < index; ++i)
        outputRow += devices_[i].outputChannels > 0 ? 1 : 0;
    const uint32_t words[6] = {
        uint32_t(index),
        uint32_t(d->inputChannels),
        uint32_t(d->outputChannels),
        d->inputChannels > 0 ? uint32_t(index) : kNone, // inputs come first: the row is the index
        d->outputChannels > 0 ? uint32_t(outputRow) : kNone,
        d->inputChannels > 0 ? 1u : 0u, // the engine's software gain applies to every input
    };
    std::memcpy(info, words, sizeof words);
    // Cut to the room left after the offset, 992 bytes with its NUL, so the name ends within a
    // kBlockBytes block.
    const std::string source = cutToFit(d->sourceName, kBlockBytes - kSourceNameOffset);
    std::memcpy(static_cast<char *>(info) + kSourceNameOffset, source.c_str(), source.size() + 1);
    std::memcpy(name, d->name.c_str(), d->name.size() + 1);
    return true;
}

} // namespace audio
