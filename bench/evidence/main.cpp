// Figures for the evidence store's heavy work, each against the same work
// done directly in the same run:
//   hash     file record of a 1 GiB file vs "openssl dgst" of each digest alone
//   pack     zipping a 1 GiB acquisition folder vs "zip -r"
//   report   the PDF report of 250, 500 and 1000 evidences vs the same texts
//            and pictures drawn with QPdfWriter directly
//   finalize archiving and finalising 1 GiB in 200 files vs zipping the
//            folder and hashing the archive directly
// Usage: bench_evidence [hash] [pack] [report] [finalize] [--mib N]
// Temporary files go under /tmp and are removed afterwards.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "acquisition.h"
#include "evidence.h"
#include "fileinfo.h"
#include "hashinfo.h"
#include "quazipwrapper.h"
#include "report.h"
#include "sessioninfo.h"
#include "standinhttpserver.h"
#include "storage.h"
#include "systemvars.h"

namespace {
// Shared by every part below. It is buffered, so a line shows only at a flush: main flushes each
// title before the slow work starts, and once more before it returns.
QTextStream out(stdout);

// Writes exactly the given number of pseudo-random bytes, replacing what the file held. The same
// seed gives the same content on every run, and random data leaves a packer next to nothing to
// shrink, so archives come out about as large as their input.
void fill(const QString& path, qint64 bytes, quint32 seed)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QRandomGenerator gen(seed);
    QByteArray block(4 * 1024 * 1024, Qt::Uninitialized);
    for (qint64 done = 0; done < bytes; done += block.size()) {
        gen.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
        // The last block is cut to what remains: for 5368709 bytes the first write takes 4194304
        // and the second 1174405.
        f.write(block.constData(), qMin<qint64>(block.size(), bytes - done));
    }
}

// Returns wall-clock seconds, the start of the process included.
double run(const QString& program, const QStringList& args, const QString& cwd = QString())
{
    QProcess p;
    if (!cwd.isEmpty())
        p.setWorkingDirectory(cwd);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    // -1 lifts the default limit of 30 seconds, which a run over a large file could pass.
    p.waitForFinished(-1);
    return t.elapsed() / 1000.0;
}

// Reads the file to its end and drops the data, so that the system's file cache holds it and the
// contender timed first does not pay for the disk alone.
void warm(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    QByteArray b(8 << 20, Qt::Uninitialized);
    while (f.read(b.data(), b.size()) > 0) {}
}

// The yardstick is the slowest single digest, not the sum of the three: with digests of 2, 3 and 4
// s and a record of 6 s the ratio printed is 1.50x.
void benchHash(const QString& dir, qint64 bytes)
{
    const QString file = dir + "/big.bin";
    fill(file, bytes, 1);
    warm(file);
    double slowest = 0;
    for (const QString& d : {QStringLiteral("-md5"), QStringLiteral("-sha256"), QStringLiteral("-sha3-256")}) {
        const double s = run("openssl", {"dgst", d, file});
        out << QStringLiteral("  openssl dgst %1: %2 s\n").arg(d, -10).arg(s, 0, 'f', 2);
        slowest = qMax(slowest, s);
    }
    QElapsedTimer t;
    t.start();
    // Constructing the record is all the timer covers, so the digests have to be made in the
    // constructor for this figure to mean anything.
    FileInfo record{QFileInfo(file), nullptr};
    const double ours = t.elapsed() / 1000.0;
    out << QStringLiteral("  file record (MD5+SHA2-256+SHA3-256, one read): %1 s = %2x the slowest single digest\n")
               .arg(ours, 0, 'f', 2)
               .arg(ours / slowest, 0, 'f', 2);
    QFile::remove(file);
}

// The folder and both archives stay in dir until main's temporary directory goes; with random
// content that is about three times the size asked for.
void benchPack(const QString& dir, qint64 bytes)
{
    const QString folder = dir + "/A-20240102-030405678UTC";
    const int files = 200;
    QDir().mkpath(folder);
    for (int i = 0; i < files; ++i) {
        const QString sub = QStringLiteral("%1/Evidences/E-%2").arg(folder).arg(i);
        QDir().mkpath(sub);
        // The division drops the remainder: 1 GiB over 200 files gives 5368709 bytes each, 24
        // bytes short in total. The seed differs per file, so no two hold the same data.
        fill(sub + "/shot.png", bytes / files, quint32(i + 7));
    }
    out << QStringLiteral("  folder: %1 files, %2 MiB\n").arg(files).arg(bytes >> 20);
    for (int i = 0; i < files; ++i)
        warm(QStringLiteral("%1/Evidences/E-%2/shot.png").arg(folder).arg(i));

    // Runs inside dir with a relative folder name, so that the entries are stored under that name
    // and not under the full temporary path.
    const double zip = run("zip", {"-r", "-q", dir + "/baseline.zip", "A-20240102-030405678UTC"}, dir);
    out << QStringLiteral("  zip -r: %1 s\n").arg(zip, 0, 'f', 2);
    QElapsedTimer t;
    t.start();
    const bool ok = QuaZipWrapper::compressDir(dir + "/ours.zip", folder, true);
    const double ours = t.elapsed() / 1000.0;
    out << QStringLiteral("  compressDir: %1 s (%2) = %3x zip -r\n")
               .arg(ours, 0, 'f', 2)
               .arg(ok ? "ok" : "FAILED")
               .arg(ours / zip, 0, 'f', 2);
}

// The evidence list of the report with `count` evidence archives, each with
// a screenshot.
Acquisition* reportAcquisition(int count, const QImage& shot)
{
    // Made without a parent: the caller deletes it. The objects below get it, or an evidence in
    // it, as their parent.
    auto* a = new Acquisition;
    auto* archive = new FileInfo(a);
    archive->setFileName("A-20240102-030405678UTC-archive.zip");
    // A filler of 64 characters, the length of a SHA-256 in hex; no file is hashed for the report.
    archive->hashInfo()->setSha2_256(QString(64, 'a'));
    a->setArchive(archive);
    for (int i = 1; i <= count; ++i) {
        auto* e = new Evidence(a);
        // Padded to nine digits, so 7 gives E-20240102-000000007UTC.
        e->setUid(QStringLiteral("E-20240102-%1UTC").arg(i, 9, 10, QLatin1Char('0')));
        e->setType("Archive");
        e->setParentType("Screenshot");
        e->setURL(QStringLiteral("https://site%1.example/page/with/a/longer/path?q=%1").arg(i));
        e->setUA("Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36");
        auto* record = new FileInfo(e);
        record->setFileName(e->uid() + ".zip");
        record->hashInfo()->setSha2_256(QString(64, 'b'));
        e->setArchive(record);
        a->addEvidenceArchive(e);
        // Each round adds one entry to both lists, archive and screenshot under one uid. directPdf
        // relies on this when it pairs them by index.
        auto* s = new Evidence(a);
        s->setUid(e->uid());
        s->setType("Screenshot");
        // Every screenshot differs, as real ones do.
        QImage own = shot.copy();
        // The changed pixel moves with i: for 1000 on a 320 pixel wide picture it is x 40, y 3,
        // with red 232.
        own.setPixel(i % own.width(), (i / own.width()) % own.height(), qRgb(i & 255, 0, 0));
        s->setImage(own);
        a->addEvidence(s);
    }
    return a;
}

// The same texts and pictures on the same number of pages, without the
// report's table layout.
double directPdf(const QString& path, Acquisition* a, const QImage& shot)
{
    QElapsedTimer t;
    t.start();
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter p(&writer);
    QFont font("Calibri");
    // In the writer's own units, like the rectangles below: at its default 1200 dots per inch this
    // is about 7.9 points.
    font.setPixelSize(132);
    p.setFont(font);
    const int w = writer.width();
    // A new page starts blank, so this has to be called again after every newPage.
    auto head = [&] {
        p.drawText(QRect(500, 500, w - 1000, 300), Qt::AlignCenter, "Acquisition Report");
        p.drawText(QPoint(1350, 1000), "https://www.example.org");
    };
    head();
    for (int k = 0; k < 30; ++k)
        p.drawText(QRect(500, 2000 + k * 200, w - 1000, 200), Qt::TextWrapAnywhere,
                   QStringLiteral("Field %1: value").arg(k));
    writer.newPage();
    head();
    for (int k = 0; k < 30; ++k)
        p.drawText(QRect(500, 2000 + k * 200, w - 1000, 200), Qt::TextWrapAnywhere,
                   QStringLiteral("Field %1: value").arg(k));
    int i = 0;
    for (QObject* o : a->evidencesArchive()) {
        auto* e = qobject_cast<Evidence*>(o);
        // Two evidences share a page, at y 2000 and 7500. Together with the two field pages above,
        // 250 evidences make 127 pages.
        if (i % 2 == 0) {
            writer.newPage();
            head();
        }
        const int y = 2000 + (i % 2) * 5500;
        p.drawText(QRect(500, y, w - 1000, 200), Qt::TextWrapAnywhere,
                   QString::number(i + 1) + " " + e->parentType() + " " + e->archive()->fileName() + " "
                       + e->archive()->hashInfo()->sha2_256());
        p.drawText(QRect(500, y + 300, w - 1000, 200), Qt::TextWrapAnywhere, "URL:" + e->url());
        p.drawText(QRect(500, y + 600, w - 1000, 400), Qt::TextWrapAnywhere, "UA:" + e->ua());
        const Evidence* s = qobject_cast<Evidence*>(a->evidences().at(i));
        p.drawImage(QRect(1000, y + 1100, 5000, 3800), const_cast<Evidence*>(s)->image());
        ++i;
    }
    // Ending the painter completes the PDF, so it belongs inside the measured time.
    p.end();
    return t.elapsed() / 1000.0;
}

// Its size comes from the evidence counts alone; --mib has no effect here.
void benchReport(const QString& dir)
{
    QImage shot(320, 240, QImage::Format_RGB32);
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            shot.setPixel(x, y, qRgb((x * 7) & 255, (y * 3) & 255, (x ^ y) & 255));
    SessionInfo session("2.1.0.6", "2023.07.02");
    for (int count : {250, 500, 1000}) {
        Acquisition* a = reportAcquisition(count, shot);
        const double direct = directPdf(dir + "/direct.pdf", a, shot);
        QElapsedTimer t;
        // Started after the evidence list is built and the direct PDF is drawn, so neither counts
        // towards the report.
        t.start();
        Report report(nullptr, &session);
        report.CreateAcquisitionReport(dir + "/report.pdf", a);
        const double ours = t.elapsed() / 1000.0;
        out << QStringLiteral("  %1 evidences: report %2 s (%3 ms per evidence), direct QPdfWriter %4 s = %5x\n")
                   .arg(count, 4)
                   .arg(ours, 0, 'f', 2)
                   .arg(ours * 1000 / count, 0, 'f', 2)
                   .arg(direct, 0, 'f', 2)
                   .arg(ours / direct, 0, 'f', 2);
        out.flush();
        delete a;
    }
}

void benchFinalize(const QString& dir, qint64 bytes)
{
    // Has to live until Finalize has returned: the timestamp address set below points to it, which
    // keeps such requests on this machine.
    StandInHttpServer server;
    server.listen();
    server.route("/ts", [](const StandInRequest&) { return StandInResponse::json("{}"); });
    SystemVars::GetInstance()->timestampUrl = server.baseUrl() + "/ts";

    SessionInfo session("2.1.0.6", "2023.07.02");
    session.setCaseId("C-20240102-030405678UTC");
    session.setAcquisitionId("A-20240102-030405678UTC");
    Storage storage(&session, dir + "/store", true);
    const QString acqDir = storage.AcquisitionDirectory();
    const int files = 200;
    for (int i = 0; i < files; ++i) {
        const QString sub = QStringLiteral("%1/Evidences/E-%2").arg(acqDir).arg(i);
        QDir().mkpath(sub);
        fill(sub + "/shot.png", bytes / files, quint32(i + 11));
        warm(sub + "/shot.png");
    }
    out << QStringLiteral("  folder: %1 files, %2 MiB\n").arg(files).arg(bytes >> 20);
    out.flush();

    QElapsedTimer t;
    t.start();
    // The baseline packs the same folder that CreateArchive is given through storage, and writes
    // its archive outside it, so that it does not become part of the input.
    QuaZipWrapper::compressDir(dir + "/direct.zip", acqDir, true);
    QString md5, sha2, sha3;
    HashInfo::digestFile(dir + "/direct.zip", md5, sha2, sha3);
    const double direct = t.elapsed() / 1000.0;
    QFile::remove(dir + "/direct.zip");

    Acquisition acquisition;
    acquisition.setUid(session.acquisitionId());
    // The timer is not restarted between the two steps, so the second reading is the total and
    // Finalize is the difference: readings of 12 s and 15 s print as 12 + 3 = 15.
    t.restart();
    const bool archived = Acquisition::CreateArchive(&storage);
    const double archiveTime = t.elapsed() / 1000.0;
    const bool finalised = acquisition.Finalize(&session, &storage, nullptr, QString());
    const double ours = t.elapsed() / 1000.0;
    out << QStringLiteral("  zip + hash directly: %1 s\n").arg(direct, 0, 'f', 2);
    out << QStringLiteral("  CreateArchive %1 s + Finalize %2 s = %3 s (%4) = %5x\n")
               .arg(archiveTime, 0, 'f', 2)
               .arg(ours - archiveTime, 0, 'f', 2)
               .arg(ours, 0, 'f', 2)
               .arg(archived && finalised ? "ok" : "FAILED")
               .arg(ours / direct, 0, 'f', 2);
}
} // namespace

int main(int argc, char** argv)
{
    // Has to come before the application object, which picks its platform plugin when constructed.
    // With offscreen the bench runs without a display; a value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList parts = app.arguments().mid(1);
    qint64 mib = 1024;
    const int m = parts.indexOf("--mib");
    if (m >= 0 && m + 1 < parts.size()) {
        mib = parts.at(m + 1).toLongLong();
        // Option and value are taken out together, so that "--mib 256" alone leaves the list empty
        // and runs all four parts.
        parts.remove(m, 2);
    }
    if (parts.isEmpty())
        parts = {"hash", "pack", "report", "finalize"};
    const qint64 bytes = mib << 20;

    // Shared by all parts and removed with its content when main returns. The parts run in the
    // fixed order below, whatever the order of the arguments.
    QTemporaryDir tmp("/tmp/bench_evidence-XXXXXX");
    if (parts.contains("hash")) {
        out << "hash\n";
        out.flush();
        benchHash(tmp.path(), bytes);
    }
    if (parts.contains("pack")) {
        out << "pack\n";
        out.flush();
        benchPack(tmp.path(), bytes);
    }
    if (parts.contains("report")) {
        out << "report\n";
        out.flush();
        benchReport(tmp.path());
    }
    if (parts.contains("finalize")) {
        out << "finalize\n";
        out.flush();
        benchFinalize(tmp.path(), bytes);
    }
    out.flush();
    return 0;
}
