// Every dialog in every language: no text of a label is cut or elided, and no text a widget paints
// itself is wider than the room it has.

#include "app/dialogs/every_dialog.h"
#include "app/dialogs/program_look.h"
#include "base/assets.h"
#include "i18n/qv_strings.h"
#include "support/bundled_fonts.h"
#include "support/qstring_printer.h"
#include "widgets/shown_texts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Compiled together with the other tests of its program: its names stay in its own namespace.
namespace texts_fit_test {

using every_dialog::Dialog;
using every_dialog::dialogs;
using every_dialog::Rig;

namespace {

// A text that does not fit where it stands: its widget, the text, its width and the room it has.
struct Misfit {
    std::string widget;
    QString text;
    double width = 0.0;
    double room = 0.0;
};

std::string nameOf(const QWidget* w)
{
    return w->objectName().isEmpty() ? w->metaObject()->className() : w->objectName().toStdString();
}

// A label's text against its own box: one line no wider than the box, wrapped lines no taller, and
// no text shortened with an ellipsis where its full text stands in the tooltip.
void checkLabel(const QLabel* label, std::vector<Misfit>& out)
{
    const QString text = label->text();
    if (text.isEmpty())
        return;
    const QRect box = label->contentsRect();
    if (text.endsWith(u'…') && label->toolTip().size() > text.size() && label->toolTip().startsWith(text.chopped(1))) {
        out.push_back({nameOf(label), label->toolTip(), 0.0, double(box.width())});
        return;
    }
    if (label->wordWrap()) {
        const int needed = label->heightForWidth(label->width());
        if (needed > label->height() + 1)
            out.push_back({nameOf(label), text, double(needed), double(label->height())});
        return;
    }
    double width = 0.0;
    if (label->textFormat() == Qt::RichText || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
        QTextDocument doc;
        doc.setDefaultFont(label->font());
        doc.setDocumentMargin(0);
        doc.setHtml(text);
        width = doc.idealWidth();
    } else {
        const QFontMetricsF fm(label->font());
        for (const QString& line : text.split(u'\n'))
            width = std::max(width, fm.horizontalAdvance(line));
    }
    if (width > box.width() + 0.5)
        out.push_back({nameOf(label), text, width, double(box.width())});
}

std::vector<Misfit> misfits(const QWidget* root)
{
    std::vector<Misfit> out;
    for (const QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        if (const auto* painted = dynamic_cast<const QvShowsTexts*>(w)) {
            for (const QvShownText& t : painted->shownTexts()) {
                // A slanted text's last letter leans past its advance: where its room ends, its ink is cut.
                const QFontMetricsF fm(t.font);
                const double width = t.font.italic() ? std::max(fm.horizontalAdvance(t.text), fm.boundingRect(t.text).right())
                                                     : fm.horizontalAdvance(t.text);
                if (width > t.room + 0.5)
                    out.push_back({nameOf(w), t.text, width, t.room});
            }
        } else if (const auto* label = qobject_cast<const QLabel*>(w)) {
            checkLabel(label, out);
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(w); button && !button->text().isEmpty()) {
            const double width = QFontMetricsF(button->font()).horizontalAdvance(button->text());
            if (width > button->width() + 0.5)
                out.push_back({nameOf(w), button->text(), width, double(button->width())});
        }
    }
    return out;
}

}  // namespace

TEST(TextsFit, EveryDialogInEveryLanguageShowsItsTextsWhole)
{
    SKIP_WITHOUT_BUNDLED_FONTS();
    loadBundledFonts();
    // The program's look, as it starts: the texts a widget paints itself take the application's font.
    const ProgramLook look;
    for (const AppLanguage language : {AppLanguage::de, AppLanguage::en, AppLanguage::es, AppLanguage::it}) {
        for (const Dialog& dialog : dialogs()) {
            SCOPED_TRACE(std::string(dialog.name) + " / " + valueName(language).toStdString());
            Rig rig(language);
            dialog.open(rig);
            rig.clock.flush();
            const std::vector<QvOverlayDialog*> open = rig.dialogs();
            ASSERT_FALSE(open.empty()) << "the dialog did not open";
            for (QvOverlayDialog* d : open) {
                QCoreApplication::processEvents();
                d->relayout();
                QCoreApplication::processEvents();
            }
            for (const Misfit& m : misfits(open.back()->card()))
                ADD_FAILURE() << m.widget << ": \"" << m.text.toStdString() << "\" needs " << m.width << " of "
                              << m.room;
            for (QvOverlayDialog* d : open)
                d->close();
            DialogRig::settle();
        }
    }
}

}  // namespace texts_fit_test
