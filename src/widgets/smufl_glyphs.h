#pragma once

#include "widgets/glyphs/smufl_painters.h"

#include <QWidget>

// A text of SMuFL glyphs in "BravuraText".
class SmuflText : public QWidget {
public:
    using Look = SmuflTextLook;

    explicit SmuflText(Look look, QWidget* parent = nullptr);
    const Look& look() const { return look_; }
    void setLook(Look look);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Look look_;
};

// A number in time-signature digits, each centred in a box half the size wide.
class SmuflDigits : public QWidget {
public:
    using Look = SmuflDigitsLook;

    explicit SmuflDigits(Look look, QWidget* parent = nullptr);
    const Look& look() const { return look_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Look look_;
};

// A time signature: numerator over denominator with a slanted slash across. The slash may reach
// outside the view's box.
class SmuflTimeSignature : public QWidget {
public:
    using Look = SmuflTimeSignatureLook;

    // The width a stack needs: the longer digit row at half the size per digit.
    static double stackWidth(int numerator, int denominator, double size);

    explicit SmuflTimeSignature(Look look, QWidget* parent = nullptr);
    const Look& look() const { return look_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Look look_;
};

// Two beamed eighths = a triplet quarter and eighth: the swing feel in the printed tempo line.
class SmuflFeelEquation : public QWidget {
public:
    using Look = SmuflFeelEquationLook;

    explicit SmuflFeelEquation(Look look, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Look look_;
};

// The tool icon for time signatures: a small "2" over a "4" with a slanted bar between.
class TimeSigToolGlyph : public QWidget {
public:
    using Look = TimeSigToolGlyphLook;

    explicit TimeSigToolGlyph(Look look, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Look look_;
};

class ManualNotesGlyph : public QWidget {
public:
    ManualNotesGlyph(QColor color, double scale, QWidget* parent = nullptr);
    const ManualNotesGlyphPainter& painter() const { return painter_; }
    void setPainter(const ManualNotesGlyphPainter& painter);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    ManualNotesGlyphPainter painter_;
};
