#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace rv {

// One row of a setting that is chosen from a list: the text a popup shows for
// it and the value it stands for.
struct Choice {
    const char *text;
    int64_t value;
};

// The rows of a setting chosen from a list, in the order a popup shows them,
// and the setting's default. It is the setting's one home for its choices:
// the popup takes its rows from it, a row chosen becomes its value, a value
// shows as its row, and the value read back from the preferences record is
// kept only when a row holds it.
template <std::size_t N> struct Choices {
    std::array<Choice, N> rows;
    int64_t byDefault;

    constexpr bool holds(int64_t value) const
    {
        for (const Choice &row : rows)
            if (row.value == value)
                return true;
        return false;
    }
    // The row that shows `value`; a value no row holds shows the default's row.
    constexpr int rowOf(int64_t value) const
    {
        for (std::size_t row = 0; row < N; ++row)
            if (rows[row].value == value)
                return int(row);
        return holds(byDefault) ? rowOf(byDefault) : 0;
    }
    // The value of the row that shows `value`: itself when a row holds it.
    constexpr int64_t shownValue(int64_t value) const { return valueOf(rowOf(value)); }
    // The text of the row that shows `value`.
    QString textOf(int64_t value) const { return QString::fromUtf8(rows[std::size_t(rowOf(value))].text); }
    // The value of a row; a row out of range stands for the default.
    constexpr int64_t valueOf(int row) const
    {
        return row >= 0 && std::size_t(row) < N ? rows[std::size_t(row)].value : byDefault;
    }
    // The repair rule of a value read back: kept when a row holds it.
    constexpr std::optional<int64_t> kept(const int64_t &value) const
    {
        return holds(value) ? std::optional(value) : std::nullopt;
    }
    QStringList texts() const
    {
        QStringList list;
        for (const Choice &row : rows)
            list << QString::fromUtf8(row.text);
        return list;
    }
};

} // namespace rv
