#pragma once

#include <QString>

#include <stdexcept>

// A MusicXML or MXL file whose content cannot be read as a score. The message is German in every
// interface language; the sheet shows it after its own localised "Invalid file: ".
class MusicXmlFormatError : public std::runtime_error {
public:
    explicit MusicXmlFormatError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message)
    {
    }
    const QString& message() const { return message_; }

private:
    QString message_;
};
