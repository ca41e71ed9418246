#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <functional>

// Writes `count` entries into the Loggings table of a logbook file in one
// transaction, through a connection of its own, as a logbook of years would
// take too long entry by entry. Entry i (from 0) takes the values `values(i)`
// gives: Timestamp, TimestampEnd, Freq, Callsign; its station and country
// are "Boston" and "USA". Answers whether every entry was written.
inline bool writeLogbookEntries(const QString &file, int count, const std::function<QVariantList(int)> &values)
{
    const QString name = QStringLiteral("bulk-logbook");
    bool written = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        written = db.open() && db.transaction();
        QSqlQuery insert(db);
        written = written &&
            insert.prepare(QStringLiteral("INSERT INTO Loggings (Timestamp, TimestampEnd, Freq, Callsign, Station, "
                                          "Country, Notes) VALUES (?, ?, ?, ?, 'Boston', 'USA', '')"));
        for (int i = 0; written && i < count; ++i) {
            for (const QVariant &value : values(i))
                insert.addBindValue(value);
            written = insert.exec();
        }
        insert.finish();
        written = db.commit() && written;
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return written;
}
