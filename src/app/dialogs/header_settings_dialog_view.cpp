/*
 * Builds the header settings dialog, whose rows edit a song's texts, tempo, feel, clef, key, time
 * signature and transposition. The controls don't change the song themselves: their callbacks hand
 * each edit to state_, which was given a callback into changed(), and that refreshes the controls
 * through sync() before passing the song to the caller. Text fields hand over their text on Enter,
 * on losing the focus, on a press that reaches the panel and when the dialog ends, so the same
 * text can be committed more than once. Text typed but not yet committed has to survive a sync()
 * set off by another control.
 */
#include "app/dialogs/header_settings_dialog_view.h"

#include "app/dialogs/dialog_parts.h"
#include "theme/qv_colors.h"
#include "theme/qv_surface.h"
#include "widgets/bounded_text_fields.h"
#include "widgets/overlay_dialog.h"
#include "widgets/small_controls.h"
#include "widgets/tap_area.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Title and composer take the full width. The style row shares it between its field, a gap of 4
// and the list: 200 - 92 - 4 = 104 for the field, so its edges line up with the others.
constexpr int kFieldWidth = 200;
constexpr int kTempoFieldWidth = 40;
constexpr int kStyleListWidth = 92;

QFont headerFont(int px, bool bold = false)
{
    QFont f;
    f.setPixelSize(px);
    if (bold)
        f.setWeight(QFont::DemiBold);
    return f;
}

// The two hints are independent: the style list gives the first, the key list only the second, and
// the feel and clef lists neither.
QvDropdownBase::Look headerListLook(std::optional<QString> hint = std::nullopt,
                                    std::optional<QString> disabledHint = std::nullopt)
{
    QvDropdownBase::Look look;
    look.style = QvTextStyle{QvColors::text(), 9.75, 1.2};
    look.dropdownColor = QvColors::menuDropdownBg();
    look.hint = std::move(hint);
    look.disabledHint = std::move(disabledHint);
    return look;
}

} // namespace

// ---- The small controls ------------------------------------------------------------------------

HeaderStepArrow::HeaderStepArrow(bool up, std::function<void()> onTap, QWidget* parent)
    : QvTapArea(std::move(onTap), parent), up_(up)
{
    setFixedSize(sizeHint());
}

// The triangle's base is 10 px whatever the widget's width; only its height follows the widget,
// less 2 px at top and bottom.
void HeaderStepArrow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    const double h = height();
    QPainterPath path;
    if (up_) {
        path.moveTo(w / 2, 2);
        path.lineTo(w / 2 + 5, h - 2);
        path.lineTo(w / 2 - 5, h - 2);
    } else {
        path.moveTo(w / 2 - 5, 2);
        path.lineTo(w / 2 + 5, 2);
        path.lineTo(w / 2, h - 2);
    }
    path.closeSubpath();
    p.fillPath(path, hovered() ? QvColors::accent() : QvColors::textSecondary());
}

// Without a value no label is made and only the arrows show, as for transposition. The arrows just
// call back; the number moves when the owner calls setValue().
HeaderMiniStepper::HeaderMiniStepper(std::optional<int> value, std::function<void()> onUp,
                                     std::function<void()> onDown, QWidget* parent)
    : QWidget(parent), up_(new HeaderStepArrow(true, std::move(onUp), this)),
      down_(new HeaderStepArrow(false, std::move(onDown), this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    if (value) {
        value_ = new QLabel(this);
        value_->setFont(headerFont(13));
        value_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Room for two digits from the start, so that going from 9 to 10 doesn't push the arrows
        // aside.
        value_->setMinimumWidth(QFontMetrics(value_->font()).horizontalAdvance(QStringLiteral("00")) + 2);
        row->addWidget(value_);
        setValue(*value);
    }
    auto* arrows = new QVBoxLayout;
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(1);
    arrows->addWidget(up_);
    arrows->addWidget(down_);
    row->addLayout(arrows);
}

// Does nothing on a stepper made without a number, so the owner need not know which kind it holds.
void HeaderMiniStepper::setValue(int value)
{
    if (value_)
        value_->setText(QString::number(value));
}

QString HeaderMiniStepper::valueText() const
{
    return value_ ? value_->text() : QString();
}

// A click or key reports the wanted mode through onChosen_ but leaves minor_ as it is. The picture
// changes only when the owner answers with setMinor(), so a choice the owner turns down leaves the
// toggle as it was.
HeaderModeToggle::HeaderModeToggle(const QvStrings& strings, bool isMinor, std::function<void(bool)> onChosen,
                                   QWidget* parent)
    : QWidget(parent), major_(strings.keyModeMajor()), minorText_(strings.keyModeMinor()), minor_(isMinor),
      onChosen_(std::move(onChosen))
{
    setFont(headerFont(11));
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the toggle, but a click doesn't take the keyboard from a text field being
    // edited.
    setFocusPolicy(Qt::TabFocus);
    // The font has to be set before this, since sizeHint() measures the labels with it.
    setFixedSize(sizeHint());
}

// Changes the picture only and never calls onChosen_, so sync() can use it without setting off
// another choice.
void HeaderModeToggle::setMinor(bool minor)
{
    if (minor == minor_)
        return;
    minor_ = minor;
    update();
}

// Both halves are as wide as the longer label plus 16: labels of 30 and 34 px give halves of 50
// and a toggle 100 wide.
QSize HeaderModeToggle::sizeHint() const
{
    const QFontMetrics fm(font());
    const int segment = std::max(fm.horizontalAdvance(major_), fm.horizontalAdvance(minorText_)) + 16;
    return {2 * segment, 24};
}

// Painting and clicking both use this split, so the half that lights up is the half that was hit.
// With an odd width the right half takes the spare pixel: 101 gives 50 and 51.
QRect HeaderModeToggle::segment(bool minor) const
{
    const int half = width() / 2;
    return minor ? QRect(half, 0, width() - half, height()) : QRect(0, 0, half, height());
}

void HeaderModeToggle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        p.setOpacity(0.4);
    // Half a pixel inwards puts the 1 px border on pixel centres, so it is drawn sharp and not cut
    // off at the widget's edge.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath outline;
    outline.addRoundedRect(frame, 5, 5);
    p.save();
    // The clip keeps the fill's square corners inside the rounded outline. It is lifted again
    // before the outline is drawn, or the outer half of that line would be lost.
    p.setClipPath(outline);
    QColor fill = QvColors::accent();
    fill.setAlphaF(0.18f);
    p.fillRect(segment(minor_), fill);
    p.restore();
    p.setPen(QPen(QvColors::borderMid(), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);
    const double middle = width() / 2 + 0.5;
    p.drawLine(QPointF(middle, 0.5), QPointF(middle, height() - 0.5));
    p.setFont(font());
    for (const bool minor : {false, true}) {
        p.setPen(minor == minor_ ? QvColors::accent() : QvColors::textSecondary());
        p.drawText(segment(minor), Qt::AlignCenter, minor ? minorText_ : major_);
    }
}

// Acts on release and only with the pointer still inside, so a press can be taken back by dragging
// off. The half under the pointer is reported even if it is already the chosen one.
void HeaderModeToggle::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !isEnabled() || !rect().contains(e->position().toPoint()))
        return;
    const bool minor = segment(true).contains(e->position().toPoint());
    if (onChosen_)
        onChosen_(minor);
}

// A key has no position, so it asks for the other mode instead of a given half. Keys not used here
// go to QWidget, which leaves them unaccepted so that they travel on to the parent widgets.
void HeaderModeToggle::keyPressEvent(QKeyEvent* e)
{
    if (!pressFocusedControl(e, [this] {
            if (onChosen_)
                onChosen_(!minor_);
        }))
        QWidget::keyPressEvent(e);
}

HeaderHelpButton::HeaderHelpButton(const QString& tooltip, std::function<void()> onTap, QWidget* parent)
    : QvTapArea(std::move(onTap), parent)
{
    setToolTip(tooltip);
    setFixedSize(sizeHint());
}

void HeaderHelpButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink = hovered() ? QvColors::accent() : QvColors::textSecondary();
    p.setPen(QPen(hovered() ? QvColors::accentBorder() : QvColors::borderMid(), 1.0));
    p.setBrush(hovered() ? QvColors::accentLight() : QColor(Qt::transparent));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    p.setFont(headerFont(12, true));
    p.setPen(ink);
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("?"));
}

HeaderTextEdit::HeaderTextEdit(const QString& value, std::function<void(const QString&)> onCommit,
                               std::function<void()> onSubmit, int width, QWidget* parent)
    : QLineEdit(parent), value_(value), onCommit_(std::move(onCommit)), onSubmit_(std::move(onSubmit))
{
    setFont(headerFont(13));
    setFixedWidth(width);
    showText(value);
    // The text goes over before onSubmit_ runs, because in this dialog onSubmit_ closes it.
    connect(this, &QLineEdit::returnPressed, this, [this] {
        commit();
        if (onSubmit_)
            onSubmit_();
    });
}

// Reports the text even when it hasn't changed. Enter, for one, commits here and again through
// beforeClose, so onCommit_ must cope with the same text twice.
void HeaderTextEdit::commit()
{
    if (onCommit_)
        onCommit_(text());
}

// value_ is the last value given from outside, not what is typed. With value_ at "Song" and "Song
// 2" typed but not committed, a sync() for another control passes "Song" again and returns here,
// keeping the typing. Once "Song 2" is committed and comes back, the text already matches and the
// cursor stays put.
void HeaderTextEdit::setValue(const QString& value)
{
    if (value == value_)
        return;
    value_ = value;
    if (text() != value)
        showText(value);
}

void HeaderTextEdit::showText(const QString& text)
{
    setText(text);
    // A text set, unlike one typed, leaves the cursor at its end, and a field scrolls to show its
    // cursor: a text longer than the field would show only its end.
    setCursorPosition(0);
}

// Also runs when the whole window loses the focus, so switching to another program commits the
// text as well.
void HeaderTextEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    commit();
}

// ---- The rows ----------------------------------------------------------------------------------

HeaderSettingsPanel::HeaderSettingsPanel(QvOverlayDialog* dialog, const QvStrings& strings, const Song& song,
                                         std::function<void(const Song&)> onChanged,
                                         std::function<void(const QString&)> onRefused, bool useInternationalNoteNames,
                                         std::function<Pending<Done>()> openKeyHelp, TimeSigCutQuestion askCut,
                                         QWidget* parent)
    : QWidget(parent), dialog_(dialog), strings_(strings), international_(useInternationalNoteNames),
      onChanged_(std::move(onChanged)), onRefused_(std::move(onRefused)),
      state_(song, [this](const Song& s) { changed(s); }, std::move(askCut)),
      shownTempo_(song.tempoBpm)
{
    const QvStrings& s = strings_;
    // Enter in a text field runs this after its commit; a panel made without a dialog just
    // commits.
    const auto close = [this] {
        if (dialog_)
            dialog_->close();
    };
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 6, 0);
    rows->setSpacing(12);

    title_ = new HeaderTextEdit(
        song.title, [this](const QString& t) { state_.commitText(HeaderTextField::title, t); }, close, kFieldWidth, this);
    boundSongTextField(title_, headerTextBound(HeaderTextField::title));
    rows->addWidget(row(s.headerSongTitle(), s.headerSongTitleHint(), 2, title_));

    composer_ = new HeaderTextEdit(
        song.composer, [this](const QString& t) { state_.commitText(HeaderTextField::composer, t); }, close,
        kFieldWidth, this);
    boundSongTextField(composer_, headerTextBound(HeaderTextField::composer));
    rows->addWidget(row(s.headerComposer(), s.headerComposerHint(), 2, composer_));

    auto* tempoBox = new QWidget(this);
    auto* tempoRow = new QHBoxLayout(tempoBox);
    tempoRow->setContentsMargins(0, 0, 0, 0);
    tempoRow->setSpacing(4);
    auto* note = new QLabel(QStringLiteral("♩="), tempoBox);
    note->setFont(headerFont(14));
    tempoRow->addWidget(note);
    tempo_ = new HeaderTextEdit(
        QString::number(song.tempoBpm),
        [this](const QString& t) {
            // commitTempo() answers with the text to show, which may differ from what was typed.
            // It goes in through showText() because setValue() compares with value_, which stays
            // at the opening tempo for this field: opened at 120 with "abc" typed, setValue("120")
            // would return early and leave "abc" standing.
            const QString shown = state_.commitTempo(t);
            if (tempo_->text() != shown)
                tempo_->showText(shown);
        },
        close, kTempoFieldWidth, tempoBox);
    tempo_->setAlignment(Qt::AlignRight);
    tempoRow->addWidget(tempo_);
    rows->addWidget(row(QStringLiteral("Tempo"), s.headerTempoHint(), 2, tempoBox));

    auto* styleBox = new QWidget(this);
    auto* styleRow = new QHBoxLayout(styleBox);
    styleRow->setContentsMargins(0, 0, 0, 0);
    styleRow->setSpacing(4);
    style_ = new HeaderTextEdit(
        song.playStyle, [this](const QString& t) { state_.commitText(HeaderTextField::playStyle, t); }, close,
        kFieldWidth - kStyleListWidth - 4, styleBox);
    boundSongTextField(style_, headerTextBound(HeaderTextField::playStyle));
    styleRow->addWidget(style_);
    // The first entry stands for no style; each preset serves as both value and label. Unlike the
    // feel and clef lists, this one passes an empty choice on, as choosePlayStyle() takes the
    // optional itself.
    std::vector<QvDropdownItem<QString>> styles{{QString(), s.headerPlayStyleNone(), {}}};
    for (const QString& preset : headerPlayStylePresets())
        styles.push_back({preset, preset, {}});
    styleList_ = new QvDropdownButton<QString>(
        state_.playStylePreset(), std::move(styles),
        [this](const std::optional<QString>& v) { state_.choosePlayStyle(v); }, headerListLook(s.headerPlayStyleNone()),
        styleBox);
    styleList_->setFixedWidth(kStyleListWidth);
    styleRow->addWidget(styleList_);
    rows->addWidget(row(s.headerPlayStyle(), s.headerPlayStyleHint(), 2, styleBox));

    feel_ = new QvDropdownButton<SongFeel>(
        song.feel,
        {{SongFeel::none, s.headerFeelNone(), {}},
         {SongFeel::swing, s.headerFeelSwing(), {}},
         {SongFeel::straight, s.headerFeelStraight(), {}}},
        [this](const std::optional<SongFeel>& v) {
            // A song has a feel at all times, if only SongFeel::none, so an empty choice changes
            // nothing. The clef list below works the same way.
            if (v)
                state_.chooseFeel(*v);
        },
        headerListLook(), this);
    rows->addWidget(row(s.headerFeel(), s.headerFeelHint(), 2, feel_));

    clef_ = new QvDropdownButton<Clef>(
        song.clef, {{Clef::violin, s.headerClefViolin(), {}}, {Clef::bass, s.headerClefBass(), {}}},
        [this](const std::optional<Clef>& v) {
            if (v)
                state_.chooseClef(*v);
        },
        headerListLook(), this);
    rows->addWidget(row(s.headerClef(), s.headerClefHint(), 2, clef_));

    keyControls_ = new QWidget(this);
    keyLayout_ = new QHBoxLayout(keyControls_);
    keyLayout_->setContentsMargins(0, 0, 0, 0);
    keyLayout_->setSpacing(0);
    mode_ = new HeaderModeToggle(s, state_.isMinor(), [this](bool minor) { state_.setKeyMode(minor); }, keyControls_);
    keyLayout_->addWidget(mode_);
    keyLayout_->addSpacing(10);
    // Made before the key list, because buildKeyList() stacks the list under this button, but
    // added to the layout after it, so that it stands to the right.
    help_ = new HeaderHelpButton(
        s.harmonyHelpTip(),
        [this, openKeyHelp] {
            if (!openKeyHelp)
                return;
            // The help may close after this panel is gone, so the callback holds it weakly.
            const QPointer<HeaderSettingsPanel> self(this);
            // The keyboard comes back to the dialog when the help closes.
            openKeyHelp().then([self](const Done&) {
                if (self && self->title_)
                    self->title_->setFocus(Qt::OtherFocusReason);
            });
        },
        keyControls_);
    // The first call appends the list at the end of the layout, so it has to come between the two
    // spacings.
    buildKeyList();
    keyLayout_->addSpacing(6);
    keyLayout_->addWidget(help_);
    // The hint label is kept in keyHint_ because sync() swaps its text when the key is locked.
    rows->addWidget(row(s.headerKey(), s.headerKeyHint(), 3, keyControls_, s.headerKeyTooltip(), &keyHint_));

    auto* timeBox = new QWidget(this);
    auto* timeRow = new QHBoxLayout(timeBox);
    timeRow->setContentsMargins(0, 0, 0, 0);
    timeRow->setSpacing(4);
    // A tap only asks state_ for a step; the number shown changes in sync(), so a step not carried
    // out leaves the display alone.
    numerator_ = new HeaderMiniStepper(
        song.timeSigNumerator, [this] { state_.stepNumerator(1); }, [this] { state_.stepNumerator(-1); }, timeBox);
    timeRow->addWidget(numerator_);
    auto* slash = new QLabel(QStringLiteral("/"), timeBox);
    slash->setFont(headerFont(14));
    timeRow->addWidget(slash);
    denominator_ = new HeaderMiniStepper(
        song.timeSigDenominator, [this] { state_.stepDenominator(1); }, [this] { state_.stepDenominator(-1); },
        timeBox);
    timeRow->addWidget(denominator_);
    rows->addWidget(row(s.headerTimeSig(), s.headerTimeSigHint(), 2, timeBox));

    // Left without text here: sync() fills it in, and shows or hides the whole row by way of
    // partRow_.
    partText_ = new QLabel(this);
    partText_->setFont(headerFont(13, true));
    partRow_ = row(s.headerVoice(), s.headerVoiceHint(), 2, partText_);
    rows->addWidget(partRow_);

    transposition_ =
        new HeaderMiniStepper(std::nullopt, [this] { transposeBy(1); }, [this] { transposeBy(-1); }, this);
    rows->addWidget(row(s.menuTransposition(), s.headerTransposeHint(), 2, transposition_));
    rows->addStretch(1);
    // Has to come last, as sync() uses the controls without checking that they exist.
    sync();
}

// Adding the control to the layout makes the box its parent, whatever parent it was made with, so
// hiding the box hides label, hint and control together.
QWidget* HeaderSettingsPanel::row(const QString& label, const QString& hint, int hintLines, QWidget* control,
                                  const QString& tooltip, QLabel** hintOut)
{
    auto* box = new QWidget(this);
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* title = qvDialogText(label, 13, box, {.bold = true});
    if (!tooltip.isEmpty())
        title->setToolTip(tooltip);
    texts->addWidget(title);
    QLabel* hintLabel = qvDialogText(hint, 11, box, {.muted = true});
    // Caps the hint at hintLines lines: with a line spacing of 14, two lines give 29 px. A longer
    // hint is cut off rather than stretching the row.
    hintLabel->setMaximumHeight(hintLines * QFontMetrics(hintLabel->font()).lineSpacing() + 1);
    texts->addWidget(hintLabel);
    if (hintOut)
        *hintOut = hintLabel;
    line->addLayout(texts, 1);
    line->addWidget(control, 0, Qt::AlignRight | Qt::AlignVCenter);
    return box;
}

// Makes a fresh list for the current mode, since the entries' names and labels are asked of state_
// anew. The constructor calls it once, and sync() whenever major or minor has changed.
void HeaderSettingsPanel::buildKeyList()
{
    const HeaderSettingsDialogState& st = state_;
    std::vector<QvDropdownItem<QString>> items;
    for (const HeaderKeyEntry& entry : headerKeyTable())
        items.push_back({st.entryName(entry), st.keyLabel(entry, strings_, international_), {}});
    const QString matchedLabel = st.keyLabel(st.matchedKey(), strings_, international_);
    // Stays empty while the key is locked, so the list has no way to reach selectKey(); the
    // matched key's label goes along as the disabled hint.
    std::function<void(std::optional<QString>)> choose;
    if (!st.keyLocked()) {
        choose = [this](const std::optional<QString>& name) {
            if (name)
                state_.selectKey(*name);
        };
    }
    auto* list = new QvDropdownButton<QString>(st.entryName(st.matchedKey()), std::move(items), std::move(choose),
                                              headerListLook(std::nullopt, matchedLabel), keyControls_);
    // replaceWidget() puts the new list in the old one's place and returns the old layout item,
    // which the caller must delete. That doesn't delete the old list itself.
    if (keyList_) {
        // The old list may be the one reporting the choice: it goes once the report is over.
        delete keyLayout_->replaceWidget(keyList_, list);
        // Out of the layout, the old list is still a child of keyControls_ and would stay visible
        // over the row until the event loop deletes it.
        keyList_->hide();
        keyList_->deleteLater();
    } else {
        keyLayout_->addWidget(list);
    }
    keyList_ = list;
    // Remembers which mode the entries were made for; sync() compares it to tell whether a new
    // list is needed.
    keyListMinor_ = st.isMinor();
    // Tab walks the card's controls in the order they were made in their parent: the list, made
    // after "?" (and made anew whenever major or minor changes), takes its place before "?", so that
    // Tab goes along the row as it is drawn.
    keyList_->stackUnder(help_);
}

// The controls are brought up to date first, so onChanged_ runs with the dialog already showing
// the new song. This must not be reached while state_ is being constructed, as no control exists
// yet.
void HeaderSettingsPanel::changed(const Song& song)
{
    sync();
    if (onChanged_)
        onChanged_(song);
}

// A false answer means the shift was refused; the caller is then told that the octave is out of
// range.
void HeaderSettingsPanel::transposeBy(int semitones)
{
    if (!state_.transposeBy(semitones) && onRefused_)
        onRefused_(strings_.octaveOutOfRange());
}

// Copies the song and what state_ derives from it into the controls. Text set here doesn't come
// back as a commit, because commits hang on Enter, the focus, presses and the dialog's end, not on
// a change of text.
void HeaderSettingsPanel::sync()
{
    const Song& song = state_.song();
    title_->setValue(song.title);
    composer_->setValue(song.composer);
    style_->setValue(song.playStyle);
    // Compares the song's tempo, not the field's text. With the song at 120 and "9" typed so far,
    // a change of clef finds 120 still equal to shownTempo_ and leaves the "9" alone.
    if (song.tempoBpm != shownTempo_) {
        shownTempo_ = song.tempoBpm;
        tempo_->showText(QString::number(song.tempoBpm));
    }
    styleList_->setValue(state_.playStylePreset());
    feel_->setValue(song.feel);
    clef_->setValue(song.clef);

    const bool locked = state_.keyLocked();
    mode_->setMinor(state_.isMinor());
    mode_->setEnabled(!locked);
    // A change of mode needs a whole new list; within one mode, moving the selection is enough.
    if (keyListMinor_ != state_.isMinor())
        buildKeyList();
    else
        keyList_->setValue(state_.entryName(state_.matchedKey()));
    keyHint_->setText(locked ? strings_.headerKeyLockedHint() : strings_.headerKeyHint());

    numerator_->setValue(song.timeSigNumerator);
    denominator_->setValue(song.timeSigDenominator);
    const std::optional<QString> part = state_.partLabel();
    partText_->setText(part.value_or(QString()));
    partRow_->setVisible(part.has_value());
}

// A commit can run sync() before the next field is read. What was typed in the later fields
// survives, because setValue() and shownTempo_ pass over values that haven't changed in the song.
void HeaderSettingsPanel::commitFields()
{
    for (HeaderTextEdit* field : {title_, composer_, tempo_, style_})
        field->commit();
}

// A press on the bare panel doesn't move the focus, so no field would commit by itself. Presses
// that child widgets ignore arrive here as well.
void HeaderSettingsPanel::mousePressEvent(QMouseEvent* e)
{
    commitFields();
    QWidget::mousePressEvent(e);
}

Pending<Done> showHeaderSettingsDialog(QWidget* window, const QvStrings& strings, const Song& song,
                                       std::function<void(const Song&)> onChanged,
                                       std::function<void(const QString&)> onRefused, bool useInternationalNoteNames,
                                       std::function<Pending<Done>()> openKeyHelp, TimeSigCutQuestion askCut)
{
    auto* d = new QvOverlayDialog(window, true, {480, 24, {}});
    d->setObjectName(QStringLiteral("qvHeaderSettingsDialog"));
    QWidget* card = d->card();
    QVBoxLayout* column = d->column();
    column->addWidget(qvDialogText(strings.headerTitle(), 16, card, {.bold = true}));
    column->addSpacing(14);
    auto* panel = new HeaderSettingsPanel(d, strings, song, std::move(onChanged), std::move(onRefused),
                                          useInternationalNoteNames, std::move(openKeyHelp), std::move(askCut));
    // The 480 repeats the number given to QvOverlayDialog above, leaving 480 - 44 = 436 here; the
    // two have to change together.
    auto* scroll = new QvDialogScroll(480 - 44, card);
    scroll->setContent(panel);
    column->addWidget(scroll, 1);
    column->addSpacing(16);
    // Escape, the veil and the Close button end the dialog as Enter in a field does: with what was
    // typed taken over. Closing the window takes it over too and leaves the dialog open, as every edit
    // in it does, until the songs have agreed to close.
    const QPointer<HeaderSettingsPanel> rows(panel);
    // The dialog keeps this callback and may run it after the panel is gone, so it checks the weak
    // pointer first.
    d->beforeClose = [rows] {
        if (rows)
            rows->commitFields();
    };
    d->handOver = d->beforeClose;
    return qvOpenWithCloseButton(d, strings.reverbClose(), nullptr, panel->titleField());
}
