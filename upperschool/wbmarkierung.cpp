// TEMPORARY: the course marking of the evening schools; replaced by its own implementation.

#include "upperschool/abiturbelegpruefer.h"

namespace upperschool {

bool TAbiturBelegPruefer::KurseMarkierenWB()
{
    meldungen() << NichtVerfuegbarText(QStringLiteral("Die Kursmarkierung an Weiterbildungskollegs"));
    return false;
}

bool TAbiturBelegPruefer::WBHalbjahreAnrechenbar(const TFachZeile &z, int h) const
{
    return h >= 3 && h <= 6 && z.PU[h].value_or(0) > 0;
}

void TAbiturBelegPruefer::FallReligionWB() {}

} // namespace upperschool
