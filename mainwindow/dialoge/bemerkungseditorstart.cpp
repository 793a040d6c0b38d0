// The phrase-aware remark editor as the student card, the group processing and the support
// measures open it: registered under its class name, so their commands appear.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>

#include "mainwindow/editorstart.h"
#include "selection/frmtessileditorneu.h"
#include "ui/modalhook.h"

namespace {

// Each edit builds a fresh dialog from the order, so no text or setting carries over from one
// remark to the next. The owner is only the dialog's parent and is not deleted here.
class TBemerkungsEditor final : public IBemerkungsEditor
{
public:
    explicit TBemerkungsEditor(QWidget *owner) : m_owner(owner) {}

    std::optional<QStringList> Bearbeiten(const TEditorAuftrag &a) override
    {
        TFrm_TessilEditorNeu dlg(m_owner);
        dlg.setWindowTitle(a.Titel);
        dlg.DatenquelleFloskeln = a.DatenquelleFloskeln;
        dlg.DatenquelleFloskelGruppe = a.DatenquelleFloskelGruppe;
        dlg.DatenquelleFaecher = a.DatenquelleFaecher;
        dlg.DatenquelleJahrgaenge = a.DatenquelleJahrgaenge;
        dlg.FloskelObergruppe = a.FloskelObergruppe;
        dlg.Fach = a.Fach;
        dlg.Jahrgang = a.Jahrgang;
        // A missing limit reaches the dialog as 0.
        dlg.MaxZeichen = a.MaxZeichen.value_or(0);
        dlg.IstGrundschule = a.IstGrundschule;
        dlg.Gruppenweise = a.Gruppenweise;
        dlg.Gesperrt = a.Gesperrt;
        dlg.SchuelerName = a.SchuelerName;
        dlg.SchuelerVorName = a.SchuelerVorName;
        dlg.SchuelerGeschlecht = a.SchuelerGeschlecht;
        dlg.setzeText(a.Text);
        dlg.Vorbereiten();
        // Cancelling gives nullopt, which callers must tell apart from an emptied text: that comes
        // back as a list with one empty string.
        if (ui::execModal(&dlg) != QDialog::Accepted)
            return std::nullopt;
        // Blank lines are kept, so "A", an empty line and "B" give three entries.
        return dlg.Ergebnis().split(QLatin1Char('\n'));
    }

private:
    QWidget *m_owner;
};

// Registers a factory rather than an editor, so each request gets its own object for the owner
// passed in.
[[maybe_unused]] const bool g_bemerkungsEditor = [] {
    EditorRegistrieren(QString::fromLatin1(REMARK_EDITOR),
                       [](QWidget *owner) { return std::make_unique<TBemerkungsEditor>(owner); });
    return true;
}();

} // namespace
