#pragma once

#include <QString>

#include <cstdint>

class QComboBox;

namespace rv {

// The rows of the receive window's audio input popup. Each row keeps its
// role in its data, so a device whose name happens to begin "Streaming" is
// still a device: device rows (numbered from 0 in row order, the engine's
// input index), the "None" row shown when there is no input device, and the
// streaming rows, plain "Streaming" for a radio program without virtual
// receivers or "Streaming <n>" for its virtual receiver n.
namespace SoundInputRows {

enum class Role { None, Device, NoDevice, Stream };

void addDeviceRow(QComboBox &popup, const QString &name);
void addNoDeviceRow(QComboBox &popup);
void addPlainStreamingRow(QComboBox &popup);
void addNumberedStreamingRow(QComboBox &popup, int64_t receiver);

// Role of a row; Role::None for no row (-1) or a row without a role.
Role role(const QComboBox &popup, int row);
bool isStreamingRow(const QComboBox &popup, int row);
// The virtual receiver of a numbered streaming row, or -1 for the plain row.
int64_t virtualReceiver(const QComboBox &popup, int row);
// Removes every streaming row.
void removeStreamingRows(QComboBox &popup);

} // namespace SoundInputRows

} // namespace rv
