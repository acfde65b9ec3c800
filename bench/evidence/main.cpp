// Figures for the evidence store's heavy work, each against the same work
// done directly in the same run:
//   hash     file record of a 1 GiB file vs "openssl dgst" of each digest alone
//   pack     zipping a 1 GiB acquisition folder vs "zip -r"
// Usage: bench_evidence [hash] [pack] [--mib N]   (all parts by default)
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

#include "fileinfo.h"
#include "hashinfo.h"
#include "quazipwrapper.h"

namespace {
QTextStream out(stdout);

void fill(const QString& path, qint64 bytes, quint32 seed)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    QRandomGenerator gen(seed);
    QByteArray block(4 * 1024 * 1024, Qt::Uninitialized);
    for (qint64 done = 0; done < bytes; done += block.size()) {
        gen.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
        f.write(block.constData(), qMin<qint64>(block.size(), bytes - done));
    }
}

double run(const QString& program, const QStringList& args, const QString& cwd = QString())
{
    QProcess p;
    if (!cwd.isEmpty())
        p.setWorkingDirectory(cwd);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    p.waitForFinished(-1);
    return t.elapsed() / 1000.0;
}

void warm(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    QByteArray b(8 << 20, Qt::Uninitialized);
    while (f.read(b.data(), b.size()) > 0) {
    }
}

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
    FileInfo record{QFileInfo(file), nullptr};
    const double ours = t.elapsed() / 1000.0;
    out << QStringLiteral("  file record (MD5+SHA2-256+SHA3-256, one read): %1 s = %2x the slowest single digest\n")
               .arg(ours, 0, 'f', 2).arg(ours / slowest, 0, 'f', 2);
    QFile::remove(file);
}

void benchPack(const QString& dir, qint64 bytes)
{
    const QString folder = dir + "/A-20240102-030405678UTC";
    const int files = 200;
    QDir().mkpath(folder);
    for (int i = 0; i < files; ++i) {
        const QString sub = QStringLiteral("%1/Evidences/E-%2").arg(folder).arg(i);
        QDir().mkpath(sub);
        fill(sub + "/shot.png", bytes / files, quint32(i + 7));
    }
    out << QStringLiteral("  folder: %1 files, %2 MiB\n").arg(files).arg(bytes >> 20);
    for (int i = 0; i < files; ++i)
        warm(QStringLiteral("%1/Evidences/E-%2/shot.png").arg(folder).arg(i));

    const double zip = run("zip", {"-r", "-q", dir + "/baseline.zip", "A-20240102-030405678UTC"}, dir);
    out << QStringLiteral("  zip -r: %1 s\n").arg(zip, 0, 'f', 2);
    QElapsedTimer t;
    t.start();
    const bool ok = QuaZipWrapper::compressDir(dir + "/ours.zip", folder, true);
    const double ours = t.elapsed() / 1000.0;
    out << QStringLiteral("  compressDir: %1 s (%2) = %3x zip -r\n").arg(ours, 0, 'f', 2).arg(ok ? "ok" : "FAILED")
               .arg(ours / zip, 0, 'f', 2);
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList parts = app.arguments().mid(1);
    qint64 mib = 1024;
    const int m = parts.indexOf("--mib");
    if (m >= 0 && m + 1 < parts.size()) {
        mib = parts.at(m + 1).toLongLong();
        parts.remove(m, 2);
    }
    if (parts.isEmpty())
        parts = {"hash", "pack"};
    const qint64 bytes = mib << 20;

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
    out.flush();
    return 0;
}
