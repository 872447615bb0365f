/*
 * Draws every option icon in code with QPainter, on a 16 by 16 grid scaled to the pixmap size. A
 * table built once maps icon numbers to drawing functions, and two shared helpers draw a figure
 * and a sheet of paper. OptionIcon renders one table entry at 16, 24 and 32 pixels into a QIcon
 * and keeps the result in a cache, so each number is drawn at most once. OptionIconNumbers lists
 * the table's keys in ascending order.
 */
#include "ui/option_icons.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>
#include <functional>

namespace devir::ui {

namespace {

using Draw = std::function<void(QPainter&)>;

// Each picture is drawn on a 16 by 16 grid.
const QColor kOutline(60, 60, 70);

// Draws a head and shoulders standing on `at`. The head is a 5 by 5 circle whose top is 7.5 above
// `at`, and the body is a curve closed along a base 10 wide, 6 below `at`. Every offset is
// multiplied by `scale`, so at 0.85 the base is 8.5 wide and sits 5.1 below `at`. The current pen
// outlines both shapes.
void Person(QPainter& p, QPointF at, const QColor& body, double scale = 1.0) {
  p.setBrush(QColor(240, 200, 160));
  p.drawEllipse(QRectF(at + QPointF(-2.5, -7.5) * scale, QSizeF(5, 5) * scale));
  QPainterPath path;
  path.moveTo(at + QPointF(-5, 6) * scale);
  path.cubicTo(at + QPointF(-5, -1) * scale, at + QPointF(5, -1) * scale,
               at + QPointF(5, 6) * scale);
  path.closeSubpath();
  p.setBrush(body);
  p.drawPath(path);
}

// A page from x 3 to 13 and y 1 to 15, with its top right corner cut off and folded back at (10,1)
// to (13,4). After it come `lines` text lines spaced 2 apart from y 6.5, so 3 lines land at 6.5,
// 8.5 and 10.5.
void Sheet(QPainter& p, const QColor& paper, int lines) {
  QPainterPath path;
  path.moveTo(3, 1);
  path.lineTo(10, 1);
  path.lineTo(13, 4);
  path.lineTo(13, 15);
  path.lineTo(3, 15);
  path.closeSubpath();
  p.setBrush(paper);
  p.drawPath(path);
  p.drawLine(QPointF(10, 1), QPointF(10, 4));
  p.drawLine(QPointF(10, 4), QPointF(13, 4));
  for (int i = 0; i < lines; ++i) p.drawLine(QPointF(5, 6.5 + 2 * i), QPointF(11, 6.5 + 2 * i));
}

// A function-local static, so the table is built on the first call and then shared by every later
// call. Numbers with no entry, such as 2 or 8, have no picture.
const QHash<int, Draw>& Pictures() {
  static const QHash<int, Draw> pictures{
      {0,  // stock: a carton
       [](QPainter& p) {
         p.setBrush(QColor(205, 150, 90));
         p.drawRect(QRectF(2, 5, 12, 9));
         p.setBrush(QColor(225, 180, 120));
         p.drawPolygon(QPolygonF({{2, 5}, {4, 2}, {12, 2}, {14, 5}}));
         p.drawLine(QPointF(8, 2), QPointF(8, 9));
       }},
      {1,  // services and expenses: a receipt with a coin
       [](QPainter& p) {
         Sheet(p, QColor(250, 250, 245), 3);
         p.setBrush(QColor(240, 180, 40));
         p.drawEllipse(QRectF(8, 9, 6.5, 6.5));
       }},
      {3,  // current accounts: a customer
       [](QPainter& p) {
         Person(p, {8, 8.5}, QColor(70, 120, 200));
       }},
      {4,  // banks: a building with columns
       [](QPainter& p) {
         p.setBrush(QColor(190, 195, 205));
         p.drawPolygon(QPolygonF({{1.5, 6}, {8, 1.5}, {14.5, 6}}));
         for (double x : {3.0, 6.5, 10.0}) p.drawRect(QRectF(x, 6.5, 2.5, 6));
         p.drawRect(QRectF(1.5, 12.5, 13, 2));
       }},
      {5,  // cash: a banknote
       [](QPainter& p) {
         p.setBrush(QColor(120, 190, 110));
         p.drawRect(QRectF(1, 4, 14, 8));
         p.setBrush(QColor(200, 235, 190));
         p.drawEllipse(QRectF(5.5, 5.5, 5, 5));
       }},
      {6,  // cheques: a long slip with a signature
       [](QPainter& p) {
         p.setBrush(QColor(250, 235, 170));
         p.drawRect(QRectF(0.5, 4, 15, 8));
         p.drawLine(QPointF(2.5, 6.5), QPointF(9, 6.5));
         QPainterPath sign;
         sign.moveTo(8, 10.5);
         sign.cubicTo(9.5, 8, 10.5, 12, 12, 9.5);
         sign.cubicTo(12.5, 9, 13, 10.5, 14, 10);
         // The signature is an open curve, so the brush is cleared here to keep the path from
         // being filled.
         p.setBrush(Qt::NoBrush);
         p.drawPath(sign);
       }},
      {7,  // bonds: a promissory note
       [](QPainter& p) {
         Sheet(p, QColor(215, 240, 215), 3);
         p.setBrush(QColor(200, 60, 60));
         p.drawEllipse(QRectF(8.5, 11, 3.5, 3.5));
       }},
      {10,  // accounting: a ledger
       [](QPainter& p) {
         p.setBrush(QColor(245, 245, 240));
         p.drawRect(QRectF(4, 2, 10, 13));
         p.setBrush(QColor(150, 40, 40));
         p.drawRect(QRectF(2, 1, 10, 13));
         // From here on the pen is gold and 1 wide, so these two lines draw as page edges instead
         // of outlines.
         p.setPen(QPen(QColor(240, 210, 120), 1));
         p.drawLine(QPointF(4, 4.5), QPointF(10, 4.5));
         p.drawLine(QPointF(4, 6.5), QPointF(10, 6.5));
       }},
      {13,  // orders: a clipboard with ticks
       [](QPainter& p) {
         p.setBrush(QColor(180, 130, 80));
         p.drawRect(QRectF(2.5, 2, 11, 13.5));
         p.setBrush(QColor(250, 250, 250));
         p.drawRect(QRectF(4, 3.5, 8, 10.5));
         p.setBrush(QColor(120, 120, 130));
         p.drawRect(QRectF(6, 1, 4, 2.5));
         p.setPen(QPen(QColor(40, 140, 60), 1.3));
         for (double y : {7.0, 11.0}) {
           p.drawLine(QPointF(5, y), QPointF(6, y + 1));
           p.drawLine(QPointF(6, y + 1), QPointF(8, y - 1.5));
         }
       }},
      {14,  // personnel: two people
       [](QPainter& p) {
         Person(p, {10.5, 8.5}, QColor(110, 110, 160), 0.85);
         Person(p, {6, 10}, QColor(60, 150, 150), 0.85);
       }},
      {15,  // production recipes: a gear
       [](QPainter& p) {
         p.setBrush(QColor(130, 140, 160));
         QPainterPath gear;
         // Each tooth is the same rectangle, rotated a further 45 degrees about the centre (8,8),
         // which gives 8 teeth all the way round.
         for (int i = 0; i < 8; ++i) {
           QTransform t;
           t.translate(8, 8);
           t.rotate(45 * i);
           gear.addPolygon(t.map(QPolygonF({{-1.5, -7.5}, {1.5, -7.5}, {1.5, -4}, {-1.5, -4}})));
         }
         gear.addEllipse(QPointF(8, 8), 5.5, 5.5);
         gear.setFillRule(Qt::WindingFill);
         // With winding fill, simplified() merges the teeth and the disc into one outline, so the
         // pen does not stroke where a tooth meets the disc.
         p.drawPath(gear.simplified());
         p.setBrush(QColor(245, 245, 245));
         p.drawEllipse(QPointF(8, 8), 2, 2);
       }},
      {30,  // cash registers
       [](QPainter& p) {
         p.setBrush(QColor(90, 90, 100));
         p.drawRect(QRectF(3, 2, 10, 4));
         p.setBrush(QColor(150, 220, 150));
         p.drawRect(QRectF(4.5, 3, 7, 2));
         p.setBrush(QColor(200, 200, 210));
         p.drawPolygon(QPolygonF({{2, 14.5}, {3.5, 7}, {12.5, 7}, {14, 14.5}}));
         p.setBrush(QColor(90, 90, 100));
         for (double x : {5.0, 7.5, 10.0}) p.drawRect(QRectF(x, 9, 1.5, 1.5));
       }},
      {33,  // POS: a card terminal
       [](QPainter& p) {
         p.setBrush(QColor(60, 70, 90));
         p.drawRoundedRect(QRectF(4, 1, 8, 14), 1.5, 1.5);
         p.setBrush(QColor(120, 200, 240));
         p.drawRect(QRectF(5.5, 2.5, 5, 4));
         p.setBrush(QColor(220, 220, 230));
         for (int r = 0; r < 3; ++r)
           for (int c = 0; c < 3; ++c) p.drawRect(QRectF(5.5 + 1.8 * c, 8 + 2 * r, 1.2, 1.2));
       }},
      {34,  // fixed assets: a house
       [](QPainter& p) {
         p.setBrush(QColor(200, 80, 60));
         p.drawPolygon(QPolygonF({{1, 8}, {8, 1.5}, {15, 8}}));
         p.setBrush(QColor(235, 225, 200));
         p.drawRect(QRectF(3, 8, 10, 6.5));
         p.setBrush(QColor(120, 80, 50));
         p.drawRect(QRectF(7, 10, 2.5, 4.5));
       }},
      {36,  // technical service: a wrench
       [](QPainter& p) {
         p.setPen(QPen(kOutline, 1));
         p.setBrush(QColor(150, 160, 175));
         QTransform t;
         t.translate(8, 8);
         t.rotate(45);
         // The handle is drawn upright around the origin and then turned 45 degrees about the
         // icon's centre by `t`.
         p.drawPolygon(t.map(QPolygonF({{-1.3, -2}, {1.3, -2}, {1.3, 7}, {-1.3, 7}})));
         QPainterPath head;
         head.addEllipse(QPointF(0, -4), 3.5, 3.5);
         QPainterPath jaw;
         jaw.addRect(QRectF(-1.2, -8, 2.4, 4));
         // Cutting the narrow rectangle out of the circle leaves the open jaw. The shape gets the
         // same 45 degree turn as the handle.
         p.drawPath(t.map(head.subtracted(jaw)));
       }},
      {37,  // maintenance agreements: a sealed contract
       [](QPainter& p) {
         Sheet(p, QColor(245, 245, 250), 2);
         p.setBrush(QColor(220, 170, 40));
         p.drawEllipse(QRectF(7.5, 9.5, 5, 5));
       }},
      {38,  // excise duty: a percent sign
       [](QPainter& p) {
         p.setBrush(QColor(230, 120, 40));
         p.drawEllipse(QRectF(1, 1, 14, 14));
         p.setPen(QPen(Qt::white, 1.4));
         p.setBrush(Qt::NoBrush);
         p.drawLine(QPointF(5, 11), QPointF(11, 5));
         p.drawEllipse(QRectF(4.3, 4.3, 2.4, 2.4));
         p.drawEllipse(QRectF(9.3, 9.3, 2.4, 2.4));
       }},
      {39,  // routes: a path between two pins
       [](QPainter& p) {
         p.setPen(QPen(QColor(110, 110, 120), 1.2, Qt::DashLine));
         p.setBrush(Qt::NoBrush);
         QPainterPath road;
         road.moveTo(4, 12);
         road.cubicTo(8, 14, 7, 5, 12, 5);
         p.drawPath(road);
         p.setPen(QPen(kOutline, 0.8));
         p.setBrush(QColor(210, 60, 60));
         p.drawEllipse(QRectF(2, 9.5, 4, 4));
         p.setBrush(QColor(60, 150, 70));
         p.drawEllipse(QRectF(10, 2.5, 4, 4));
       }},
      {40,  // salesmen: a person with a briefcase
       [](QPainter& p) {
         Person(p, {7, 8.5}, QColor(90, 90, 110));
         p.setBrush(QColor(140, 90, 50));
         p.drawRect(QRectF(10, 10, 5, 4.5));
       }},
  };
  return pictures;
}

// A transparent square pixmap of `size` pixels whose painter is scaled so the 16-unit grid fills
// it. At 24 the factor is 1.5, so the default 0.8 pen strokes 1.2 pixels. Antialiasing keeps these
// fractional coordinates smooth.
QPixmap Render(const Draw& draw, int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 16.0, size / 16.0);
  p.setPen(QPen(kOutline, 0.8));
  draw(p);
  return pixmap;
}

}  // namespace

// Looks in the cache first. On a miss it renders the picture at three sizes, and QIcon then picks
// the closest size when the icon is shown.
QIcon OptionIcon(int imageIndex) {
  static QHash<int, QIcon> cache;
  const auto found = cache.constFind(imageIndex);
  if (found != cache.constEnd()) return *found;
  QIcon icon;
  const auto picture = Pictures().constFind(imageIndex);
  // A number with no picture, -1 included, leaves `icon` null.
  if (picture != Pictures().constEnd())
    for (int size : {16, 24, 32}) icon.addPixmap(Render(*picture, size));
  // Null icons are cached too, so a number without a picture is looked up in the table only once.
  cache.insert(imageIndex, icon);
  return icon;
}

QList<int> OptionIconNumbers() {
  // QHash keys come in no set order, so they are sorted, for example to 0, 1, 3, 4, and so on.
  QList<int> numbers = Pictures().keys();
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

}  // namespace devir::ui
