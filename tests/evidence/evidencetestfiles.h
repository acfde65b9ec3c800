#pragma once
// File helpers shared by the evidence-store tests: writing a fixture file,
// reading one back, and the digest a command-line tool prints for a file.
#include "testfiles.h"

#include <QProcess>
#include <QString>

namespace evidencetest {

using testfiles::readAll;
using testfiles::writeFile;

// The first word a digest tool ("md5sum", "sha256sum") prints for the file.
inline QString digestOf(const QString& program, const QString& path)
{
    QProcess p;
    p.start(program, {path});
    p.waitForFinished(30000);
    return QString::fromLatin1(p.readAllStandardOutput()).section(' ', 0, 0);
}

} // namespace evidencetest
