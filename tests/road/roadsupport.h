#pragma once
// What the road test runs around the program: an X server of its own (and a
// window manager on it), a SOCKS proxy on loopback, a page server whose pages
// are one flat colour each, and reading the program's log and stored rows.
#include "contrast.h"
#include "standinhttpserver.h"

#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTcpServer>
#include <QtTest>
#include <algorithm>
#include <memory>

#include <csignal>
#include <sys/prctl.h>

namespace Road {

// Helpers of the test end with it, also when it dies: the X server takes
// the program and its browsers with it.
inline void endWithParent(QProcess& p)
{
    p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

// Ends a helper that may still run, asked to end first unless `gently` is
// false, killed when it does not; then lets go of it.
inline void stopProcess(std::unique_ptr<QProcess>& p, bool gently = true)
{
    if (p && p->state() != QProcess::NotRunning) {
        if (gently)
            p->terminate();
        if (!gently || !p->waitForFinished(5000)) {
            p->kill();
            p->waitForFinished(5000);
        }
    }
    p.reset();
}

// Xvfb picks a free display itself and writes its number to our pipe.
class XServer
{
public:
    ~XServer() { stop(); }

    bool start(const QSize& size)
    {
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::SeparateChannels);
        endWithParent(*m_process);
        m_process->start(QStringLiteral("Xvfb"),
                         {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                          QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()),
                          QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!m_process->waitForStarted(10000))
            return false;
        QByteArray out;
        QElapsedTimer t;
        t.start();
        while (!out.contains('\n') && t.elapsed() < 15000 && m_process->state() == QProcess::Running) {
            m_process->waitForReadyRead(200);
            out += m_process->readAllStandardOutput();
        }
        const QByteArray number = out.trimmed();
        if (number.isEmpty())
            return false;
        m_display = QStringLiteral(":") + QString::fromLatin1(number);
        return true;
    }

    void stop()
    {
        stopWindowManager();
        stopProcess(m_process);
    }

    bool startWindowManager(const QString& logPath)
    {
        m_wm = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        m_wm->setProcessEnvironment(env);
        endWithParent(*m_wm);
        m_wm->setStandardOutputFile(logPath);
        m_wm->setStandardErrorFile(logPath, QIODevice::Append);
        m_wm->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        return m_wm->waitForStarted(10000);
    }

    void stopWindowManager() { stopProcess(m_wm); }

    bool hasWindowManager() const { return m_wm && m_wm->state() == QProcess::Running; }
    QString display() const { return m_display; }

private:
    std::unique_ptr<QProcess> m_process;
    std::unique_ptr<QProcess> m_wm;
    QString m_display;
};

inline quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// microsocks on a free loopback port; its log names every connection it made.
class SocksProxy
{
public:
    ~SocksProxy() { stop(); }
    bool start(const QString& logPath)
    {
        m_port = freePort();
        m_process = std::make_unique<QProcess>();
        endWithParent(*m_process);
        m_process->setStandardOutputFile(logPath);
        m_process->setStandardErrorFile(logPath, QIODevice::Append);
        m_process->start(QStringLiteral("microsocks"), {QStringLiteral("-i"), QStringLiteral("127.0.0.1"),
                                                        QStringLiteral("-p"), QString::number(m_port)});
        if (!m_process->waitForStarted(5000))
            return false;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 5000) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, m_port);
            if (s.waitForConnected(200))
                return true;
            QTest::qWait(50);
        }
        return false;
    }
    // It holds nothing to write out: killed outright.
    void stop() { stopProcess(m_process, false); }
    quint16 port() const { return m_port; }

private:
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
};

// Pages of one flat colour: /page/rrggbb. A grab of a pane tells which page
// it shows.
inline StandInResponse colourPage(const StandInRequest& r)
{
    const QString colour = r.path.section(QLatin1Char('/'), -1);
    return StandInResponse::bytes(QStringLiteral("<!doctype html><html><head><title>%1</title></head>"
                                                 "<body style=\"margin:0;background:#%1\"></body></html>")
                                      .arg(colour)
                                      .toUtf8(),
                                  "text/html");
}

// Runs fn on a read-only connection to a settings database, closed after.
inline void readDatabase(const QString& dbPath, const std::function<void(QSqlQuery&)>& fn)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("road-read"));
        db.setDatabaseName(dbPath);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            fn(q);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("road-read"));
}

// Rows of one table of a settings database, each as "col=value|col=value",
// sorted; binary columns as their length.
inline QStringList tableRows(const QString& dbPath, const QString& table, const QStringList& skip = {})
{
    QStringList rows;
    readDatabase(dbPath, [&](QSqlQuery& q) {
        if (!q.exec(QStringLiteral("SELECT * FROM \"%1\"").arg(table)))
            return;
        while (q.next()) {
            QStringList fields;
            const QSqlRecord rec = q.record();
            for (int i = 0; i < rec.count(); ++i) {
                if (skip.contains(rec.fieldName(i)))
                    continue;
                const QVariant v = q.value(i);
                const QString text = v.typeId() == QMetaType::QByteArray
                                         ? QStringLiteral("<%1 bytes>").arg(v.toByteArray().size())
                                         : v.toString();
                fields << rec.fieldName(i) + "=" + text;
            }
            rows << fields.join(QLatin1Char('|'));
        }
    });
    rows.sort();
    return rows;
}

inline QString query1(const QString& dbPath, const QString& sql)
{
    QString out;
    readDatabase(dbPath, [&](QSqlQuery& q) {
        if (q.exec(sql) && q.next())
            out = q.value(0).toString();
    });
    return out;
}

// Share of the pixels of an area within `tolerance` of a colour.
inline double share(const QImage& image, const QRect& area, const QColor& colour, int tolerance = 24)
{
    const QRect r = area.intersected(image.rect());
    if (r.isEmpty())
        return 0;
    qint64 hits = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) <= tolerance && qAbs(c.green() - colour.green()) <= tolerance
                && qAbs(c.blue() - colour.blue()) <= tolerance)
                ++hits;
        }
    return double(hits) / double(r.width() * r.height());
}

using colours::contrast;

// A box of text in a picture: the box is its most common colour, the text
// the colour farthest from it among those that cover a few pixels. Gives the
// contrast of the two.
inline double textContrast(const QImage& image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) & 0xffffff];
    QRgb box = 0;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            box = it.key();
        }
    double best = 1.0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() >= 6)
            best = qMax(best, contrast(QColor(box), QColor(it.key())));
    return best;
}

// Lines of text in a box: bands of rows that hold pixels far from the box's
// colour (its top-left pixel), at least two rows high.
inline int textLines(const QImage& image)
{
    const QColor box = image.pixelColor(0, 0);
    int lines = 0, run = 0;
    for (int y = 0; y <= image.height(); ++y) {
        bool ink = false;
        for (int x = 0; y < image.height() && x < image.width() && !ink; ++x)
            ink = contrast(box, image.pixelColor(x, y)) > 2.0;
        if (ink) {
            ++run;
            continue;
        }
        lines += run >= 2;
        run = 0;
    }
    return lines;
}

// Where two pictures of one area differ, as a rectangle in the area.
inline QRect difference(const QImage& a, const QImage& b)
{
    QRect out;
    for (int y = 0; y < qMin(a.height(), b.height()); ++y)
        for (int x = 0; x < qMin(a.width(), b.width()); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                out |= QRect(x, y, 1, 1);
    return out;
}

} // namespace Road
