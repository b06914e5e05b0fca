#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <future>

// The product's logo picture, drawn by the program itself (square, transparent corners). Loaded
// from assets/logo/qvp_marke_2048.png when such a file is installed, else painted.
QImage qvLogoImage();

// The product's wordmark: a white card with the logo and "Varnel Pro" in the script face. Every
// measure follows from the size.
class QvWordmark : public QWidget {
public:
    explicit QvWordmark(double size, QWidget* parent = nullptr);
    ~QvWordmark() override;

    double markSize() const { return size_; }
    double logoWidth() const { return 3.7 * size_; }
    double nameLineHeight() const { return size_; }
    QSizeF cardSize() const;
    QSize sizeHint() const override;

    // Begins drawing the wordmark over an opaque background on a thread of its own: a first paint
    // over that background then only copies the picture. The splash asks for it while the window
    // beneath is built.
    void prepareOver(const QColor& background);
    // The background the wordmark is about to be painted over: an invalid colour when it is not
    // opaque. A picture prepared over another one is dropped.
    void setBackground(const QColor& opaqueBackground);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double nameWidth() const;
    double size_;
    QImage logo_;
    QColor preparedOver_;
    QImage picture_;
    // Last: its end waits for the drawing thread before the rest goes.
    std::future<QImage> prepared_;
};
