/*
 * Gathers stateless helpers, most of them for QVariantLists whose entries hold object pointers.
 * Searches compare ids exactly and names without regard to case, and they skip entries without a
 * fitting object. The lists share their objects instead of copying them, so the functions that
 * delete, freeVariantList and removeDuplicateNames, need the list to be the owner. The rest runs
 * small SQL statements, writes JSON and XML values, and converts URLs, escaped text, sizes and
 * memory figures.
 */
#include "util.h"
#include "logcommon.h"

#include "browserinstancebase.h"
#include "filesystemutil.h"
#include "objectbase.h"
#include "resource.h"
#include "workspacebase.h"

#include <QDebug>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QXmlStreamWriter>
#include <algorithm>
#include <sys/sysinfo.h>

// Gives the first match or -1. An empty id is not special here: it matches the first object whose
// own id is empty.
int Util::findIndexById(const QString& id, const QVariantList& list)
{
    for (int i = 0; i < list.size(); ++i) {
        const ObjectBase* object = list.at(i).value<ObjectBase*>();
        if (object && object->id() == id)
            return i;
    }
    return -1;
}

ObjectBase* Util::findObjectById(const QString& id, const QVariantList& list)
{
    const int index = findIndexById(id, list);
    return index < 0 ? nullptr : list.at(index).value<ObjectBase*>();
}

// Makes two passes over the workspaces: first those whose list is in memory, then those still
// pending, where asking for resources() runs the loader. With readListsOnly the second pass is
// left out, so a null result may then just mean that the id sits in an unread list.
Resource* Util::findResourceById(const QString& id, const QVariantList& workspaces, bool readListsOnly)
{
    // The "Ungrouped" heading of a workspace has an empty id, so an empty id would find a heading.
    if (id.isEmpty())
        return nullptr;
    // The lists read already first: an id from the interface is nearly
    // always in one of them, and the others are read only when it is not.
    for (const bool unread : {false, true}) {
        if (unread && readListsOnly)
            break;
        for (const QVariant& entry : workspaces) {
            const WorkspaceBase* workspace = entry.value<WorkspaceBase*>();
            if (!workspace || workspace->resourcesPending() != unread)
                continue;
            // The first object with this id ends the search, even if it is no Resource and the
            // result is therefore null.
            if (ObjectBase* object = findObjectById(id, workspace->resources()))
                return qobject_cast<Resource*>(object);
        }
    }
    return nullptr;
}

// An object that is itself in the list counts as its own duplicate here; hasDuplicateObject is the
// one that looks at ids.
ObjectBase* Util::hasDuplicate(const QVariantList& list, const QString& name)
{
    const QString lowered = name.toLower();
    for (const QVariant& entry : list) {
        ObjectBase* object = entry.value<ObjectBase*>();
        if (object && object->name().toLower() == lowered)
            return object;
    }
    return nullptr;
}

// A resource clashes only with its own kind: a group "News" and a plain resource "news" may stand
// side by side, two groups of that name may not.
ObjectBase* Util::hasDuplicateObject(const QVariantList& list, const QVariant& object)
{
    const ObjectBase* target = object.value<ObjectBase*>();
    if (!target)
        return nullptr;
    const Resource* targetResource = qobject_cast<const Resource*>(target);
    const bool targetIsGroup = targetResource && targetResource->isGroup();
    const QString id = target->id();
    const QString lowered = target->name().toLower();
    for (const QVariant& entry : list) {
        ObjectBase* candidate = entry.value<ObjectBase*>();
        if (!candidate)
            continue;
        if (const Resource* resource = qobject_cast<const Resource*>(candidate)) {
            // The same id means the target itself, or another copy of it, which is no clash.
            if (resource->id() == id)
                continue;
            if (resource->name().toLower() == lowered && resource->isGroup() == targetIsGroup)
                return candidate;
        } else {
            if (candidate->id().isEmpty())
                continue;
            if (candidate->name().toLower() == lowered)
                return candidate;
        }
    }
    return nullptr;
}

// True as soon as one name of a occurs in b; repeats within a alone do not count.
bool Util::hasVariantListDuplicateNames(const QVariantList& a, const QVariantList& b)
{
    for (const QVariant& entry : a) {
        const ObjectBase* object = entry.value<ObjectBase*>();
        if (object && hasDuplicate(b, object->name()))
            return true;
    }
    return false;
}

void Util::sortVariantListByName(QVariantList& list)
{
    // Entries without an object go to the end, and two of them count as equal, which keeps the
    // ordering consistent as std::sort requires. Equal names may end up in either order.
    std::sort(list.begin(), list.end(), [](const QVariant& a, const QVariant& b) {
        const ObjectBase* left = a.value<ObjectBase*>();
        const ObjectBase* right = b.value<ObjectBase*>();
        if (!left || !right)
            return left != nullptr && right == nullptr;
        return QString::compare(left->name(), right->name(), Qt::CaseInsensitive) < 0;
    });
}

void Util::sortVariantListByRating(QVariantList& list)
{
    // Each rating is read once, not twice per comparison; the same sort on
    // the same keys leaves equal ratings in the order they had before.
    QVector<QPair<int, QVariant>> keyed;
    keyed.reserve(list.size());
    for (const QVariant& entry : qAsConst(list)) {
        // An entry that is no browser instance gets 0 and sorts among the unrated ones.
        const BrowserInstanceBase* instance = qobject_cast<BrowserInstanceBase*>(entry.value<QObject*>());
        keyed.append({instance ? instance->rating() : 0, entry});
    }
    std::sort(keyed.begin(), keyed.end(),
              [](const QPair<int, QVariant>& a, const QPair<int, QVariant>& b) { return a.first > b.first; });
    for (int i = 0; i < keyed.size(); ++i)
        list[i] = keyed.at(i).second;
}

// Compares pointers, not ids or contents: a reloaded copy of the same object makes the lists
// differ.
bool Util::sameObjects(const QVariantList& a, const QVariantList& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (a.at(i).value<QObject*>() != b.at(i).value<QObject*>())
            return false;
    return true;
}

// Only the pointers are copied, so afterwards both lists name the same objects and only one of
// them may free these.
void Util::joinVariantLists(QVariantList& list, const QVariantList& other)
{
    list.append(other);
}

namespace {
// The lower-case names of a list, for look-ups that stay linear on long lists.
QSet<QString> loweredNames(const QVariantList& list)
{
    QSet<QString> names;
    names.reserve(list.size());
    for (const QVariant& entry : list)
        if (const ObjectBase* object = entry.value<ObjectBase*>())
            names.insert(object->name().toLower());
    return names;
}
} // namespace

// Incoming objects are renamed in place; existing ones are left alone. With "News" existing and
// "News", "news", "News (1)" incoming, the first tries "News (1)", which is taken, and becomes
// "News (2)"; the second goes on at 3 and becomes "news (3)"; "News (1)" clashes with no existing
// name and stays.
void Util::renameDuplicateNames(const QVariantList& existing, QVariantList& incoming)
{
    const QSet<QString> existingNames = loweredNames(existing);
    // A new name is free of the existing names and of those the incoming
    // objects have or were just given.
    QSet<QString> taken = existingNames + loweredNames(incoming);
    // Where the search for each base name goes on: twins do not retry the
    // numbers already given.
    QHash<QString, int> next;
    for (const QVariant& entry : qAsConst(incoming)) {
        ObjectBase* object = entry.value<ObjectBase*>();
        // Twins among the incoming objects are left as they are unless an existing object has that
        // name too.
        if (!object || !existingNames.contains(object->name().toLower()))
            continue;
        const QString base = object->name();
        // A reference into the hash, so each increment below is remembered for the next twin; a
        // new key starts at 0 and the first number tried is 1.
        int& n = next[base.toLower()];
        for (;;) {
            const QString candidate = QStringLiteral("%1 (%2)").arg(base).arg(++n);
            const QString lowered = candidate.toLower();
            if (!taken.contains(lowered)) {
                taken.insert(lowered);
                object->setName(candidate);
                break;
            }
        }
    }
}

// Deletes the incoming objects whose name exists already, so pointers to them held elsewhere
// become invalid. Entries without an object are kept.
void Util::removeDuplicateNames(const QVariantList& existing, QVariantList& incoming)
{
    const QSet<QString> existingNames = loweredNames(existing);
    QVariantList kept;
    QVariantList dropped;
    for (const QVariant& entry : qAsConst(incoming)) {
        const ObjectBase* object = entry.value<ObjectBase*>();
        if (object && existingNames.contains(object->name().toLower()))
            dropped.append(entry);
        else
            kept.append(entry);
    }
    // Assigned before the deletion, so the caller's list does not hold freed pointers at any time.
    incoming = kept;
    freeVariantList(dropped);
}

void Util::freeVariantList(QVariantList& list)
{
    // The caller's list is emptied first: code reached from a destructor finds it empty and not
    // full of half-deleted objects. An object must be listed only once, or it is deleted twice.
    QVariantList entries;
    entries.swap(list);
    for (const QVariant& entry : qAsConst(entries))
        delete entry.value<QObject*>();
}

// Gives the first column of the first row as a number. A failed statement, no row and SQL NULL all
// give 0, just like a real 0.
int Util::SqlEval(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql) || !query.next())
        return 0;
    return query.value(0).toInt();
}

void Util::SqlUpdateField(const QSqlDatabase& db, const QString& table, const QString& column, const QString& value,
                          const QString& keyColumn, const int& key)
{
    QSqlQuery query(db);
    // Placeholders cannot stand for identifiers, so the names go into the text itself. The two
    // values must be bound in the order of the question marks.
    query.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(table, column, keyColumn));
    query.addBindValue(value);
    query.addBindValue(key);
    if (!query.exec())
        qCCritical(lcCommon) << query.lastError().text();
}

void Util::saveJson(const QString& path, const QJsonDocument& document)
{
    // Replaced only once complete: a failed write never leaves half a file.
    if (!FileSystemUtil::writeWhole(path, document.toJson(QJsonDocument::Indented)))
        qCWarning(lcCommon) << "Util::saveJson cannot write" << path;
}

// Either target may be null. A repeated key replaces the value in the JSON object but adds another
// element to the XML.
void Util::AddXmlJson(const QString& key, const QString& value, QJsonObject* json, QXmlStreamWriter* xml)
{
    if (xml)
        xml->writeTextElement(key, value);
    if (json)
        json->insert(key, value);
}

QString Util::makeUrl(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (text.contains(QStringLiteral("://")))
        return trimmed;
    return QStringLiteral("https://") + trimmed;
}

// Without a scheme the text is parsed as a path: "example.com/a" gives an empty host, so pass such
// text through makeUrl first.
QString Util::getDomain(const QString& url)
{
    return QUrl(url, QUrl::TolerantMode).host(QUrl::FullyDecoded);
}

QString Util::fromHtmlEscaped(QString text)
{
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""), Qt::CaseInsensitive);
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"), Qt::CaseInsensitive);
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"), Qt::CaseInsensitive);
    // The ampersand must come last: "&amp;lt;" then gives "&lt;", whereas replacing it first would
    // unescape the text twice and give "<".
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"), Qt::CaseInsensitive);
    return text;
}

// Each wide character stands for one byte, and only its low 8 bits are looked at. The lead byte
// sets how many continuation bytes must follow: E2 82 AC asks for two, and both fit the 10xxxxxx
// pattern. Text that ends inside a sequence fails; empty text passes.
bool Util::utf8_check_is_valid(const std::wstring& text)
{
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        const unsigned c = unsigned(text[i]) & 0xFFu;
        int continuation = 0;
        if (c < 0x80)
            continuation = 0;
        else if ((c & 0xE0) == 0xC0)
            continuation = 1;
        else if (c == 0xED && i + 1 < n && ((unsigned(text[i + 1]) & 0xFFu) & 0xA0) == 0xA0)
            return false;
        else if ((c & 0xF0) == 0xE0)
            continuation = 2;
        else if ((c & 0xF8) == 0xF0)
            continuation = 3;
        else
            return false;
        for (int k = 0; k < continuation; ++k) {
            ++i;
            if (i >= n)
                return false;
            if (((unsigned(text[i]) & 0xFFu) & 0xC0) != 0x80)
                return false;
        }
    }
    return true;
}

// Counts in decimal megabytes, so 1500000 gives "1.50 MB"; totalRAM counts in units of 1048576
// bytes.
QString Util::sizeToMB(qint64 size)
{
    return QString::number(double(size) / 1000000.0, 'f', 2) + QStringLiteral(" MB");
}

qint64 Util::totalRAM()
{
    struct sysinfo info
    {};
    if (sysinfo(&info) != 0)
        return 0;
    // The kernel counts memory in blocks of mem_unit bytes. Both factors are widened first so that
    // the product cannot overflow 32 bits: 2097152 blocks of 4096 bytes give 8192.
    return qint64((quint64(info.totalram) * quint64(info.mem_unit)) >> 20);
}
