// The grade rows of the student detail module show the subject weightings of the section's
// branch and vocational class; the subject properties give them.

#include "masterdata/facheigenschaften.h"
#include "students/dm2.h"

namespace {

const bool kDm2GewichtungenRegistriert = [] {
    DM2GewichtungenRegistrieren(
        [](qint64 fachId, const QString &gliederung, qint64 fachklasseId, int &ab, int &bb) {
            TFachEigenschaften *fe = FachEigenschaften();
            if (!fe)
                return false;
            fe->GliederungFachklasseSetzen(gliederung, int(fachklasseId));
            ab = fe->GewichtungAB(int(fachId));
            bb = fe->GewichtungBB(int(fachId));
            return true;
        });
    return true;
}();

} // namespace
