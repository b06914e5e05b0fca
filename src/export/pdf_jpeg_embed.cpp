/*
 * Swaps the image objects of a finished PDF for JPEG files, byte for byte, so the pictures are not
 * encoded again. The PDF is written beforehand with standIn() in each picture's place;
 * replaceImages then reads the cross-reference table through Reader, finds the image objects and
 * copies the file with imageObject's output in their place. Since the new objects differ in
 * length, later objects shift, and the table is written anew with their new offsets. Object
 * numbers stay as they are, so references between objects still hold. A table or an image count
 * that does not fit the expected form gives nullopt rather than a partly changed file.
 */
#include "export/pdf_jpeg_embed.h"

#include <algorithm>
#include <cctype>

namespace pdf_jpeg_embed {

namespace {

struct XrefEntry {
    qint64 offset = 0;
    int generation = 0;
    bool inUse = false;
};

struct ObjectAt {
    int number = 0;
    qint64 offset = 0;
};

// A cursor over the bytes of the cross-reference table.
class Reader {
public:
    // Holds a reference to the bytes, which must outlive the reader.
    Reader(const QByteArray& bytes, qsizetype at) : b_(bytes), at_(at) {}

    void skipSpace()
    {
        while (at_ < b_.size() && std::isspace(static_cast<unsigned char>(b_[at_])))
            ++at_;
    }
    // Moves past the word only on a match; after a mismatch just the leading space is consumed.
    bool word(const char* w)
    {
        skipSpace();
        const QByteArray expected(w);
        if (b_.mid(at_, expected.size()) != expected)
            return false;
        at_ += expected.size();
        return true;
    }
    // Stops after 12 digits, so the value cannot overflow 64 bits; nullopt when no digit follows
    // the space.
    std::optional<qint64> number()
    {
        skipSpace();
        qint64 value = 0;
        const qsizetype start = at_;
        while (at_ < b_.size() && std::isdigit(static_cast<unsigned char>(b_[at_])) && at_ - start < 12)
            value = value * 10 + (b_[at_++] - '0');
        if (at_ == start)
            return std::nullopt;
        return value;
    }
    std::optional<char> letter()
    {
        skipSpace();
        if (at_ >= b_.size())
            return std::nullopt;
        return b_[at_++];
    }

private:
    const QByteArray& b_;
    qsizetype at_;
};

// /Length counts the JPEG's bytes alone, without the line break before endstream. DCTDecode is
// PDF's JPEG filter, so the file goes in as it is.
QByteArray imageObject(int number, const Picture& picture, bool interpolate)
{
    QByteArray out;
    out.reserve(picture.jpeg.size() + 256);
    out += QByteArray::number(number) + " 0 obj\n<<\n/Type /XObject\n/Subtype /Image\n/Width " +
           QByteArray::number(picture.width) + "\n/Height " + QByteArray::number(picture.height) +
           "\n/BitsPerComponent 8\n/ColorSpace /DeviceRGB\n/Length " + QByteArray::number(picture.jpeg.size()) +
           "\n/Filter /DCTDecode\n";
    if (interpolate)
        out += "/Interpolate true\n";
    out += ">>\nstream\n";
    out += picture.jpeg;
    out += "\nendstream\nendobj\n";
    return out;
}

}  // namespace

QImage standIn()
{
    // Two colours, so that no writer takes it for grey or a bitmap.
    QImage image(2, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(1, 0, qRgb(0, 0, 255));
    return image;
}

// Pictures are matched to image objects by their order in the file, not by object number.
std::optional<QByteArray> replaceImages(const QByteArray& pdf, const std::vector<Picture>& pictures)
{
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    if (startxref < 0)
        return std::nullopt;
    Reader tail(pdf, startxref);
    tail.word("startxref");
    const auto xrefAt = tail.number();
    if (!xrefAt || *xrefAt <= 0 || *xrefAt >= startxref)
        return std::nullopt;
    Reader xref(pdf, qsizetype(*xrefAt));
    if (!xref.word("xref"))
        return std::nullopt;
    const auto first = xref.number();
    const auto count = xref.number();
    // The table must start at object 0, because an entry's index serves as its object number
    // below. The upper limit bounds the allocation that follows.
    if (!first || *first != 0 || !count || *count <= 0 || *count > 10'000'000)
        return std::nullopt;
    std::vector<XrefEntry> entries(static_cast<size_t>(*count));
    std::vector<ObjectAt> objects;
    for (qint64 i = 0; i < *count; ++i) {
        const auto offset = xref.number();
        const auto generation = xref.number();
        const auto kind = xref.letter();
        if (!offset || !generation || !kind || (*kind != 'n' && *kind != 'f'))
            return std::nullopt;
        entries[size_t(i)] = XrefEntry{*offset, int(*generation), *kind == 'n'};
        if (*kind == 'n') {
            // Offsets inside the body keep the slices and copies below within the file.
            if (*offset <= 0 || *offset >= *xrefAt)
                return std::nullopt;
            objects.push_back(ObjectAt{int(i), *offset});
        }
    }
    const qsizetype trailer = pdf.indexOf("trailer", qsizetype(*xrefAt));
    if (trailer < 0 || trailer > startxref)
        return std::nullopt;
    // In file order, each object's bytes end where the next one starts, the last one's at the
    // table.
    std::sort(objects.begin(), objects.end(), [](const ObjectAt& a, const ObjectAt& b) { return a.offset < b.offset; });

    // The image objects, each with where it ends.
    struct Span {
        qint64 end = 0;
        bool interpolate = false;
    };
    std::vector<std::optional<Span>> images(objects.size());
    size_t found = 0;
    for (size_t k = 0; k < objects.size(); ++k) {
        const qint64 offset = objects[k].offset;
        const qint64 next = k + 1 < objects.size() ? objects[k + 1].offset : *xrefAt;
        // Only the object's own bytes are searched: a search running on into the streams of later
        // objects would make the whole pass quadratic.
        const QByteArrayView object(pdf.constData() + offset, next - offset);
        const qsizetype stream = object.indexOf(QByteArrayView("stream"));
        // Only the dictionary is searched, as stream data could contain the same words by chance.
        const QByteArrayView dict = stream >= 0 ? object.first(stream) : object;
        if (!dict.contains(QByteArrayView("/Subtype /Image")))
            continue;
        // The last endobj, since stream data may hold that word too.
        const qsizetype endAt = object.lastIndexOf(QByteArrayView("endobj"));
        if (endAt < 0)
            return std::nullopt;
        const qint64 end = offset + endAt;
        qint64 spanEnd = end + qsizetype(sizeof("endobj") - 1);
        // imageObject ends with its own line break, so the old ones go with the old object.
        while (spanEnd < next && (pdf[spanEnd] == '\n' || pdf[spanEnd] == '\r'))
            ++spanEnd;
        images[k] = Span{spanEnd, dict.contains(QByteArrayView("/Interpolate true"))};
        ++found;
    }
    if (found != pictures.size())
        return std::nullopt;

    qint64 size = pdf.size();
    for (const Picture& p : pictures)
        size += p.jpeg.size() + 256;
    QByteArray out;
    out.reserve(size);
    std::vector<qint64> moved(entries.size(), 0);
    qint64 cursor = 0;
    size_t picture = 0;
    for (size_t k = 0; k < objects.size(); ++k) {
        const ObjectAt& o = objects[k];
        // Copies what lies between the last object handled and this one. If an image at 200 to 260
        // became 1000 bytes, an object formerly at 500 lands at 200 + 1000 + 240 = 1440.
        out.append(pdf.constData() + cursor, o.offset - cursor);
        cursor = o.offset;
        moved[size_t(o.number)] = out.size();
        if (images[k]) {
            out += imageObject(o.number, pictures[picture++], images[k]->interpolate);
            cursor = images[k]->end;
        }
    }
    out.append(pdf.constData() + cursor, *xrefAt - cursor);

    const qint64 newXref = out.size();
    out += "xref\n0 " + QByteArray::number(*count) + "\n";
    for (size_t i = 0; i < entries.size(); ++i) {
        const XrefEntry& e = entries[i];
        // A free entry's number is not a byte position but links to the next free object, so it is
        // kept.
        const qint64 offset = e.inUse ? moved[i] : e.offset;
        // Entries have a fixed width of 20 bytes: offset 1440 of generation 0 becomes "0000001440
        // 00000 n" plus a space and a line break.
        out += QByteArray::number(offset).rightJustified(10, '0') + ' ' +
               QByteArray::number(e.generation).rightJustified(5, '0') + (e.inUse ? " n \n" : " f \n");
    }
    // The trailer can be copied unchanged, as the object count and numbers are the same.
    out.append(pdf.constData() + trailer, startxref - trailer);
    out += "startxref\n" + QByteArray::number(newXref) + "\n%%EOF\n";
    return out;
}

}  // namespace pdf_jpeg_embed
