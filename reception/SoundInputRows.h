#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace rv {

// The rows of the receive window's audio input popup and the row chosen,
// which the popup only shows. Each row keeps its role, so a device whose name
// happens to begin "Streaming" is still a device: device rows (numbered from
// 0 in row order, the engine's input index), the "None" row shown when there
// is no input device, and the streaming rows, plain "Streaming" for a radio
// program without virtual receivers or "Streaming <n>" for its virtual
// receiver n.
class SoundInputRows {
public:
    enum class Role { None, Device, NoDevice, Stream };
    // What replacing the streaming rows did to the rows and the choice.
    enum class Replaced {
        Nothing,    // the rows were those of the receivers already
        ChoiceKept, // new rows; the row chosen (or none) is still chosen
        ChoiceGone, // new rows; the streaming row chosen has gone and none is chosen
    };

    struct Row {
        QString text;
        Role role = Role::None;
        int64_t receiver = -1; // the virtual receiver of a numbered streaming row; -1 otherwise
        QString stored{};      // what the preferences keep of the row, when it is not its text

        bool operator==(const Row &) const = default;
    };

    static QString noDeviceText();
    // Whether a text is that of a numbered streaming row.
    static bool namesAReceiver(const QString &text);

    // A device row; `storedAs` is what the preferences keep of it (a sound
    // server's source is shown by its description, kept by its name).
    void addDeviceRow(const QString &name, const QString &storedAs = {});
    void addNoDeviceRow();
    void addPlainStreamingRow();
    void addNumberedStreamingRow(int64_t receiver);

    const std::vector<Row> &rows() const { return m_rows; }
    int count() const { return int(m_rows.size()); }
    QStringList texts() const;
    // The text of a row; empty for no row (-1) or one out of range.
    QString text(int row) const;
    // What the preferences keep of a row; empty for no row (-1) or one out of range.
    QString storedName(int row) const;
    // Role of a row; Role::None for no row (-1) or one out of range.
    Role role(int row) const;
    bool isStreamingRow(int row) const;
    // The virtual receiver of a numbered streaming row, or -1 for any other row.
    int64_t virtualReceiver(int row) const;
    // The last row that the preferences keep as `stored`, of whatever role,
    // or -1 (also for an empty text).
    int lastRowStoredAs(const QString &stored) const;

    // The row in use; -1 for none.
    int chosen() const { return m_chosen; }
    // Chooses a row; one out of range chooses none.
    void choose(int row);

    // Whether the streaming rows are those of `count` virtual receivers.
    bool showsReceivers(int64_t count) const;
    // Replaces every streaming row by one numbered row "Streaming <i>" per
    // virtual receiver, unless the rows show `count` receivers already. A
    // chosen device or "None" row stays chosen, and so does a chosen
    // streaming row that has a row of the same text among the new ones.
    Replaced replaceStreamingRows(int64_t count);

    bool operator==(const SoundInputRows &) const = default;

private:
    const Row *at(int row) const;

    std::vector<Row> m_rows;
    int m_chosen = -1;
};

} // namespace rv
