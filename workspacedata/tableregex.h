#pragma once
// The regex match store of a workspace: the regexes enabled in the settings
// database, the pages matched against them and every match, with counts and
// lists for the current tab; page matching and the Base64 collection run on
// the global thread pool, and no task there waits on another.
#include "enums.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

class RegexEntry;
class WorkspaceDatabase;
class ZarvoDatabase;

class TableRegex : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int regexID READ regexID WRITE setRegexID NOTIFY regexIDChanged)
    Q_PROPERTY(bool isLoading READ isLoading WRITE setIsLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(int matchesCount READ matchesCount WRITE setMatchesCount NOTIFY matchesCountChanged)
    Q_PROPERTY(QVariantList matches READ matches WRITE setMatches NOTIFY matchesChanged)
    Q_PROPERTY(QVariantList regexEntries READ regexEntries WRITE setRegexEntries NOTIFY regexEntriesChanged)
    Q_PROPERTY(QString comments READ comments WRITE setComments NOTIFY commentsChanged)
    Q_PROPERTY(QString base64 READ base64 WRITE setBase64 NOTIFY base64Changed)

public:
    using Snapshot = QList<QPair<int, QString>>;      // (regex id, pattern)
    using Spans = QList<QPair<qsizetype, qsizetype>>; // (offset, length) of each match

    TableRegex(ZarvoDatabase* settings, QObject* parent);

    void ReInit();
    void loadMaches();
    QString comments();
    void clear(const Enums::RegexTypes& type);

    // Matches (Common, Comments) or scans (Base64) one page; returns when done.
    void AddPage(const QString& url, const QString& source, const QString& resourceUid, const QString& tabUid,
                 const Enums::RegexTypes& type);
    void collectBase64(const QString& text);
    // The Base64 report of one text (pure; used by collectBase64).
    static QString base64Report(const QString& text);

    int regexID() const { return m_regexID; }
    void setRegexID(const int& id);
    bool isLoading() const { return m_isLoading; }
    void setIsLoading(const bool& loading);
    int matchesCount() const { return m_matchesCount; }
    void setMatchesCount(const int& count);
    QVariantList matches() const { return m_matches; }
    void setMatches(const QVariantList&) {}
    QVariantList regexEntries() const { return m_regexEntries; }
    void setRegexEntries(const QVariantList&) {}
    void setComments(const QString&) {}
    QString base64() const { return m_base64; }
    void setBase64(const QString& text);

    RegexEntry* commentEntry() const { return m_commentEntry; }

    const QString CommentRegexName = QStringLiteral("Movan-Comments");
    const QString CommentRegexPattern = QStringLiteral("<!--(?!-?>)(?!.--!>)(?!.<!--(?!>)).*?(?<!<!-)-->");
    const QString DBTable_Regex = QStringLiteral("Regex");
    const QString DBTable_RegexMatch = QStringLiteral("Regex_Match");
    const QString DBTable_RegexSource = QStringLiteral("Regex_Source");
    const QString DBField_Match = QStringLiteral("Match");
    const QString DBField_Source = QStringLiteral("Source");
    const QString DBField_TimeStamp = QStringLiteral("TimeStamp");
    const QString DBField_RegexID = QStringLiteral("Regex_ID");
    const QString DBField_PageID = QStringLiteral("Page_ID");
    const QString DBField_Regex = QStringLiteral("Regex");
    const QString DBField_Enabled = QStringLiteral("Enabled");
    const QString DBField_Url = QStringLiteral("Url");

public slots:
    void setResource(QString rid);
    void setTab(QString tid);

signals:
    void regexIDChanged();
    void matchesChanged();
    void commentsChanged();
    void base64Changed();
    void matchesCountChanged();
    void regexEntriesChanged();
    void isLoadingChanged();

private:
    void loadRegexes(QSqlDatabase& db, const QString& table, const QString& nameColumn, const QString& patternColumn,
                     const QString& idColumn);
    QSqlQuery createQuery(const int& regexId);
    // Every expression of the snapshot over the text, in snapshot order, on
    // the global pool; the caller waits for the results.
    static QFuture<Spans> matchAll(const Snapshot& snapshot, const QString& text);
    void storePage(const QString& url, const QString& source, const QString& resourceUid, const QString& tabUid,
                   const Snapshot& snapshot, const QList<Spans>& found);
    // Stores the matches of one regex: full batches through batch (a
    // statement of MatchBatchRows rows), the rest through insert (one row).
    void addRegex(QSqlQuery& insert, QSqlQuery& batch, const Spans& spans, const int& regexId, const QString& text,
                  const int& pageId);
    static constexpr int MatchBatchRows = 100;
    void freeMatches();
    void freeEntries();

    ZarvoDatabase* m_settings = nullptr;
    QString m_resource;
    QString m_tab;
    int m_matchesCount = 0;
    QVariantList m_matches;
    RegexEntry* m_commentEntry = nullptr;
    int m_regexID = -1;
    QVariantList m_regexEntries;
    WorkspaceDatabase* m_workspace = nullptr;
    bool m_isLoading = false;
    QString m_base64;
};
