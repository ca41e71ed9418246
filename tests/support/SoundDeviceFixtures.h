#pragma once

#include "RecordingEngine.h"

#include <QComboBox>
#include <QStringList>

#include <cstdint>
#include <cstring>
#include <initializer_list>

// Sound devices for the recording engine to list.
struct DeviceSpec {
    const char *name;
    uint32_t inputs;
    uint32_t outputs;
    const char *sourceName = ""; // the sound server's name of a source it lists
};

// Gives the recording engine these devices, in its enumeration order.
inline void setDevices(RecordingEngine &engine, std::initializer_list<DeviceSpec> devices)
{
    int64_t index = 0;
    for (const DeviceSpec &d : devices) {
        unsigned char info[1024] = {};
        const uint32_t fields[6] = {uint32_t(100 + index), d.inputs, d.outputs, 7, 8, 1};
        std::memcpy(info, fields, sizeof fields);
        std::strncpy(reinterpret_cast<char *>(info) + 32, d.sourceName, sizeof info - 33);
        engine.setDevice(index++, info, d.name);
    }
    engine.setValue("deviceCount", double(devices.size()));
}

// The row texts of a popup, top to bottom.
inline QStringList rows(const QComboBox &popup)
{
    QStringList texts;
    for (int i = 0; i < popup.count(); ++i)
        texts << popup.itemText(i);
    return texts;
}
