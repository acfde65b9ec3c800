#pragma once
// The PDF acquisition report drawn here, and the case and evidence reports
// rendered by the report service.
#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QImage>
#include <QSharedPointer>
#include <QString>

#include "enums.h"

class Acquisition;
class Case;
class FileInfo;
class QJsonObject;
class QPainter;
class QPdfWriter;
class QSaveFile;
class SessionInfo;
class Storage;

class Report
{
public:
    Report(Storage* storage, SessionInfo* session);
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    static constexpr double _tableHeadWidth = 2.0;
    static constexpr double _tableHeadWidth4 = 4.0;
    // Longest wait for the report service.
    static int timeoutMs;

    // False when the file could not be written.
    bool CreateAcquisitionReport(const QString& pdfPath, Acquisition* acquisition);

    // Each is true only when the service's PDF was stored at `pdfPath`; an
    // error answer never lands there. The body always goes to `jsonPath`.
    bool CreateCaseReport(const QString& pdfPath, const QString& jsonPath, Case* c);
    bool CreateEvidenceReport(const QString& pdfPath, const QString& jsonPath, const Enums::EvidenceType& type,
                              const QString& text, FileInfo* file, const bool& toSaveInCloud);
    bool generateInCloud(const QString& pdfPath, const QString& jsonPath, const QString& endpoint,
                         const QByteArray& reportBody);

    // The report bodies as sent (indented JSON).
    QByteArray caseReportBody(Case* c) const;
    QByteArray evidenceReportBody(const Enums::EvidenceType& type, FileInfo* file, const bool& toSaveInCloud) const;
    // The UTC time inside an id "<prefix>yyyyMMdd-HHmmsszzzUTC"; invalid otherwise.
    static QDateTime timeFromId(const QString& prefix, const QString& id);

    void PrintHead(const QString& title, const QString& subtitle, bool newPage);
    void ChageSize(int size);
    void ChageSize(int size, const QFont& font);
    void WriteLine(const QString& first, const bool& fill, const bool& split, const QString& second,
                   const double& ratio, const int& flags, const bool& bold);
    void WriteLine(const QString& c1, const QString& c2, const QString& c3, const double& w1, const double& w2,
                   const double& w3, const bool& fill, const int& flags, const bool& bold);
    void WriteLine(const QString& c1, const QString& c2, const QString& c3, const QString& c4, const double& w1,
                   const double& w2, const double& w3, const double& w4, const bool& fill, const int& flags,
                   const bool& bold);
    void AddPageRepetitive(const QString& title, const QString& h1, const QString& h2, const QString& h3);
    void AddPageRepetitive(const QString& title, const QString& h1, const QString& h2, const QString& h3,
                           const QString& h4);

private:
    // The dark title bar of a table, leaving the pen and size for its rows.
    void writeTableTitle(const QString& title);
    void writeCells(const QStringList& texts, const QList<double>& widths, const bool& fill, const int& flags,
                    const bool& bold);
    void sectionBar(const QString& head, bool first, bool keepOffset = true);
    void field(const QString& label, const QString& value, bool wordWrap = false);
    void paragraph(const QString& text);
    void lineRow(const QString& text);
    double lineHeight() const;
    int writerWidth() const;
    int writerHeight() const;
    QJsonObject packageObject(FileInfo* file, bool utcSuffix) const;

    QImage _logo;
    int _margin = 500;
    int _logoSize = 800;
    int _logoGap = 50;
    int _contentTop = 1800;
    int _cellPadding = 100;
    int _rowOffset = 0;
    int _sectionGap = 100;
    QColor _headColor = QColor(47, 84, 150);
    QColor _barTextColor = QColor(255, 192, 0);
    QColor _darkColor = QColor(0, 32, 96);
    QColor _fillColor = QColor(0, 32, 96);
    QFont _font;
    QFont _boldFont;
    QSharedPointer<QPainter> _painter;
    double _y = 0;
    QSharedPointer<QPdfWriter> _writer;
    QSharedPointer<QSaveFile> _file; // what _writer draws into, put in place once complete
    Storage* _storage = nullptr;
    SessionInfo* _session = nullptr;
    int _page = 1;
    int _pageCount = 3;
};
