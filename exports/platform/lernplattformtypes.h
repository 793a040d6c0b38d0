#pragma once

// The kinds of learning-platform export and the lesson kinds that become groups; shared by the
// exporter, the export dialogs and the modes that open them.

#include <QFlags>

enum TLernplattformArt { lpIServ, lpPellagoLMS, lpMoodle, lpTeams };

enum TUnterrichtsArt { uaKlasse = 0x1, uaKurs = 0x2 };
Q_DECLARE_FLAGS(TUnterrichtsarten, TUnterrichtsArt)
Q_DECLARE_OPERATORS_FOR_FLAGS(TUnterrichtsarten)
