#include "widgets/bounded_text_fields.h"

#include "model/vrn_file.h"

#include <QLineEdit>
#include <QMimeData>
#include <QTextCursor>
#include <QValidator>

namespace {

// Qt applies the maximum length before it asks the validator, so the validator sees the cut already
// made: the field is full and the insertion ends at the cursor.
class WholeCharacterBound : public QValidator {
public:
    WholeCharacterBound(qsizetype bound, QObject* parent) : QValidator(parent), bound_(bound) {}

    State validate(QString& text, int& pos) const override
    {
        if (text.size() < bound_ || pos <= 0 || pos > text.size())
            return Acceptable;
        const qsizetype kept = cutBeforeCharacter(text, pos);
        // A cursor between the halves of a whole character is no cut of Qt's.
        const bool wholeAfter = pos < text.size() && text.at(pos).isLowSurrogate();
        if (kept < pos && !wholeAfter) {
            text.remove(kept, pos - kept);
            pos = int(kept);
        }
        return Acceptable;
    }

private:
    qsizetype bound_;
};

template <typename Edit>
void insertCut(Edit& edit, const QMimeData* source, const InsertionCut& cut)
{
    const QString text = insertedLines(source);
    if (text.isNull())
        return;
    QTextCursor at = edit.textCursor();
    at.insertText(cut ? cut(text, at) : text);
    edit.setTextCursor(at);
    edit.ensureCursorVisible();
}

}  // namespace

void boundSongTextField(QLineEdit* field, qsizetype bound)
{
    field->setMaxLength(int(bound));
    field->setValidator(new WholeCharacterBound(bound, field));
}

QString insertedLines(const QMimeData* source)
{
    if (!source)
        return QString();
    QString text = source->text();
    if (text.isNull())
        return text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const char16_t breakChar : {u'\r', u'\u2028', u'\u2029'})
        text.replace(QChar(breakChar), QLatin1Char('\n'));
    return text;
}

void insertCutText(QTextEdit& field, const QMimeData* source, const InsertionCut& cut)
{
    insertCut(field, source, cut);
}

void insertCutText(QPlainTextEdit& field, const QMimeData* source, const InsertionCut& cut)
{
    insertCut(field, source, cut);
}
