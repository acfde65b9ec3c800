/*
 * Stores Case objects as table rows and builds them again from those rows. The statements are put
 * together from the table and column names in the public members, so these must be filled before
 * the first call, and Create() must run before the rest. A row is found by its caseId column,
 * which holds the case's internal id. Dates are stored as milliseconds since the epoch in UTC.
 * Failed writes are only logged.
 */
#include "tablecase.h"
#include "logevidence.h"

#include <QDebug>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "case.h"
#include "casedatabase.h"
#include "fileinfo.h"
#include "sessioninfo.h"
#include "storage.h"
#include "systemvars.h"

namespace {
// An invalid date is stored as 0, not as NULL.
QVariant msecs(const QDateTime& t)
{
    return t.isValid() ? QVariant(static_cast<qint64>(t.toMSecsSinceEpoch())) : QVariant(qint64(0));
}

// Both 0 and NULL come back as the start of the epoch, which is a valid QDateTime. A date that was
// never set can thus not be recognised by isValid() after loading.
QDateTime fromMsecs(const QVariant& v)
{
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(v.toULongLong()), Qt::UTC);
}
} // namespace

void TableCase::Create(QSqlDatabase& db)
{
    QSqlQuery query(db);
    // The first arg() call fills %1 to %9, the second goes on with the lowest markers left, %10 to
    // %14. The UNIQUE on caseId makes a second Add() with the same id fail.
    const QString sql =
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS `%1` (`%2` INTEGER PRIMARY KEY, `%3` text UNIQUE, `%4` text, `%5` text, `%6` "
            "text, "
            "`%7` INTEGER, `%8` INTEGER,`%9` text,`%10` INTEGER, `%11` text, `%12` text, `%13` text, `%14` text)")
            .arg(tableName, id, caseId, internalName, externalName, externalId, creationDate, closureDate, status)
            .arg(lastUpdate, owner, description, appVersion, appName);
    if (!query.exec(sql))
        qCCritical(lcEvidence).noquote() << " Case::Create" << query.lastError().text();
}

// The closure date is not written here and stays NULL until Update() sets it. A null session is
// allowed and gives an empty version.
void TableCase::Add(Case* c, QSqlDatabase& db, SessionInfo* session)
{
    if (!c)
        return;
    QSqlQuery query(db);
    query.prepare(
        QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6, %7, %8, %9, %10, %11, %12) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .arg(tableName, internalName, externalName, caseId, externalId, creationDate, status, lastUpdate, owner)
            .arg(description, appVersion, appName));
    // The order follows the column list above, eleven values for eleven markers; a column added
    // there needs its value at the same place here.
    query.addBindValue(c->internalName());
    query.addBindValue(c->externalName());
    query.addBindValue(c->internalId());
    query.addBindValue(c->externalId());
    query.addBindValue(msecs(c->creationDate()));
    query.addBindValue(c->state());
    query.addBindValue(msecs(c->lastEdit()));
    query.addBindValue(c->owner());
    query.addBindValue(c->description());
    query.addBindValue(session ? session->version() : QString());
    query.addBindValue(SystemVars::GetInstance()->appTitle);
    if (!query.exec())
        qCCritical(lcEvidence).noquote() << " Case::Add" << query.lastError().text();
}

// Creation date, owner and application fields keep the values from Add(). When no row has the
// case's internal id, nothing changes and no error is logged.
void TableCase::Update(Case* c, QSqlDatabase& db)
{
    if (!c)
        return;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ?, %4 = ?, %5 = ?, %6 = ?, %7 = ?, %8 = ? WHERE %9 = ?")
                      .arg(tableName, status, lastUpdate, closureDate, internalName, externalName, description,
                           externalId, caseId));
    query.addBindValue(c->state());
    query.addBindValue(msecs(c->lastEdit()));
    query.addBindValue(msecs(c->closureDate()));
    query.addBindValue(c->internalName());
    query.addBindValue(c->externalName());
    query.addBindValue(c->description());
    query.addBindValue(c->externalId());
    query.addBindValue(c->internalId());
    if (!query.exec())
        qCCritical(lcEvidence).noquote() << "TableCAse::Update" << query.lastError().text() << query.lastQuery()
                                         << query.boundValues();
}

// Returns one new Case per row, each constructed with the given parent. A failed query gives an
// empty list, just like an empty table.
QList<QObject*> TableCase::Get(QSqlDatabase& db, QSharedPointer<CaseDatabase> database, QSharedPointer<Storage> storage,
                               QObject* parent)
{
    QList<QObject*> cases;
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT * FROM %1").arg(tableName)))
        return cases;
    while (query.next()) {
        // Values are fetched by column name, so the order SELECT * returns them in does not
        // matter.
        const QSqlRecord row = query.record();
        auto* c = new Case(parent);
        c->setDatabase(database);
        c->setInternalName(row.value(internalName).toString());
        c->setExternalName(row.value(externalName).toString());
        c->setInternalId(row.value(caseId).toString());
        c->setExternalId(row.value(externalId).toString());
        c->setCreationDate(fromMsecs(row.value(creationDate)));
        c->setClosureDate(fromMsecs(row.value(closureDate)));
        c->setDescription(row.value(description).toString());
        c->setState(row.value(status).toString());
        c->setLastEdit(fromMsecs(row.value(lastUpdate)));
        c->setOwner(row.value(owner).toString());
        // Without a storage there is no user folder to build on, so a closed case then gets
        // neither archive nor summary.
        if (c->isClosed() && storage) {
            // The case's own folder, named by its row, not by the session's current case.
            const QString folder = storage->UserDirectory() + QLatin1Char('/') + c->internalId();
            c->setArchive(new FileInfo(folder, c));
            c->setSummary(new FileInfo(QFileInfo(folder + FileInfo::SummarySuffix), c));
        }
        cases.append(c);
    }
    return cases;
}
