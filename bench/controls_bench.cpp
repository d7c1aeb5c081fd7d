// What painting the framework's controls costs: a whole button paint, as the
// window repaints it on every change of look, the bitmap steps it is made of,
// and a gauge update as a run moves it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFont>
#include <QWidget>

#include "framework/controls/uDBitmap.h"
#include "framework/controls/uDButton.h"
#include "framework/controls/uDGauge.h"
#include "framework/controls/uDrawCaption.h"
#include "framework/shell/uCommon.h"

namespace {

// A shown form with one button of the main window's size and caption.
struct TButtonForm {
  TButtonForm() : Button(new TDButton(&Form)) {
    QFont Font;
    Font.setPixelSize(11);
    Form.setFont(Font);
    Button->setObjectName("ButtonRead");
    Button->setText("I/O &Read");
    Button->setGeometry(8, 8, 75, 25);
    Form.show();
    QApplication::processEvents();
  }
  QWidget Form;
  TDButton* Button;
};

// Arg 1: the window option WindowBackgroundTexture (gradient face) on.
void ButtonRepaint(benchmark::State& State) {
  SetWindowBackgroundTexture(State.range(0) != 0);
  TButtonForm Form;
  for (auto _ : State) Form.Button->repaint();
  SetWindowBackgroundTexture(true);
}
BENCHMARK(ButtonRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A shown form with a gauge of the main window's size and frame, over 1000 blocks.
struct TGaugeForm {
  TGaugeForm() : Gauge(new TDGauge(&Form)) {
    Gauge->setGeometry(8, 8, 441, 25);
    Gauge->SetBevelOuter(bvLowered);
    Gauge->SetBevelWidth(1);
    Gauge->SetBevelInner(bvNone);
    Gauge->SetColor(clAppWorkSpace);
    Gauge->SetMax(1000);
    Form.show();
    QApplication::processEvents();
  }
  QWidget Form;
  TDGauge* Gauge;
};

// Each step moves the gauge one tenth of a percent and paints it at once, as the
// window would at its next pump. Arg 1: the text in segments.
void GaugeUpdate(benchmark::State& State) {
  TGaugeForm Form;
  Form.Gauge->Displ().SetEnabled(State.range(0) != 0);
  std::int32_t Position = 0;
  for (auto _ : State) {
    Form.Gauge->SetPosition(++Position % 1001);
    Form.Gauge->repaint();
  }
}
BENCHMARK(GaugeUpdate)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A block count far above 1000: most positions keep the shown tenth and cost no paint.
void GaugeUpdateWithinATenth(benchmark::State& State) {
  TGaugeForm Form;
  Form.Gauge->SetMax(2000000000);
  std::int32_t Position = 0;
  for (auto _ : State) {
    Form.Gauge->SetPosition(Position += 1000);
    QApplication::processEvents();
  }
}
BENCHMARK(GaugeUpdateWithinATenth)->Unit(benchmark::kMicrosecond);

void FadeDouble(benchmark::State& State) {
  TDBitmap Bitmap(75, 25);
  for (auto _ : State) Bitmap.FadeDouble(Bitmap.ClientRect(), clBtnFace, clBtnShadow, ef16);
}
BENCHMARK(FadeDouble)->Unit(benchmark::kMicrosecond);

void RoundRect(benchmark::State& State) {
  TDBitmap Bitmap(75, 25);
  for (auto _ : State) Bitmap.RoundRect(Bitmap.ClientRect(), 14, 14, clBtnHighlight, ef16);
}
BENCHMARK(RoundRect)->Unit(benchmark::kMicrosecond);

void Caption(benchmark::State& State) {
  TDBitmap Bitmap(75, 25);
  Bitmap.Canvas.Font.setPixelSize(11);
  for (auto _ : State) DrawCaption(Bitmap, "I/O &Read", QRect(2, 2, 71, 21), taCenter, tlCenter, true, 1);
}
BENCHMARK(Caption)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication Application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
