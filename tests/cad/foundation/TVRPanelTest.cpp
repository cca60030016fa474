/*
 * Checks TVRPanel and TPaintBoxExt through their public calls and through Qt events built by hand.
 * The panel tests use a plain TVRPanel, or TLogPanel where the order of the overridable hooks
 * matters. QApplication::sendEvent delivers an event before it returns, so the results are read on
 * the next line without an event loop. The widgets still need a QApplication to exist before they
 * are constructed.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <vector>

#include "cad/foundation/TPaintBoxExt.h"
#include "cad/foundation/TVRPanel.h"

namespace {

/// Logs the hooks in the order they run.
class TLogPanel : public TVRPanel {
public:
  // These three hooks replace the base versions without calling them, so a test sees just which
  // ones ran and in what order.
  void RepaintSurface() override { Log.push_back("repaint"); }
  void SettingChanged() override { Log.push_back("setting"); }
  void ZeroChanged() override { Log.push_back("zero"); }
  bool HandleKeyMessage(TWMKey& M) override
  {
    // Stored before the answer is given, so tests can inspect keys that were refused as well as
    // the accepted one.
    LastKey = M;
    // Returning true claims the key and keeps it from normal processing; here that is 'H' alone,
    // and other keys go on to OnKeyDown.
    return M.CharCode == 'H';
  }
  std::vector<std::string> Log;
  TWMKey LastKey;
};

}  // namespace

TEST(TVRPanel, DefaultsAndTheRulerEvent)
{
  TVRPanel p;
  EXPECT_TRUE(p.RulerVisible());
  EXPECT_EQ(p.VerticalZero(), vzTop);
  EXPECT_EQ(p.HorizontalZero(), vzLeft);
  EXPECT_DOUBLE_EQ(p.PixelScale(), 4.0);
  // The resize test relies on this starting value to notice that the origin has been set.
  EXPECT_EQ(p.RulerOrigin(), (TPoint{-5000, -5000}));
  EXPECT_EQ(p.RulerDetail(), 2);
  EXPECT_EQ(p.UpdateFlag(), 0);
  EXPECT_FALSE(p.AutoRepaint());
  EXPECT_EQ(p.GetBackColor(), clSilver);
  ASSERT_NE(p.ScrollBox(), nullptr);
  EXPECT_EQ(p.ScrollBox()->parentWidget(), &p);
  EXPECT_EQ(p.ScrollBox()->palette().color(QPalette::Window), QColor(255, 255, 255));
  // A new panel already holds one registered event, the ruler's, under id 135; its value 1 matches
  // the ruler being visible.
  ASSERT_EQ(p.GUIEventCount(), 1);
  EXPECT_EQ(p.RulerEvent(), p.FindGUIEvent(135));
  EXPECT_EQ(p.RulerEvent()->Numval(), 1);
  EXPECT_EQ(p.AttachedCanvas(), nullptr);
  EXPECT_EQ(p.AttachedWindow(), nullptr);
}

TEST(TVRPanel, SettersRunTheirStepsInOrder)
{
  TLogPanel p;
  std::vector<int32_t> told;
  p.SubscribeGUIEvent(135, &p, [&](TObject*, int32_t, int32_t N, const QString&, double, bool) {
    told.push_back(N);
  });
  p.SetRulerVisible(false);
  EXPECT_FALSE(p.RulerVisible());
  // Subscribing reports the current value at once, which gives the 1; hiding the ruler then adds
  // the 0.
  EXPECT_EQ(told, (std::vector<int32_t>{1, 0}));
  EXPECT_EQ(p.Log, (std::vector<std::string>{"repaint", "setting"}));
  p.Log.clear();
  p.SetVerticalZero(vzBottom);
  p.SetHorizontalZero(vzRight);
  // Each zero setter repaints first and runs its hook afterwards, so ZeroChanged comes after the
  // repaint.
  EXPECT_EQ(p.Log, (std::vector<std::string>{"repaint", "zero", "repaint", "zero"}));
  EXPECT_EQ(p.VerticalZero(), vzBottom);
  EXPECT_EQ(p.HorizontalZero(), vzRight);
  p.Log.clear();
  p.SetRulerDetail(4);
  p.SetPixelScale(2.5L);
  p.SetRulerOrigin(TPoint{3, 4});
  p.SetAutoRepaint(true);
  // The four setters together leave a single repaint and run neither SettingChanged nor
  // ZeroChanged.
  EXPECT_EQ(p.Log, (std::vector<std::string>{"repaint"}));
  EXPECT_EQ(p.RulerDetail(), 4);
  EXPECT_DOUBLE_EQ(p.PixelScale(), 2.5);
  EXPECT_EQ(p.RulerOrigin(), (TPoint{3, 4}));
}

TEST(TVRPanel, GuiEventRegistry)
{
  TVRPanel p;
  TEventEngine* a = p.RegisterGUIEvent(500, 7, QStringLiteral("x"), 1.5);
  // An id may be registered twice: both events are kept as separate objects, and lookups by id
  // return the earlier one.
  TEventEngine* b = p.RegisterGUIEvent(500, 8, QString(), 0);
  EXPECT_NE(a, b);
  EXPECT_EQ(p.FindGUIEvent(500), a);  // the first of a twice-registered id
  EXPECT_EQ(a->StrVal(), QStringLiteral("x"));
  EXPECT_DOUBLE_EQ(a->DblVal(), 1.5);
  EXPECT_TRUE(a->CEnable());
  EXPECT_EQ(p.FindGUIEvent(501), nullptr);
  // Subscribing to an unknown id registers nothing.
  int calls = 0;
  auto cb = [&](TObject*, int32_t, int32_t, const QString&, double, bool) { ++calls; };
  EXPECT_EQ(p.SubscribeGUIEvent(501, &p, cb), nullptr);
  // The built-in ruler event plus the two registered under 500; the failed subscription to 501
  // added none.
  EXPECT_EQ(p.GUIEventCount(), 3);
  EXPECT_EQ(calls, 0);
  ASSERT_NE(p.SubscribeGUIEvent(500, &p, cb), nullptr);
  EXPECT_EQ(calls, 1);
  a->SetIntValue(3);
  // The subscription by id went to the first event registered under 500, so changing that one
  // reaches the callback.
  EXPECT_EQ(calls, 2);
  p.UnsubscribeGUIEvent(500, &p);
  // A value different from the 3 set before, so the silence comes from unsubscribing and not from
  // an unchanged value.
  a->SetIntValue(4);
  EXPECT_EQ(calls, 2);
  p.UnsubscribeGUIEvent(999, &p);  // nothing to do
}

TEST(TVRPanel, ZoomHooksFireTheirEventsAndNotifyUpdateStoresTheFlag)
{
  TVRPanel p;
  std::vector<std::string> fired;
  p.OnZoomIn = [&](TObject* S) { fired.push_back("in"); EXPECT_EQ(S, static_cast<TObject*>(&p)); };
  p.OnZoomOut = [&](TObject*) { fired.push_back("out"); };
  p.OnZoomArea = [&](TObject*) { fired.push_back("area"); };
  p.OnZoomActualSize = [&](TObject*) { fired.push_back("actual"); };
  p.OnZoomFitToWindow = [&](TObject*) { fired.push_back("fit"); };
  p.ZoomIn();
  p.ZoomOut();
  p.ZoomArea();
  p.ZoomActualSize();
  p.ZoomFitToWindow();
  p.ZoomPageWidth();
  // Six calls leave five entries: ZoomPageWidth fires none of the handlers assigned here.
  EXPECT_EQ(fired, (std::vector<std::string>{"in", "out", "area", "actual", "fit"}));
  uint8_t seen = 99;
  // Reading the flag inside the handler shows that NotifyUpdate stores it before firing; 99 is a
  // start value neither call passes.
  p.OnUpdate = [&](TObject*) { seen = p.UpdateFlag(); };
  p.NotifyUpdate(1);
  EXPECT_EQ(seen, 1);
  p.NotifyUpdate(0);
  EXPECT_EQ(seen, 0);
  // Unassigned events are skipped.
  TVRPanel q;
  q.ZoomIn();
  q.NotifyUpdate(1);
  // The flag is stored even when no OnUpdate handler is assigned.
  EXPECT_EQ(q.UpdateFlag(), 1);
}

TEST(TVRPanel, KeysGoToTheHandlerFirstThenToNormalProcessing)
{
  TLogPanel p;
  int downs = 0;
  uint16_t downKey = 0;
  p.OnKeyDown = [&](TObject*, uint16_t& Key, TShiftState) {
    ++downs;
    downKey = Key;
  };
  QKeyEvent handled(QEvent::KeyPress, Qt::Key_H, Qt::AltModifier | Qt::ShiftModifier);
  QApplication::sendEvent(&p, &handled);
  EXPECT_EQ(p.LastKey.CharCode, 'H');
  EXPECT_EQ(p.LastKey.Shift, ssShift | ssAlt);
  // Bit 29 of a Windows key message's data is the context code, set while Alt is held.
  EXPECT_TRUE(p.LastKey.KeyData & (1u << 29));
  EXPECT_EQ(downs, 0);  // handled: no normal processing
  QKeyEvent other(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
  QApplication::sendEvent(&p, &other);
  // Function keys count up from 0x70 for F1, so F3 is 0x72.
  EXPECT_EQ(p.LastKey.CharCode, 0x72);
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(downKey, 0x72);
}

TEST(TVRPanel, VirtualKeyCodes)
{
  // The keypad modifier is part of the mapping: Key_7 gives '7' from the main keys but 0x67 from
  // the keypad. A key without a code, such as the dead grave, gives 0.
  const struct {
    // A member named Qt does not get in the way of Qt:: on the next line, because a name before ::
    // is looked up among namespaces and types only.
    int Qt;
    Qt::KeyboardModifiers Mods;
    uint16_t Vk;
  } keys[] = {{Qt::Key_A, Qt::NoModifier, 'A'},          {Qt::Key_7, Qt::NoModifier, '7'},
              {Qt::Key_7, Qt::KeypadModifier, 0x67},     {Qt::Key_F1, Qt::NoModifier, 0x70},
              {Qt::Key_Escape, Qt::NoModifier, 0x1B},    {Qt::Key_Delete, Qt::NoModifier, 0x2E},
              {Qt::Key_Left, Qt::NoModifier, 0x25},      {Qt::Key_Plus, Qt::KeypadModifier, 0x6B},
              {Qt::Key_Return, Qt::NoModifier, 0x0D},    {Qt::Key_Dead_Grave, Qt::NoModifier, 0},
              {Qt::Key_Menu, Qt::NoModifier, 0x5D}};
  for (const auto& k : keys) {
    QKeyEvent e(QEvent::KeyPress, k.Qt, k.Mods);
    EXPECT_EQ(VirtualKeyOf(e), k.Vk) << k.Qt;
  }
}

TEST(TVRPanel, ResizeSetsTheRulerOriginOnceAndFillsTheScrollBox)
{
  TVRPanel p;
  p.resize(300, 200);
  // Qt holds back the resize event of a hidden widget until it is shown, so the origin and the
  // scroll box are checked after this call.
  p.show();
  EXPECT_NE(p.RulerOrigin().X, -5000);
  EXPECT_EQ(p.ScrollBox()->geometry(), QRect(0, 0, 300, 200));
  const TPoint first = p.RulerOrigin();
  // A recognisable origin that the second resize must leave alone, while the scroll box still
  // follows the new size.
  p.SetRulerOrigin(TPoint{11, 12});
  p.resize(400, 250);
  EXPECT_EQ(p.RulerOrigin(), (TPoint{11, 12}));
  EXPECT_EQ(p.ScrollBox()->geometry(), QRect(0, 0, 400, 250));
  (void)first;
}

TEST(TVRPanel, AttachToAForeignWindow)
{
  TVRPanel p;
  QWidget other;
  other.resize(120, 80);
  // With a canvas given the panel keeps it.
  QImage img(5, 5, QImage::Format_RGB32);
  TPainterCanvas given(&img);
  p.AttachToWindow(&other, &given);
  EXPECT_EQ(p.AttachedWindow(), &other);
  EXPECT_EQ(p.AttachedCanvas(), &given);
  // Without one it draws into an image of the window's size.
  p.AttachToWindow(&other, nullptr);
  ASSERT_NE(p.AttachedCanvas(), nullptr);
  ASSERT_NE(p.AttachedImage(), nullptr);
  EXPECT_EQ(p.AttachedImage()->size(), QSize(120, 80));
  // A null window detaches: canvas, window and the panel's own image are all given up.
  p.AttachToWindow(nullptr, nullptr);
  EXPECT_EQ(p.AttachedCanvas(), nullptr);
  EXPECT_EQ(p.AttachedWindow(), nullptr);
  EXPECT_EQ(p.AttachedImage(), nullptr);
  // A window that goes away is forgotten, not left dangling.
  {
    QWidget gone;
    // The block's end destroys the widget while it is still attached; the panel and the given
    // canvas both outlive it.
    p.AttachToWindow(&gone, &given);
  }
  EXPECT_EQ(p.AttachedWindow(), nullptr);
}

TEST(TPaintBoxExt, ExtraEventsAndItsCanvas)
{
  TPaintBoxExt box;
  box.resize(40, 30);
  // A middle double click without a handler does nothing.
  QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::MiddleButton, Qt::MiddleButton,
                  Qt::NoModifier);
  QApplication::sendEvent(&box, &dbl);
  int middle = 0, leaves = 0, wheels = 0, downs = 0;
  box.OnMiddleDblClick = [&](TObject*) { ++middle; };
  box.OnMouseLeave = [&](TObject*) { ++leaves; };
  box.OnMouseDown = [&](TObject*, TMouseButton B, TShiftState, int32_t X, int32_t Y) {
    ++downs;
    EXPECT_EQ(B, mbMiddle);
    EXPECT_EQ(X, 5);
    EXPECT_EQ(Y, 5);
  };
  TPoint wheelAt;
  int32_t wheelDelta = 0;
  box.OnMouseWheel = [&](TObject*, TShiftState, int32_t D, TPoint P, bool& Handled) {
    ++wheels;
    wheelDelta = D;
    wheelAt = P;
    // Handled is passed by reference; setting it leads to the Qt event being accepted, as checked
    // below.
    Handled = true;
  };
  QMouseEvent dbl2(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::MiddleButton, Qt::MiddleButton,
                   Qt::NoModifier);
  QApplication::sendEvent(&box, &dbl2);
  EXPECT_EQ(middle, 1);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::MiddleButton, Qt::MiddleButton,
                    Qt::NoModifier);
  QApplication::sendEvent(&box, &press);
  // Still one after both events, so the middle double click before it did not count as a mouse
  // down.
  EXPECT_EQ(downs, 1);
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&box, &leave);
  EXPECT_EQ(leaves, 1);
  QWheelEvent wheel(QPointF(7, 8), QPointF(7, 8), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(&box, &wheel);
  EXPECT_EQ(wheels, 1);
  // The vertical angle delta arrives unscaled and with its sign, -120 for one usual wheel notch
  // towards the user.
  EXPECT_EQ(wheelDelta, -120);
  EXPECT_EQ(wheelAt, (TPoint{7, 8}));
  EXPECT_TRUE(wheel.isAccepted());
  // The canvas paints on a screen copy of the box's size.
  TCanvas* c = box.Canvas();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(box.Screen().size(), QSize(40, 30));
  c->SetPixel(3, 4, clRed);
  // Drawing on the canvas shows up in the screen image at once and at the same coordinates.
  EXPECT_EQ(box.Screen().pixel(3, 4), qRgb(255, 0, 0));
  box.resize(50, 20);
  // The box is never shown, so Qt has not yet sent it a resize event; Canvas() is called again
  // before the screen's new size is read.
  EXPECT_NE(box.Canvas(), nullptr);
  EXPECT_EQ(box.Screen().size(), QSize(50, 20));
}
