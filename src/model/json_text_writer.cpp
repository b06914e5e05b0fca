/*
 * Converts reals and QString text to JSON bytes and appends them to the writer's output buffer.
 * Text is walked once in UTF-16 units: ASCII goes through the escaping step, two-byte forms are
 * built in place, and longer ones are left to the UTF-8 helper.
 */
#include "model/json_text_writer.h"

#include "model/finite_real_p.h"

#include <nlohmann/json.hpp>

#include <array>

void JsonTextWriter::real(double value)
{
    // The conversion writes no terminating zero, so the length comes from the returned end
    // pointer.
    std::array<char, 64> buffer{};
    char* end = nlohmann::detail::to_chars(buffer.data(), buffer.data() + buffer.size(), finiteOrZero(value));
    out_.append(buffer.data(), end - buffer.data());
}

void JsonTextWriter::string(const QString& text)
{
    out_ += '"';
    const qsizetype size = text.size();
    const char16_t* data = reinterpret_cast<const char16_t*>(text.constData());
    for (qsizetype i = 0; i < size; ++i) {
        const char32_t unit = data[i];
        if (unit < 0x80) {
            ascii(static_cast<char>(unit));
        } else if (unit < 0x800) {
            out_ += static_cast<char>(0xC0 | (unit >> 6));
            out_ += static_cast<char>(0x80 | (unit & 0x3F));
        } else if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(data[i + 1])) {
            // Both halves form one code point, so the extra step of i skips the low half. A high
            // half at the very end fails the bounds test and is replaced below.
            utf8(QChar::surrogateToUcs4(static_cast<char16_t>(unit), data[i + 1]));
            ++i;
        } else if (QChar::isSurrogate(unit)) {
            utf8(0xFFFD);  // a lone surrogate has no UTF-8 form
        } else {
            utf8(unit);
        }
    }
    out_ += '"';
}

void JsonTextWriter::ascii(char c)
{
    switch (c) {
    case '"':
        out_.append("\\\"", 2);
        return;
    case '\\':
        out_.append("\\\\", 2);
        return;
    case '\b':
        out_.append("\\b", 2);
        return;
    case '\f':
        out_.append("\\f", 2);
        return;
    case '\n':
        out_.append("\\n", 2);
        return;
    case '\r':
        out_.append("\\r", 2);
        return;
    case '\t':
        out_.append("\\t", 2);
        return;
    default:
        break;
    }
    if (static_cast<unsigned char>(c) < 0x20) {
        static constexpr char kHex[] = "0123456789abcdef";
        const char escaped[] = {'\\', 'u', '0', '0', kHex[(c >> 4) & 0xF], kHex[c & 0xF]};
        out_.append(escaped, sizeof escaped);
    } else {
        out_ += c;
    }
}

// Expects a code of 0x800 or more, since string() handles the shorter forms: U+20AC becomes E2 82
// AC, and U+1D11E becomes F0 9D 84 9E.
void JsonTextWriter::utf8(char32_t code)
{
    if (code < 0x10000) {
        out_ += static_cast<char>(0xE0 | (code >> 12));
        out_ += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    } else {
        out_ += static_cast<char>(0xF0 | (code >> 18));
        out_ += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out_ += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    }
    out_ += static_cast<char>(0x80 | (code & 0x3F));
}
