#pragma once

#include "base/pending.h"
#include "base/scheduler.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QPainter;
class QvStrings;
enum class NoteInputScheme;

// One page of a slideshow: its texts and a picture, either an asset ("images/k-help-slide_2", shown as
// .gif, else .png) or drawn by the builder into the given size.
struct HelpSlide {
    QString title;
    QString body;
    std::optional<QString> image;
    std::function<void(QPainter&, const QSizeF&)> builder;
};

// The eleven slides of the compass help: the first draws the four-way move arrows, the others show
// "images/k-help-slide_2" … "_11". The slides on note values name the keys of the given scheme.
std::vector<HelpSlide> kompassHelpSlides(const QvStrings& strings, NoteInputScheme scheme);

// The picture of a slide, always 200 × 150: the slide's drawing in a frame, else its asset (an animated
// GIF plays through the scheduler) scaled to cover the box, else a framed placeholder "Slide n".
class SlideImage : public QWidget {
public:
    static constexpr QSize boxSize{200, 150};

    SlideImage(const HelpSlide& slide, int number, Scheduler& scheduler, QWidget* parent = nullptr);
    QSize sizeHint() const override { return boxSize; }

    enum class Shows { drawing, picture, placeholder };
    Shows shows() const { return shows_; }
    int frameCount() const { return int(frames_.size()); }
    int frame() const { return frame_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void showFrame(int index);

    std::function<void(QPainter&, const QSizeF&)> builder_;
    int number_;
    Scheduler& scheduler_;
    Shows shows_ = Shows::placeholder;
    std::vector<QImage> frames_;
    std::vector<int> delays_;
    int frame_ = 0;
    Scheduler::Handle nextFrame_;
};

// The slideshow as a light layer over a window: a shade that closes it on a click and, in the centre,
// a 240 px card with the title and counter, the slide's picture, title and text, and the previous and
// next buttons around one dot per slide. Escape closes it, the arrow keys page (without wrapping).
class HelpSlideshowOverlay : public QWidget {
    Q_OBJECT
public:
    HelpSlideshowOverlay(QWidget* window, Scheduler& scheduler, QString title, std::vector<HelpSlide> slides,
                         std::function<void()> onClose);
    ~HelpSlideshowOverlay() override;

    int index() const { return index_; }
    int count() const { return int(slides_.size()); }
    QString counterText() const;
    void next();
    void prev();
    QWidget* card() const { return card_; }
    QWidget* previousButton() const;
    QWidget* nextButton() const;
    const SlideImage* image() const { return image_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void rebuildCard();
    void place();

    Scheduler& scheduler_;
    QString title_;
    std::vector<HelpSlide> slides_;
    std::function<void()> onClose_;
    QPointer<QWidget> window_;
    int index_ = 0;
    QWidget* card_;
    SlideImage* image_ = nullptr;
    class SlideshowNavButton* prev_ = nullptr;
    class SlideshowNavButton* next_ = nullptr;
    Scheduler::Handle focusRequest_;
};

// Shows the slideshow over the window and completes when it closes (once, by the first click on the
// shade or Escape). The program's compass help opens it and does not wait for it.
Pending<Done> showHelpSlideshow(QWidget* window, Scheduler& scheduler, const QString& title,
                                std::vector<HelpSlide> slides);
