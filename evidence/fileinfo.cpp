/*
 * Builds the record of a file in one of two ways and writes it out as a JSON summary beside the
 * file. Given a QFileInfo, it measures and hashes the file on disk; given a path, it takes the
 * values recorded in the summary. createFileInfo() writes the block whose keys the path
 * constructor reads back, so a key changed in one place must be changed in the other. Both routes
 * start from the plain constructor, which creates the HashInfo and BlockChain children.
 */
#include "fileinfo.h"
#include "logevidence.h"

#include <QDebug>
#include <QJsonDocument>

#include "blockchain.h"
#include "filesystemutil.h"
#include "hashinfo.h"
#include "sessioninfo.h"
#include "timestamp.h"
#include "util.h"

// Appended to the whole file name, extension included: "a.zip" has its summary in
// "a.zip-summary.json".
QString FileInfo::SummarySuffix = QStringLiteral("-summary.json");

namespace {
// Some file systems keep no birth time; the last modification is the
// closest stand-in, so a summary never carries an undefined creation time.
QDateTime birthOf(const QFileInfo& file)
{
    QDateTime t = file.fileTime(QFileDevice::FileBirthTime);
    if (!t.isValid())
        t = file.fileTime(QFileDevice::FileModificationTime);
    return t.isValid() ? t.toUTC() : QDateTime();
}
} // namespace

FileInfo::FileInfo(QObject* parent)
    : QObject(parent)
    , m_hashInfo(new HashInfo(this))
    , m_blockChain(new BlockChain(this))
{
}

FileInfo::FileInfo(const QFileInfo& file, QObject* parent)
    : FileInfo(parent)
{
    // A missing file still gets its name and path, but size 0, no birth time and empty digests.
    m_size = file.exists() ? file.size() : 0;
    m_birthTimeUTC = file.exists() ? birthOf(file) : QDateTime();
    m_fileName = file.fileName();
    m_filePath = file.filePath();
    if (file.exists())
        m_hashInfo->load(file);
}

FileInfo::FileInfo(const QString& path, QObject* parent)
    : FileInfo(parent)
{
    const QString summaryPath = path + SummarySuffix;
    // Without a summary the record keeps its defaults, and the blockchain time stamps are not read
    // either.
    if (!QFileInfo::exists(summaryPath)) {
        qCCritical(lcEvidence).noquote() << "FileInfo::FileInfo COnstructor file not found " + summaryPath;
        return;
    }
    // Text that is not valid JSON yields an empty object, so the lookups below give empty strings
    // and zeros and do not fail.
    const QJsonObject root = QJsonDocument::fromJson(FileSystemUtil::readFile(summaryPath)).object();
    const QJsonObject info = root.value(QLatin1String("File information")).toObject();
    m_hashInfo->setMd5(info.value(QLatin1String("MD5 HASH")).toString());
    m_hashInfo->setSha2_256(info.value(QLatin1String("SHA2_256 HASH")).toString());
    m_hashInfo->setSha3_256(info.value(QLatin1String("SHA3_256 HASH")).toString());
    // createFileInfo() stores the size as text, so it is read as a string first; toLongLong()
    // keeps sizes beyond 2 GiB whole.
    setSize(info.value(QLatin1String("File Size (in bytes)")).toString().toLongLong());
    // The stamp is in milliseconds since 1970: "1000" becomes 00:00:01 UTC on the first day. The
    // readable "File Creation Date UTC" entry is not parsed.
    setBirthTimeUTC(QDateTime::fromMSecsSinceEpoch(
        info.value(QLatin1String("File Creation TimeStamp")).toString().toLongLong(), Qt::UTC));
    setFileName(info.value(QLatin1String("File Name")).toString());
    m_blockChain->fromRawFile(path);
}

// Takes its values from the argument and not from this object, so one method serves both the file
// and its report.
QJsonObject FileInfo::createFileInfo(const FileInfo& info) const
{
    QJsonObject o;
    Util::AddXmlJson(QStringLiteral("File Name"), info.fileName(), &o, nullptr);
    Util::AddXmlJson(QStringLiteral("File Size (in bytes)"), QString::number(info.size()), &o, nullptr);
    Util::AddXmlJson(QStringLiteral("File Creation Date UTC"), info.birthTimeUTCString(), &o, nullptr);
    Util::AddXmlJson(QStringLiteral("File Creation TimeStamp"),
                     info.birthTimeUTC().isValid() ? QString::number(info.birthTimeUTC().toMSecsSinceEpoch())
                                                   : QString(),
                     &o, nullptr);
    Util::AddXmlJson(QStringLiteral("MD5 HASH"), info.hashInfo()->md5(), &o, nullptr);
    Util::AddXmlJson(QStringLiteral("SHA2_256 HASH"), info.hashInfo()->sha2_256(), &o, nullptr);
    Util::AddXmlJson(QStringLiteral("SHA3_256 HASH"), info.hashInfo()->sha3_256(), &o, nullptr);
    return o;
}

QString FileInfo::saveSummaryJson(const QString& filePath, const QString& reportPath, SessionInfo* session,
                                  const bool& withWebInfo, const QString& url, const QString& domain)
{
    // filePath only decides where the summary goes; the values come from this object as it stands
    // now.
    const QString summaryPath = filePath + SummarySuffix;
    QJsonObject root;
    root.insert(QStringLiteral("File information"), createFileInfo(*this));
    if (!reportPath.isEmpty()) {
        // Constructing this record hashes the report at this moment, so the report must be
        // completely written before the call.
        const FileInfo report{QFileInfo(reportPath), nullptr};
        root.insert(QStringLiteral("Report information"), createFileInfo(report));
    }
    if (withWebInfo) {
        QJsonObject web;
        Util::AddXmlJson(QStringLiteral("URL"), url, &web, nullptr);
        Util::AddXmlJson(QStringLiteral("Domain"), domain, &web, nullptr);
        root.insert(QStringLiteral("Web Information"), web);
        QJsonObject caseInfo;
        // Without a session the case block is still written, with empty ids and a single space as
        // the maker, the same text that an empty name and surname would give.
        Util::AddXmlJson(QStringLiteral("Evidence ID"), session ? session->evidenceId() : QString(), &caseInfo,
                         nullptr);
        Util::AddXmlJson(QStringLiteral("Acquisition ID"), session ? session->acquisitionId() : QString(), &caseInfo,
                         nullptr);
        Util::AddXmlJson(QStringLiteral("Case ID"), session ? session->caseId() : QString(), &caseInfo, nullptr);
        Util::AddXmlJson(QStringLiteral("Evidence made by"),
                         session ? session->userName() + QLatin1Char(' ') + session->userSurname()
                                 : QStringLiteral(" "),
                         &caseInfo, nullptr);
        root.insert(QStringLiteral("Case Information"), caseInfo);
    } else {
        // Without web info an empty "Contains" object takes the place of the two blocks above.
        root.insert(QStringLiteral("Contains"), QJsonObject());
    }

    // The summary is the integrity record of the file: never leave it half written.
    if (!FileSystemUtil::writeWhole(summaryPath, QJsonDocument(root).toJson(QJsonDocument::Indented)))
        qCCritical(lcEvidence).noquote() << "FileInfo::saveSummaryJson cannot write " + summaryPath;
    return summaryPath;
}

// The HashInfo made in the constructor stays for the life of the record; a write through the
// property is only logged.
void FileInfo::setHashInfo(HashInfo*)
{
    qCCritical(lcEvidence) << "FileInfo::setHashInfo is implemented";
}

void FileInfo::setBlockChain(BlockChain*)
{
    qCCritical(lcEvidence) << "FileInfo::setBlockChain is implemented";
}

void FileInfo::setFileName(const QString& value)
{
    if (m_fileName == value)
        return;
    m_fileName = value;
    emit fileNameChanged();
}

void FileInfo::setFilePath(const QString& value)
{
    if (m_filePath == value)
        return;
    m_filePath = value;
    // The name follows the path, so "/a/b.zip" sets "b.zip". This comes before filePathChanged, so
    // its handlers see both new values.
    setFileName(QFileInfo(value).fileName());
    emit filePathChanged();
}

void FileInfo::setSize(const qint64& value)
{
    // Signals even when the value is unchanged, unlike the name and path setters.
    m_size = value;
    emit sizeChanged();
}

void FileInfo::setBirthTimeUTC(const QDateTime& value)
{
    m_birthTimeUTC = value;
    // The text is the form declared as a property, so its signal announces a change of the time
    // itself.
    emit birthTimeUTCStringChanged();
}

QString FileInfo::birthTimeUTCString() const
{
    return TimeStamp::ForGUIUTC(m_birthTimeUTC);
}
