/*
 * Holds the fields of one evidence record in memory and fetches its picture from the database when
 * it is first asked for. image() and imageBase64() both go through loadImage(), which finds an
 * open connection, selects the row by m_rowId and passes the bytes on through setImageByteArray()
 * to setImage(). setImage() keeps the picture and its base64 text in step and signals both. For
 * the load to find its row, setRowId() must come before the first read, along with setDatabase()
 * or a parent Acquisition.
 */
#include "evidence.h"
#include "propertysetter.h"
#include "logevidence.h"

#include <QBuffer>
#include <QDebug>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "acquisition.h"
#include "acquisitiondatabase.h"
#include "tableevidence.h"
#include "timestamp.h"

QString Evidence::Prefix = QStringLiteral("E-");

Evidence::Evidence(QObject* parent)
    : QObject(parent)
    , m_uid(TimeStamp::ForFileName(Prefix))
{
}

ZARVO_PROPERTY_SETTER(Evidence, QString, setUid, m_uid, uidChanged)
ZARVO_PROPERTY_SETTER(Evidence, QString, setDomain, m_domain, domainChanged)
ZARVO_PROPERTY_SETTER(Evidence, QString, setURL, m_url, urlChanged)
ZARVO_PROPERTY_SETTER(Evidence, QString, setURL2, m_url2, url2Changed)
ZARVO_PROPERTY_SETTER(Evidence, QString, setUA, m_ua, uaChanged)
ZARVO_PROPERTY_SETTER(Evidence, QString, setUA2, m_ua2, ua2Changed)
ZARVO_PROPERTY_SETTER(Evidence, QString, setFileName, m_fileName, fileNameChanged)
ZARVO_PROPERTY_SETTER(Evidence, QString, setFilePath, m_filePath, filePathChanged)
ZARVO_PROPERTY_SETTER(Evidence, QString, setType, m_type, typeChanged)
ZARVO_PROPERTY_SETTER(Evidence, QString, setParentType, m_parentType, parentTypeChanged)
ZARVO_PROPERTY_SETTER(Evidence, QString, setDescription, m_description, descriptionChanged)

QString Evidence::timeStampString() const
{
    return TimeStamp::ForGrid(m_timeStamp);
}

void Evidence::setTimeStamp(const QDateTime& value)
{
    if (m_timeStamp == value)
        return;
    m_timeStamp = value;
    emit timeStampChanged();
}

QImage Evidence::image()
{
    loadImage();
    return m_image;
}

QString Evidence::imageBase64()
{
    loadImage();
    return m_imageBase64;
}

void Evidence::setImage(const QImage& value)
{
    m_image = value;
    QString base64;
    // A null picture leaves the text empty, so clearing the image clears its base64 form too.
    if (!value.isNull()) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        value.save(&buffer, "PNG");
        base64 = QString::fromLatin1(bytes.toBase64());
    }
    // The text is stored before imageChanged goes out, so a handler of that signal finds picture
    // and text matching.
    setImageBase64(base64);
    emit imageChanged();
}

void Evidence::setImageBase64(const QString& value)
{
    m_imageBase64 = value;
    emit imageBase64Changed();
}

void Evidence::setImageByteArray(const QByteArray& bytes)
{
    // Bytes that cannot be decoded give a null QImage, which setImage() turns into an empty text.
    setImage(QImage::fromData(bytes));
}

void Evidence::setArchive(FileInfo* value)
{
    m_archive = value;
    emit archiveChanged();
}

void Evidence::setSummary(FileInfo* value)
{
    m_summary = value;
    emit summaryChanged();
}

void Evidence::setDatabase(QSqlDatabase* db)
{
    m_connectionName = db ? db->connectionName() : QString();
}

void Evidence::loadImage()
{
    if (m_imageLoaded)
        return;
    // Set before the work starts, so one attempt is made per object, and a handler of imageChanged
    // that calls image() does not start a second query.
    m_imageLoaded = true;
    // An evidence made outside a database read has nothing to load. When the
    // connection it was read through has gone, its acquisition's current one
    // holds the same file.
    QSqlDatabase db;
    // The false keeps QSqlDatabase from opening a closed connection here; the isOpen() test below
    // then decides whether the fallback is needed.
    if (!m_connectionName.isEmpty() && QSqlDatabase::contains(m_connectionName))
        db = QSqlDatabase::database(m_connectionName, false);
    if (!db.isOpen()) {
        auto* acquisition = qobject_cast<Acquisition*>(parent());
        if (!acquisition || !acquisition->database())
            return;
        db = acquisition->database()->connection();
    }
    if (!db.isOpen())
        return;
    const TableEvidence names;
    // Table and column names cannot be bound as values, so they are built into the text; only the
    // row id is bound.
    const QString sql = QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(names.tableName, names.id);
    QSqlQuery query(db);
    query.prepare(sql);
    query.addBindValue(m_rowId);
    if (!query.exec()) {
        qCCritical(lcEvidence).noquote() << " Evidence::loadImage " << query.lastError().text() << sql;
        return;
    }
    if (query.next())
        setImageByteArray(query.value(names.image).toByteArray());
}
