/*
 * Keeps the common data of stored objects and signals changes to whoever is bound to the
 * properties. An image comes in through setImage as a path or through setImageByteArray as bytes;
 * both routes lead to setImageBase64, which holds the PNG text for display. The id is the key for
 * find() and the input of crc(), so changing it changes both. Save() and load() convert to and
 * from JSON, but Save() writes only name, value and id.
 */
#include "objectbase.h"
#include "logcommon.h"

#include "filesystemutil.h"
#include "hash.h"
#include "timestamp.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QUrl>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

ObjectBase::ObjectBase(QObject* parent)
    : QObject(parent)
    , m_id(QUuid::createUuid().toString(QUuid::WithBraces))
{
}

// Makes no UUID: the id stays empty, so find() cannot return such an object and resetId() leaves
// it alone until setId() is called.
ObjectBase::ObjectBase(const QString& name, const QString& value, const QDateTime& timeStamp, const QString& image,
                       QObject* parent)
    : QObject(parent)
    , m_value(value)
    , m_timeStamp(timeStamp)
    , m_name(name)
    , m_image(image)
{
}

ObjectBase::ObjectBase(QObject* parent, const QString& storedId)
    : QObject(parent)
    , m_id(storedId)
{
}

void ObjectBase::setId(const QString& id)
{
    if (m_id == id)
        return;
    m_id = id;
    emit idChanged();
}

void ObjectBase::setName(const QString& name)
{
    if (m_name == name)
        return;
    m_name = name;
    emit nameChanged();
}

void ObjectBase::setValue(const QString& value)
{
    if (m_value == value)
        return;
    m_value = value;
    emit valueChanged();
}

void ObjectBase::setValues(const QStringList& values)
{
    if (m_values == values)
        return;
    m_values = values;
    emit valuesChanged();
}

void ObjectBase::setChecked(bool checked)
{
    if (m_checked == checked)
        return;
    m_checked = checked;
    emit checkedChanged();
}

QString ObjectBase::timeStamp() const
{
    if (m_timeStamp.isNull())
        return QString();
    // A null time stamp was handled above as empty text, so the formatter gets only set values.
    return TimeStamp::ForGUI(m_timeStamp);
}

QString ObjectBase::timeStampLocal() const
{
    if (m_timeStamp.isNull())
        return QString();
    return TimeStamp::ForGUI(m_timeStamp.toLocalTime());
}

// Signals on every call, even for an equal time; both text properties share this one signal.
void ObjectBase::setTimeStampFromDateTime(const QDateTime& timeStamp)
{
    m_timeStamp = timeStamp;
    emit timeStampChanged();
}

void ObjectBase::setImage(const QString& image)
{
    // Compares with the stored path, not with the text given last time: "a/b.png" is kept as
    // "/a/b.png", so passing "a/b.png" again reads the file again.
    if (m_image == image)
        return;
    // A file address is decoded as one: "#", "?" and "%" belong to the name.
    if (image.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        m_image = QUrl(image).toLocalFile();
    else
        m_image = QLatin1Char('/') + image;
    // A path that names nothing (for instance our own data URI written back by
    // an editor), or a file that is no image, keeps the current image.
    if (QFile::exists(m_image)) {
        const QByteArray bytes = FileSystemUtil::readFile(m_image);
        // Empty content is let through and clears the picture. Content that does not decode is
        // stopped here, because setImageByteArray would clear the picture for it.
        if (bytes.isEmpty() || !QImage::fromData(bytes).isNull())
            setImageByteArray(bytes);
        else
            qCWarning(lcCommon).noquote() << "ObjectBase::setImage not an image, the current one is kept: " + m_image;
    }
    // The path has changed even when the picture was kept, so this is sent in both cases.
    emit imageChanged();
}

void ObjectBase::setImageByteArray(const QByteArray& bytes)
{
    // Only bytes that decode as an image are kept: they travel into the
    // database and the exports.
    m_imageByteArray.clear();
    QString base64;
    if (!bytes.isEmpty()) {
        const QImage decoded = QImage::fromData(bytes);
        if (!decoded.isNull()) {
            // The original bytes are kept as they came; only the display copy is re-encoded as
            // PNG.
            m_imageByteArray = bytes;
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            // Shown in full colour: a picture with a small palette (a one-bit
            // logo) would keep it, and scaled down it is dithered into a
            // checkerboard of the palette's colours.
            decoded.convertToFormat(decoded.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32)
                .save(&buffer, "PNG");
            base64 = QString::fromLatin1(png.toBase64());
        }
    }
    // Empty or undecodable bytes arrive here as empty text, which clears the displayed picture
    // along with the raw bytes.
    setImageBase64(base64);
}

QString ObjectBase::imageBase64() const
{
    if (m_imageBase64.isEmpty())
        return QString();
    return QStringLiteral("data:image/png;base64,") + m_imageBase64;
}

// Stores the text without decoding it and does not touch m_imageByteArray; use setImageByteArray
// to keep the two in step.
void ObjectBase::setImageBase64(const QString& base64)
{
    if (m_imageBase64 == base64)
        return;
    m_imageBase64 = base64;
    emit imageBase64Changed();
}

QString ObjectBase::crc() const
{
    return Hash::crc(m_id);
}

QVariant ObjectBase::find(const QVariantList& list, const QString& id)
{
    // An empty id stands for "none", so objects without an id are not matched with each other.
    if (id.isEmpty())
        return QVariant();
    for (const QVariant& entry : list) {
        const ObjectBase* object = entry.value<ObjectBase*>();
        // Entries holding another type convert to null and are skipped. With duplicate ids the
        // first entry wins.
        if (object && object->id() == id)
            return entry;
    }
    return QVariant();
}

void ObjectBase::resetId()
{
    // An object without an id stays without one.
    if (m_id.isEmpty())
        return;
    setId(QUuid::createUuid().toString(QUuid::WithBraces));
}

QJsonObject ObjectBase::Save() const
{
    QJsonObject object;
    object.insert(QStringLiteral("name"), m_name);
    object.insert(QStringLiteral("value"), m_value);
    object.insert(QStringLiteral("id"), m_id);
    return object;
}

// The objects have no parent and the list holds bare pointers, so the caller must see to their
// deletion. A file that is missing "data" or is not valid JSON gives an empty list.
QVariantList ObjectBase::load(const QString& path)
{
    QVariantList result;
    const QJsonDocument document = QJsonDocument::fromJson(FileSystemUtil::readFile(path));
    const QJsonArray data = document.object().value(QStringLiteral("data")).toArray();
    for (const QJsonValue& value : data) {
        const QJsonObject element = value.toObject();
        auto* object = new ObjectBase();
        object->setName(element.value(QStringLiteral("name")).toString());
        object->setValue(element.value(QStringLiteral("value")).toString());
        // A missing "image" gives empty text, equal to the initial path, so no file is read.
        object->setImage(element.value(QStringLiteral("image")).toString());
        // Replaces the UUID from the constructor, with empty text if the entry has no id.
        object->setId(element.value(QStringLiteral("id")).toString());
        result.append(QVariant::fromValue(object));
    }
    return result;
}
