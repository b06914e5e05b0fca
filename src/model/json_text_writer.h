#pragma once

#include <QByteArray>
#include <QString>

#include <charconv>
#include <string_view>
#include <vector>

// Writes JSON text straight from the caller's values, in the exact form of nlohmann's dump(2): two blanks
// per level, "key": value, [] and {} for empty containers, raw UTF-8, reals through nlohmann's own
// shortest-form conversion. Building a JSON tree first would cost several times the dump itself.
//
// The caller keeps the structure well formed: every value inside an object follows key(), every value
// inside an array follows item().
class JsonTextWriter {
public:
    // expectedSize: the bytes reserved up front.
    explicit JsonTextWriter(qsizetype expectedSize) { out_.reserve(expectedSize); }

    QByteArray take() { return std::move(out_); }

    void beginObject() { open('{'); }
    void endObject() { close('}'); }
    void beginArray() { open('['); }
    void endArray() { close(']'); }

    // Starts a member of the current object; its value follows. The name is written as it is: member
    // names are the program's own and need no escaping.
    void key(std::string_view name)
    {
        element();
        out_ += '"';
        out_.append(name.data(), static_cast<qsizetype>(name.size()));
        out_.append("\": ", 3);
    }

    // Starts an element of the current array; its value follows.
    void item() { element(); }

    void boolean(bool value) { value ? out_.append("true", 4) : out_.append("false", 5); }

    void integer(int value)
    {
        char buffer[16];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        out_.append(buffer, result.ptr - buffer);
    }

    // A non-finite value is written as 0: JSON has no number for it, and null would break the reader.
    void real(double value);

    // A text that needs no escaping, such as a value name; written as it is.
    void name(std::string_view text)
    {
        out_ += '"';
        out_.append(text.data(), static_cast<qsizetype>(text.size()));
        out_ += '"';
    }

    // Any text, escaped; a lone surrogate becomes U+FFFD.
    void string(const QString& text);

private:
    void open(char bracket)
    {
        out_ += bracket;
        firstStack_.push_back(true);
    }

    void close(char bracket)
    {
        const bool empty = firstStack_.back();
        firstStack_.pop_back();
        if (!empty) {
            newline();
        }
        out_ += bracket;
    }

    void element()
    {
        if (firstStack_.back()) {
            firstStack_.back() = false;
        } else {
            out_ += ',';
        }
        newline();
    }

    void newline()
    {
        out_ += '\n';
        out_.append(static_cast<qsizetype>(2 * firstStack_.size()), ' ');
    }

    void ascii(char c);
    void utf8(char32_t code);

    QByteArray out_;
    std::vector<bool> firstStack_;
};
