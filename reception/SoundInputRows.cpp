#include "reception/SoundInputRows.h"

#include <QComboBox>
#include <QVariant>

namespace rv::SoundInputRows {

namespace {
constexpr int kRoleData = Qt::UserRole;
constexpr int kReceiverData = Qt::UserRole + 1;
constexpr int64_t kNoReceiver = -1;

void addRow(QComboBox &popup, const QString &text, Role rowRole, int64_t receiver = kNoReceiver)
{
    popup.addItem(text);
    const int row = popup.count() - 1;
    popup.setItemData(row, int(rowRole), kRoleData);
    popup.setItemData(row, qlonglong(receiver), kReceiverData);
}
} // namespace

void addDeviceRow(QComboBox &popup, const QString &name)
{
    addRow(popup, name, Role::Device);
}

void addNoDeviceRow(QComboBox &popup)
{
    addRow(popup, QStringLiteral("None"), Role::NoDevice);
}

void addPlainStreamingRow(QComboBox &popup)
{
    addRow(popup, QStringLiteral("Streaming"), Role::Stream);
}

void addNumberedStreamingRow(QComboBox &popup, int64_t receiver)
{
    addRow(popup, QStringLiteral("Streaming %1").arg(receiver), Role::Stream, receiver);
}

Role role(const QComboBox &popup, int row)
{
    if (row < 0 || row >= popup.count())
        return Role::None;
    const QVariant data = popup.itemData(row, kRoleData);
    return data.isValid() ? Role(data.toInt()) : Role::None;
}

bool isStreamingRow(const QComboBox &popup, int row)
{
    return role(popup, row) == Role::Stream;
}

int64_t virtualReceiver(const QComboBox &popup, int row)
{
    if (!isStreamingRow(popup, row))
        return kNoReceiver;
    return popup.itemData(row, kReceiverData).toLongLong();
}

void removeStreamingRows(QComboBox &popup)
{
    for (int row = popup.count() - 1; row >= 0; --row) {
        if (isStreamingRow(popup, row))
            popup.removeItem(row);
    }
}

} // namespace rv::SoundInputRows
