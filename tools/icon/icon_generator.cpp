// Draws Scrivolt's 32 x 32 program icon, a script page struck by a spark, and
// writes it in each format the outputs' suffixes name, of at most 256 colours:
// a PNG for Linux, an ICO for the Windows program's resources.
//   scrivolt-icon OUTPUT.png [OUTPUT.ico]
#include <cstdio>
#include <iterator>

#include <QFileInfo>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace {

constexpr int IconSize = 32;

constexpr QColor PageFill{0xF6, 0xEE, 0xD6};
constexpr QColor PageEdge{0x5B, 0x46, 0x30};
constexpr QColor FoldFill{0xDC, 0xCF, 0xAE};
constexpr QColor TextLine{0x8A, 0x93, 0xA6};
constexpr QColor TagLine{0x2F, 0x6F, 0xC0};
constexpr QColor SparkFill{0xFF, 0xC2, 0x1A};
constexpr QColor SparkEdge{0x8C, 0x3B, 0x00};

// Lines of the script on the page: start, length, whether it is a tag.
struct PageLine {
    qreal Left;
    qreal Top;
    qreal Length;
    bool Tag;
};
constexpr PageLine PageLines[] = {
    {7.0, 9.0, 7.0, true},  {7.0, 13.0, 10.0, false}, {7.0, 17.0, 6.0, false},
    {7.0, 21.0, 8.0, true}, {7.0, 25.0, 5.0, false},
};

// The spark, a zig-zag bolt over the page's right edge.
constexpr QPointF SparkOutline[] = {
    {23.0, 3.0}, {14.5, 17.0}, {19.5, 17.0}, {14.0, 30.0}, {28.5, 13.0}, {22.5, 13.0}, {28.0, 3.0},
};

QImage DrawIcon() {
    QImage image(IconSize, IconSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    // The page with its top right corner folded over.
    QPainterPath page;
    page.moveTo(4.5, 2.5);
    page.lineTo(17.5, 2.5);
    page.lineTo(22.5, 7.5);
    page.lineTo(22.5, 29.5);
    page.lineTo(4.5, 29.5);
    page.closeSubpath();
    painter.setPen(QPen(PageEdge, 1.0));
    painter.setBrush(PageFill);
    painter.drawPath(page);
    QPainterPath fold;
    fold.moveTo(17.5, 2.5);
    fold.lineTo(17.5, 7.5);
    fold.lineTo(22.5, 7.5);
    fold.closeSubpath();
    painter.setBrush(FoldFill);
    painter.drawPath(fold);

    for (const PageLine& line : PageLines) {
        painter.setPen(QPen(line.Tag ? TagLine : TextLine, 2.0, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QPointF(line.Left, line.Top), QPointF(line.Left + line.Length, line.Top));
    }

    painter.setPen(QPen(SparkEdge, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(SparkFill);
    painter.drawPolygon(SparkOutline, static_cast<int>(std::size(SparkOutline)));
    painter.end();

    // A palette image keeps the icon within 256 colours; the palette holds the alpha.
    return image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "Usage: scrivolt-icon OUTPUT.png [OUTPUT.ico]\n");
        return 2;
    }
    // One drawing for every output, so the Linux and Windows icons are the same picture.
    const QImage icon = DrawIcon();
    for (int i = 1; i < argc; ++i) {
        const QString output = QString::fromLocal8Bit(argv[i]);
        const QByteArray format = QFileInfo(output).suffix().toLower().toLatin1();
        if (format != "png" && format != "ico") {
            std::fprintf(stderr, "scrivolt-icon: %s: name a .png or an .ico\n", argv[i]);
            return 2;
        }
        if (!icon.save(output, format.constData())) {
            std::fprintf(stderr, "scrivolt-icon: cannot write %s\n", argv[i]);
            return 1;
        }
    }
    return 0;
}
