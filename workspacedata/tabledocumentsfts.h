#pragma once
// Full-text index of the captured pages of a workspace (SQLite FTS5). Adding
// and searching run on the global thread pool; a search generation keeps an
// older search's rows out of a newer one's results. A search reads only the
// evidence ids and row ids of its hits; the texts of the hit shown are read
// when they are first asked for.
#include <QAtomicInt>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QStringListModel>

class WorkspaceDatabase;

class TableDocumentsFTS : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringListModel* currentContentHTMLModel READ currentContentHTMLModel WRITE setCurrentContentHTMLModel
                   NOTIFY currentContentHTMLModelChanged)
    Q_PROPERTY(QStringListModel* currentContentModel READ currentContentModel WRITE setCurrentContentModel NOTIFY
                   currentContentModelChanged)
    Q_PROPERTY(QStringList resultsIds READ resultsIds WRITE setResultsIds NOTIFY resultsIdsChanged)
    Q_PROPERTY(QString currentContent READ currentContent WRITE setCurrentContent NOTIFY currentContentChanged)
    Q_PROPERTY(
        QString currentContentHTML READ currentContentHTML WRITE setCurrentContentHTML NOTIFY currentContentHTMLChanged)
    Q_PROPERTY(QString currentId READ currentId WRITE setCurrentId NOTIFY currentIdChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool isLoading READ isLoading WRITE setIsLoading NOTIFY isLoadingChanged)

public:
    explicit TableDocumentsFTS(QObject* parent);

    // Starts a search for query on the pool.
    void search();

    QStringListModel* currentContentHTMLModel();
    void setCurrentContentHTMLModel(QStringListModel*) {}
    QStringListModel* currentContentModel();
    void setCurrentContentModel(QStringListModel*) {}
    QStringList resultsIds() const;
    void setResultsIds(const QStringList&) {}
    QString currentContent() const;
    void setCurrentContent(const QString&) { emit currentContentChanged(); }
    QString currentContentHTML() const;
    void setCurrentContentHTML(const QString&) { emit currentContentHTMLChanged(); }
    QString currentId() const { return m_currentId; }
    void setCurrentId(const QString& id);
    QString query() const { return m_query; }
    void setQuery(const QString& query);
    bool isLoading() const { return m_isLoading.loadAcquire() != 0; }
    void setIsLoading(bool loading);

    static QStringList splitStringToModel(const QString& text);

    const QString DBTable_Documents = QStringLiteral("Documents_FTS_0_1");
    const QString DBField_ContentHTML = QStringLiteral("ContentHTML");
    const QString DBField_Content = QStringLiteral("Content");
    const QString DBField_Source = QStringLiteral("Source");
    const QString DBField_EvidenceID = QStringLiteral("EvidenceID");

public slots:
    void add(QString html, QString text, QString url, QString eid);

signals:
    void resultsIdsChanged();
    void currentContentChanged();
    void currentContentHTMLChanged();
    void currentIdChanged();
    void isLoadingChanged();
    void currentContentModelChanged();
    void currentContentHTMLModelChanged();
    void queryChanged();

private:
    void runSearch(const QString& query, int generation);
    // The (html, text) of the current hit, read once per hit.
    QPair<QString, QString> currentResult() const;

    WorkspaceDatabase* m_workspace = nullptr;
    QStringListModel m_contentModel;
    QStringListModel m_htmlModel;
    QAtomicInt m_isLoading{0};
    QString m_currentId;
    QString m_query;
    mutable QMutex m_resultsLock;
    QMap<QString, qint64> m_results; // evidence id -> row id of its hit
    int m_generation = 0;            // guarded by m_resultsLock
    mutable qint64 m_shownRow = -1;  // the row whose texts are kept, guarded by m_resultsLock
    mutable QPair<QString, QString> m_shown;
};
