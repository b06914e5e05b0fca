#pragma once

#include "base/pending.h"
#include "i18n/qv_strings.h"
#include "shell/dialogs/header_settings.h"
#include "widgets/dropdown_button.h"
#include "widgets/tap_area.h"

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QHBoxLayout;
class QvOverlayDialog;

// A small up or down arrow of the header's steppers.
class HeaderStepArrow : public QvTapArea {
    Q_OBJECT
public:
    HeaderStepArrow(bool up, std::function<void()> onTap, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {16, 11}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool up_;
};

// A value (when there is one), right-aligned, and a column of an up and a down arrow.
class HeaderMiniStepper : public QWidget {
    Q_OBJECT
public:
    HeaderMiniStepper(std::optional<int> value, std::function<void()> onUp, std::function<void()> onDown,
                      QWidget* parent = nullptr);
    void setValue(int value);
    QString valueText() const;
    HeaderStepArrow* upArrow() const { return up_; }
    HeaderStepArrow* downArrow() const { return down_; }

private:
    QLabel* value_ = nullptr;
    HeaderStepArrow* up_;
    HeaderStepArrow* down_;
};

// Two joined segments, major and minor; the current one in the accent colour. Disabled, it is
// dimmed and takes no taps.
class HeaderModeToggle : public QWidget {
    Q_OBJECT
public:
    HeaderModeToggle(const QvStrings& strings, bool isMinor, std::function<void(bool minor)> onChosen,
                     QWidget* parent = nullptr);
    bool isMinor() const { return minor_; }
    void setMinor(bool minor);
    QSize sizeHint() const override;
    // The segment's rectangle, minor or major.
    QRect segment(bool minor) const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    // Space or Enter choose the other mode.
    void keyPressEvent(QKeyEvent* e) override;

private:
    QString major_;
    QString minorText_;
    bool minor_;
    std::function<void(bool)> onChosen_;
};

// The framed "?" beside the key list.
class HeaderHelpButton : public QvTapArea {
    Q_OBJECT
public:
    HeaderHelpButton(const QString& tooltip, std::function<void()> onTap, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {20, 20}; }

protected:
    void paintEvent(QPaintEvent*) override;
};

// A single-line field of the header that commits what was typed when it loses the keyboard, on
// Enter (then submits), and whenever the owner asks; a value changed elsewhere replaces its text.
class HeaderTextEdit : public QLineEdit {
    Q_OBJECT
public:
    HeaderTextEdit(const QString& value, std::function<void(const QString&)> onCommit, std::function<void()> onSubmit,
                   int width, QWidget* parent = nullptr);
    void commit();
    // The value as the song now has it; the text follows when the value changed and differs.
    void setValue(const QString& value);
    // A text put in the field from outside, shown from its start.
    void showText(const QString& text);

protected:
    void focusOutEvent(QFocusEvent* e) override;

private:
    QString value_;
    std::function<void(const QString&)> onCommit_;
    std::function<void()> onSubmit_;
};

// The song header's rows over the dialog's own copy of the song. Every edit goes through the
// state, which hands the whole new song on; the rows then show the song as it now is.
class HeaderSettingsPanel : public QWidget {
    Q_OBJECT
public:
    HeaderSettingsPanel(QvOverlayDialog* dialog, const QvStrings& strings, const Song& song,
                        std::function<void(const Song&)> onChanged, std::function<void(const QString&)> onRefused,
                        bool useInternationalNoteNames, std::function<Pending<Done>()> openKeyHelp,
                        TimeSigCutQuestion askCut = nullptr, QWidget* parent = nullptr);

    const HeaderSettingsDialogState& state() const { return state_; }
    // Every field committed as typed: however the dialog ends, nothing typed is lost.
    void commitFields();

    HeaderTextEdit* titleField() const { return title_; }
    HeaderTextEdit* composerField() const { return composer_; }
    HeaderTextEdit* tempoField() const { return tempo_; }
    HeaderTextEdit* styleField() const { return style_; }
    QvDropdownButton<QString>* styleList() const { return styleList_; }
    QvDropdownButton<SongFeel>* feelList() const { return feel_; }
    QvDropdownButton<Clef>* clefList() const { return clef_; }
    QvDropdownButton<QString>* keyList() const { return keyList_; }
    HeaderModeToggle* modeToggle() const { return mode_; }
    HeaderHelpButton* keyHelpButton() const { return help_; }
    QLabel* keyHint() const { return keyHint_; }
    HeaderMiniStepper* numerator() const { return numerator_; }
    HeaderMiniStepper* denominator() const { return denominator_; }
    HeaderMiniStepper* transposition() const { return transposition_; }
    // The part row, shown while the song carries a part.
    QWidget* partRow() const { return partRow_; }
    QLabel* partText() const { return partText_; }

protected:
    // A press beside the fields counts as a press outside the field being typed into.
    void mousePressEvent(QMouseEvent* e) override;

private:
    void changed(const Song& song);
    void transposeBy(int semitones);
    void sync();
    void buildKeyList();
    QWidget* row(const QString& label, const QString& hint, int hintLines, QWidget* control,
                 const QString& tooltip = {}, QLabel** hintOut = nullptr);

    QPointer<QvOverlayDialog> dialog_;
    QvStrings strings_;
    bool international_;
    std::function<void(const Song&)> onChanged_;
    std::function<void(const QString&)> onRefused_;
    HeaderSettingsDialogState state_;
    int shownTempo_ = 0;
    std::optional<bool> keyListMinor_;

    HeaderTextEdit* title_ = nullptr;
    HeaderTextEdit* composer_ = nullptr;
    HeaderTextEdit* tempo_ = nullptr;
    HeaderTextEdit* style_ = nullptr;
    QvDropdownButton<QString>* styleList_ = nullptr;
    QvDropdownButton<SongFeel>* feel_ = nullptr;
    QvDropdownButton<Clef>* clef_ = nullptr;
    QWidget* keyControls_ = nullptr;
    QHBoxLayout* keyLayout_ = nullptr;
    HeaderModeToggle* mode_ = nullptr;
    QvDropdownButton<QString>* keyList_ = nullptr;
    HeaderHelpButton* help_ = nullptr;
    QLabel* keyHint_ = nullptr;
    HeaderMiniStepper* numerator_ = nullptr;
    HeaderMiniStepper* denominator_ = nullptr;
    QWidget* partRow_ = nullptr;
    QLabel* partText_ = nullptr;
    HeaderMiniStepper* transposition_ = nullptr;
};

// The song header dialog over the window: title, composer, tempo, style, feel, clef, key, time
// signature, the part and the transposition of the song. It has no OK and no Cancel: every accepted
// edit goes to onChanged at once as the whole new song, and however it closes (Close, Enter in a
// field, Escape, the veil) what was typed is kept. A refused edit (a transposition that would carry a
// note off MIDI's keys) changes nothing and hands its reason to onRefused, for the window's message
// bar: the dialog has no place of its own for it. openKeyHelp opens the help about keys over it, and
// askCut the question whether a time signature may cut what no longer fits the bars. Completes when it
// has closed.
Pending<Done> showHeaderSettingsDialog(QWidget* window, const QvStrings& strings, const Song& song,
                                       std::function<void(const Song&)> onChanged,
                                       std::function<void(const QString&)> onRefused, bool useInternationalNoteNames,
                                       std::function<Pending<Done>()> openKeyHelp, TimeSigCutQuestion askCut = nullptr);
