/*
 * Keeps the popup's rows (text, role, receiver and stored name) with the chosen index. Every
 * lookup goes through at, which turns -1 or a row out of range into an empty text, Role::None or
 * receiver -1. Replacing the streaming rows drops them wherever they stand and appends the new
 * numbered rows at the end, moving the chosen index so it still names the same row.
 */
#include "reception/SoundInputRows.h"

#include <QRegularExpression>

#include <algorithm>

namespace rv {

QString SoundInputRows::noDeviceText()
{
    return QStringLiteral("None");
}

bool SoundInputRows::namesAReceiver(const QString &text)
{
    static const QRegularExpression numbered(QStringLiteral("^Streaming \\d+$"));
    return numbered.match(text).hasMatch();
}

void SoundInputRows::addDeviceRow(const QString &name, const QString &storedAs)
{
    // The stored name is kept only when it differs from the text; otherwise storedName falls back
    // to the text.
    m_rows.push_back({name, Role::Device, -1, storedAs == name ? QString() : storedAs});
}

void SoundInputRows::addNoDeviceRow()
{
    m_rows.push_back({noDeviceText(), Role::NoDevice});
}

void SoundInputRows::addPlainStreamingRow()
{
    m_rows.push_back({QStringLiteral("Streaming"), Role::Stream});
}

void SoundInputRows::addNumberedStreamingRow(int64_t receiver)
{
    m_rows.push_back({QStringLiteral("Streaming %1").arg(receiver), Role::Stream, receiver});
}

QStringList SoundInputRows::texts() const
{
    QStringList list;
    for (const Row &row : m_rows)
        list << row.text;
    return list;
}

const SoundInputRows::Row *SoundInputRows::at(int row) const
{
    return row >= 0 && row < count() ? &m_rows[size_t(row)] : nullptr;
}

QString SoundInputRows::text(int row) const
{
    const Row *found = at(row);
    return found ? found->text : QString();
}

QString SoundInputRows::storedName(int row) const
{
    const Row *found = at(row);
    return !found ? QString() : found->stored.isEmpty() ? found->text : found->stored;
}

SoundInputRows::Role SoundInputRows::role(int row) const
{
    const Row *found = at(row);
    return found ? found->role : Role::None;
}

bool SoundInputRows::isStreamingRow(int row) const
{
    return role(row) == Role::Stream;
}

int64_t SoundInputRows::virtualReceiver(int row) const
{
    const Row *found = at(row);
    return found ? found->receiver : -1;
}

int SoundInputRows::lastRowStoredAs(const QString &stored) const
{
    // Searched from the end, so of two rows stored alike the later one wins; the empty test makes
    // an empty name match no row.
    for (int row = count() - 1; row >= 0 && !stored.isEmpty(); --row)
        if (storedName(row) == stored)
            return row;
    return -1;
}

void SoundInputRows::choose(int row)
{
    m_chosen = at(row) ? row : -1;
}

bool SoundInputRows::showsReceivers(int64_t count) const
{
    int64_t next = 0;
    for (const Row &row : m_rows)
        if (row.role == Role::Stream && row.receiver != next++)
            return false;
    return next == count;
}

SoundInputRows::Replaced SoundInputRows::replaceStreamingRows(int64_t count)
{
    if (showsReceivers(count))
        return Replaced::Nothing;
    const bool streamChosen = isStreamingRow(m_chosen);
    const QString chosenText = text(m_chosen);
    // Without a choice, -1 less no rows stays -1.
    const auto streamsBeforeChoice = std::count_if(m_rows.begin(), m_rows.begin() + std::max(m_chosen, 0),
                                                   [](const Row &row) { return row.role == Role::Stream; });
    std::erase_if(m_rows, [](const Row &row) { return row.role == Role::Stream; });
    for (int64_t i = 0; i < count; ++i)
        addNumberedStreamingRow(i);
    if (!streamChosen) {
        // Removed streaming rows that stood before a chosen device row move it down: a device at
        // row 3 after two streaming rows becomes row 1.
        m_chosen -= int(streamsBeforeChoice);
        return Replaced::ChoiceKept;
    }
    const auto same = std::find_if(m_rows.begin(), m_rows.end(),
                                   [&](const Row &row) { return row.role == Role::Stream && row.text == chosenText; });
    // A stream is found again only by equal text: Streaming 2 stays chosen after a report of 3
    // receivers and is gone after one of 2.
    m_chosen = same == m_rows.end() ? -1 : int(same - m_rows.begin());
    return m_chosen < 0 ? Replaced::ChoiceGone : Replaced::ChoiceKept;
}

} // namespace rv
