/*
 * Builds a PDF in memory: the text lines become one content stream, which is wrapped with four
 * other objects, and the position of each object is noted while the bytes are put together so that
 * the table at the end can point back to it.
 */
#include "samplepdf.h"

#include <QList>

QByteArray samplePdf(const QStringList& lines)
{
    QByteArray stream = "BT /F1 18 Tf 72 720 Td 24 TL";
    for (const QString& line : lines) {
        QByteArray text = line.toLatin1();
        // Backslashes go first: done last, the ones just put before a parenthesis would be
        // doubled. So a(b becomes a\(b.
        text.replace('\\', "\\\\").replace('(', "\\(").replace(')', "\\)");
        stream += " (" + text + ") Tj T*";
    }
    stream += " ET";
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << "
        "/Font << /F1 5 0 R >> >> >>",
        "<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    QByteArray pdf = "%PDF-1.4\n";
    QList<int> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // Taken before the object is added; the first offset is 9, the length of the header line.
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const int xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (int o : offsets)
        pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}
