// Stored proxies, regular expressions and ratings.
#include "browserinstancebase.h"
#include "password.h"
#include "proxy.h"
#include "regex.h"
#include "util.h"
#include "zarvodatabase.h"
#include "logcommon.h"

#include <QDebug>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlRecord>

// Writes one proxy as an upsert keyed by its uid, so the same call serves a new and an already
// stored proxy. It goes through exec(): inside the batch of updateProxies the row waits for that
// batch, while a call on its own is committed at once.
bool ZarvoDatabase::updateProxy(Proxy* proxy)
{
    if (!proxy || failInvalid("updateProxy"))
        return false;
    // This statement is shared by all calls on the connection and keeps the values of its last
    // run. Each placeholder is therefore bound again here; a column added to UpsertProxy in
    // composeStatement needs its bind here too, or the previous proxy's value would be written.
    QSqlQuery& query = prepared(UpsertProxy);
    query.bindValue(QLatin1Char(':') + colUid, proxy->id());
    query.bindValue(QLatin1Char(':') + colName, proxy->name());
    query.bindValue(QLatin1Char(':') + colPort, proxy->port());
    query.bindValue(QLatin1Char(':') + colIp, proxy->ip());
    query.bindValue(QLatin1Char(':') + colUser, proxy->userName());
    // Only the enciphered form ever reaches the file (and never a log line).
    query.bindValue(QLatin1Char(':') + colPassword,
                    proxy->password() ? proxy->password()->encryptedPassword() : QString());
    query.bindValue(QLatin1Char(':') + colType, proxy->type());
    query.bindValue(QLatin1Char(':') + colPublicIp, proxy->publicIP());
    query.bindValue(QLatin1Char(':') + colCountry, proxy->country());
    return exec(query);
}

// Runs updateProxy for each entry inside one batch. Entries that hold no Proxy are skipped and do
// not count as a failure; an empty list gives an empty batch.
bool ZarvoDatabase::updateProxies(const QVariantList& proxies)
{
    if (!beginBatch())
        return false;
    bool ok = true;
    for (const QVariant& entry : proxies) {
        Proxy* proxy = entry.value<Proxy*>();
        if (proxy && !updateProxy(proxy)) {
            ok = false;
            // Leaves the loop instead of returning: once begun, the batch has to reach endBatch,
            // which undoes the rows written so far when ok is false.
            break;
        }
    }
    return endBatch(ok);
}

// Makes one new Proxy under parent for each stored row. An empty list comes back both for an empty
// table and for a database that is not valid.
QVariantList ZarvoDatabase::loadProxies(QObject* parent)
{
    QVariantList result;
    if (failInvalid("loadProxies"))
        return result;
    QSqlQuery query = createQuery(tableProxy);
    const QSqlRecord record = query.record();
    // The positions are looked up once, before the loop; asking for a value by name would search
    // the record again for each column of each row.
    const int iUid = record.indexOf(colUid), iName = record.indexOf(colName), iPort = record.indexOf(colPort),
              iIp = record.indexOf(colIp), iUser = record.indexOf(colUser), iPassword = record.indexOf(colPassword),
              iType = record.indexOf(colType), iPublicIp = record.indexOf(colPublicIp),
              iCountry = record.indexOf(colCountry);
    while (query.next()) {
        auto* proxy = new Proxy(QJsonObject(), parent);
        proxy->setIp(query.value(iIp).toString());
        proxy->setId(query.value(iUid).toString());
        proxy->setName(query.value(iName).toString());
        proxy->setPort(query.value(iPort).toString());
        proxy->setUserName(query.value(iUser).toString());
        proxy->setPublicIP(query.value(iPublicIp).toString());
        proxy->setCountry(query.value(iCountry).toString());
        // The stored text is the enciphered form that updateProxy wrote, so it goes back through
        // the matching setter and not as a plain password.
        proxy->password()->setEncryptedPassword(query.value(iPassword).toString());
        proxy->setType(query.value(iType).toString());
        result.append(QVariant::fromValue(proxy));
    }
    return result;
}

// Looks the expression up first and then picks one of three statements. Found by name: value,
// buildin and enabled are updated under the stored uid. Found by id: the name is updated as well.
// Not found: a new row is inserted with the object's own id and name.
bool ZarvoDatabase::updateRegex(Regex* regex, const bool& byName, const bool& syncChecked)
{
    if (!regex || failInvalid("updateRegex"))
        return false;
    // The start-up merge of the downloaded list matches built-in rows only: a
    // user expression that happens to share a name stays the user's own.
    QSqlQuery select = createQuery(QString());
    if (byName) {
        // The repeated marker fills both the column and its placeholder, giving SELECT * FROM
        // regex WHERE name = :name AND buildin = 1.
        select.prepare(
            QStringLiteral("SELECT * FROM %1 WHERE %2 = :%2 AND %3 = 1").arg(tableRegex, colName, colBuildin));
        select.bindValue(QLatin1Char(':') + colName, regex->name());
    } else {
        select.prepare(QStringLiteral("SELECT * FROM %1 WHERE %2 = :%2").arg(tableRegex, colUid));
        select.bindValue(QLatin1Char(':') + colUid, regex->id());
    }
    QString foundUid;
    bool found = false;
    if (!select.exec()) {
        qCCritical(lcCommon) << "ZarvoDatabase::updateRegex" << select.lastError().text();
    } else if (select.next()) {
        found = true;
        foundUid = select.value(colUid).toString();
        // Takes the stored on/off state into the object before checked() is bound below. Without
        // this the write would replace the user's choice with the state the object came with.
        if (syncChecked)
            regex->setChecked(select.value(colEnabled).toInt() != 0);
    }
    // Ends the read before the write starts, so that no open select is left on the table being
    // changed.
    select.finish();

    QSqlQuery query = createQuery(QString());
    if (found && byName) {
        query.prepare(QStringLiteral("UPDATE %1 SET %2 = :%2, %3 = :%3, %4 = :%4 WHERE %5 = :%5")
                          .arg(tableRegex, colValue, colBuildin, colEnabled, colUid));
        // The match was by name, so the object may carry another id than the row; the row is
        // addressed by the uid just read.
        query.bindValue(QLatin1Char(':') + colUid, foundUid);
    } else if (found) {
        query.prepare(QStringLiteral("UPDATE %1 SET %2 = :%2, %3 = :%3, %4 = :%4, %5 = :%5 WHERE %6 = :%6")
                          .arg(tableRegex, colName, colValue, colBuildin, colEnabled, colUid));
        query.bindValue(QLatin1Char(':') + colName, regex->name());
        query.bindValue(QLatin1Char(':') + colUid, regex->id());
    } else {
        query.prepare(QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6) VALUES (:%2, :%3, :%4, :%5, :%6)")
                          .arg(tableRegex, colUid, colName, colValue, colBuildin, colEnabled));
        query.bindValue(QLatin1Char(':') + colUid, regex->id());
        query.bindValue(QLatin1Char(':') + colName, regex->name());
    }
    // These three placeholders occur in all three statements, so they are bound once after the
    // choice.
    query.bindValue(QLatin1Char(':') + colValue, regex->value());
    query.bindValue(QLatin1Char(':') + colBuildin, regex->buildIn());
    query.bindValue(QLatin1Char(':') + colEnabled, regex->checked());
    return exec(query);
}

// Switches off the built-in rows in one statement and leaves the user's own alone. A later
// updateRegex with syncChecked reads this 0 back into its object.
void ZarvoDatabase::disableBuildInRegex()
{
    if (failInvalid("disableBuildInRegex"))
        return;
    QSqlQuery query = createQuery(QString());
    query.exec(QStringLiteral("UPDATE %1 SET %2 = 0 WHERE %3 = 1").arg(tableRegex, colEnabled, colBuildin));
}

// Sorts the stored rows into two lists by their buildin flag. The lists are appended to, not
// cleared, and are then sorted by name as a whole; on an invalid database they stay as they were.
void ZarvoDatabase::loadRegexes(QObject* parent, QVariantList& userRegexes, QVariantList& builtInRegexes)
{
    if (failInvalid("loadRegexes"))
        return;
    QSqlQuery query = createQuery(tableRegex);
    const QSqlRecord record = query.record();
    const int iUid = record.indexOf(colUid), iName = record.indexOf(colName), iValue = record.indexOf(colValue),
              iBuildin = record.indexOf(colBuildin), iEnabled = record.indexOf(colEnabled);
    while (query.next()) {
        auto* regex = new Regex(parent);
        regex->setChecked(query.value(iEnabled).toInt() != 0);
        regex->setName(query.value(iName).toString());
        // Has to be set before the append below, which asks buildIn() which list the object
        // belongs to.
        regex->setBuildIn(query.value(iBuildin).toInt() != 0);
        regex->setValue(query.value(iValue).toString());
        regex->setId(query.value(iUid).toString());
        (regex->buildIn() ? builtInRegexes : userRegexes).append(QVariant::fromValue(regex));
    }
    Util::sortVariantListByName(builtInRegexes);
    Util::sortVariantListByName(userRegexes);
}

// Writes the rating column alone, so other unsaved changes of the instance stay out of the file.
// The table name is pasted into the text and must be one of the class's own table names. An id
// without a row changes nothing, which SQLite does not report as an error.
bool ZarvoDatabase::updateRating(const QString& table, BrowserInstanceBase* instance)
{
    if (!instance || failInvalid("updateRating"))
        return false;
    QSqlQuery query = createQuery(QString());
    query.prepare(QStringLiteral("UPDATE %1 SET %3 = :%3 WHERE %2 = :%2").arg(table, colUid, colRating));
    query.bindValue(QLatin1Char(':') + colUid, instance->id());
    query.bindValue(QLatin1Char(':') + colRating, instance->rating());
    return exec(query);
}

bool ZarvoDatabase::updateWorkspaceRating(BrowserInstanceBase* workspace)
{
    return updateRating(tableWorkspace, workspace);
}

bool ZarvoDatabase::updateScreenRating(BrowserInstanceBase* screen)
{
    return updateRating(tableScreen, screen);
}
