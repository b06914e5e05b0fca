#pragma once

#include "settings/app_language.h"
#include "settings/app_settings.h"
#include "widgets/dropdown_button.h"

#include <QAbstractButton>
#include <QStyledItemDelegate>
#include <QWidget>

#include <functional>

class QPainter;

// The small controls of the settings dialog. Each takes the keyboard only by Tab (a click leaves
// the keyboard where it is), and Space or Enter activates the focused one.

// A labelled button of the dialog's own looks; the look is its subclass's.
class QvSettingsButton : public QAbstractButton {
    Q_OBJECT
public:
    QvSettingsButton(const QString& label, std::function<void()> onTap, QWidget* parent = nullptr);
    bool hovered() const { return hovered_; }

protected:
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;

private:
    bool hovered_ = false;
};

// One tab of the tab bar: accent with an underline when selected, dimmed otherwise.
class QvSettingsTabButton : public QvSettingsButton {
    Q_OBJECT
public:
    QvSettingsTabButton(const QString& label, bool selected, std::function<void()> onTap, QWidget* parent = nullptr);
    bool selected() const { return selected_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool selected_;
};

// A small outlined text button whose outline turns to the accent colour while hovered ("Choose…",
// "Reset", "Refresh", "Show chord types").
class QvMiniButton : public QvSettingsButton {
    Q_OBJECT
public:
    using QvSettingsButton::QvSettingsButton;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
};

// A language: its painted flag and its own name, tinted with the accent colour when selected.
class QvFlagButton : public QvSettingsButton {
    Q_OBJECT
public:
    QvFlagButton(AppLanguage language, const QString& name, bool selected, std::function<void()> onTap,
                 QWidget* parent = nullptr);
    AppLanguage language() const { return language_; }
    bool selected() const { return selected_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    AppLanguage language_;
    bool selected_;
};

// A radio line: a small circle with an accent dot when selected, then the label; the whole line
// takes the tap.
class QvRadioLine : public QvSettingsButton {
    Q_OBJECT
public:
    QvRadioLine(const QString& label, bool selected, std::function<void()> onTap, QWidget* parent = nullptr);
    bool selected() const { return selected_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool selected_;
};

// Two stemmed notes, a quarter and an eighth with its flag, with the heads of a note style, in the
// scheme's text colour on a 46 × 36 area.
struct NotePairPainter {
    NoteStyle style = NoteStyle::sebastian;
    static QSizeF size() { return {46.0, 36.0}; }
    void paint(QPainter& p, const QSizeF& area, const QColor& color) const;
    bool shouldRepaint(const NotePairPainter& old) const { return old.style != style; }
};

// The open note-style list: each item's label and, to its right, the style's two notes.
class QvNoteStyleMenuDelegate : public QStyledItemDelegate {
public:
    QvNoteStyleMenuDelegate(QvDropdownBase* dropdown, std::vector<NoteStyle> styles);
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QvDropdownBase* dropdown_;
    std::vector<NoteStyle> styles_;
};

