// What the group processing's windows need of the main window: "Fächer zuweisen (tabellarisch)"
// through the dialog registry by name, and the remark editor for "Bearb." of the subject dialog.

#include <QApplication>
#include <QString>
#include <optional>

#include "groups/grids/frmklassenunterricht.h"
#include "groups/gruppenaktion.h"
#include "groups/gruppendialoge.h"
#include "mainwindow/editorstart.h"
#include "mainwindow/startprozesse.h"

namespace {

[[maybe_unused]] const bool g_klassenUnterricht = [] {
    mainwindow::StartDialogRegistrieren(
        QStringLiteral("TFrm_KlassenUnterrichtEingeben"), [](const QVariantMap &) {
            return groups::GruppenAktion && groups::KlassenUnterrichtEingeben(*groups::GruppenAktion);
        });
    return true;
}();

// "Bearb." of the subject dialog: the remark editor, once one has registered.
[[maybe_unused]] const bool g_fachBemerkung = [] {
    groups::TGruppenHooks &h = groups::GruppenHooks();
    h.fachBemerkungVerfuegbar = [] { return EditorVerfuegbar(); };
    h.fachBemerkungBearbeiten = [](const QString &fach, const QString &text,
                                   bool grundschule) -> std::optional<QString> {
        std::unique_ptr<IBemerkungsEditor> editor =
            EditorErzeugen(QString::fromLatin1(REMARK_EDITOR), QApplication::activeWindow());
        if (!editor)
            return std::nullopt;
        TEditorAuftrag auftrag;
        auftrag.FloskelObergruppe = QStringLiteral("FACH");
        auftrag.Titel = QStringLiteral("Fachbezogene Bemerkung bearbeiten");
        auftrag.Fach = fach;
        auftrag.Text = text;
        auftrag.IstGrundschule = grundschule;
        const std::optional<QStringList> zeilen = editor->Bearbeiten(auftrag);
        if (!zeilen)
            return std::nullopt;
        return zeilen->join(QLatin1Char('\n'));
    };
    return true;
}();

} // namespace
