// What painting the framework's controls costs: a whole button paint, as the
// window repaints it on every change of look, and the bitmap steps it is made of.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFont>
#include <QWidget>

#include "framework/controls/uDBitmap.h"
#include "framework/controls/uDButton.h"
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
