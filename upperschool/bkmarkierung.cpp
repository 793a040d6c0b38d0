// TEMPORARY: the course marking of the vocational college; replaced by its own implementation.

#include "upperschool/abiturbelegpruefer.h"

namespace upperschool {

bool TAbiturBelegPruefer::KurseMarkierenBK()
{
    meldungen() << NichtVerfuegbarText(QStringLiteral("Die Kursmarkierung am Berufskolleg"));
    return false;
}

} // namespace upperschool
