#pragma once
// Static helpers: object lists (find, sort, join, duplicates, free), two
// one-statement SQL helpers, a JSON writer and small text and system helpers.
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <string>

class ObjectBase;
class Resource;
class QXmlStreamWriter;

class Util
{
public:
    // Object lists. Entries that hold no object of the family are skipped.
    static int findIndexById(const QString& id, const QVariantList& list);
    static ObjectBase* findObjectById(const QString& id, const QVariantList& list);
    // The lists read already are searched first; readListsOnly reads no other.
    static Resource* findResourceById(const QString& id, const QVariantList& workspaces, bool readListsOnly = false);
    static ObjectBase* hasDuplicate(const QVariantList& list, const QString& name);
    static ObjectBase* hasDuplicateObject(const QVariantList& list, const QVariant& object);
    static bool hasVariantListDuplicateNames(const QVariantList& a, const QVariantList& b);
    static void sortVariantListByName(QVariantList& list);
    // Highest rating of workspaces and screens first (no rating counts 0).
    static void sortVariantListByRating(QVariantList& list);
    // Whether both lists hold the same objects in the same order.
    static bool sameObjects(const QVariantList& a, const QVariantList& b);
    static void joinVariantLists(QVariantList& list, const QVariantList& other);
    static void renameDuplicateNames(const QVariantList& existing, QVariantList& incoming);
    static void removeDuplicateNames(const QVariantList& existing, QVariantList& incoming);
    static void freeVariantList(QVariantList& list);

    // SQL on an open connection, no transaction of its own.
    static int SqlEval(const QSqlDatabase& db, const QString& sql);
    // Table and column names are the caller's own constants; values are bound.
    static void SqlUpdateField(const QSqlDatabase& db, const QString& table, const QString& column,
                               const QString& value, const QString& keyColumn, const int& key);

    static void saveJson(const QString& path, const QJsonDocument& document);
    static void AddXmlJson(const QString& key, const QString& value, QJsonObject* json, QXmlStreamWriter* xml);
    static QString makeUrl(const QString& text);
    static QString getDomain(const QString& url);
    static QString fromHtmlEscaped(QString text);
    static bool utf8_check_is_valid(const std::wstring& text);
    static QString sizeToMB(qint64 size);
    // Total physical memory in MiB.
    static qint64 totalRAM();
};
