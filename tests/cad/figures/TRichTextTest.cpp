// The rich-text figure: its record keeps the text's bytes exactly, the text
// drawn into its (turned) box whatever the corners' order, markup mode
// fitting the box to the text and laying tall text out in columns, the
// frame, copies and the editor run from EditDialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <numbers>

#include "RecordBytes.h"
#include "cad/control/TVectrune.h"
#include "cad/figures/TRichText.h"
#include "cad/foundation/RichForm.h"
#include "cad/foundation/TVRDrawEngine.h"
#include "platform/Canvas.h"
#include "platform/RichText.h"

namespace {

const QByteArray kRtf = "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset162 Arial;}}\\f0\\fs40 \\b HHHH\\b0\\par}";

/// A white 200 x 200 image the drawing's engine draws on, a world unit a pixel.
class RichTextTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    RegisterFigureClass(TRichText::StaticClass());
    TVRDrawEngine* e = Drawing.GetDrawEngine();
    e->OnWorldToDevice = [](double&, double&, double&) {};
    e->OnDeviceToWorld = [](double&, double&, double&) {};
    e->OnWorldToDeviceLen = [](double&) {};
    e->OnDeviceToWorldLen = [](double&) {};
  }

  TRichText* Add(double X1, double Y1, double X2, double Y2)
  {
    auto f = std::make_unique<TRichText>(1, X1, Y1, X2, Y2, psSolid, clBlack, bsClear, clWhite, Drawing.GetLayer(0), 1,
                                         &Drawing);
    return static_cast<TRichText*>(Drawing.AddFigure(std::move(f)));
  }
  QImage Draw(TFigure& F, bool Extras = false)
  {
    QImage image(200, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      TPainterCanvas canvas(&image);
      Drawing.GetDrawEngine()->SetCanvas(&canvas);
      F.Draw(*Drawing.GetDrawEngine(), false);
      if (Extras)
        F.DrawExtras(*Drawing.GetDrawEngine());
      Drawing.GetDrawEngine()->SetCanvas(nullptr);
    }
    return image;
  }
  /// Bounding box of the non-white pixels.
  static QRect Ink(const QImage& Image)
  {
    QRect r;
    for (int y = 0; y < Image.height(); ++y)
      for (int x = 0; x < Image.width(); ++x)
        if (Image.pixel(x, y) != qRgb(255, 255, 255))
          r = r.united(QRect(x, y, 1, 1));
    return r;
  }
  static void Bounds(TFigure& F, double& W, double& H)
  {
    double maxX, maxY, minX, minY;
    F.GetBounds(maxX, maxY, minX, minY);
    W = maxX - minX;
    H = maxY - minY;
  }

  TVectrune Drawing;
};

} // namespace

TEST_F(RichTextTest, RecordKeepsTheTextBytesUntilEdited)
{
  TRichText* f = Add(0, 0, 100, 50);
  QString type;
  f->GetTypeName(type);
  EXPECT_EQ(type, QStringLiteral("RichText"));
  EXPECT_TRUE(f->RichText.startsWith("{\\rtf1"));  // an empty text to begin with
  f->SetRichText(kRtf);
  f->ShowFrame = 0;
  const QByteArray saved = RecordOf(*f);
  const QByteArray tail =
      Bytes().U8(90, bsClear).I32(20, clWhite).U8(91, 0).U8(92, 1).U8(93, 1).U8(94, 0).Blob(150, kRtf).U8(91, 0).B;
  EXPECT_TRUE(saved.endsWith(tail));
  auto back = ReadRecord(saved, &Drawing);
  auto* r = dynamic_cast<TRichText*>(back.get());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->RichText, kRtf);
  EXPECT_EQ(r->ShowFrame, 0);
  EXPECT_EQ(RecordOf(*r), saved);
  // The rectangle's own 91 (DimEdge14) and the frame's are told apart.
  f->DimEdge14 = 1;
  f->ShowFrame = 1;
  f->BrushStyle = bsSolid;
  auto flags = ReadRecord(RecordOf(*f), &Drawing);
  EXPECT_EQ(dynamic_cast<TRichText&>(*flags).DimEdge14, 1);
  EXPECT_EQ(dynamic_cast<TRichText&>(*flags).ShowFrame, 1);
  EXPECT_EQ(RecordOf(*flags), RecordOf(*f));
  f->DimEdge14 = 0;
  f->ShowFrame = 0;
  f->BrushStyle = bsClear;
  // Drawn, the bytes stay as they were.
  Draw(*r);
  EXPECT_EQ(RecordOf(*r), saved);
  // Bytes that are not rich text at all are kept too.
  const QByteArray junk("\x00\x01{\\rtf1 {{{", 10);
  auto odd = ReadRecord(RecordOf(*f) + Bytes().Blob(150, junk).B, &Drawing);
  EXPECT_EQ(dynamic_cast<TRichText&>(*odd).RichText, junk);
  Draw(*odd);

  // Without a drawing a new figure has no text: an empty item.
  TRichText loose(1, 0, 0, 10, 10, psSolid, clBlack, bsClear, clWhite, nullptr, 1, nullptr);
  EXPECT_TRUE(RecordOf(loose).endsWith(Bytes().Blob(150, QByteArray()).U8(91, 1).B));
}

TEST_F(RichTextTest, DrawsTheTextInItsBoxWhateverTheCornersOrder)
{
  TRichText* f = Add(20, 20, 180, 120);
  f->SetRichText(kRtf);
  const QImage inOrder = Draw(*f);
  const QRect ink = Ink(inOrder);
  ASSERT_FALSE(ink.isEmpty());
  EXPECT_GE(ink.left(), 20);
  EXPECT_GE(ink.top(), 20);
  EXPECT_LE(ink.bottom(), 120);
  EXPECT_LE(ink.left(), 30);  // the text starts at the box's left edge
  ASSERT_TRUE(f->Region.has_value());
  EXPECT_TRUE(f->HitTest(100, 100));
  EXPECT_FALSE(f->HitTest(100, 150));

  // The same box from its opposite corner.
  TRichText* reversed = Add(180, 120, 20, 20);
  reversed->SetRichText(kRtf);
  EXPECT_EQ(Draw(*reversed), inOrder);

  // A quarter turn turns the text with the box: the ink stands upright.
  f->Rotate(DoublePoint(100, 70), std::numbers::pi / 2);
  f->FreeRegion();
  const QRect turned = Ink(Draw(*f));
  ASSERT_FALSE(turned.isEmpty());
  EXPECT_GT(turned.height(), turned.width());
}

TEST_F(RichTextTest, MarkupModeFitsTheBoxAndLaysTallTextInColumns)
{
  auto layOut = [&](const QStringList& Lines, double Height, double& W, double& H) {
    TRichText* f = Add(10, 10, 20, 10 + Height);
    f->MarkupLines = Lines;
    f->MarkupMode = 1;
    f->ShowFrame = 0;
    Draw(*f);
    Bounds(*f, W, H);
    return f;
  };
  // One line in a tall box: the box takes the line's size.
  double lineW = 0, lineH = 0;
  layOut({QStringLiteral("MMMM")}, 100, lineW, lineH);
  ASSERT_GT(lineW, 0);
  ASSERT_GT(lineH, 0);
  double w = 0, h = 0;
  TRichText* two = layOut({QStringLiteral("MMMM"), QStringLiteral("MMMM")}, 100, w, h);
  EXPECT_NEAR(w, lineW, 1e-9);
  EXPECT_NEAR(h, 2 * lineH, 1e-9);
  EXPECT_FALSE(Ink(Draw(*two)).isEmpty());

  // Six lines in a box 4.5 lines high: 4.5 - 1 lines, three to a column, two
  // columns 6 content pixels (1.5 units) apart; the height stays.
  const double boxH = (4.5 * 4 * lineH - 1) / 4;
  const QStringList six(6, QStringLiteral("MMMM"));
  layOut(six, boxH, w, h);
  EXPECT_NEAR(w, 2 * lineW + 2 * 1.5, 1e-9);
  EXPECT_NEAR(h, boxH, 1e-9);
  // A line holding "<NP>" closes its column at once: three columns.
  QStringList paged = six;
  paged[0] = QStringLiteral("MMMM<NP>");
  layOut(paged, boxH, w, h);
  EXPECT_NEAR(w, 3 * lineW + 3 * 1.5, 1e-9);
}

TEST_F(RichTextTest, FrameCopiesAndTheTrace)
{
  TRichText* f = Add(20, 20, 120, 80);
  const QImage framed = Draw(*f, true);
  const QRect frame = Ink(framed);
  // A red dashed frame along the box's edges (a dash may end short of a corner).
  EXPECT_NEAR(frame.left(), 20, 3);
  EXPECT_NEAR(frame.top(), 20, 3);
  EXPECT_NEAR(frame.right(), 120, 3);
  EXPECT_NEAR(frame.bottom(), 80, 3);
  int red = 0;
  for (int x = 20; x <= 120; ++x)
    red += framed.pixel(x, 20) == qRgb(255, 0, 0);
  EXPECT_GT(red, 30);
  EXPECT_LT(red, 95);  // dashed, not solid
  f->ShowFrame = 0;
  f->FreeRegion();
  EXPECT_TRUE(Ink(Draw(*f, true)).isEmpty());

  f->SetRichText(kRtf);
  f->MarkupMode = 1;
  f->Rotate(DoublePoint(0, 0), 0.2);
  auto copy = f->Clone();
  auto* c = dynamic_cast<TRichText*>(copy.get());
  ASSERT_TRUE(c);
  EXPECT_EQ(c->RichText, kRtf);
  EXPECT_EQ(c->ShowFrame, 1);  // not copied: the default
  EXPECT_EQ(c->MarkupMode, 0);
  for (int i = 1; i <= 4; ++i)
    ExpectPoint(c->GetPoint(i), f->GetPoint(i).X, f->GetPoint(i).Y);

  // The tool's figure: the drawing's default pen and brush.
  Drawing.DefaultPenColor = clBlue;
  TRectangle trace(1, 10, 20, 60, 80, psDash, clLime, bsClear, clWhite, nullptr, 0, nullptr);
  auto made = TRichText::StaticClass().CreateFromTrace(&Drawing, Drawing.GetLayer(0), &trace);
  ASSERT_TRUE(dynamic_cast<TRichText*>(made.get()));
  EXPECT_EQ(made->PenColor, clBlue);
  ExpectPoint(made->GetPoint(3), 60, 80);
}

TEST_F(RichTextTest, EditDialogRunsTheEditorAndClosingKeepsTheEdits)
{
  TRichText* f = Add(0, 0, 100, 50);
  f->SetRichText(kRtf);
  // Untouched, the text keeps its bytes.
  QTimer::singleShot(0, [] {
    auto* form = dynamic_cast<TfrmRichEdit*>(QApplication::activeModalWidget());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Rich Text Editor"));
    form->close();
  });
  EXPECT_TRUE(f->EditDialog());
  EXPECT_EQ(f->RichText, kRtf);
  // Typed text and the window's close box: the edits are kept.
  QTimer::singleShot(0, [] {
    auto* form = dynamic_cast<TfrmRichEdit*>(QApplication::activeModalWidget());
    ASSERT_TRUE(form);
    form->RichEdit->moveCursor(QTextCursor::End);
    form->RichEdit->insertPlainText(QStringLiteral("yeni"));
    form->close();
  });
  EXPECT_TRUE(f->EditDialog());
  QTextDocument doc;
  ASSERT_TRUE(ReadRtf(f->RichText, doc));
  EXPECT_TRUE(doc.toPlainText().contains(QStringLiteral("yeni")));
  // Without a drawing nothing runs.
  TRichText loose(1, 0, 0, 10, 10, psSolid, clBlack, bsClear, clWhite, nullptr, 1, nullptr);
  EXPECT_FALSE(loose.EditDialog());
}
