// The drawing layers of the relief editor. The view has no axis cross and
// no level-of-detail mesh; the picture and point layers draw nothing yet.
#include "uScZoltBase.h"

namespace zolt {

void TScZoltBase::DrawBack(TCanvas&) {}
void TScZoltBase::DrawPoints(TCS&, TCanvas&) {}
void TScZoltBase::DrawAxes(TCanvas&) {}
void TScZoltBase::DrawMesh(TCS&, TCanvas&) {}
void TScZoltBase::DrawBackD2D(TCanvas&) {}
void TScZoltBase::DrawPointsD2D(TCS&, TCanvas&) {}

}  // namespace zolt
