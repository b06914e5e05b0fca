#pragma once

// A displacement on the sheet in drawing units: dx to the right, dy downwards.
struct Offset {
    double dx = 0.0;
    double dy = 0.0;

    friend bool operator==(const Offset&, const Offset&) = default;
};
