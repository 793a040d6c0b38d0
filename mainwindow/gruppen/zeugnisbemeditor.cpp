// The remark editor in its group mode for "Zeugnisbemerkungen eintragen" of the group window:
// the phrases of the student module and the school's grade levels, no placeholder filled.

#include <QApplication>
#include <QStringList>
#include <QVariantMap>
#include <optional>

#include "core/datamodule/dm1.h"
#include "groups/dialoge/zeugnisbemablauf.h"
#include "groups/gruppendialoge.h"
#include "mainwindow/editorstart.h"
#include "students/dm2.h"

namespace mainwindow::gruppen {

namespace {

// Returns nullopt both when no editor can be created and when editing yields no result, so the
// caller cannot tell the two apart.
std::optional<QVariantMap> gruppenEditor(const QVariantMap &v)
{
    // The unique_ptr owns the editor and destroys it on every return path.
    std::unique_ptr<IBemerkungsEditor> editor =
        EditorErzeugen(QString::fromLatin1(REMARK_EDITOR), QApplication::activeWindow());
    if (!editor)
        return std::nullopt;
    TEditorAuftrag auftrag;
    auftrag.FloskelObergruppe = v.value(QStringLiteral("FloskelObergruppe")).toString();
    auftrag.Titel = v.value(QStringLiteral("Titel")).toString();
    // A missing or non-numeric "MaxZeichen" reads as 0 and, like a negative one, leaves the
    // order's initial limit in place; 500 would replace it.
    if (const int max = v.value(QStringLiteral("MaxZeichen")).toInt(); max > 0)
        auftrag.MaxZeichen = max;
    auftrag.IstGrundschule = v.value(QStringLiteral("IstGrundschule")).toBool();
    auftrag.Gruppenweise = true;
    if (DM2) {
        auftrag.DatenquelleFloskeln = DM2->qryFloskeln;
        auftrag.DatenquelleFloskelGruppe = DM2->qryFloskelgruppen;
    }
    if (DM1)
        auftrag.DatenquelleJahrgaenge = DM1->qryEigeneSchule_Jahrgaenge;
    const std::optional<QStringList> zeilen = editor->Bearbeiten(auftrag);
    // Only a missing result ends here; an empty list still goes back under "Zeilen".
    if (!zeilen)
        return std::nullopt;
    return QVariantMap{{QStringLiteral("Zeilen"), *zeilen}};
}

// Initialising this constant performs the registration; DM1 and DM2 are read only when the editor
// is called.
[[maybe_unused]] const bool g_zeugnisBemEditor = [] {
    groups::GruppenOptionenRegistrieren(QString::fromLatin1(groups::ZeugnisBemEditor), &gruppenEditor);
    return true;
}();

} // namespace

} // namespace mainwindow::gruppen
