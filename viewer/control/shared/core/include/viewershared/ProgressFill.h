// The arithmetic of CBitmapProgressCtrl: range, step, position and how much of the bar is filled.
#pragma once

namespace viewer {

class ProgressState {
public:
    // Stores both ends; the range is their distance, at least 1.
    void SetRange(int lower, int upper);
    void SetStep(int step) { m_step = step; }
    void SetPos(int position) { m_position = position; }
    int Lower() const { return m_lower; }
    int Upper() const { return m_upper; }
    int Range() const { return m_range; }
    int Step() const { return m_step; }
    int Pos() const { return m_position; }

    // The whole per cent: (100 / range) x (|lower| + position), only the product truncated.
    int Percent() const;

    // The filled part of a client area `clientWidth` x `clientHeight`, where it is copied to: its
    // right edge is the integer part of width x 0.01 (single precision) x per cent, so 50 % of 200
    // pixels ends at 99; a position beyond the upper end ends at the client's right edge less 1.
    // The part is then shrunk by 1 pixel on every side and drawn at (2, 2). Width or height 0
    // means nothing is painted.
    struct Fill {
        int x = 2, y = 2, width = 0, height = 0;
        int rightEdge = 0; // before the shrink
    };
    Fill FilledPart(int clientWidth, int clientHeight) const;

private:
    int m_lower = 0, m_upper = 100, m_range = 100, m_step = 10, m_position = 0;
};

} // namespace viewer
