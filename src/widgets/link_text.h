#pragma once

#include <QString>
#include <QWidget>

#include <functional>

// A clickable text in the accent colour, underlined while the pointer is over it.
class QvLinkText : public QWidget {
    Q_OBJECT
public:
    QvLinkText(const QString& label, std::function<void()> onOpen, QWidget* parent = nullptr);

    const QString& label() const { return label_; }
    bool hovered() const { return hovered_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QString label_;
    std::function<void()> onOpen_;
    bool hovered_ = false;
};
