#pragma once

#include <QImage>
#include <QWidget>

// The product's logo picture, drawn by the program itself (square, transparent corners). Loaded
// from assets/logo/qvp_marke_2048.png when such a file is installed, else painted.
QImage qvLogoImage();

// The product's wordmark: a white card with the logo and "Varnel Pro" in the script face. Every
// measure follows from the size.
class QvWordmark : public QWidget {
public:
    explicit QvWordmark(double size, QWidget* parent = nullptr);

    double markSize() const { return size_; }
    double logoWidth() const { return 3.7 * size_; }
    double logoHeight() const { return logo_.isNull() ? 0.0 : logoWidth() * logo_.height() / logo_.width(); }
    double nameLineHeight() const { return size_; }
    QSizeF cardSize() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double nameWidth() const;
    QRectF cardRect() const;
    // The glow, the card and the logo, kept at the window's pixel ratio.
    const QImage& cardImage();
    double size_;
    QImage logo_;
    QImage card_;
};
