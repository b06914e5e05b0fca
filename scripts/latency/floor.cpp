// The machine's floor for a key press: the least any Qt window on this display and these processors
// can do for a key, timed like the program with keytime. A window of the program's size that, on every
// key press, repaints one chord-sized area (a chord symbol's block: a rounded box and its text), and
// nothing else. Not part of the program; the latency script builds it and times it in the same sitting,
// so that each figure of the program can be read as the floor plus what the program adds.
//
//   floor [WIDTH HEIGHT]      (default 1400 × 900; the window's title is "Latency floor")
//
// Build: c++ -O2 -fPIC -std=c++17 floor.cpp $(pkg-config --cflags --libs Qt6Widgets)

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>

#include <cstdlib>

namespace {

class FloorWindow : public QWidget {
public:
    FloorWindow()
    {
        setWindowTitle(QStringLiteral("Latency floor"));
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        p.fillRect(event->rect(), QColor(0xF4, 0xF5, 0xF7));
        if (!event->rect().intersects(kChord))
            return;
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x8A, 0x9B, 0xB5), 1.0));
        p.setBrush(QColor(0xD9, 0xE1, 0xEE));
        p.drawRoundedRect(QRectF(kChord).adjusted(0.5, 0.5, -0.5, -0.5), 4.0, 4.0);
        QFont font = p.font();
        font.setPixelSize(17);
        font.setBold(true);
        p.setFont(font);
        p.setPen(QColor(0x1A, 0x1A, 0x1A));
        p.drawText(kChord.adjusted(8, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   turn_ % 2 ? QStringLiteral("Fmaj7") : QStringLiteral("Bb7"));
    }

    void keyPressEvent(QKeyEvent*) override
    {
        ++turn_;
        update(kChord);
    }

private:
    // A chord's block in a bar's chord row, as big as the program draws it at its usual zoom.
    static constexpr QRect kChord{200, 240, 132, 30};
    int turn_ = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    FloorWindow window;
    window.resize(argc > 2 ? std::atoi(argv[1]) : 1400, argc > 2 ? std::atoi(argv[2]) : 900);
    window.show();
    return QApplication::exec();
}
