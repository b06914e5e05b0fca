#pragma once

// The text a PDF of the program shows on each of its pages, read without outside tools, so that a
// test can check what a page says. It reads what Qt's PDF writer makes and no more: numbered objects,
// the page tree's kids in order, content streams compressed with Flate, fonts with a ToUnicode map,
// and text drawn as hexadecimal glyph codes ("<0012> Tj") between BT and ET; and where a page draws
// its pictures.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTransform>
#include <QtEndian>

#include <optional>
#include <vector>

namespace pdf_text {

struct PdfObject {
    QByteArray dictionary;
    std::optional<QByteArray> stream;  // as stored, not yet decompressed
};

// Every "N 0 obj … endobj" of the file by its number; a stream's length is taken from its dictionary,
// directly or through the object it refers to.
inline QHash<int, PdfObject> objectsOf(const QByteArray& pdf)
{
    struct Found {
        QByteArray dictionary;
        qsizetype data = -1;  // where a stream's bytes begin
    };
    QHash<int, Found> found;
    for (qsizetype at = 0;;) {
        const qsizetype header = pdf.indexOf(" 0 obj\n", at);
        if (header < 0)
            break;
        const qsizetype lineStart = pdf.lastIndexOf('\n', header) + 1;
        bool ok = false;
        const int number = pdf.mid(lineStart, header - lineStart).toInt(&ok);
        const qsizetype bodyStart = header + 7;
        const qsizetype streamAt = pdf.indexOf("stream\n", bodyStart);
        const qsizetype endAt = pdf.indexOf("endobj", bodyStart);
        if (endAt < 0)
            break;
        // A stream may hold "endobj" among its bytes: its object is searched past it by its length.
        if (streamAt >= 0 && streamAt < endAt) {
            if (ok)
                found.insert(number, Found{pdf.mid(bodyStart, streamAt - bodyStart), streamAt + 7});
            at = streamAt + 7;
        } else {
            if (ok)
                found.insert(number, Found{pdf.mid(bodyStart, endAt - bodyStart)});
            at = endAt + 6;
        }
    }
    QHash<int, PdfObject> objects;
    static const QRegularExpression lengthKey(QStringLiteral("/Length (\\d+)( 0 R)?"));
    for (auto it = found.cbegin(); it != found.cend(); ++it) {
        PdfObject object{it->dictionary, std::nullopt};
        const QRegularExpressionMatch length = lengthKey.match(QString::fromLatin1(it->dictionary));
        if (it->data >= 0 && length.hasMatch()) {
            qsizetype bytes = length.captured(1).toLongLong();
            if (!length.captured(2).isEmpty())
                bytes = found.value(length.captured(1).toInt()).dictionary.trimmed().toLongLong();
            object.stream = pdf.mid(it->data, bytes);
        }
        objects.insert(it.key(), object);
    }
    return objects;
}

inline QByteArray streamOf(const PdfObject& object)
{
    if (!object.stream)
        return {};
    if (!object.dictionary.contains("/FlateDecode"))
        return *object.stream;
    // qUncompress takes the zlib data behind the expected size; it grows its buffer when that is short.
    QByteArray framed(4, '\0');
    qToBigEndian<quint32>(quint32(object.stream->size() * 8), framed.data());
    return qUncompress(framed + *object.stream);
}

// The object a key of the dictionary refers to ("/Key 12 0 R"), or -1.
inline int referenceOf(const QByteArray& dictionary, const char* key)
{
    const QRegularExpression ref(QStringLiteral("%1\\s+(\\d+) 0 R").arg(QLatin1String(key)));
    const QRegularExpressionMatch m = ref.match(QString::fromLatin1(dictionary));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

inline QList<int> referencesIn(const QByteArray& text)
{
    QList<int> out;
    static const QRegularExpression ref(QStringLiteral("(\\d+) 0 R"));
    for (auto it = ref.globalMatch(QString::fromLatin1(text)); it.hasNext();)
        out << it.next().captured(1).toInt();
    return out;
}

// Glyph code to text, from a ToUnicode map's "bfchar" pairs and "bfrange" lines of both forms.
inline QHash<uint, QString> toUnicodeMap(const QByteArray& cmap)
{
    QHash<uint, QString> map;
    const auto unicode = [](const QString& hex) {
        QString text;
        for (qsizetype i = 0; i + 4 <= hex.size(); i += 4)
            text += QChar(char16_t(hex.mid(i, 4).toUInt(nullptr, 16)));
        return text;
    };
    const QString text = QString::fromLatin1(cmap);
    static const QRegularExpression section(QStringLiteral("begin(bfchar|bfrange)(.*?)end\\1"),
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression hex(QStringLiteral("<([0-9A-Fa-f]+)>|\\[|\\]"));
    for (auto s = section.globalMatch(text); s.hasNext();) {
        const QRegularExpressionMatch block = s.next();
        QStringList tokens;
        for (auto h = hex.globalMatch(block.captured(2)); h.hasNext();) {
            const QRegularExpressionMatch t = h.next();
            tokens << (t.captured(1).isEmpty() ? t.captured(0) : t.captured(1));
        }
        if (block.captured(1) == QLatin1String("bfchar")) {
            for (qsizetype i = 0; i + 1 < tokens.size(); i += 2)
                map.insert(tokens[i].toUInt(nullptr, 16), unicode(tokens[i + 1]));
            continue;
        }
        for (qsizetype i = 0; i + 2 < tokens.size();) {
            const uint lo = tokens[i].toUInt(nullptr, 16);
            const uint hi = tokens[i + 1].toUInt(nullptr, 16);
            if (tokens[i + 2] == QLatin1String("[")) {
                qsizetype k = i + 3;
                for (uint code = lo; code <= hi && k < tokens.size() && tokens[k] != QLatin1String("]"); ++code, ++k)
                    map.insert(code, unicode(tokens[k]));
                while (k < tokens.size() && tokens[k] != QLatin1String("]"))
                    ++k;
                i = k + 1;
            } else {
                const QString first = unicode(tokens[i + 2]);
                for (uint code = lo; code <= hi && !first.isEmpty(); ++code)
                    map.insert(code, QString(QChar(char16_t(first.back().unicode() + (code - lo)))));
                i += 3;
            }
        }
    }
    return map;
}

// The page objects in page order.
inline QList<int> pagesOf(const QHash<int, PdfObject>& objects)
{
    int pagesRoot = -1;
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        if (it->dictionary.contains("/Type /Catalog"))
            pagesRoot = referenceOf(it->dictionary, "/Pages");
    }
    if (!objects.contains(pagesRoot))
        return {};
    const QByteArray& tree = objects[pagesRoot].dictionary;
    const qsizetype kids = tree.indexOf("/Kids");
    const qsizetype open = tree.indexOf('[', kids);
    const qsizetype close = tree.indexOf(']', open);
    if (kids < 0 || open < 0 || close < 0)
        return {};
    return referencesIn(tree.mid(open, close - open));
}

// Where each page draws its pictures, in points from the paper's bottom-left corner (the PDF's own
// measure): the unit square of every image drawn ("/Im… Do") under the transformations in force
// ("… cm", saved and restored by "q" and "Q").
inline std::vector<std::vector<QRectF>> pagePictureRects(const QByteArray& pdf)
{
    const QHash<int, PdfObject> objects = objectsOf(pdf);
    std::vector<std::vector<QRectF>> out;
    static const QRegularExpression operation(
        QStringLiteral("([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)\\s+([-\\d.]+)\\s+cm\\b|"
                       "/\\w+\\s+Do\\b|\\bq\\b|\\bQ\\b"));
    for (int page : pagesOf(objects)) {
        const QByteArray& dictionary = objects.value(page).dictionary;
        const QString content = QString::fromLatin1(streamOf(objects.value(referenceOf(dictionary, "/Contents"))));
        std::vector<QTransform> saved;
        QTransform ctm;
        std::vector<QRectF> pictures;
        for (auto op = operation.globalMatch(content); op.hasNext();) {
            const QRegularExpressionMatch m = op.next();
            const QString word = m.captured(0);
            if (word == QLatin1String("q")) {
                saved.push_back(ctm);
            } else if (word == QLatin1String("Q")) {
                if (!saved.empty()) {
                    ctm = saved.back();
                    saved.pop_back();
                }
            } else if (word.endsWith(QLatin1String("Do"))) {
                pictures.push_back(ctm.mapRect(QRectF(0.0, 0.0, 1.0, 1.0)));
            } else {
                const QTransform by(m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                                    m.captured(4).toDouble(), m.captured(5).toDouble(), m.captured(6).toDouble());
                ctm = by * ctm;
            }
        }
        out.push_back(std::move(pictures));
    }
    return out;
}

// A piece of a page's text: one BT … ET block, and the font it is set in, by the name the file
// embeds it under (its subset prefix dropped: "PetalumaScript" of "/BaseFont /ABCDEF+PetalumaScript").
struct TextBlock {
    QString text;
    QString font;
};

// The text blocks of each page in page order, white space as plain blanks.
inline std::vector<std::vector<TextBlock>> pageTextBlocks(const QByteArray& pdf)
{
    const QHash<int, PdfObject> objects = objectsOf(pdf);
    std::vector<std::vector<TextBlock>> out;
    static const QRegularExpression fontEntry(QStringLiteral("/(\\w+)\\s+(\\d+) 0 R"));
    static const QRegularExpression baseFont(QStringLiteral("/BaseFont\\s*/(?:[A-Z]{6}\\+)?([^\\s/>]+)"));
    static const QRegularExpression operation(
        QStringLiteral("/(\\w+)\\s+[-\\d.]+\\s+Tf|<([0-9A-Fa-f]*)>\\s*Tj|\\bBT\\b|\\bET\\b"));
    for (int page : pagesOf(objects)) {
        const QByteArray& dictionary = objects.value(page).dictionary;
        const QByteArray resources = objects.value(referenceOf(dictionary, "/Resources")).dictionary;
        QHash<QString, QHash<uint, QString>> fonts;
        QHash<QString, QString> fontNames;
        const qsizetype fontAt = resources.indexOf("/Font");
        const qsizetype fontEnd = resources.indexOf(">>", fontAt);
        for (auto f = fontEntry.globalMatch(QString::fromLatin1(resources.mid(fontAt + 5, fontEnd - fontAt - 5)));
             f.hasNext();) {
            const QRegularExpressionMatch m = f.next();
            const PdfObject font = objects.value(m.captured(2).toInt());
            fonts.insert(m.captured(1), toUnicodeMap(streamOf(objects.value(referenceOf(font.dictionary, "/ToUnicode")))));
            fontNames.insert(m.captured(1), baseFont.match(QString::fromLatin1(font.dictionary)).captured(1));
        }
        const QString content = QString::fromLatin1(streamOf(objects.value(referenceOf(dictionary, "/Contents"))));
        std::vector<TextBlock> blocks;
        TextBlock block;
        QString font;
        for (auto op = operation.globalMatch(content); op.hasNext();) {
            const QRegularExpressionMatch m = op.next();
            if (!m.captured(1).isEmpty()) {
                font = m.captured(1);
                block.font = fontNames.value(font);
            } else if (m.capturedLength(2) > 0) {
                const QString codes = m.captured(2);
                for (qsizetype i = 0; i + 4 <= codes.size(); i += 4)
                    block.text += fonts.value(font).value(codes.mid(i, 4).toUInt(nullptr, 16), QStringLiteral("\uFFFD"));
            } else if (m.captured(0) == QLatin1String("ET")) {
                for (QChar& c : block.text)
                    if (c.isSpace())
                        c = u' ';
                blocks.push_back(std::move(block));
                block = TextBlock{};
            }
        }
        out.push_back(std::move(blocks));
    }
    return out;
}

// The text of each page in page order: one line per BT … ET block, white space as plain blanks.
inline std::vector<QString> pageTexts(const QByteArray& pdf)
{
    std::vector<QString> out;
    for (const std::vector<TextBlock>& blocks : pageTextBlocks(pdf)) {
        QString text;
        for (const TextBlock& block : blocks)
            text += block.text + u'\n';
        out.push_back(text);
    }
    return out;
}

}  // namespace pdf_text
