#pragma once

#include "widgets/tap_area.h"

#include <QString>

#include <functional>

// A clickable text in the accent colour, underlined while the pointer is over it.
class QvLinkText : public QvTapArea {
    Q_OBJECT
public:
    QvLinkText(const QString& label, std::function<void()> onOpen, QWidget* parent = nullptr);

    const QString& label() const { return label_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString label_;
};
