/*
 * Draws a block-style progress bar pixel by pixel from a percentage and a colour. A value is
 * turned into a whole percentage, and only a changed percentage triggers a repaint. Painting goes
 * through paintBar, which serves both the widget, by way of an off-screen buffer, and the static
 * render to an image. Positions and shades use integer arithmetic with half-to-even rounding in
 * 128 bits, so the result does not depend on floating point. Colours are numbers with red in the
 * lowest byte, or flagged system colour numbers that are looked up in a palette before use.
 */
#include "XP_ProgressBar.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QResizeEvent>

#include <cstdlib>
#include <limits>
#include <optional>

namespace quillon {

namespace {

constexpr quint32 kWhite = XP_ProgressBar::rgb(255, 255, 255);

using Wide = __int128;

// a * b / c rounded half to even (c != 0). Wide enough that no 64-bit
// operands overflow.
Wide mulDivRound(Wide a, Wide b, Wide c) {
    Wide n = a * b;
    Wide d = c;
    // Moves the sign to the numerator, so the floor and the tie test below can rely on a positive
    // divisor.
    if (d < 0) {
        n = -n;
        d = -d;
    }
    Wide q = n / d;
    Wide r = n % d;
    // C++ division cuts towards zero; this turns it into a floor with a remainder from 0 to d - 1.
    // For -5 / 2 the pair -2, -1 becomes -3, 1.
    if (r < 0) {  // floor
        q -= 1;
        r += d;
    }
    // On an exact half only an odd quotient goes up: 5 / 2 gives 2, 7 / 2 gives 4 and -5 / 2 goes
    // from -3 to -2.
    if (2 * r > d || (2 * r == d && (q & 1) != 0)) q += 1;
    return q;
}

template <typename T>
T saturated(Wide value) {
    constexpr T lo = std::numeric_limits<T>::min();
    constexpr T hi = std::numeric_limits<T>::max();
    // The range is checked while the value is still wide; casting first would wrap it.
    return value < lo ? lo : value > hi ? hi : static_cast<T>(value);
}

int channel(quint32 color, int shift) {
    return static_cast<int>((color >> shift) & 0xFF);
}

QColor qcolor(quint32 color) {
    return QColor(channel(color, 0), channel(color, 8), channel(color, 16));
}

void fill(QPainter& painter, int x, int y, int width, int height, quint32 color) {
    // Callers may pass sizes that come out zero or negative on a small bar; those draw nothing.
    if (width <= 0 || height <= 0) return;
    painter.fillRect(QRect(x, y, width, height), qcolor(color));
}

// The palette colour that stands for a system colour number.
std::optional<QColor> systemColor(quint32 number, const QPalette& palette) {
    switch (number) {
    case 0: return palette.color(QPalette::Active, QPalette::Mid);              // scroll bar
    case 1: return palette.color(QPalette::Active, QPalette::Window);           // desktop
    case 2: return palette.color(QPalette::Active, QPalette::Highlight);        // active title bar
    case 3: return palette.color(QPalette::Inactive, QPalette::Highlight);      // inactive title bar
    case 4: return palette.color(QPalette::Active, QPalette::Window);           // menu
    case 5: return palette.color(QPalette::Active, QPalette::Base);             // window background
    case 6: return palette.color(QPalette::Active, QPalette::Shadow);           // window frame
    case 7: return palette.color(QPalette::Active, QPalette::WindowText);       // menu text
    case 8: return palette.color(QPalette::Active, QPalette::Text);             // window text
    case 9: return palette.color(QPalette::Active, QPalette::HighlightedText);  // title bar text
    case 10: return palette.color(QPalette::Active, QPalette::Window);          // active border
    case 11: return palette.color(QPalette::Inactive, QPalette::Window);        // inactive border
    case 12: return palette.color(QPalette::Active, QPalette::Dark);            // application workspace
    case 13: return palette.color(QPalette::Active, QPalette::Highlight);       // highlight
    case 14: return palette.color(QPalette::Active, QPalette::HighlightedText); // highlight text
    case 15: return palette.color(QPalette::Active, QPalette::Button);          // button face
    case 16: return palette.color(QPalette::Active, QPalette::Dark);            // button shadow
    case 17: return palette.color(QPalette::Disabled, QPalette::Text);          // grey text
    case 18: return palette.color(QPalette::Active, QPalette::ButtonText);      // button text
    case 19: return palette.color(QPalette::Inactive, QPalette::HighlightedText); // inactive title text
    case 20: return palette.color(QPalette::Active, QPalette::Light);           // button highlight
    case 21: return palette.color(QPalette::Active, QPalette::Shadow);          // 3D dark shadow
    case 22: return palette.color(QPalette::Active, QPalette::Midlight);        // 3D light
    case 23: return palette.color(QPalette::Active, QPalette::ToolTipText);     // tool tip text
    case 24: return palette.color(QPalette::Active, QPalette::ToolTipBase);     // tool tip background
    case 26: return palette.color(QPalette::Active, QPalette::Link);            // hot-tracked item
    case 29: return palette.color(QPalette::Active, QPalette::Highlight);       // menu highlight
    case 30: return palette.color(QPalette::Active, QPalette::Window);          // menu bar
    default: return std::nullopt;
    }
}

} // namespace

XP_ProgressBar::XP_ProgressBar(QWidget* parent) : QWidget(parent) {
    // Promises Qt that paintEvent covers the whole widget, so the background is not erased first.
    // The white fill at the start of paintBar keeps that promise.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    m_color = resolveColor(kHighlight, palette());
    ensureBuffer();
}

qint64 XP_ProgressBar::value() const {
    // Worked back from the whole percentage, so it can differ from the value set. In a range of 0
    // to 1000, setting 15 gives 1.5, rounded to 2 percent, and this returns 20.
    return saturated<qint64>(m_min + mulDivRound(m_percentage, Wide(m_max) - m_min, 100));
}

void XP_ProgressBar::setValue(qint64 value) {
    // Widened before subtracting, as the distance between two 64-bit limits may not fit in 64
    // bits.
    const Wide span = Wide(m_max) - m_min;
    if (span == 0) return;  // the percentage stays; the picture with it
    setPercentage(saturated<int>(mulDivRound(Wide(value) - m_min, 100, span)));
}

void XP_ProgressBar::setPercentage(int percentage) {
    // The picture depends on the percentage alone: an unchanged one needs no
    // repaint, which keeps a run of a million steps cheap.
    if (percentage == m_percentage) return;
    // Stored without limiting it to 0 to 100; only paintBar clamps. A percentage of 150 therefore
    // draws a full bar, while value() lies beyond the maximum.
    m_percentage = percentage;
    drawProgressBar();
}

void XP_ProgressBar::setColor(quint32 color) {
    // A system colour is fixed to its present palette colour here; a later palette change does not
    // alter it.
    m_color = resolveColor(color, palette());
    drawProgressBar();
}

void XP_ProgressBar::drawProgressBar() {
    // repaint() paints at once, where update() would wait for the event loop. The bar thus moves
    // even during a long loop that does not return to it.
    repaint();
}

void XP_ProgressBar::ensureBuffer() {
    const QSize client = size();
    if (m_buffer.isNull()) {
        if (client.isEmpty()) return;
    } else if (client.width() <= m_buffer.width() && client.height() <= m_buffer.height()) {
        return;
    }
    // The old image is freed before the new one is made, so both are never held together. The new
    // one has exactly the widget's size: a 200 x 20 buffer for a 100 x 30 widget becomes 100 x 30.
    m_buffer = QImage();
    QImage made(client, QImage::Format_RGB32);
    // An image that cannot be allocated is no error: drawing then goes
    // straight to the widget.
    if (!made.isNull()) m_buffer = std::move(made);
}

void XP_ProgressBar::pDraw(QPainter& painter, int xSrc, int ySrc, int widthSrc, int heightSrc, int xDst,
                           int yDst) const {
    if (m_buffer.isNull()) return;
    // A width or height of zero or less stands for the whole buffer.
    if (widthSrc <= 0) widthSrc = m_buffer.width();
    if (heightSrc <= 0) heightSrc = m_buffer.height();
    painter.drawImage(QPoint(xDst, yDst), m_buffer, QRect(xSrc, ySrc, widthSrc, heightSrc));
}

QImage XP_ProgressBar::renderImage() const {
    return render(size(), m_percentage, m_color);
}

void XP_ProgressBar::paintEvent(QPaintEvent*) {
    // Tried again on each paint, so a buffer that could not be allocated earlier may still come
    // about.
    ensureBuffer();
    const int w = width();
    const int h = height();
    QPainter painter(this);
    if (m_buffer.isNull()) {
        paintBar(painter, w, h, m_percentage, m_color);
        return;
    }
    {
        // The inner block ends this painter before pDraw reads the image.
        QPainter onBuffer(&m_buffer);
        paintBar(onBuffer, w, h, m_percentage, m_color);
    }
    // The size is passed on because the buffer may be larger than the widget and hold older pixels
    // beyond it.
    pDraw(painter, 0, 0, w, h, 0, 0);
}

void XP_ProgressBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ensureBuffer();
}

QImage XP_ProgressBar::render(QSize size, int percentage, quint32 color) {
    // An invalid size is raised to zero. An image without area is null and goes back before a
    // painter is opened on it.
    QImage image(size.expandedTo(QSize(0, 0)), QImage::Format_RGB32);
    if (image.isNull()) return image;
    QPainter painter(&image);
    paintBar(painter, size.width(), size.height(), percentage, color);
    return image;
}

void XP_ProgressBar::paintBar(QPainter& painter, int width, int height, int percentage, quint32 color) {
    const int w = width;
    const int h = height;
    color = resolveColor(color);
    // Above 100 % counts as 100; the bar is full from 98 % on.
    const int percent = qBound(0, percentage, 98);

    fill(painter, 0, 0, w, h, kWhite);

    // The filled part: from x = 3 in whole blocks of 8 pixels.
    int right = static_cast<int>(mulDivRound(3 * 98 + Wide(w - 3) * percent, 1, 98));
    // Cuts back to the last whole block. At a width of 200 and 50 percent the edge is (294 + 197 *
    // 50) / 98, rounded to 104; (104 - 3) % 8 is 5, so it becomes 99.
    right -= (right - 3) % 8;
    right = qMax(right, 3);
    // The snapped edges 3 and 11 both become 12, so one block, visible from x = 4 to 9, is drawn
    // even at 0 percent.
    if (right <= 14) right = 12;
    const int bodyRight = right + 4 > w ? right - 4 : right;

    // The body: shaded top and bottom, solid between.
    const quint32 light = lighten(color, 150);
    // In a horizontal gradient the 6 is a line count less one, not a coordinate: seven lines from
    // y = 3 to 9, light at the top. bodyRight, by contrast, is an end coordinate and is itself not
    // painted.
    drawGradient(painter, light, color, 4, 3, bodyRight, 6, false);
    // On a bar 16 pixels high or less this height is not positive and the solid part drops out.
    fill(painter, 4, 8, bodyRight - 4, h - 16, color);
    drawGradient(painter, color, light, 4, h - 10, bodyRight, 6, false);

    // Blocks of 6 pixels with white gaps of 2.
    for (int b = 9; b <= right; b += 8) {
        // The first gap is x = 10 and 11, the next 18 and 19, leaving 12 to 17 as a block. The
        // gaps run the full height, so the frame has to be drawn after them.
        drawLine(painter, b + 1, 0, b + 1, h, kWhite);
        drawLine(painter, b + 2, 0, b + 2, h, kWhite);
    }

    // The sunken frame.
    const quint32 grey190 = rgb(190, 190, 190);
    const quint32 grey239 = rgb(239, 239, 239);
    // These lines overlap near the corners, where the later one wins; the border and the corner
    // pixels then go over them, so the order matters.
    drawLine(painter, 2, 1, w - 2, 1, grey190);
    drawLine(painter, 1, 2, 1, h - 2, grey190);
    drawLine(painter, 2, h - 2, w - 2, h - 2, grey239);
    drawLine(painter, 2, 2, 2, h - 2, grey239);
    drawLine(painter, 2, 2, w - 2, 2, grey239);
    drawLine(painter, w - 2, 2, w - 2, h - 2, grey239);
    const quint32 border = rgb(104, 104, 104);
    fill(painter, 0, 0, w, 1, border);
    fill(painter, 0, h - 1, w, 1, border);
    fill(painter, 0, 0, 1, h, border);
    fill(painter, w - 1, 0, 1, h, border);

    // The rounded corners.
    struct Pixel {
        int x, y;
        quint32 color;
    };
    const Pixel corners[] = {
        // top left
        {0, 0, rgb(255, 255, 255)},
        {0, 1, rgb(172, 171, 166)},
        {0, 2, rgb(127, 126, 125)},
        {1, 0, rgb(172, 171, 167)},
        {1, 1, rgb(119, 119, 119)},
        {2, 0, rgb(127, 126, 125)},
        {2, 2, rgb(190, 190, 190)},
        // bottom left
        {0, h - 1, rgb(255, 255, 255)},
        {1, h - 1, rgb(172, 171, 166)},
        {2, h - 1, rgb(127, 126, 125)},
        {0, h - 3, rgb(127, 126, 125)},
        {0, h - 2, rgb(172, 171, 167)},
        {1, h - 2, rgb(119, 119, 119)},
        // top right
        {w - 1, 0, rgb(255, 255, 255)},
        {w - 1, 1, rgb(190, 190, 190)},
        {w - 1, 2, rgb(127, 126, 125)},
        {w - 2, 2, rgb(190, 190, 190)},
        {w - 2, 1, rgb(104, 104, 104)},
        // bottom right
        {w - 1, h - 1, rgb(255, 255, 255)},
        {w - 1, h - 2, rgb(190, 190, 190)},
        {w - 1, h - 3, rgb(127, 126, 125)},
        {w - 2, h - 2, rgb(119, 119, 119)},
        {w - 2, h - 1, rgb(190, 190, 190)},
        {w - 3, h - 1, rgb(127, 126, 125)},
    };
    // On a very small bar some of these positions fall outside it. The test is against the bar's
    // size because the buffer being painted may be larger.
    for (const Pixel& p : corners)
        if (p.x >= 0 && p.y >= 0 && p.x < w && p.y < h) fill(painter, p.x, p.y, 1, 1, p.color);
}

void XP_ProgressBar::drawLine(QPainter& painter, int x, int y, int endX, int endY, quint32 color) {
    color = resolveColor(color);
    // The start point is painted and the end point is not, in either direction: from x = 5 to 2
    // the pixels 5, 4 and 3 are set. Equal points draw nothing.
    if (y == endY) {
        if (x < endX) fill(painter, x, y, endX - x, 1, color);
        else if (x > endX) fill(painter, endX + 1, y, x - endX, 1, color);
        return;
    }
    if (x == endX) {
        if (y < endY) fill(painter, x, y, 1, endY - y, color);
        else fill(painter, x, endY + 1, 1, y - endY, color);
        return;
    }
    // Any other slope: Bresenham's steps, stopping before the end point.
    const int dx = std::abs(endX - x);
    // Kept negative, so that a single error term serves both axes. From (0,0) to (4,2) the loop
    // sets (0,0), (1,1), (2,1) and (3,2).
    const int dy = -std::abs(endY - y);
    const int sx = x < endX ? 1 : -1;
    const int sy = y < endY ? 1 : -1;
    int err = dx + dy;
    while (x != endX || y != endY) {
        fill(painter, x, y, 1, 1, color);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void XP_ProgressBar::drawGradient(QPainter& painter, quint32 endColor, quint32 startColor, int x, int y, int x2,
                                  int y2, bool vertical) {
    endColor = resolveColor(endColor);
    startColor = resolveColor(startColor);
    // The parameter across the lines is a count, the other an end coordinate: with vertical lines
    // x2 is the count and y2 the end, otherwise the reverse. A negative count draws nothing.
    const int n = vertical ? x2 : y2;  // the line count less one
    auto shade = [&](int i, int shift) {
        const int from = channel(endColor, shift);
        const int to = channel(startColor, shift);
        // A single line has the end colour.
        if (n == 0) return from;
        return static_cast<int>(mulDivRound(Wide(from) * n + Wide(i) * (to - from), 1, n));
    };
    for (int i = 0; i <= n; ++i) {
        const quint32 c = rgb(shade(i, 0), shade(i, 8), shade(i, 16));
        if (vertical) drawLine(painter, x + i, y, x + i, y2, c);
        else drawLine(painter, x, y + i, x2, y + i, c);
    }
}

QColor XP_ProgressBar::toQColor(quint32 color) {
    return qcolor(resolveColor(color));
}

quint32 XP_ProgressBar::lighten(quint32 color, int amount) {
    amount = qBound(0, amount, 255);
    auto up = [amount](int c) {
        // Mixes the channel with white: amount 0 keeps it and 255 gives white. With amount 150 a
        // channel of 100 becomes 48750 / 255, rounded to 191.
        return qMin(255, static_cast<int>(mulDivRound(amount * 255 + c * (255 - amount), 1, 255)));
    };
    return rgb(up(channel(color, 0)), up(channel(color, 8)), up(channel(color, 16)));
}

quint32 XP_ProgressBar::resolveColor(quint32 color, const QPalette& palette) {
    if ((color & kSystemColor) == 0) return color;
    const std::optional<QColor> c = systemColor(color & ~kSystemColor, palette);
    // A system colour number without an entry in the table turns black.
    if (!c) return 0;
    return rgb(c->red(), c->green(), c->blue());
}

quint32 XP_ProgressBar::resolveColor(quint32 color) {
    // Tested here as well, so that plain colours, which the drawing helpers resolve again on each
    // call, do not fetch the application palette.
    if ((color & kSystemColor) == 0) return color;
    return resolveColor(color, QGuiApplication::palette());
}

} // namespace quillon
