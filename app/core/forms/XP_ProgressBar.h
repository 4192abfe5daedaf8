#pragma once
// XP_ProgressBar: the program's segmented progress bar in a sunken frame with
// rounded corners. It is drawn pixel by pixel into an off-screen image and
// copied to the widget in one step, so setting a value repaints at once
// without flicker.
//
// Colours are 32-bit values with red in the low byte (0x00BBGGRR); a value
// with the high bit set names a system colour (its number is the value
// without that bit), which is resolved from the palette when it is set.

#include <QImage>
#include <QWidget>

class QPainter;
class QPalette;

namespace quillon {

class XP_ProgressBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qint64 Min READ min WRITE setMin)
    Q_PROPERTY(qint64 Max READ max WRITE setMax)
    Q_PROPERTY(qint64 Value READ value WRITE setValue)
    Q_PROPERTY(quint32 Color READ color WRITE setColor)

public:
    // System colour numbers used by the program.
    static constexpr quint32 kSystemColor = 0x80000000u;
    static constexpr quint32 kHighlight = kSystemColor | 13u;

    explicit XP_ProgressBar(QWidget* parent = nullptr);

    // Min and Max are stored only; the picture changes with the next Value.
    qint64 min() const { return m_min; }
    void setMin(qint64 minimum) { m_min = minimum; }
    qint64 max() const { return m_max; }
    void setMax(qint64 maximum) { m_max = maximum; }

    // Value is kept as a whole percentage of the range Min..Max:
    // (Value - Min) * 100 / (Max - Min), rounded half to even, in 64-bit
    // arithmetic that cannot overflow. An empty range (Max = Min) leaves the
    // percentage as it is. Reading gives Min + percentage * (Max - Min) / 100,
    // rounded. A value past Max gives more than 100 %, drawn as a full bar.
    qint64 value() const;
    void setValue(qint64 value);
    int percentage() const { return m_percentage; }
    void setPercentage(int percentage);

    // The bar colour, stored resolved to a plain colour.
    quint32 color() const { return m_color; }
    void setColor(quint32 color);

    // Paints everything now (into the buffer, then onto the widget).
    void drawProgressBar();
    // Makes sure there is a buffer at least as large as the widget: one is
    // made when there is none (and the widget is not empty) and replaced only
    // when the widget has grown beyond it in width or height.
    void ensureBuffer();
    // The off-screen buffer; a null image when drawing goes straight to the widget.
    const QImage& buffer() const { return m_buffer; }
    // Copies from the buffer to a painter; a width or height of 0 or less means
    // the buffer's own.
    void pDraw(QPainter& painter, int xSrc, int ySrc, int widthSrc, int heightSrc, int xDst, int yDst) const;

    // The picture of this bar at its present size and state.
    QImage renderImage() const;

    // The drawing itself, usable without a widget.
    static QImage render(QSize size, int percentage, quint32 color);
    static void paintBar(QPainter& painter, int width, int height, int percentage, quint32 color);
    // A solid one-pixel line from (x, y) to (endX, endY), the end point not drawn.
    static void drawLine(QPainter& painter, int x, int y, int endX, int endY, quint32 color);
    // With vertical false: y2 + 1 lines from (x, y + i) to (x2, y + i); with
    // vertical true: x2 + 1 lines from (x + i, y) to (x + i, y2). The first
    // line has endColor, the last startColor, the others shade evenly between.
    static void drawGradient(QPainter& painter, quint32 endColor, quint32 startColor, int x, int y, int x2, int y2,
                             bool vertical);

    // Colour helpers.
    static constexpr quint32 rgb(int red, int green, int blue) {
        return quint32(red & 0xFF) | (quint32(green & 0xFF) << 8) | (quint32(blue & 0xFF) << 16);
    }
    static QColor toQColor(quint32 color);
    // Each channel c becomes amount + c * (255 - amount) / 255: 0 keeps the
    // colour, 255 gives white.
    static quint32 lighten(quint32 color, int amount);
    // A system colour resolved from the palette; a plain colour as it is. An
    // unknown system colour number gives black.
    static quint32 resolveColor(quint32 color, const QPalette& palette);
    static quint32 resolveColor(quint32 color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    qint64 m_min = 0;
    qint64 m_max = 100;
    int m_percentage = 0;
    quint32 m_color = 0;
    QImage m_buffer;
};

} // namespace quillon
