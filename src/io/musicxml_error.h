#pragma once

#include "model/musicxml_problem.h"

#include <QString>

#include <stdexcept>
#include <utility>

// A MusicXML or MXL file whose content cannot be read as a score. Carries what went wrong, the entry,
// element or cap it concerns, and the library's own reason; the shell words it in the interface
// language. message() is a German account with the library's reason, for the log.
class MusicXmlFormatError : public std::runtime_error {
public:
    MusicXmlFormatError(MusicXmlProblem problem, const QString& message, QString subject = {}, QString reason = {})
        : std::runtime_error(message.toStdString()),
          problem_(problem),
          message_(message),
          subject_(std::move(subject)),
          reason_(std::move(reason))
    {
    }
    MusicXmlProblem problem() const { return problem_; }
    const QString& message() const { return message_; }
    const QString& subject() const { return subject_; }
    const QString& reason() const { return reason_; }

private:
    MusicXmlProblem problem_;
    QString message_;
    QString subject_;
    QString reason_;
};
