#pragma once

#include <QPaintDevice>
#include <QRectF>

#include <functional>
#include <memory>

class QPaintEngine;
class QPainter;

// A paint device that keeps no pixels, only the box of the ink painted on it: the bounds of every
// path, polygon, glyph outline and picture drawn in a colour that shows on white paper (white and
// fully transparent paint count for nothing), after the painter's transform and clip. What a piece
// of the sheet covers on paper is found by painting it here with the painters that print it.
class InkExtent : public QPaintDevice {
public:
    InkExtent();
    ~InkExtent() override;
    InkExtent(const InkExtent&) = delete;
    InkExtent& operator=(const InkExtent&) = delete;

    QPaintEngine* paintEngine() const override;
    // The box of all ink painted so far, in the device's coordinates; empty when none was.
    QRectF bounds() const;
    // The box of the ink that `paint` lays down with a painter of its own on a fresh device.
    static QRectF of(const std::function<void(QPainter&)>& paint);

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;
    std::unique_ptr<Engine> engine_;
};
