#include "logbook/LoggingsModel.h"

namespace rv {

namespace {

const char *const kHeadings[kLogbookFieldCount] = {"Time", "End", "Freq", "Call", "Station", "Country"};

LogbookField fieldOf(int column)
{
    return static_cast<LogbookField>(column);
}

// The text member of a field; the frequency is the one number.
QString DatabaseRecordsClass::*textMember(LogbookField field)
{
    static constexpr QString DatabaseRecordsClass::*kMembers[kLogbookFieldCount] = {
        &DatabaseRecordsClass::Timestamp, &DatabaseRecordsClass::TimestampEnd, nullptr,
        &DatabaseRecordsClass::Callsign,  &DatabaseRecordsClass::Station,      &DatabaseRecordsClass::Country};
    return kMembers[int(field)];
}

QString cellText(const DatabaseRecordsClass &record, LogbookField field)
{
    if (field == LogbookField::Freq)
        return logbookFrequencyText(record.Freq);
    return record.*textMember(field);
}

void setField(DatabaseRecordsClass &record, LogbookField field, const QVariant &value)
{
    if (field == LogbookField::Freq)
        record.Freq = value.toDouble();
    else
        record.*textMember(field) = value.toString();
}

} // namespace

LoggingsModel::LoggingsModel(LogbookStore &store, QObject *parent) : QAbstractTableModel(parent), m_store(store) { }

void LoggingsModel::reload()
{
    beginResetModel();
    m_records = m_store.DatabaseSearch(-1, {}, {}, {}, {}, {}, 0);
    endResetModel();
}

std::shared_ptr<const DatabaseRecordsClass> LoggingsModel::recordAt(int row) const
{
    if (row < 0 || row >= int(m_records.size()))
        return nullptr;
    return m_records[size_t(row)];
}

int LoggingsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_records.size());
}

int LoggingsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kLogbookFieldCount;
}

QVariant LoggingsModel::data(const QModelIndex &index, int role) const
{
    const auto record = recordAt(index.row());
    if (!record || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return cellText(*record, fieldOf(index.column()));
}

QVariant LoggingsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= kLogbookFieldCount)
        return {};
    return QString::fromLatin1(kHeadings[section]);
}

Qt::ItemFlags LoggingsModel::flags(const QModelIndex &index) const
{
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

bool LoggingsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const auto row = index.row();
    if (role != Qt::EditRole || row < 0 || row >= int(m_records.size()))
        return false;
    const LogbookField field = fieldOf(index.column());
    DatabaseRecordsClass &record = *m_records[size_t(row)];
    if (value.toString() == cellText(record, field))
        return true; // an editor closed without a change writes nothing (a rounded frequency stays exact)
    const std::optional<QVariant> stored = editedFieldValue(field, value.toString());
    if (!stored || !m_store.DatabaseUpdateField(record.id, field, *stored)) {
        emit dataChanged(index, index); // the view shows the kept value again
        return false;
    }
    setField(record, field, *stored);
    emit dataChanged(index, index);
    return true;
}

} // namespace rv
