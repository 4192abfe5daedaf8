// The segmented progress bar: its value arithmetic and its pixels.

#include "PaintCounter.h"
#include "XP_ProgressBar.h"

#include <QApplication>
#include <QPainter>
#include <QtTest>

using namespace quillon;

namespace {

// Checks a progress bar by its percentage arithmetic and by exact pixels. setValue turns a
// position into a whole percentage of the range, value() is worked back from that percentage, and
// render() makes a picture from a size, a percentage and a colour. The tests pin the arithmetic,
// the colour helpers and the line and gradient drawing, then whole pictures, and hold the widget
// against those same pictures. Colours are packed with red in the lowest byte, and the helpers at
// the top bring image pixels into that form.
constexpr quint32 kBlue = XP_ProgressBar::rgb(0, 120, 215);
constexpr quint32 kWhite = XP_ProgressBar::rgb(255, 255, 255);
constexpr quint32 kLight = XP_ProgressBar::rgb(150, 199, 239);  // kBlue lightened by 150
// The size of the bar in the progress window.
constexpr int W = 217;
constexpr int H = 25;

// QRgb keeps red above green and blue, while the bar's colours keep it in the lowest byte, so the
// channels are taken apart and packed again. Alpha is dropped.
quint32 at(const QImage& image, int x, int y) {
    const QRgb p = image.pixel(x, y);
    return XP_ProgressBar::rgb(qRed(p), qGreen(p), qBlue(p));
}

QString hex(quint32 c) {
    return QStringLiteral("%1,%2,%3").arg(c & 0xFF).arg((c >> 8) & 0xFF).arg((c >> 16) & 0xFF);
}

// One pixel row as a string: '#' for the bar colour, '.' for white, '?' else.
QString row(const QImage& image, int y, int from, int to) {
    QString out;
    // Both ends are included. Shaded bar pixels and frame greys come out as '?', so blocks can be
    // told from gaps only on a row of plain colour such as y = 12.
    for (int x = from; x <= to; ++x) {
        const quint32 c = at(image, x, y);
        out += c == kBlue ? QChar('#') : c == kWhite ? QChar('.') : QChar('?');
    }
    return out;
}

// QImage equality fails when the formats differ, so a grabbed picture is converted before it is
// compared with render().
QImage rgb32(const QImage& image) {
    return image.convertToFormat(QImage::Format_RGB32);
}


} // namespace

// QTest runs the private slots in the order declared here. A slot ending in _data is not a test
// itself: it fills the table for the slot of the same name, which then runs once per row.
class TestProgressBar : public QObject {
    Q_OBJECT
private slots:
    void valueAndPercentage_data();
    void valueAndPercentage();
    void emptyRangeKeepsPercentage();
    void colours();
    void lighten();
    void drawLineLeavesEndPoint();
    void drawGradientShades();
    void stubAtZero();
    void filledPartInBlocks();
    void fullFrom98();
    void bodyShading();
    void frameAndCorners_data();
    void frameAndCorners();
    void widgetShowsTheBar();
    void bufferGrowsNeverShrinks();
    void valueRepaintsAtOnce();
};

// The last column differs from the value where rounding to a whole percentage lost something: 3 of
// 200 is 1.5 %, kept as 2, and 2 % of 200 reads back as 4.
void TestProgressBar::valueAndPercentage_data() {
    QTest::addColumn<qint64>("minimum");
    QTest::addColumn<qint64>("maximum");
    QTest::addColumn<qint64>("value");
    QTest::addColumn<int>("percentage");
    QTest::addColumn<qint64>("readBack");
    QTest::newRow("half of 200") << qint64(0) << qint64(200) << qint64(100) << 50 << qint64(100);
    QTest::newRow("a third") << qint64(0) << qint64(3) << qint64(1) << 33 << qint64(1);
    QTest::newRow("0.5 % rounds to even 0") << qint64(0) << qint64(200) << qint64(1) << 0 << qint64(0);
    QTest::newRow("1.5 % rounds to even 2") << qint64(0) << qint64(200) << qint64(3) << 2 << qint64(4);
    // setValue does not clamp: percentages above 100 or below 0 are kept, and it is the drawing
    // that limits them.
    QTest::newRow("past the end") << qint64(0) << qint64(100) << qint64(150) << 150 << qint64(150);
    QTest::newRow("below the start") << qint64(0) << qint64(100) << qint64(-20) << -20 << qint64(-20);
    // Value * 100 passes 2^31 long before the value does.
    QTest::newRow("30 million of 60 million") << qint64(0) << qint64(60000000) << qint64(30000000) << 50
                                              << qint64(30000000);
    QTest::newRow("3e9 of 6e9") << qint64(0) << qint64(6000000000) << qint64(3000000000) << 50
                                << qint64(3000000000);
    // 99.99999998 % rounds to 100, so the value read back is the maximum, one more than was set.
    QTest::newRow("just short of 5e9") << qint64(0) << qint64(5000000000) << qint64(4999999999) << 100
                                       << qint64(5000000000);
    QTest::newRow("2^40 file, a quarter read") << qint64(0) << (qint64(1) << 40) << (qint64(1) << 38) << 25
                                               << (qint64(1) << 38);
    // Neither direction can use a plain 64-bit product: 2 * 10^18 times 100 is far beyond the 9.2
    // * 10^18 a qint64 holds.
    QTest::newRow("beyond 64-bit products") << qint64(0) << qint64(4000000000000000000)
                                            << qint64(2000000000000000000) << 50 << qint64(2000000000000000000);
    QTest::newRow("range from a non-zero Min") << qint64(1000) << qint64(2000) << qint64(1500) << 50
                                               << qint64(1500);
}

void TestProgressBar::valueAndPercentage() {
    QFETCH(qint64, minimum);
    QFETCH(qint64, maximum);
    QFETCH(qint64, value);
    QFETCH(int, percentage);
    QFETCH(qint64, readBack);
    XP_ProgressBar bar;
    // The range has to be in place before setValue, because the percentage is worked out in that
    // call and not again when the range changes.
    bar.setMin(minimum);
    bar.setMax(maximum);
    bar.setValue(value);
    QCOMPARE(bar.percentage(), percentage);
    QCOMPARE(bar.value(), readBack);
    QCOMPARE(bar.property("Value").toLongLong(), readBack);
}

// With Min and Max equal there is nothing to divide by, so setValue(7) leaves the 40 % from
// before. Once Max is 200, value() answers 40 % of 200 = 80, a number that was never set.
void TestProgressBar::emptyRangeKeepsPercentage() {
    XP_ProgressBar bar;
    QCOMPARE(bar.min(), qint64(0));
    QCOMPARE(bar.max(), qint64(100));
    QCOMPARE(bar.percentage(), 0);
    bar.setValue(40);
    QCOMPARE(bar.percentage(), 40);
    bar.setMax(0);
    bar.setValue(7);
    QCOMPARE(bar.percentage(), 40);
    // Max and Min are stored only; the percentage follows the next Value.
    bar.setMax(200);
    QCOMPARE(bar.percentage(), 40);
    QCOMPARE(bar.value(), qint64(80));
}

void TestProgressBar::colours() {
    const QColor highlight = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
    const quint32 plainHighlight = XP_ProgressBar::rgb(highlight.red(), highlight.green(), highlight.blue());
    XP_ProgressBar bar;
    QCOMPARE(hex(bar.color()), hex(plainHighlight));

    bar.setColor(kBlue);
    QCOMPARE(hex(bar.color()), hex(kBlue));
    QCOMPARE(bar.property("Color").toUInt(), kBlue);

    // A system colour is stored resolved.
    QPalette palette = bar.palette();
    palette.setColor(QPalette::Highlight, QColor(12, 34, 56));
    bar.setPalette(palette);
    // The system colour is looked up in the bar's own palette at this call, so setPalette has to
    // come first.
    bar.setColor(XP_ProgressBar::kHighlight);
    QCOMPARE(hex(bar.color()), hex(XP_ProgressBar::rgb(12, 34, 56)));
    QCOMPARE(XP_ProgressBar::toQColor(XP_ProgressBar::rgb(1, 2, 3)), QColor(1, 2, 3));

    // A system colour is kSystemColor combined with an index, and index 15 means the palette's
    // button colour. An unknown index such as 999 gives 0, which is black; a plain colour passes
    // through unchanged.
    QCOMPARE(XP_ProgressBar::resolveColor(XP_ProgressBar::kSystemColor | 15u, palette),
             XP_ProgressBar::rgb(palette.color(QPalette::Button).red(), palette.color(QPalette::Button).green(),
                                 palette.color(QPalette::Button).blue()));
    QCOMPARE(XP_ProgressBar::resolveColor(XP_ProgressBar::kSystemColor | 999u, palette), 0u);
    QCOMPARE(XP_ProgressBar::resolveColor(kBlue, palette), kBlue);
}

// Each channel covers amount / 255 of its distance to 255. For kBlue and 150, red goes from 0 to
// 150, green to 120 + 135 * 150 / 255 = 199 and blue to 215 + 40 * 150 / 255 = 239, both rounded.
// An amount of 300 would overshoot and is held at 255.
void TestProgressBar::lighten() {
    QCOMPARE(hex(XP_ProgressBar::lighten(kBlue, 0)), hex(kBlue));
    QCOMPARE(hex(XP_ProgressBar::lighten(kBlue, 255)), hex(kWhite));
    QCOMPARE(hex(XP_ProgressBar::lighten(kBlue, 150)), hex(kLight));
    QCOMPARE(hex(XP_ProgressBar::lighten(XP_ProgressBar::rgb(255, 255, 0), 300)), hex(kWhite));
}

void TestProgressBar::drawLineLeavesEndPoint() {
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the pixels are read. The lines are black,
        // neither kBlue nor kWhite, so they show as '?' in the row strings.
        QPainter p(&image);
        XP_ProgressBar::drawLine(p, 1, 1, 5, 1, 0);   // right: x 1..4
        XP_ProgressBar::drawLine(p, 5, 3, 1, 3, 0);   // left: x 5..2
        XP_ProgressBar::drawLine(p, 8, 1, 8, 4, 0);   // down: y 1..3
        XP_ProgressBar::drawLine(p, 0, 9, 3, 6, 0);   // diagonal: (0,9) (1,8) (2,7)
        XP_ProgressBar::drawLine(p, 7, 7, 7, 7, 0);   // nothing
    }
    QCOMPARE(row(image, 1, 0, 6), QStringLiteral(".????.."));
    QCOMPARE(row(image, 3, 0, 6), QStringLiteral("..????."));
    QCOMPARE(at(image, 8, 3), 0u);
    QCOMPARE(at(image, 8, 4), kWhite);
    QCOMPARE(at(image, 2, 7), 0u);
    QCOMPARE(at(image, 3, 6), kWhite);
    QCOMPARE(at(image, 7, 7), kWhite);
}

void TestProgressBar::drawGradientShades() {
    QImage image(10, 6, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        // Five vertical lines from black (first) to white (last), y 1..2.
        XP_ProgressBar::drawGradient(p, 0, kWhite, 2, 1, 4, 3, true);
    }
    // The shades are 255 * i / 4, that is 0, 63.75, 127.5, 191.25 and 255 before rounding. The 4
    // passed above counts steps, not lines: x runs from 2 to 6 and x = 7 stays white.
    const int expected[] = {0, 64, 128, 191, 255};  // 127.5 rounds to even
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(at(image, 2 + i, 1), XP_ProgressBar::rgb(expected[i], expected[i], expected[i]));
        QCOMPARE(at(image, 2 + i, 2), XP_ProgressBar::rgb(expected[i], expected[i], expected[i]));
        QCOMPARE(at(image, 2 + i, 3), kWhite);
    }
    QCOMPARE(at(image, 7, 1), kWhite);

    // A single line takes the end colour.
    image.fill(Qt::white);
    {
        QPainter p(&image);
        // With 0 steps there is one line, at y = 4, and no step count to divide by. It carries the
        // first colour argument, so x = 1 to 5 read as kBlue.
        XP_ProgressBar::drawGradient(p, kBlue, kWhite, 1, 4, 6, 0, false);
    }
    QCOMPARE(row(image, 4, 0, 6), QStringLiteral(".#####."));
}

void TestProgressBar::stubAtZero() {
    const QImage image = XP_ProgressBar::render(QSize(W, H), 0, kBlue);
    // A stub of one block from x = 4, the stripe at 10 and 11 closing it.
    QCOMPARE(row(image, 12, 3, 20), QStringLiteral(".######..........."));
    for (int x = 4; x <= 9; ++x) QCOMPARE(hex(at(image, x, 3)), hex(kLight));
    for (int x : {10, 11, 12}) QCOMPARE(at(image, x, 3), kWhite);
    // Negative percentages draw the same stub.
    QCOMPARE(XP_ProgressBar::render(QSize(W, H), -30, kBlue), image);
}

void TestProgressBar::filledPartInBlocks() {
    // 50 % of 217: right = 3 + round(214 * 50 / 98) = 112, down to a whole
    // block: 107; thirteen blocks of six from x = 4.
    const QImage image = XP_ProgressBar::render(QSize(W, H), 50, kBlue);
    QString expected;
    // A block and its gap take eight pixels. Without the last gap the thirteen blocks make 102
    // characters, x = 4 to 105, and 108 dots then fill the row up to W - 4 = 213.
    for (int block = 0; block < 13; ++block) expected += QStringLiteral("######..");
    expected.chop(2);
    expected += QString(W - 3 - 4 - expected.size(), '.');
    QCOMPARE(row(image, 12, 4, W - 4), expected);

    // Max 200 and Value 100 draw the same.
    XP_ProgressBar bar;
    bar.resize(W, H);
    bar.setColor(kBlue);
    bar.setMax(200);
    bar.setValue(100);
    QCOMPARE(bar.renderImage(), image);
}

void TestProgressBar::fullFrom98() {
    const QImage full = XP_ProgressBar::render(QSize(W, H), 98, kBlue);
    // 217 - 3 = 214 is no whole number of blocks: the body stops at 211 and
    // the last block (204..209) is closed by the stripe at 210 and 211.
    QCOMPARE(row(full, 12, 196, 216).left(19), QStringLiteral("######..######....."));
    // The last two pixels of the row belong to the frame and would read as '?', so left(19) cuts
    // them off above and their greys are checked here.
    QCOMPARE(at(full, 215, 12), XP_ProgressBar::rgb(239, 239, 239));
    QCOMPARE(at(full, 216, 12), XP_ProgressBar::rgb(104, 104, 104));
    for (int percent : {99, 100, 101, 150, 100000})
        QVERIFY2(XP_ProgressBar::render(QSize(W, H), percent, kBlue) == full, qPrintable(QString::number(percent)));
    // 95 % gives 3 + round(214 * 95 / 98) = 210, which whole blocks bring down to 203, one block
    // short of the full bar's 211.
    QVERIFY(XP_ProgressBar::render(QSize(W, H), 95, kBlue) != full);

    // A value past Max paints the full bar.
    XP_ProgressBar bar;
    bar.resize(W, H);
    bar.setColor(kBlue);
    bar.setMax(10);
    bar.setValue(25);
    QCOMPARE(bar.renderImage(), full);

    // When the last block would touch the frame the body stops 4 short:
    // 211 - 3 = 208 is whole blocks, so right = 211 and the body ends at 207.
    const QImage narrow = XP_ProgressBar::render(QSize(211, H), 98, kBlue);
    // Only x = 204 to 206 remain of the last block, three pixels instead of six.
    QCOMPARE(row(narrow, 12, 196, 208), QStringLiteral("######..###.."));
}

void TestProgressBar::bodyShading() {
    const QImage image = XP_ProgressBar::render(QSize(W, H), 50, kBlue);
    // Top: from Lighten(150) at y = 3 towards the colour, the solid part from
    // y = 8; bottom: from the colour at H - 10 to Lighten(150) at H - 4.
    const quint32 top[] = {XP_ProgressBar::rgb(150, 199, 239), XP_ProgressBar::rgb(125, 186, 235),
                           XP_ProgressBar::rgb(100, 173, 231), XP_ProgressBar::rgb(75, 160, 227),
                           XP_ProgressBar::rgb(50, 146, 223)};
    // The lower band shows all seven steps, red rising by 25 a row from 0 to 150. The upper band
    // runs the other way but stops at 50 after five rows, because the plain colour takes over at y
    // = 8.
    const quint32 bottom[] = {kBlue,
                              XP_ProgressBar::rgb(25, 133, 219),
                              XP_ProgressBar::rgb(50, 146, 223),
                              XP_ProgressBar::rgb(75, 160, 227),
                              XP_ProgressBar::rgb(100, 173, 231),
                              XP_ProgressBar::rgb(125, 186, 235),
                              XP_ProgressBar::rgb(150, 199, 239)};
    // 4 is the first pixel of the first block, 40 lies inside the fifth and 105 is the last pixel
    // of the thirteenth; a column in a gap would be white.
    for (int x : {4, 40, 105}) {
        for (int i = 0; i < 5; ++i) QCOMPARE(hex(at(image, x, 3 + i)), hex(top[i]));
        for (int y = 8; y < H - 10; ++y) QCOMPARE(hex(at(image, x, y)), hex(kBlue));
        for (int i = 0; i < 7; ++i) QCOMPARE(hex(at(image, x, H - 10 + i)), hex(bottom[i]));
        QCOMPARE(at(image, x, H - 3), kWhite);
    }
    // Stripes run the full height inside the frame; right of the body is white.
    for (int y = 3; y < H - 2; ++y) {
        QCOMPARE(at(image, 10, y), kWhite);
        QCOMPARE(at(image, 107, y), kWhite);
        QCOMPARE(at(image, 150, y), kWhite);
    }
}

// The corners are not mirror images: the pixel below the top left corner is 172,171,166, but the
// one below the top right corner is 190,190,190. A row here cannot be worked out from its
// opposite.
void TestProgressBar::frameAndCorners_data() {
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<quint32>("color");
    auto c = [](int r, int g, int b) { return XP_ProgressBar::rgb(r, g, b); };
    struct P {
        const char* name;
        int x, y;
        quint32 color;
    };
    const P pixels[] = {
        // frame lines, their end points left out
        {"top 190", 2, 1, c(190, 190, 190)},
        {"top 190 last", W - 3, 1, c(190, 190, 190)},
        {"left 190", 1, 3, c(190, 190, 190)},
        {"left 190 last", 1, H - 3, c(190, 190, 190)},
        {"inner top 239", 100, 2, c(239, 239, 239)},
        {"inner left 239", 2, 12, c(239, 239, 239)},
        {"inner bottom 239", 100, H - 2, c(239, 239, 239)},
        {"inner right 239", W - 2, 12, c(239, 239, 239)},
        {"inner right 239 last", W - 2, H - 3, c(239, 239, 239)},
        {"border top", 100, 0, c(104, 104, 104)},
        {"border bottom", 100, H - 1, c(104, 104, 104)},
        {"border left", 0, 12, c(104, 104, 104)},
        {"border right", W - 1, 12, c(104, 104, 104)},
        // top left
        {"tl 0,0", 0, 0, c(255, 255, 255)},
        {"tl 0,1", 0, 1, c(172, 171, 166)},
        {"tl 0,2", 0, 2, c(127, 126, 125)},
        {"tl 1,0", 1, 0, c(172, 171, 167)},
        {"tl 1,1", 1, 1, c(119, 119, 119)},
        {"tl 2,0", 2, 0, c(127, 126, 125)},
        {"tl 2,2", 2, 2, c(190, 190, 190)},
        // bottom left
        {"bl 0,H-1", 0, H - 1, c(255, 255, 255)},
        {"bl 1,H-1", 1, H - 1, c(172, 171, 166)},
        {"bl 2,H-1", 2, H - 1, c(127, 126, 125)},
        {"bl 0,H-3", 0, H - 3, c(127, 126, 125)},
        {"bl 0,H-2", 0, H - 2, c(172, 171, 167)},
        {"bl 1,H-2", 1, H - 2, c(119, 119, 119)},
        // top right
        {"tr W-1,0", W - 1, 0, c(255, 255, 255)},
        {"tr W-1,1", W - 1, 1, c(190, 190, 190)},
        {"tr W-1,2", W - 1, 2, c(127, 126, 125)},
        {"tr W-2,2", W - 2, 2, c(190, 190, 190)},
        {"tr W-2,1", W - 2, 1, c(104, 104, 104)},
        // bottom right
        {"br W-1,H-1", W - 1, H - 1, c(255, 255, 255)},
        {"br W-1,H-2", W - 1, H - 2, c(190, 190, 190)},
        {"br W-1,H-3", W - 1, H - 3, c(127, 126, 125)},
        {"br W-2,H-2", W - 2, H - 2, c(119, 119, 119)},
        {"br W-2,H-1", W - 2, H - 1, c(190, 190, 190)},
        {"br W-3,H-1", W - 3, H - 1, c(127, 126, 125)},
    };
    for (const P& p : pixels) QTest::newRow(p.name) << p.x << p.y << p.color;
}

void TestProgressBar::frameAndCorners() {
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(quint32, color);
    // The frame and corners must not depend on the filled part, so an empty, a half and a full bar
    // have to give the same pixel.
    for (int percent : {0, 50, 100}) {
        const QImage image = XP_ProgressBar::render(QSize(W, H), percent, kBlue);
        QCOMPARE(hex(at(image, x, y)), hex(color));
    }
}

void TestProgressBar::widgetShowsTheBar() {
    XP_ProgressBar bar;
    bar.resize(W, H);
    bar.setColor(kBlue);
    bar.setValue(37);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QCOMPARE(rgb32(bar.grab().toImage()), XP_ProgressBar::render(QSize(W, H), 37, kBlue));
}

// The buffer is replaced only when the widget outgrows it in width or height, and the new one has
// exactly the widget's size. So 120 x 50 after a 300 x 40 buffer gives 120 x 50: the height forces
// a new buffer and the spare width is not carried over.
void TestProgressBar::bufferGrowsNeverShrinks() {
    QWidget window;
    window.resize(400, 100);
    auto* bar = new XP_ProgressBar(&window);
    // Made with the widget, at its first size.
    const QSize first = bar->size();
    QCOMPARE(bar->buffer().size(), first);
    bar->setColor(kBlue);
    bar->setValue(60);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    bar->resize(300, 40);
    QCOMPARE(bar->buffer().size(), QSize(300, 40));
    // constBits() does not detach, so an equal pointer later means the same storage is still in
    // use.
    const uchar* grown = bar->buffer().constBits();

    // Smaller: the buffer stays, and only the widget's part of it is shown.
    bar->resize(120, 20);
    QCOMPARE(bar->buffer().size(), QSize(300, 40));
    QCOMPARE(bar->buffer().constBits(), grown);
    QCOMPARE(rgb32(bar->grab().toImage()), XP_ProgressBar::render(QSize(120, 20), 60, kBlue));

    // Taller only: a new buffer of the widget's size.
    bar->resize(120, 50);
    QCOMPARE(bar->buffer().size(), QSize(120, 50));
    QCOMPARE(rgb32(bar->grab().toImage()), XP_ProgressBar::render(QSize(120, 50), 60, kBlue));

    // An empty widget keeps what it has.
    bar->resize(0, 0);
    QCOMPARE(bar->buffer().size(), QSize(120, 50));
}

void TestProgressBar::valueRepaintsAtOnce() {
    XP_ProgressBar bar;
    bar.resize(W, H);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    // Paints left over from showing the window are run off before the counter goes in; otherwise
    // they would be counted with those of the calls below.
    QCoreApplication::processEvents();
    PaintCounter counter;
    bar.installEventFilter(&counter);

    bar.setValue(30);  // painted before returning, without the event loop
    QCOMPARE(counter.paints, 1);
    // At 30 % the body ends at 67, so x = 20, the first pixel of the third block, is filled. No
    // colour has been set yet, so the check is only that it is not white.
    QVERIFY(at(bar.buffer(), 20, 12) != kWhite);
    bar.setValue(30);  // the same picture: nothing to paint
    QCOMPARE(counter.paints, 1);
    bar.setColor(kBlue);
    QCOMPARE(counter.paints, 2);
    QCOMPARE(at(bar.buffer(), 20, 12), kBlue);
}

QTEST_MAIN(TestProgressBar)
#include "tst_progressbar.moc"
