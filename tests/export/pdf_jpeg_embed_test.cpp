#include "export/pdf_jpeg_embed.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <gtest/gtest.h>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace pdf_jpeg_embed_test {

namespace {

// A document of `pages` pages, each with one stand-in picture and a line of text.
QByteArray standInDocument(int pages)
{
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    QPdfWriter writer(&out);
    writer.setResolution(72);
    QPainter p(&writer);
    for (int j = 0; j < pages; ++j) {
        if (j > 0)
            writer.newPage();
        p.drawImage(QRectF(10, 10, 200, 280), pdf_jpeg_embed::standIn());
        p.drawText(QPointF(10, 320), QStringLiteral("page %1").arg(j + 1));
    }
    return bytes;
}

pdf_jpeg_embed::Picture jpegOf(QColor colour, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return {jpeg, width, height};
}

// Every in-use entry of the cross-reference table, checked against the object it names.
void expectConsistentXref(const QByteArray& pdf)
{
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    ASSERT_GE(startxref, 0);
    const qsizetype xrefAt = pdf.mid(startxref + 9).trimmed().split('\n').front().toLongLong();
    ASSERT_EQ(pdf.mid(xrefAt, 4), QByteArray("xref"));
    const QList<QByteArray> lines = pdf.mid(xrefAt).split('\n');
    const int count = lines[1].split(' ')[1].toInt();
    for (int i = 1; i < count; ++i) {
        const QByteArray entry = lines[2 + i];
        ASSERT_EQ(entry.size(), 19) << entry.toStdString();  // 20 with its line end
        if (!entry.endsWith(" n "))
            continue;
        const qsizetype offset = entry.left(10).toLongLong();
        EXPECT_TRUE(pdf.mid(offset).startsWith(QByteArray::number(i) + " 0 obj")) << "object " << i;
    }
}

}  // namespace

TEST(PdfJpegEmbed, StandInsBecomeTheJpegFilesWithEveryOffsetMoved)
{
    const QByteArray pdf = standInDocument(3);
    const std::vector<pdf_jpeg_embed::Picture> pictures{jpegOf(Qt::red, 40, 60), jpegOf(Qt::green, 41, 61),
                                                       jpegOf(Qt::blue, 42, 62)};
    const auto embedded = pdf_jpeg_embed::replaceImages(pdf, pictures);
    ASSERT_TRUE(embedded);
    expectConsistentXref(*embedded);
    // In page order, each with its own size, the JPEG bytes unchanged.
    const QRegularExpression sizes(QStringLiteral("/Width (\\d+)\\n/Height (\\d+)"));
    QStringList found;
    for (const auto& m : sizes.globalMatch(QString::fromLatin1(*embedded)))
        found << m.captured(1) + u'x' + m.captured(2);
    EXPECT_EQ(found, (QStringList{QStringLiteral("40x60"), QStringLiteral("41x61"), QStringLiteral("42x62")}));
    qsizetype at = 0;
    for (const auto& p : pictures) {
        const qsizetype where = embedded->indexOf(p.jpeg, at);
        ASSERT_GT(where, at);
        EXPECT_EQ(embedded->mid(where - 7, 7), QByteArray("stream\n"));
        at = where + p.jpeg.size();
    }
    EXPECT_EQ(embedded->count("/Subtype /Image"), 3);
    EXPECT_EQ(embedded->count("/DCTDecode"), 3);
}

TEST(PdfJpegEmbed, RefusesADocumentItCannotMatch)
{
    const QByteArray pdf = standInDocument(2);
    // One picture too few or too many: the caller draws the pictures itself.
    EXPECT_FALSE(pdf_jpeg_embed::replaceImages(pdf, {jpegOf(Qt::red, 4, 4)}));
    EXPECT_FALSE(pdf_jpeg_embed::replaceImages(
        pdf, {jpegOf(Qt::red, 4, 4), jpegOf(Qt::red, 4, 4), jpegOf(Qt::red, 4, 4)}));
    // A cut-off file has no table to rebuild.
    EXPECT_FALSE(pdf_jpeg_embed::replaceImages(pdf.left(pdf.size() / 2), {jpegOf(Qt::red, 4, 4)}));
    EXPECT_FALSE(pdf_jpeg_embed::replaceImages(QByteArray("%PDF-1.4\nstartxref\n99999\n%%EOF\n"), {}));
}

}  // namespace pdf_jpeg_embed_test
