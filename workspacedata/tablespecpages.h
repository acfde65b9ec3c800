#pragma once
// Special pages of visited domains: the published page-name list, the domains
// seen and the bodies fetched from each domain over HTTPS, with the pages of
// one domain offered to Qt Quick. A download pass replaces a domain's stored
// pages only when it fetched something, so going offline loses nothing.
#include <QList>
#include <QMap>
#include <QNetworkProxy>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

class QtDownload;
class WorkspaceDatabase;

class TableSpecPages : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading WRITE setIsLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QVariantList pages READ pages WRITE setPages NOTIFY pagesChanged)
    Q_PROPERTY(QString currentPage READ currentPage WRITE setCurrentPage NOTIFY currentPageChanged)
    Q_PROPERTY(QString currentContent READ currentContent WRITE setCurrentContent NOTIFY currentContentChanged)

public:
    static const QString ListFileName;
    static const qint64 MaxListBytes;

    explicit TableSpecPages(QObject* parent);
    ~TableSpecPages() override;

    // The listing step: offers the stored pages of the domain.
    void load(const QString& domain);

    bool isLoading() const { return m_isLoading; }
    void setIsLoading(const bool& loading);
    QVariantList pages() const { return m_pages; }
    void setPages(const QVariantList&) {}
    QString currentPage() const { return m_currentPage; }
    void setCurrentPage(const QString& name);
    QString currentContent() const { return m_currentContent; }
    void setCurrentContent(const QString& content);

    // True while the published page-name list is being fetched.
    bool listPending() const { return m_listPending; }
    // A domain that download passes accept: a plain host name.
    static bool isHostName(const QString& domain);
    // The route (proxy) and user agent of the workspace whose pages these are:
    // every download from here on goes out as that workspace does.
    void setRoute(const QNetworkProxy& route, const QString& userAgent);
    // Test hook: the HTTPS port of special-page downloads (0: the default).
    static void setHttpsPort(int port);

    const QString DBTable_Domains = QStringLiteral("Domains");
    const QString DBTable_SpecPages = QStringLiteral("SpecPages");
    const QString DBTable_DomainSpecPages = QStringLiteral("DomainSpecPages");
    const QString DBField_Content = QStringLiteral("Content");
    const QString DBField_DomainID = QStringLiteral("Domain_ID");
    const QString DBField_SpecPageID = QStringLiteral("SpecPage_ID");

public slots:
    void load(QString domain, bool download);

signals:
    void pagesChanged();
    void currentPageChanged();
    void currentContentChanged();
    void isLoadingChanged();

private:
    struct Pass;

    void fetchList();
    void listFetched(QtDownload* download);
    void startPass(const QString& domain);
    void downloadDone(const std::shared_ptr<Pass>& pass, QtDownload* download, int pageId);
    void finishPass(const std::shared_ptr<Pass>& pass);
    bool replaceDomain(const Pass& pass);
    int addDomain(const QString& domain);
    void freePages();
    void updateLoading();
    static bool isPlainPath(const QString& name);

    QVariantList m_pages;
    QString m_currentPage;
    QString m_currentContent;
    bool m_isLoading = false;
    WorkspaceDatabase* m_workspace = nullptr;
    QMap<QString, int> m_pageIds;
    QMap<QString, int> m_domainIds;

    bool m_listPending = false;
    QStringList m_deferredPasses; // download passes asked for while the list was on its way
    int m_activePasses = 0;
    QList<QPointer<QtDownload>> m_downloads;
    // The newest pass of each domain; an older one that ends later is ignored.
    QMap<QString, quint64> m_newestPass;
    quint64 m_passSerial = 0;
    QNetworkProxy m_route;
    QByteArray m_userAgent;
};
