#pragma once
// Names and statements of the table "AcquisitionMeta": one row per acquisition.
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class TableAcquisitionMeta
{
public:
    TableAcquisitionMeta();

    void Create(QSqlDatabase& db, void* unused = nullptr);
    // Creates the acquisition's row or, when it exists, sets its duration.
    void AddVideoDuration(const QString& acquisitionId, const unsigned int& duration, QSqlDatabase& db);
    unsigned int GetVideoDuration(const QString& acquisitionId, QSqlDatabase& db);
    // Updates the acquisition's row from the map, creating it when missing.
    void Add(const QMap<QString, QString>& map, QSqlDatabase& db);

    QString tableName;
    QString appVersion;
    QString appName;
    QString operatorName;
    QString creationTime;
    QString closureTime;
    QString duration;
    QString videoFileName;
    QString videoFolder;
    QString videoFileSize;
    QString videoDuration;
    QString videoSha2_256;
    QString videoLog;
    QString publicIp;
    QString country;
    QString proxyIp;
    QString dnsServer1;
    QString dnsServer2;
    QString pcapFilename;
    QString pcapFilesize;
    QString pcapSha2_256;
    QString tsharkVersion;
    QString tsharkExeSha2_256;
    QString sslKeysFile;
    QString sslKeysFileFolder;
    QString sslKeysFileSha2_256;
    QString acquisitionId;
    QString name;
    QString comment;
    QString userAgent;
    QString id;

private:
    QStringList updatedColumns() const;
    bool hasRow(const QString& acquisition, QSqlDatabase& db);
};
