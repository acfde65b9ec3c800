#pragma once
// A small one-page PDF of our own, written out by hand so that PDF readers
// (poppler, the web engine's viewer) accept it: text lines in Helvetica and a
// cross-reference table with the real offsets.
#include <QByteArray>
#include <QStringList>

QByteArray samplePdf(const QStringList& lines);
