#pragma once

// The group grids register their windows by class name here; the main window passes each on to
// its dialog registry (whichever of the two comes first), so the group window's buttons find them.

#include <QString>
#include <QVariantMap>
#include <functional>

namespace groups {

class TGruppenAktion;

using TGitterFensterAufruf = std::function<bool(TGruppenAktion &engine, const QVariantMap &args)>;
using TGitterFensterZiel = std::function<void(const QString &name, const TGitterFensterAufruf &aufruf)>;

bool GitterFensterRegistrieren(const QString &name, TGitterFensterAufruf aufruf);
// Installs the receiver and hands it every window registered so far.
void GitterFensterZielSetzen(TGitterFensterZiel ziel);
// The registered window, nullptr when none.
const TGitterFensterAufruf *GitterFenster(const QString &name);

#define TESSIL_GITTER_FENSTER_CAT2(a, b) a##b
#define TESSIL_GITTER_FENSTER_CAT(a, b) TESSIL_GITTER_FENSTER_CAT2(a, b)
#define TESSIL_GITTER_FENSTER(Name, Aufruf)                                                                  \
    [[maybe_unused]] static const bool TESSIL_GITTER_FENSTER_CAT(tessilGitterFenster_, __COUNTER__) =        \
        ::groups::GitterFensterRegistrieren(QStringLiteral(Name), Aufruf)

} // namespace groups
