#pragma once

#include <QFont>
#include <QString>

#include <vector>

// A text that a widget paints itself, in full, with the font it is painted in and the width it has:
// wider than that, it is cut or elided.
struct QvShownText {
    QString text;
    QFont font;
    double room = 0.0;
};

// A widget that paints texts of its own says which it shows and how much room each has, so that a
// text that does not fit can be found in every language as a label's can.
class QvShowsTexts {
public:
    virtual std::vector<QvShownText> shownTexts() const = 0;

protected:
    ~QvShowsTexts() = default;
};
