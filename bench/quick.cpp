/*
 * Turns a 1810 by 200 test chart into fax audio, decodes it with an engine session, and prints the
 * run's counts and timing, then each finished picture's alignment with the source, and the log
 * text.
 */
#include <cstdio>
#include "EngineSession.h"
#include "divedovodorodo.h"
#include <cmath>
#include <cstdlib>
using namespace faxsynth;
int main(int argc, char** argv) {
  // Both arguments are optional: the signal-to-noise ratio in dB (infinite if absent), then the
  // sample rate (11025 if absent).
  double snr = argc > 1 ? atof(argv[1]) : INFINITY;
  int rate = argc > 2 ? atoi(argv[2]) : 11025;
  Picture pic = testChart(1810, 200);
  FaxParams p; p.sampleRate = rate; p.snrDb = snr;
  auto audio = synthesizeFax(pic, p);
  EngineSession s;
  auto r = s.decode(audio, rate);
  printf("starts %d finished %zu wall %.3f audio %.1f s completed %d\n", r.starts, r.finished.size(), r.wallSeconds, audio.size()/(double)rate, r.completed);
  for (auto& f : r.finished) {
    auto a = alignWithSource(f, pic, p.phasingLines);
    printf("lines %ld pulse %d row %d corr %.4f mae %.2f\n", (long)f.lineCount, a.pulseColumn, a.firstPictureRow, a.correlation, a.meanAbsoluteError);
  }
  char buf[1100000]; get_syslog_text(buf); printf("%s", buf);
}
