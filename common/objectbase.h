#pragma once
// Root of every stored object: identity, name, value, a list of values, a
// checked flag, a time stamp and an image kept as path, raw bytes and PNG Base64.
#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

class ObjectBase : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString id READ id WRITE setId NOTIFY idChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString timeStamp READ timeStamp WRITE setTimeStamp NOTIFY timeStampChanged)
    Q_PROPERTY(QString timeStampLocal READ timeStampLocal WRITE setTimeStampLocal NOTIFY timeStampChanged)
    Q_PROPERTY(QString value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(QString image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(QString imageBase64 READ imageBase64 WRITE setImageBase64 NOTIFY imageBase64Changed)
    Q_PROPERTY(QStringList values READ values WRITE setValues NOTIFY valuesChanged)
    Q_PROPERTY(bool checked READ checked WRITE setChecked NOTIFY checkedChanged)

public:
    explicit ObjectBase(QObject* parent = nullptr);
    ObjectBase(const QString& name, const QString& value, const QDateTime& timeStamp, const QString& image,
               QObject* parent);

    QString id() const { return m_id; }
    void setId(const QString& id);
    QString name() const { return m_name; }
    void setName(const QString& name);
    QString value() const { return m_value; }
    void setValue(const QString& value);
    QStringList values() const { return m_values; }
    void setValues(const QStringList& values);
    bool checked() const { return m_checked; }
    void setChecked(bool checked);

    QString timeStamp() const;
    QString timeStampLocal() const;
    // Property writers only: the time stamp changes through setTimeStampFromDateTime.
    void setTimeStamp(const QString&) {}
    void setTimeStampLocal(const QString&) {}
    void setTimeStampFromDateTime(const QDateTime& timeStamp);
    QDateTime timeStampDateTime() const { return m_timeStamp; }

    QString image() const { return m_image; }
    void setImage(const QString& image);
    QByteArray imageByteArray() const { return m_imageByteArray; }
    void setImageByteArray(const QByteArray& bytes);
    // Reads as a data URI, writes the bare Base64 text.
    QString imageBase64() const;
    void setImageBase64(const QString& base64);

    virtual QString crc() const;

    static QVariant find(const QVariantList& list, const QString& id);
    void resetId();
    QJsonObject Save() const;
    static QVariantList load(const QString& path);

signals:
    void checkedChanged();
    void idChanged();
    void nameChanged();
    void imageChanged();
    void timeStampChanged();
    void valuesChanged();
    void valueChanged();
    void imageBase64Changed();

protected:
    // For objects made from a stored row: takes the row's id, so no fresh
    // UUID is made only to be replaced at once.
    ObjectBase(QObject* parent, const QString& storedId);

private:
    QStringList m_values;
    QString m_id;
    QString m_value;
    QDateTime m_timeStamp;
    QString m_name;
    QString m_image;
    bool m_checked = false;
    QString m_imageBase64;
    QByteArray m_imageByteArray;
};
