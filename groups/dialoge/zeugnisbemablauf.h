#pragma once

// "Zeugnisbemerkungen eintragen" of the group window: the remark kind, then the remark editor in
// its group mode, then the run over the selection. Both windows come through the option registry
// ("TFrm_Bemerkungsart" here, "TFrm_TessilEditorNeu" from the main window), so the sequence runs
// without a window in tests.

#include <QString>
#include <QVariantMap>

namespace groups {

class TGruppenAktion;

// The class under which the remark editor offers its group mode. It gets "FloskelObergruppe",
// "MaxZeichen", "Titel", "IstGrundschule" and answers "Zeilen" (a string list).
inline constexpr const char *ZeugnisBemEditor = "TFrm_TessilEditorNeu";

// What the editor is given for the remark kind (index of BemerkungsArten()).
QVariantMap ZeugnisBemEditorVorgaben(int art, bool grundschule);

// The whole sequence; false when a dialog was cancelled or nothing could run.
bool ZeugnisBemerkungenAblauf(TGruppenAktion &engine);

} // namespace groups
