/*
 * Builds the lyrics editor as an overlay dialog and answers with the edited verses, or with
 * nothing when it closes unapplied. A shared LyricsEditorModel turns each verse into text for its
 * own field, rules on what is inserted there, and turns the fields' text back into results on
 * Apply. The tabs switch a stack of these fields, and each edit or cursor move in the shown one
 * refreshes the line number and bar chips. The controls for size, font and visibility write to the
 * settings directly and take no part in the answer. The handlers share their state through copied
 * pointers, because the function returns while the dialog is still open.
 */
#include "app/dialogs/lyrics_dialog_view.h"

#include "app/dialogs/dialog_parts.h"
#include "app/window/document_dialogs_view.h"
#include "i18n/qv_strings.h"
#include "settings/app_settings_controller.h"
#include "theme/qv_colors.h"
#include "widgets/bounded_text_fields.h"
#include "widgets/dropdown_button.h"
#include "widgets/overlay_dialog.h"
#include "widgets/small_controls.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

#include <array>
#include <memory>
#include <optional>

namespace {

// The verse field's text size.
constexpr int kLyricsTextPx = 12;

QColor accentTint()
{
    // The alpha is set on a copy, so borders drawn with the accent itself keep its full strength.
    QColor c = QvColors::accent();
    c.setAlphaF(0.22f);
    return c;
}

QColor overlayTint() { return QvColors::overlay(0.06); }

// One numbered chip of the cursor's line; the chip of the cursor's bar is highlighted.
class LyricsBarChip : public QWidget {
public:
    // Number and highlight are fixed for the chip's life: when the cursor moves to another bar,
    // the whole row is built anew.
    LyricsBarChip(int number, bool current, QWidget* parent) : QWidget(parent), number_(number), current_(current)
    {
        setFixedSize(22, 18);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(current_ ? QvColors::accent() : QvColors::borderMid(), 1.0));
        p.setBrush(current_ ? accentTint() : overlayTint());
        // A 1 px pen is centred on its path, so the half-pixel inset puts the stroke on whole
        // pixels. At 22 by 18 the outline runs from 0.5 to 21.5 across and from 0.5 to 17.5 down,
        // and no edge is clipped.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        QFont f = font();
        f.setPixelSize(10);
        f.setBold(current_);
        p.setFont(f);
        p.setPen(QvColors::text());
        p.drawText(rect(), Qt::AlignCenter, QString::number(number_));
    }

private:
    int number_;
    bool current_;
};

}  // namespace

LyricsVerseTab::LyricsVerseTab(QString label, std::function<void()> onTap, QWidget* parent)
    : QvTapArea(std::move(onTap), parent), label_(std::move(label))
{
}

void LyricsVerseTab::setSelected(bool selected)
{
    if (selected_ != selected) {
        selected_ = selected;
        update();
    }
}

void LyricsVerseTab::setHasText(bool hasText)
{
    if (hasText_ != hasText) {
        hasText_ = hasText;
        updateGeometry();
        update();
    }
}

QString LyricsVerseTab::shownText() const { return hasText_ ? label_ + QStringLiteral(" \u2022") : label_; }

// Measured in bold and with the bullet, whatever the tab shows now, so the row does not shift when
// a verse is selected or gets its first text. The 20 leaves 10 px on each side of the centred
// label.
QSize LyricsVerseTab::sizeHint() const
{
    QFont f = font();
    f.setPixelSize(12);
    f.setBold(true);
    return QSize(QFontMetrics(f).horizontalAdvance(label_ + QStringLiteral(" \u2022")) + 20, 26);
}

void LyricsVerseTab::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Hovering changes the border alone; the tinted fill and the bold label are kept for the
    // selected verse.
    const QColor border = selected_ || hovered() ? QvColors::accent() : QvColors::borderMid();
    p.setPen(QPen(border, 1.0));
    p.setBrush(selected_ ? accentTint() : overlayTint());
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    QFont f = font();
    f.setPixelSize(12);
    f.setBold(selected_);
    p.setFont(f);
    p.setPen(QvColors::text());
    p.drawText(rect(), Qt::AlignCenter, shownText());
}

// Returns at once with a pending answer. The controls keep a reference to settings, so it has to
// outlive the dialog.
Pending<std::optional<LyricsEditorResult>> showLyricsEditorDialog(QWidget* window, AppSettingsController& settings,
                                                                  const LyricsEditorInput& input)
{
    // The handlers below copy these strings, so later texts, such as the unapplied question, keep
    // the language the dialog opened in.
    const QvStrings s(settings.settings().language);
    auto* d = new QvOverlayDialog(window, true, {520, 24, {}});
    d->setObjectName(QStringLiteral("qvLyricsEditor"));
    QWidget* card = d->card();
    QVBoxLayout* column = d->column();
    auto model = std::make_shared<LyricsEditorModel>(input);
    Pending<std::optional<LyricsEditorResult>> answer;

    // Title and close button.
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(qvDialogText(s.lyricsFlyoutTitle(), 16, card, {.bold = true}), 1);
    auto* close = new QvDialogButton(QStringLiteral("\u2715"), [d] { d->close(); }, false, card);
    close->setObjectName(QStringLiteral("qvLyricsClose"));
    titleRow->addWidget(close);
    column->addLayout(titleRow);
    column->addSpacing(10);

    // One editor per verse; switching the verse shows another, what was typed stays in each.
    auto* stack = new QStackedWidget(card);
    std::array<CutPasteTextEdit*, kLyricsVerses> edits{};
    auto* tabsRow = new QHBoxLayout;
    tabsRow->setSpacing(6);
    auto* lineLabel = new QLabel(card);
    auto* chips = new QWidget(card);
    auto* chipsRow = new QHBoxLayout(chips);
    chipsRow->setContentsMargins(0, 0, 0, 0);
    chipsRow->setSpacing(4);

    // The cast holds because the loop below puts nothing but verse fields in the stack. Before the
    // first one is added there is no current widget, so this must not be called until then.
    const auto current = [stack] { return static_cast<QTextEdit*>(stack->currentWidget()); };
    // Lines count from 1, so (0, 0) matches no real position and the first call fills the label
    // and chips.
    auto shownPosition = std::make_shared<std::pair<int, int>>(0, 0);
    const auto recomputeCursorPos = [model, current, lineLabel, chips, chipsRow, s, shownPosition] {
        QTextEdit* edit = current();
        const auto [line, bar] = model->cursorPosition(edit->toPlainText(), edit->textCursor().position());
        // The label and chips depend on line and bar alone, so typing within one bar, or switching
        // to a verse with the cursor at the same place, rebuilds nothing.
        if (*shownPosition == std::make_pair(line, bar))
            return;
        *shownPosition = {line, bar};
        lineLabel->setText(s.lyricsFlyoutLineLabel() + QStringLiteral("  ") + QString::number(line));
        // Taking an item from the layout leaves its widget alive in the parent, so both are
        // deleted. The stretch at the end has no widget, and deleting null does nothing.
        while (QLayoutItem* item = chipsRow->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        for (int k = 1; k <= model->slotsInLine(line - 1); ++k)
            chipsRow->addWidget(new LyricsBarChip(k, k == bar, chips));
        chipsRow->addStretch(1);
    };
    // Shared because each tab's tap handler is made while the array is still being filled: a copy
    // taken then would lack the later tabs.
    auto tabList = std::make_shared<std::array<LyricsVerseTab*, kLyricsVerses>>();
    for (int v = 0; v < kLyricsVerses; ++v) {
        // A plain-text field that keeps the line height of its blocks, which QPlainTextEdit ignores.
        auto* edit = new CutPasteTextEdit(
            [model](QStringView before, const QString& inserted, QStringView after) {
                return model->replacementKept(before, inserted, after);
            },
            stack);
        edit->setAcceptRichText(false);
        edit->setObjectName(QStringLiteral("lyrics-verse-%1").arg(v));
        edit->setFrameShape(QFrame::NoFrame);
        edit->setPlainText(model->serializeLyrics(v));
        // Lines 1.4 times the text's size apart; a new line takes the format of the one it breaks.
        QTextBlockFormat spacing;
        // 1.4 times 12 gives a fixed line height of 16.8 px.
        spacing.setLineHeight(1.4 * kLyricsTextPx, QTextBlockFormat::FixedHeight);
        QTextCursor all(edit->document());
        all.select(QTextCursor::Document);
        all.mergeBlockFormat(spacing);
        // The spacing is itself an undoable step; without this the first undo would take it away
        // instead of something typed.
        edit->document()->clearUndoRedoStacks();
        edit->setPlaceholderText(s.lyricsFlyoutPlaceholder());
        // The hint of an empty verse is set in italics, the typed text upright.
        const auto face = [edit] {
            QFont f(QStringLiteral("IBM Plex Sans"));
            f.setPixelSize(kLyricsTextPx);
            f.setItalic(edit->document()->isEmpty());
            // This runs on every text change, but the font differs just when the verse becomes
            // empty or stops being so; setting it each time would lay the text out again for
            // nothing.
            if (edit->font() != f)
                edit->setFont(f);
        };
        face();
        QObject::connect(edit, &QTextEdit::textChanged, edit, face);
        // Tab moves on to the next control instead of putting a tab character in the lyrics.
        edit->setTabChangesFocus(true);
        edits[size_t(v)] = edit;
        stack->addWidget(edit);
        auto* tab = new LyricsVerseTab(
            s.lyricsFlyoutVerse(v + 1),
            [stack, tabList, v, recomputeCursorPos] {
                if (stack->currentIndex() == v)
                    return;
                // The stack switches first, since the position is read from whichever field is
                // current; the keyboard then follows to the new verse.
                stack->setCurrentIndex(v);
                for (int k = 0; k < kLyricsVerses; ++k)
                    (*tabList)[size_t(k)]->setSelected(k == v);
                recomputeCursorPos();
                stack->currentWidget()->setFocus(Qt::OtherFocusReason);
            },
            card);
        tab->setObjectName(QStringLiteral("qvLyricsVerseTab"));
        tab->setSelected(v == 0);
        // Trimmed, so a verse of nothing but spaces and line breaks gets no bullet.
        tab->setHasText(!edit->toPlainText().trimmed().isEmpty());
        (*tabList)[size_t(v)] = tab;
        tabsRow->addWidget(tab);
        // Connected after the verse was loaded, so filling the field does not set it off. Text
        // changes count besides cursor moves because the bar is worked out from the whole text:
        // the Delete key can change that while the cursor stays put.
        QObject::connect(edit, &QTextEdit::textChanged, tab, [edit, tab, stack, recomputeCursorPos] {
            tab->setHasText(!edit->toPlainText().trimmed().isEmpty());
            if (stack->currentWidget() == edit)
                recomputeCursorPos();
        });
        QObject::connect(edit, &QTextEdit::cursorPositionChanged, tab, [stack, edit, recomputeCursorPos] {
            if (stack->currentWidget() == edit)
                recomputeCursorPos();
        });
    }
    tabsRow->addStretch(1);
    column->addLayout(tabsRow);
    column->addSpacing(8);

    // Where the cursor stands: its line and, as chips, the bars of that line.
    auto* positionRow = new QHBoxLayout;
    positionRow->setSpacing(8);
    QFont small = lineLabel->font();
    small.setPixelSize(11);
    lineLabel->setFont(small);
    positionRow->addWidget(lineLabel);
    auto* divider = new QFrame(card);
    divider->setFrameShape(QFrame::VLine);
    divider->setFixedHeight(14);
    positionRow->addWidget(divider);
    auto* barLabel = new QLabel(s.lyricsFlyoutBarLabel(), card);
    barLabel->setFont(small);
    positionRow->addWidget(barLabel);
    positionRow->addWidget(chips, 1);
    column->addLayout(positionRow);
    column->addSpacing(6);
    // The first fill, possible now that the stack holds the verses and shows the first.
    recomputeCursorPos();

    auto* box = new QFrame(card);
    box->setObjectName(QStringLiteral("qvLyricsBox"));
    // The selector names this one frame; a bare border rule would also reach the fields and other
    // widgets inside it.
    box->setStyleSheet(QStringLiteral("#qvLyricsBox { border: 1px solid %1; border-radius: 6px; }")
                           .arg(QvColors::borderMid().name(QColor::HexRgb)));
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(8, 6, 8, 6);
    boxLayout->addWidget(stack);
    box->setMinimumHeight(140);
    box->setMaximumHeight(240);
    column->addWidget(box);
    column->addSpacing(8);

    // What a paste left out is said under the verse at once, and until the text is edited again: the
    // cut happens as the text goes in, where nothing else would show it.
    QLabel* leftOut = qvDialogText(QString(), 11, card);
    leftOut->setObjectName(QStringLiteral("qvLyricsLeftOut"));
    QPalette caution = leftOut->palette();
    caution.setColor(QPalette::WindowText, QvColors::shortcutHint());
    leftOut->setPalette(caution);
    leftOut->setContentsMargins(0, 0, 0, 6);
    leftOut->hide();
    column->addWidget(leftOut);
    for (CutPasteTextEdit* edit : edits) {
        QObject::connect(edit, &QTextEdit::textChanged, leftOut, [leftOut, d] {
            // Asks for the label's own hidden flag, which does not depend on whether the dialog is
            // on screen. The report of a cut has to come after the text change of the same paste,
            // or this handler would hide it at once.
            if (leftOut->isHidden())
                return;
            leftOut->hide();
            d->relayout();
        });
        edit->setPasteCutTold(
            [model, leftOut, d, s](QStringView before, const QString& pasted, QStringView after) {
                // An empty text means there is nothing to report, and the label stays as it is.
                const QString said = lyricsLeftOutText(model->pasteLeftOut(before, pasted, after), s);
                if (said.isEmpty())
                    return;
                leftOut->setText(said);
                leftOut->show();
                d->relayout();
            });
    }

    if (input.hasMultiRestBars) {
        column->addWidget(
            qvDialogText(QStringLiteral("\u24D8  ") + s.lyricsFlyoutMultiRestHint(), 11, card, {.muted = true}));
        column->addSpacing(4);
    }
    column->addWidget(qvDialogText(s.lyricsFlyoutSyntaxHint(), 11, card, {.muted = true}));
    column->addSpacing(10);

    // The text style acts on the settings at once, whatever the dialog's end.
    auto* styleRow = new QHBoxLayout;
    styleRow->setSpacing(8);
    styleRow->addWidget(qvDialogText(s.lyricsFlyoutStyleLabel(), 12, card));
    // The callback needs the stepper that is only being constructed with it, so it reaches it
    // through this holder, filled right afterwards. It shows the value read back from the
    // settings, not the one it asked for.
    auto sizeStepper = std::make_shared<QvSizeStepper*>(nullptr);
    auto* stepper = new QvSizeStepper(
        settings.settings().lyricsFontSize,
        [&settings, sizeStepper](double value) {
            settings.setLyricsFontSize(value);
            if (*sizeStepper)
                (*sizeStepper)->setValue(settings.settings().lyricsFontSize);
        },
        QStringLiteral("pt"), 1.0, 46.0, card);
    *sizeStepper = stepper;
    styleRow->addWidget(stepper);
    QvDropdownBase::Look look;
    look.style = QvTextStyle{QvColors::text(), 9.75, 1.2};
    look.dropdownColor = QvColors::menuDropdownBg();
    auto* fontList = new QvDropdownButton<LyricsFont>(
        settings.settings().lyricsFont,
        {{LyricsFont::sans, s.labelForLyricsFont(LyricsFont::sans), {}},
         {LyricsFont::handwritten, s.labelForLyricsFont(LyricsFont::handwritten), {}}},
        [&settings](const std::optional<LyricsFont>& v) {
            if (v)
                settings.setLyricsFont(*v);
        },
        look, card);
    // Follows the settings, so a font chosen elsewhere while the dialog is open shows here too.
    // The list as context ends the connection when it is destroyed.
    QObject::connect(&settings, &Observable::changed, fontList,
                     [fontList, &settings] { fontList->setValue(settings.settings().lyricsFont); });
    styleRow->addWidget(fontList);
    styleRow->addWidget(new QvCheckRow(s.lyricsFlyoutShowLyrics(), settings.settings().showLyrics(),
                                       [&settings](bool on) { settings.setShowLyrics(on); }, card));
    styleRow->addStretch(1);
    column->addLayout(styleRow);
    column->addSpacing(14);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    // Cancel and the cross close directly, without the question about unapplied text that Escape
    // raises.
    auto* cancel = new QvDialogButton(s.lyricsFlyoutCancel(), [d] { d->close(); }, false, card);
    cancel->setObjectName(QStringLiteral("qvLyricsCancel"));
    buttons->addWidget(cancel);
    // Every verse goes into the result, changed or not, so a position in it is the verse's number.
    // The answer is given before close(), because onClosed offers an empty one and the first has
    // to stand.
    const auto applied = [d, answer, model, edits] {
        LyricsEditorResult result;
        for (int v = 0; v < kLyricsVerses; ++v)
            result.push_back(model->resultFor(v, edits[size_t(v)]->toPlainText()));
        fulfil(answer, std::optional<LyricsEditorResult>(std::move(result)));
        d->close();
    };
    auto* apply = new QvDialogButton(s.lyricsFlyoutApply(), applied, true, card);
    apply->setObjectName(QStringLiteral("qvLyricsApply"));
    buttons->addWidget(apply);
    column->addLayout(buttons);

    d->onClosed = [answer] { fulfil(answer, std::optional<LyricsEditorResult>()); };
    // Read back from the fields rather than taken from the model, since a text field may normalise
    // what it is given, line ends for example; an untouched verse then compares equal.
    std::array<QString, kLyricsVerses> opened;
    for (int v = 0; v < kLyricsVerses; ++v)
        opened[size_t(v)] = edits[size_t(v)]->toPlainText();
    // Compares the texts and not a modified flag, so typing something and removing it again counts
    // as unchanged.
    const auto typedInto = [edits, opened] {
        for (int v = 0; v < kLyricsVerses; ++v)
            if (edits[size_t(v)]->toPlainText() != opened[size_t(v)])
                return true;
        return false;
    };
    // Closing the window applies what was typed, as Apply does: the close question then asks about it.
    // An editor typed nothing into stays, and a song that is clean closes without a question.
    d->handOver = [applied, typedInto] {
        if (typedInto())
            applied();
    };
    // Escape or a click beside the card would throw typed verses away unseen: with changes not applied
    // it asks first, as closing a changed song does (keep editing, discard, apply); without, it closes.
    const QPointer<QvOverlayDialog> shown(d);
    d->onDismiss = [shown, window, applied, typedInto, s] {
        if (!shown)
            return;
        if (!typedInto()) {
            shown->close();
            return;
        }
        showDocumentQuestion(window, s.lyricsUnappliedQuestion(),
                             {s.lyricsKeepEditing(), s.discardDiscard(), s.lyricsFlyoutApply()})
            .then([shown, applied](const std::optional<int>& choice) {
                // A dialog can be closed and not yet deleted, so the pointer alone is not enough:
                // an answer arriving then must not apply or close a second time.
                if (!shown || !shown->isOpen())
                    return;
                // The choice is the index in the list of labels above: 0 keeps editing, 1
                // discards, 2 applies. An empty choice equals none of them, so the dialog stays
                // open with its text.
                if (choice == 1)
                    shown->close();
                else if (choice == 2)
                    applied();
                // Keep editing, or Escape on the question: the verse has the keyboard again.
            });
    };
    // Opened last, when all the close handlers are in place, with the field of the verse whose tab
    // starts out selected.
    d->open(edits[0]);
    return answer;
}
