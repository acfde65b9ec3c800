/*
 * Draws the acquisition report as a PDF with a painter, and builds the JSON that a remote service
 * turns into the case and evidence reports. The drawing half works as a cursor: PrintHead sets _y
 * to the top of the content, and each row measures its text, draws itself around _y and moves _y
 * down by its height. No row breaks the page by itself, so CreateAcquisitionReport decides where
 * PrintHead opens a new one. Pen, font and _fillColor are shared state that helpers leave set for
 * the rows after them, and the painter must be active before they run. The service half sends a
 * body through generateInCloud and stores the answer only if it is a PDF.
 */
#include "report.h"
#include "logevidence.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QUrl>

#include "acquisition.h"
#include "blockchain.h"
#include "boundedget.h"
#include "case.h"
#include "evidence.h"
#include "fileinfo.h"
#include "filesystemutil.h"
#include "hashinfo.h"
#include "sessioninfo.h"
#include "storage.h"
#include "systemvars.h"
#include "tableacquisitionmeta.h"
#include "timestamp.h"

// Shared by all Report objects in the process and read at the time of each request, so a change
// applies from the next call on.
int Report::timeoutMs = 60000;

namespace {
// The operation text serves only as the label in the log line; the caller learns of a failure from
// the result.
bool writeWhole(const QString& path, const QByteArray& bytes, const char* operation)
{
    if (!FileSystemUtil::writeWhole(path, bytes)) {
        qCCritical(lcEvidence).noquote() << QString::fromLatin1(operation) + " cannot write " + path;
        return false;
    }
    return true;
}

// Negative input counts as zero, part seconds are dropped, and hours are not wrapped at a day:
// 90061000 ms is 90061 s, shown as 25:01:01.
QString hms(qint64 ms)
{
    const qint64 total = (ms < 0 ? 0 : ms) / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(total / 3600, 2, 10, QLatin1Char('0'))
        .arg((total / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(total % 60, 2, 10, QLatin1Char('0'));
}
} // namespace

// Both pointers are kept but not owned, so they must outlive the report. The session may be null:
// its texts are then left empty.
Report::Report(Storage* storage, SessionInfo* session)
    : _storage(storage)
    , _session(session)
{
    // Data that does not decode to an image leaves _logo null; PrintHead then skips the picture
    // but keeps its space free.
    _logo = QImage::fromData(QByteArray::fromBase64(SystemVars::GetInstance()->appLogo.data.toLatin1()));
    _font = QFont(QStringLiteral("Calibri"));
    _boldFont = QFont(QStringLiteral("Calibri"));
    _boldFont.setWeight(QFont::Bold);
    // Without ligatures the PDF's text stays searchable and copyable as typed.
    _font.setStyleStrategy(QFont::PreferNoShaping);
    _boldFont.setStyleStrategy(QFont::PreferNoShaping);
    _fillColor = _darkColor;
}

Report::~Report()
{
    // The painter has to end while the writer it paints on still exists.
    if (_painter && _painter->isActive())
        _painter->end();
    _painter.reset();
    // The writer before its file; a file never committed leaves no trace.
    _writer.reset();
    _file.reset();
}

// Zero while no writer is open; otherwise in the writer's own pixels, the unit of the margins and
// row sizes too.
int Report::writerWidth() const
{
    return _writer ? _writer->width() : 0;
}
int Report::writerHeight() const
{
    return _writer ? _writer->height() : 0;
}

// Follows the font now set on the painter, so it must be asked again after a size change. Zero
// without a painter.
double Report::lineHeight() const
{
    return _painter ? _painter->fontMetrics().height() : 0;
}

void Report::ChageSize(int size)
{
    ChageSize(size, _font);
}

// The one-argument overload passes _font itself, so the reference already sees the new pixel size
// when the painter takes it. Taking the font by value would hand over the old size. A size of 12
// gives 132 pixels.
void Report::ChageSize(int size, const QFont& font)
{
    _font.setPixelSize(11 * size);
    _painter->setFont(font);
}

// Leaves the pen black and the font at the small footer size, so a caller must choose a size
// before writing rows, as sectionBar and writeTableTitle do. _pageCount has to be right before the
// first call, because the total is printed on every page as it is drawn.
void Report::PrintHead(const QString& title, const QString& subtitle, bool newPage)
{
    // Starting the painter already opens the first page, so the first header passes false; a new
    // page there would leave a blank one in front.
    if (newPage) {
        _writer->newPage();
        ++_page;
    }
    const int w = writerWidth();
    ChageSize(21);
    _painter->setPen(_headColor);
    if (!_logo.isNull())
        _painter->drawImage(QRect(_margin, _margin, _logoSize, _logoSize), _logo);
    // The band leaves the logo's width free on the right as well, which keeps the centred title in
    // the middle of the page and not of the space beside the logo.
    const int bandLeft = _margin + _logoSize;
    const int bandWidth = w - 2 * _margin - 2 * _logoSize;
    const int titleHeight = int(lineHeight());
    _painter->drawText(QRect(bandLeft, _margin, bandWidth, titleHeight), Qt::AlignCenter, title);
    ChageSize(12);
    _painter->drawText(QRect(bandLeft, _margin + titleHeight, bandWidth, int(lineHeight())), Qt::AlignCenter,
                       QStringLiteral("v.2.2"));
    ChageSize(28);
    const double big = lineHeight();
    // The point form of drawText places the baseline, not the top, so the text is moved down by
    // most of a line to sit below the margin.
    _painter->drawText(QPoint(_margin + _logoSize + _logoGap, int(_margin + big / 1.2)), subtitle);
    const double v = _margin + big * 1.15;
    ChageSize(11);
    _painter->drawText(QPoint(_margin + _logoSize + _logoGap + 50, int(v)), SystemVars::GetInstance()->wwwPage);
    // Content starts at a fixed height, 1800 + 100 = 1900, whatever the header's texts measure.
    _y = _contentTop + _sectionGap;

    ChageSize(8);
    _painter->setPen(Qt::black);
    _painter->drawText(QRect(_margin, int(writerHeight() - _margin * 0.5), w - _margin, int(lineHeight())),
                       Qt::AlignRight, QStringLiteral("Page %1 of %2").arg(_page).arg(_pageCount));
}

// Draws one row of one or two cells. With split, the ratio is the full width divided by the first
// cell's: at 9000 pixels and ratio 4 the cells are 2250 and 6750 wide. Ratio 1 gives a single
// framed cell over the full width. Without split the first text takes the full width and the
// second is not drawn.
void Report::WriteLine(const QString& first, const bool& fill, const bool& split, const QString& second,
                       const double& ratio, const int& flags, const bool& bold)
{
    const double h = lineHeight();
    const int w = writerWidth() - 2 * _margin;
    const int c = split ? int(w / ratio) : w;
    // _y marks the lower edge of the row's first line, so the box begins one line height above it.
    // After a bar in size 14, a row in size 12 therefore starts lower by the difference of the two
    // line heights.
    const int top = int(_y - h + _rowOffset);
    const int secondWidth = ratio > 1 ? int(c * (ratio - 1)) : c;

    // Only the text with more characters is measured, the second one on a tie, and the whole row
    // takes its height. An empty value thus leaves the height to the label. The very tall box
    // keeps the height from limiting the wrapped lines.
    int rowHeight;
    if (second.size() < first.size())
        rowHeight = _painter->boundingRect(QRect(0, 0, c - 2 * _cellPadding, 1 << 20), flags, first).height();
    else
        rowHeight =
            _painter->boundingRect(QRect(0, 0, secondWidth - 2 * _cellPadding, 1 << 20), flags, second).height();

    const QPen startPen = _painter->pen();
    // The fill comes before the text, which it would otherwise cover. The frame is drawn in black,
    // then the caller's pen returns so that the text keeps its own colour.
    if (fill) {
        const QRect box(_margin, top, bold ? int(c * ratio) : c, rowHeight);
        _painter->fillRect(box, _fillColor);
        _painter->setPen(Qt::black);
        _painter->drawRect(box);
        _painter->setPen(startPen);
    }
    if (bold)
        _painter->setFont(_boldFont);
    // A label with a value beside it is set against the value's edge; a text standing alone starts
    // at the left.
    const int firstFlags = Qt::TextWordWrap | ((split && !second.isEmpty()) ? Qt::AlignRight : Qt::AlignLeft);
    _painter->drawText(QRect(_margin + _cellPadding, top, c - 2 * _cellPadding, rowHeight), firstFlags, first);
    if (bold)
        _painter->setFont(_font);
    // The frames set a black pen, which a value that is not bold then keeps; a bold value goes
    // back to the caller's colour.
    if (split) {
        _painter->setPen(Qt::black);
        _painter->drawRect(QRect(_margin, top, c, rowHeight));
        if (ratio > 1)
            _painter->drawRect(QRect(_margin + c, top, secondWidth, rowHeight));
        if (!second.isEmpty()) {
            const QRect box(_margin + c + 1 + _cellPadding, top, secondWidth - 2 * _cellPadding, rowHeight);
            if (bold) {
                _painter->setPen(startPen);
                _painter->setFont(_boldFont);
                _painter->drawText(box, flags, second);
                _painter->setFont(_font);
            } else {
                _painter->drawText(box, flags, second);
            }
        }
        _painter->setPen(startPen);
    }
    _y += rowHeight;
}

// Draws a row with one cell per text. There must be at least one text and a width for each, as
// both lists are read by the same index.
void Report::writeCells(const QStringList& texts, const QList<double>& widths, const bool& fill, const int& flags,
                        const bool& bold)
{
    // The height comes from the cell whose text is strictly the longest, or from the last cell
    // when the longest length is shared. In the evidence list's heading the last two texts both
    // have 25 characters, so the fourth cell is measured.
    int measured = texts.size() - 1;
    for (int i = 0; i < texts.size(); ++i) {
        bool longest = true;
        for (int j = 0; j < texts.size(); ++j)
            if (j != i && texts[j].size() >= texts[i].size())
                longest = false;
        if (longest) {
            measured = i;
            break;
        }
    }
    const int rowHeight =
        _painter->boundingRect(QRect(0, 0, int(widths[measured]) - 2 * _cellPadding, 1 << 20), flags, texts[measured])
            .height();
    const int top = int(_y - lineHeight() + _rowOffset);

    // Each left edge is cut to a whole pixel from the exact running sum. Adding up widths already
    // cut would let the error grow from cell to cell.
    QList<int> lefts;
    double x = _margin;
    for (double wk : widths) {
        lefts << int(x);
        x += wk;
    }
    const QPen startPen = _painter->pen();
    _painter->setPen(Qt::black);
    for (int i = 0; i < texts.size(); ++i)
        _painter->drawRect(QRect(lefts[i], top, int(widths[i]), rowHeight));
    _painter->setPen(startPen);
    if (fill)
        for (int i = 0; i < texts.size(); ++i)
            _painter->fillRect(QRect(lefts[i], top, int(widths[i]), rowHeight), _fillColor);
    if (bold)
        _painter->setFont(_boldFont);
    double left = _margin;
    for (int i = 0; i < texts.size(); ++i) {
        _painter->drawText(QRect(int(left + _cellPadding), top, int(widths[i] - 2 * _cellPadding), rowHeight), flags,
                           texts[i]);
        left += widths[i];
    }
    _y += rowHeight;
    // The normal font has to return here, since later rows measure with whatever font the painter
    // holds.
    if (bold)
        _painter->setFont(_font);
}

void Report::WriteLine(const QString& c1, const QString& c2, const QString& c3, const double& w1, const double& w2,
                       const double& w3, const bool& fill, const int& flags, const bool& bold)
{
    writeCells({c1, c2, c3}, {w1, w2, w3}, fill, flags, bold);
}

void Report::WriteLine(const QString& c1, const QString& c2, const QString& c3, const QString& c4, const double& w1,
                       const double& w2, const double& w3, const double& w4, const bool& fill, const int& flags,
                       const bool& bold)
{
    writeCells({c1, c2, c3, c4}, {w1, w2, w3, w4}, fill, flags, bold);
}

// Sets the dark fill itself instead of relying on the last one used. The bar is measured in size
// 14, so the switch to size 12 for the rows has to wait until it is drawn.
void Report::writeTableTitle(const QString& title)
{
    _painter->setPen(_barTextColor);
    ChageSize(14);
    _fillColor = _darkColor;
    WriteLine(title, true, false, QString(), _tableHeadWidth, Qt::TextWrapAnywhere, false);
    _y -= _rowOffset;
    _painter->setPen(Qt::black);
    ChageSize(12);
}

void Report::AddPageRepetitive(const QString& title, const QString& h1, const QString& h2, const QString& h3)
{
    // The number column gets a tenth and the others share the rest equally: 900, 4050 and 4050 of
    // 9000 pixels.
    const double w = writerWidth() - 2 * _margin;
    writeTableTitle(title);
    WriteLine(h1, h2, h3, w / 10, (w - w / 10) / 2, (w - w / 10) / 2, false, Qt::TextWrapAnywhere, true);
}

void Report::AddPageRepetitive(const QString& title, const QString& h1, const QString& h2, const QString& h3,
                               const QString& h4)
{
    const double w = writerWidth() - 2 * _margin;
    writeTableTitle(title);
    // Of 9000 pixels the columns get 600, 1680, 3360 and 3360. CreateAcquisitionReport works out
    // the same widths for its data rows, so a change here must be made there too or the columns no
    // longer line up.
    const double n = w / 15;
    const double rest = w - n;
    WriteLine(h1, h2, h3, h4, n, rest / 5, (rest - rest / 5) / 2, (rest - rest / 5) / 2, false, Qt::TextWrapAnywhere,
              true);
}

// Pass first for a bar directly under the page header, where PrintHead has already added the gap.
// The bar is filled with the current _fillColor, and black and size 12 are left for the rows
// below.
void Report::sectionBar(const QString& head, bool first, bool keepOffset)
{
    if (!first)
        _y += _sectionGap;
    _painter->setPen(_barTextColor);
    ChageSize(14);
    WriteLine(head, true, false, QString(), _tableHeadWidth, Qt::TextWrapAnywhere, false);
    if (keepOffset)
        _y -= _rowOffset;
    _painter->setPen(Qt::black);
    ChageSize(12);
}

// The label takes a quarter of the width and the value three quarters. Wrapping anywhere is the
// default because hashes and file names may hold no space to break at.
void Report::field(const QString& label, const QString& value, bool wordWrap)
{
    WriteLine(label, false, true, value, _tableHeadWidth4, wordWrap ? Qt::TextWordWrap : Qt::TextWrapAnywhere, false);
}

// Split with ratio 1 and no second text is what gives a framed box across the full width with its
// text at the left.
void Report::paragraph(const QString& text)
{
    WriteLine(text, false, true, QString(), 1.0, Qt::TextWordWrap, false);
}

void Report::lineRow(const QString& text)
{
    WriteLine(text, false, true, QString(), 1.0, Qt::TextWrapAnywhere, false);
}

// Page one holds the case, the summary and the package hashes, page two the video, network and key
// details, and the evidence list follows with two entries to a page. A null acquisition returns
// false before any file is touched.
bool Report::CreateAcquisitionReport(const QString& pdfPath, Acquisition* acquisition)
{
    if (!acquisition)
        return false;
    _page = 1;
    _pageCount = 3;
    const qsizetype n = acquisition->evidencesArchive().size();
    // Two fixed pages plus one for each started pair of entries: 5 entries give (5 + 1) * 0.5 + 2
    // = 5 pages. With no entries the count stays at 3, as the list's heading still gets a page.
    if (n > 0)
        _pageCount = int((n + n % 2) * 0.5 + 2.0);

    // The object can be used again, so what an earlier run left is closed first, the painter
    // before its writer and the writer before _file is replaced.
    if (_painter && _painter->isActive())
        _painter->end();
    _painter.reset();
    _writer.reset();
    // Drawn into a file beside its place that only the owner may read: the
    // report stands in for the case, and no reader finds half of it.
    _file = QSharedPointer<QSaveFile>::create(pdfPath);
    // Opening creates the temporary file, so permissions can only be set after it, and they are
    // set before the writer puts any content in. On failure the file is dropped without a commit
    // and whatever stood at pdfPath stays.
    if (!_file->open(QIODevice::WriteOnly)
        || !_file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        qCCritical(lcEvidence).noquote() << "Report::CreateAcquisitionReport cannot write " + pdfPath;
        _file.reset();
        return false;
    }
    _writer = QSharedPointer<QPdfWriter>::create(_file.data());
    // Has to come before the painter begins, or the first page would not have this size.
    _writer->setPageSize(QPageSize(QPageSize::A4));
    _painter = QSharedPointer<QPainter>::create();
    if (!_painter->begin(_writer.data())) {
        qCCritical(lcEvidence).noquote() << "Report::CreateAcquisitionReport cannot write " + pdfPath;
        _painter.reset();
        _writer.reset();
        _file.reset();
        return false;
    }

    // A reference to the acquisition's own map. Looking up a missing key through m gives an empty
    // text and also adds that key to the map.
    QMap<QString, QString>& meta = acquisition->metadata();
    const TableAcquisitionMeta names;
    auto m = [&meta](const QString& key) { return meta[key]; };
    // The stored text is read as milliseconds since the epoch; a missing or unreadable value
    // counts as 0 and shows as the epoch itself.
    auto utcOf = [&](const QString& key) {
        return TimeStamp::ForGUIUTC(QDateTime::fromMSecsSinceEpoch(m(key).toLongLong(), Qt::UTC));
    };

    const QString title = QStringLiteral("Acquisition Report");
    const QString subtitle = m(names.appName);

    PrintHead(title, subtitle, false);
    sectionBar(QStringLiteral("PARENTS DETAILS"), true, false);
    field(QStringLiteral("Parent Case ID:"), _session ? _session->caseId() : QString());
    sectionBar(QStringLiteral("ACQUISITION SUMMARY"), false);
    field(QStringLiteral("Acquisition ID:"), _session ? _session->acquisitionId() : QString());
    field(QStringLiteral("Acquisition Name:"), acquisition->name());
    field(QStringLiteral("Acquisition Comment:"), acquisition->comment());
    field(QStringLiteral("Creation Time:"), utcOf(names.creationTime));
    field(QStringLiteral("Closure Time:"), utcOf(names.closureTime));
    // Hours run past 24 rather than wrapping at midnight.
    field(QStringLiteral("Duration:"), acquisition->durationText());
    field(QStringLiteral("Operator Name:"), m(names.operatorName));
    field(QStringLiteral("Norvalin Version:"), m(names.appVersion));
    sectionBar(QStringLiteral("ACQUISITION PACKAGE DETAILS & HASH VALUES"), false);
    paragraph(QStringLiteral(
        "The entire acquisition has been included into an archive (.zip file), saved and instantly hashed "
        "with the following specifi"
        "cations"));
    // Without an archive record the rows are still drawn, with empty values, so the page keeps its
    // layout.
    FileInfo* archive = acquisition->archive();
    field(QStringLiteral("Filename:"), archive ? archive->fileName() : QString());
    field(QStringLiteral("File Size (Bytes):"), archive ? QString::number(archive->size()) : QString());
    field(QStringLiteral("Creation Date:"), archive ? TimeStamp::ForGUI(archive->birthTimeUTC()) : QString());
    field(QStringLiteral("MD5_128 Hash:"), archive ? archive->hashInfo()->md5() : QString());
    field(QStringLiteral("SHA2_256 Hash:"), archive ? archive->hashInfo()->sha2_256() : QString());
    field(QStringLiteral("SHA3_256 Hash:"), archive ? archive->hashInfo()->sha3_256() : QString());

    PrintHead(title, subtitle, true);
    _fillColor = _darkColor;
    sectionBar(QStringLiteral("ACQUISITION SESSION VIDEO RECORDING:"), true);
    paragraph(acquisition->doVideoRecording() ? QStringLiteral(
                  "The entire acquisition session has been video recorded. The resulting Video File was saved "
                  "with the following specifi"
                  "cations")
                                              : QStringLiteral("Video for this acquisition is was disabled"));
    field(QStringLiteral("Folder:"), m(names.videoFolder));
    field(QStringLiteral("Filename:"), m(names.videoFileName));
    field(QStringLiteral("File Size (Bytes):"), m(names.videoFileSize));
    // The stored value is in milliseconds: "3725000" shows as 01:02:05. A missing value, or one
    // that is not a number, reads as 0 and shows as 00:00:00.
    field(QStringLiteral("Duration:"), hms(qint64(m(names.videoDuration).toUInt())));
    field(QStringLiteral("Video Logs:"), m(names.videoLog));
    field(QStringLiteral("SHA2_256 Hash:"), m(names.videoSha2_256), true);
    sectionBar(QStringLiteral("ACQUISITION NETWORK ENVIRONMENT:"), false);
    field(QStringLiteral("Public IP:"), m(names.publicIp));
    field(QStringLiteral("Exit Country:"), m(names.country));
    field(QStringLiteral("Proxy IP Used:"), m(names.proxyIp));
    sectionBar(QStringLiteral("ACQUISITION SESSION NETWORK TRAFFIC RECORDING:"), false);
    paragraph(acquisition->doNetworkTraffic() ? QStringLiteral(
                  "The network traffic of the entire acquisition session has been saved and the resulting "
                  "Network PCAP File was saved with the following specifi"
                  "cations")
                                              : QStringLiteral("Network traffic for this acquisition is was disabled"));
    field(QStringLiteral("PCAP Filename"), m(names.pcapFilename));
    field(QStringLiteral("PCAP File Size"), m(names.pcapFilesize));
    field(QStringLiteral("PCAP SHA2_256 Hash:"), m(names.pcapSha2_256));
    field(QStringLiteral("TShark Version:"), m(names.tsharkVersion), true);
    field(QStringLiteral("TShark SHA2_256 Hash:"), m(names.tsharkExeSha2_256));
    paragraph(QStringLiteral(
        "In order to be able to decrypt in the future the SSL traffic contained inside the PCAP, the below "
        "SSL keys have been saved from the web browser profile."));
    field(QStringLiteral("SSL/TLS Keys File:"), m(names.sslKeysFile));
    field(QStringLiteral("SSL/TLS Folder:"), m(names.sslKeysFileFolder));
    field(QStringLiteral("SSL/TLS SHA2_256 Hash:"), m(names.sslKeysFileSha2_256));

    const double w = writerWidth() - 2 * _margin;
    const QString listTitle = QStringLiteral("LIST OF EVIDENCE PART OF THIS ACQUISITION SESSION:");
    // Opens a list page with its header and column titles. It runs once before the loop, so an
    // acquisition without evidence still gets its list page, and again for every further pair.
    auto listHead = [&] {
        PrintHead(title, subtitle, true);
        AddPageRepetitive(listTitle, QStringLiteral("N."), QStringLiteral("Evidence Type"),
                          QStringLiteral("Evidence Package Filename"), QStringLiteral("Integrity Hash (SHA2_256)"));
    };
    listHead();
    // These repeat the column widths of the four-column AddPageRepetitive and must stay equal to
    // them.
    const double nWidth = w / 15;
    const double rest = w - nWidth;
    const QString screenshotKey = Enums::keyName(Enums::EvidenceType::Screenshot);
    // The first screenshot of each evidence id, so the list is walked once.
    QHash<QString, Evidence*> screenshots;
    // Ids are lowercased here and again at the lookup, so case does not matter. The contains test
    // keeps the first screenshot of an id; a plain insert would let a later one replace it.
    for (QObject* so : acquisition->evidences()) {
        auto* candidate = qobject_cast<Evidence*>(so);
        if (candidate && candidate->type().compare(screenshotKey, Qt::CaseInsensitive) == 0
            && !screenshots.contains(candidate->uid().toLower()))
            screenshots.insert(candidate->uid().toLower(), candidate);
    }
    int i = 0;
    for (QObject* o : acquisition->evidencesArchive()) {
        auto* e = qobject_cast<Evidence*>(o);
        if (!e)
            continue;
        ++i;
        // Entries 3, 5, 7 and so on open a page; entry 1 uses the one opened before the loop. The
        // number counts only objects that really are evidence, so a skipped one leaves no gap.
        if (i > 1 && i % 2 == 1)
            listHead();
        _painter->setPen(Qt::black);
        const QString sha = e->archive() ? e->archive()->hashInfo()->sha2_256() : QString();
        // The hash is broken into two equal lines to fit its column: 64 characters become 32 and
        // 32. The line break is part of the text, so the row's measured height includes both
        // lines.
        const int half = int(sha.size() / 2);
        const QString shaShown =
            sha.isEmpty() ? QString() : sha.left(half) + QLatin1Char('\n') + sha.mid(sha.size() - half);
        WriteLine(QString::number(i), e->parentType(), e->archive() ? e->archive()->fileName() : QString(), shaShown,
                  nWidth, rest / 5, (rest - rest / 5) / 2, (rest - rest / 5) / 2, false, Qt::TextWrapAnywhere, false);
        // Evidence with a second address shows both sides, labelled left and right; otherwise one
        // address and one user agent are enough.
        if (e->url2().isEmpty()) {
            lineRow(QStringLiteral("URL:") + e->url());
            lineRow(QStringLiteral("UA:") + e->ua());
        } else {
            lineRow(QStringLiteral("URL Left:") + e->url());
            lineRow(QStringLiteral("UA Left:") + e->ua());
            lineRow(QStringLiteral("URL Right:") + e->url2());
            lineRow(QStringLiteral("UA Right:") + e->ua2());
        }

        Evidence* shot = screenshots.value(e->uid().toLower());
        if (!shot)
            continue;
        // The same top edge as a row would get, so the frame joins the last row without a gap.
        const double top = _y - lineHeight() + _rowOffset;
        const double hd = writerHeight();
        // The first entry may fill the upper half of the page. With a height of 14000, a margin of
        // 500 and top at 3500, 6500 - 3500 = 3000 remain. A top at 7000 gives -500, which means
        // the second entry, so the space down to the lower margin counts: 14000 - 7000 - 500 =
        // 6500, cut to 4000 below.
        double available = (hd - 2 * _margin) * 0.5 - top;
        if (available < 0)
            available = hd - top - _margin;
        const double frame = qMin(4000.0, available);
        const QPen startPen = _painter->pen();
        _painter->setPen(Qt::black);
        _painter->drawRect(QRect(_margin, int(top), int(w), int(frame)));
        _painter->setPen(startPen);
        const QImage image = shot->image();
        if (image.width() > 0 && image.height() > 0) {
            // The picture is scaled by height, with its width following from its proportions, and
            // centred. A frame of 3000 leaves 2950 for the picture, 25 pixels clear above and
            // below; an image of 1600 by 900 is then 5244 wide.
            const double boxHeight = frame - _margin / 10.0;
            const double boxWidth = boxHeight * image.width() / image.height();
            _painter->drawImage(
                QRect(int(_margin + w / 2 - boxWidth / 2), int(top + _margin / 20.0), int(boxWidth), int(boxHeight)),
                image);
        }
        _y += frame;
    }

    // Ending the painter completes the PDF, and the writer must be gone before its file is
    // committed. The commit is told whether drawing ended well, and its result is the method's.
    const bool drawn = _painter->end();
    _writer.reset();
    const bool written = FileSystemUtil::commitWhole(*_file, drawn);
    _file.reset();
    return written;
}

// The 18 characters after the prefix are 8 for the date, a separator and 9 for the time, which is
// why the time is read from position 9. A time part of 093005123 means 09:30:05.123. Anything that
// is not an id or not a real date and time gives an invalid value.
QDateTime Report::timeFromId(const QString& prefix, const QString& id)
{
    if (!Storage::isId(prefix, id))
        return QDateTime();
    // Date and time are read apart: a local reading could fall into a
    // daylight-saving gap and turn a valid id invalid.
    const QString raw = id.mid(prefix.size(), 18);
    const QDate date = QDate::fromString(raw.left(8), QStringLiteral("yyyyMMdd"));
    const QTime time = QTime::fromString(raw.mid(9), QStringLiteral("HHmmsszzz"));
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time, Qt::UTC);
}

// The file must not be null. The case body asks for the UTC form of the creation date and the
// evidence body for the other; both start from the same birth time. The size is sent as text, not
// as a JSON number.
QJsonObject Report::packageObject(FileInfo* file, bool utcSuffix) const
{
    QJsonObject o;
    o.insert(QStringLiteral("filename"), file->fileName());
    o.insert(QStringLiteral("fileSizeBytes"), QString::number(file->size()));
    o.insert(QStringLiteral("creationDate"),
             utcSuffix ? TimeStamp::ForGUIUTC(file->birthTimeUTC()) : TimeStamp::ForGUI(file->birthTimeUTC()));
    o.insert(QStringLiteral("md5Hash"), file->hashInfo()->md5());
    o.insert(QStringLiteral("sha2_256Hash"), file->hashInfo()->sha2_256());
    o.insert(QStringLiteral("sha3Hash"), file->hashInfo()->sha3_256());
    return o;
}

// Needs a case with an archive record; CreateCaseReport checks both before calling, and any other
// caller must do the same. The report's address is the configured base followed by the archive's
// MD5.
QByteArray Report::caseReportBody(Case* c) const
{
    QJsonObject body;
    body.insert(QStringLiteral("caseId"), c->internalId());
    body.insert(QStringLiteral("url"), SystemVars::GetInstance()->reportsUrl + c->archive()->hashInfo()->md5());
    body.insert(QStringLiteral("tosaveinthecloud"), c->doOnlineReports());
    body.insert(QStringLiteral("owner"), c->owner());
    body.insert(QStringLiteral("creationTime"), TimeStamp::ForGUIUTC(c->creationDate()));
    body.insert(QStringLiteral("closureTime"), TimeStamp::ForGUIUTC(c->closureDate()));
    body.insert(QStringLiteral("norvalinVersion"), _session ? _session->version() : QString());
    body.insert(QStringLiteral("packageDetail"), packageObject(c->archive(), true));
    QJsonArray acquisitions;
    int n = 0;
    for (QObject* o : c->acquisitions()) {
        auto* a = qobject_cast<Acquisition*>(o);
        if (!a)
            continue;
        // Numbers count only the objects that really are acquisitions, so they run from 1 without
        // gaps. One without an archive keeps its number and gets an empty name and hash.
        ++n;
        QJsonObject ao;
        ao.insert(QStringLiteral("number"), QString::number(n));
        ao.insert(QStringLiteral("name"), a->archive() ? a->archive()->fileName() : QString());
        ao.insert(QStringLiteral("sha256Hash"), a->archive() ? a->archive()->hashInfo()->sha2_256() : QString());
        QJsonArray evidences;
        int m = 0;
        for (QObject* eo : a->evidencesArchive()) {
            auto* e = qobject_cast<Evidence*>(eo);
            if (!e)
                continue;
            ++m;
            QJsonObject evidence;
            // Evidence numbers restart within each acquisition: the third entry of the second
            // acquisition is 2.3.
            evidence.insert(QStringLiteral("number"), QStringLiteral("%1.%2").arg(n).arg(m));
            evidence.insert(QStringLiteral("name"), e->archive() ? e->archive()->fileName() : QString());
            evidence.insert(QStringLiteral("sha256Hash"),
                            e->archive() ? e->archive()->hashInfo()->sha2_256() : QString());
            evidences.append(evidence);
        }
        ao.insert(QStringLiteral("evidences"), evidences);
        acquisitions.append(ao);
    }
    body.insert(QStringLiteral("acquisitions"), acquisitions);
    return QJsonDocument(body).toJson(QJsonDocument::Indented);
}

// The file must not be null, which CreateEvidenceReport checks. The id, owner, version and parent
// ids come from the session as it stands at the call, so the session must still be on this piece
// of evidence.
QByteArray Report::evidenceReportBody(const Enums::EvidenceType& type, FileInfo* file, const bool& toSaveInCloud) const
{
    SystemVars* vars = SystemVars::GetInstance();
    QJsonObject summary;
    summary.insert(QStringLiteral("id"), _session ? _session->evidenceId() : QString());
    summary.insert(QStringLiteral("owner"), _session ? _session->userEmail() : QString());
    // The time is taken out of the evidence id and not from the clock, so building the body again
    // later gives the same value.
    summary.insert(QStringLiteral("timestamp"),
                   TimeStamp::ForGUIUTC(timeFromId(Evidence::Prefix, _session ? _session->evidenceId() : QString())));
    // The name of the field, not just its value, depends on the application type, so a reader has
    // to expect either one.
    summary.insert(vars->appType == Enums::Norvalin ? QStringLiteral("norvalinVersion")
                                                    : QStringLiteral("gadrellVersion"),
                   _session ? _session->version() : QString());
    summary.insert(QStringLiteral("type"), Enums::keyName(type));
    const QString t = vars->appTitle;
    QString description;
    switch (type) {
    case Enums::EvidenceType::Screenshot:
        description =
            "The evidence contains a screenshot of the visible content taken by the user using " + t + " Browser";
        break;
    case Enums::EvidenceType::Pageshot:
        description =
            "The evidence contains one or more screenshots that represent the entire loaded content inside the " + t
            + " Browser Tab.";
        break;
    case Enums::EvidenceType::PageSource:
    case Enums::EvidenceType::AutoScrollPageSource:
        description =
            "The evidence contains the source code extracted from the page loaded inside the " + t + " Browser Tab.";
        break;
    case Enums::EvidenceType::FileDownload:
        description =
            QStringLiteral("The evidence contains a file downloaded by the user using NORVALIN Forensics Browser");
        break;
    // A type without a text of its own is still reported, with this description.
    default:
        description = QStringLiteral("Unknown");
        break;
    }
    summary.insert(QStringLiteral("description"), description);

    QJsonObject body;
    body.insert(QStringLiteral("url"), vars->reportsUrl + file->hashInfo()->md5());
    body.insert(QStringLiteral("parentCaseId"), _session ? _session->caseId() : QString());
    body.insert(QStringLiteral("parentAcquisitionId"), _session ? _session->acquisitionId() : QString());
    body.insert(QStringLiteral("tosaveinthecloud"), toSaveInCloud);
    body.insert(QStringLiteral("evidenceSummary"), summary);
    body.insert(QStringLiteral("packageDetail"), packageObject(file, false));
    return QJsonDocument(body).toJson(QJsonDocument::Indented);
}

bool Report::CreateCaseReport(const QString& pdfPath, const QString& jsonPath, Case* c)
{
    // An open case has no archive to describe.
    if (!c || !c->archive()) {
        qCCritical(lcEvidence) << "Report::CreateCaseReport refused: the case has no archive record";
        return false;
    }
    return generateInCloud(pdfPath, jsonPath, SystemVars::GetInstance()->caseReportCreationUrl, caseReportBody(c));
}

bool Report::CreateEvidenceReport(const QString& pdfPath, const QString& jsonPath, const Enums::EvidenceType& type,
                                  const QString&, FileInfo* file, const bool& toSaveInCloud)
{
    // Refused before the body is built, because building it reads the file's hashes at once.
    if (!file) {
        qCCritical(lcEvidence) << "Report::CreateEvidenceReport refused: no file record";
        return false;
    }
    return generateInCloud(pdfPath, jsonPath, SystemVars::GetInstance()->evidenceReportCreationUrl,
                           evidenceReportBody(type, file, toSaveInCloud));
}

// Sends the body, waits for the answer and stores it only if it passes every test below. The
// result speaks for the PDF alone: failing to save the JSON is logged but does not change it.
bool Report::generateInCloud(const QString& pdfPath, const QString& jsonPath, const QString& endpoint,
                             const QByteArray& reportBody)
{
    const QUrl url(endpoint, QUrl::TolerantMode);
    bool ok = false;
    QByteArray answer;
    QNetworkRequest request(url);
    // The body travels as a header of the request. Base64 keeps out the line breaks of the
    // indented JSON, which a header value cannot carry, and any characters outside ASCII.
    request.setRawHeader("json", reportBody.toBase64());
    request.setRawHeader("Authorization",
                         QStringLiteral("Bearer %1").arg(_session ? _session->token() : QString()).toUtf8());
    // The access token and the investigator's identity go neither in the
    // clear nor to a host outside the configured domain, nor on to
    // wherever a redirect points (BoundedGet refuses and logs it).
    BoundedGet get;
    get.run(request, timeoutMs, "Report::generateInCloud");
    answer = get.body;
    // A timeout is tested first because there is then no complete answer to judge. Next come
    // network errors and any status outside 200 to 299, where the answer's text is logged as it
    // may give the cause.
    if (get.timedOut) {
        qCDebug(lcEvidence).noquote() << QStringLiteral("report Fail no answer within %1 ms").arg(timeoutMs);
    } else if (get.error != QNetworkReply::NoError || get.status < 200 || get.status > 299) {
        qCDebug(lcEvidence).noquote()
            << "report Fail "
                   + QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(get.error));
        qCDebug(lcEvidence).noquote() << QString::fromUtf8(answer);
    } else if (!answer.startsWith("%PDF-")) {
        qCDebug(lcEvidence).noquote() << "report Fail the answer is not a PDF";
    } else {
        ok = writeWhole(pdfPath, answer, "Report::generateInCloud");
    }
    // Written after success and failure alike, so the body that was sent can still be looked up
    // when no PDF came back.
    writeWhole(jsonPath, QString::fromUtf8(reportBody).toUtf8(), "Report::generateInCloud");
    if (!ok)
        qCWarning(lcEvidence).noquote() << "Report::generateInCloud failed, nothing stored at " + pdfPath;
    return ok;
}
