// The dialogs on lists of persons as the main window's dialog registry offers them to the student
// card, the guardian menu, the resubmission list, the group processing and the catalogues.
//
//   "TFrm_EintragWiedervorlage"       Typ (0-3), Personen_IDs ("1,2,3"), Klassen_ID
//   "TFrm_GruppenLernplattform"       Gruppenart ("L"/"S"), Personen_IDs or Schueler_IDs
//                                     (ErlaubteSchueler when given), Alle, LernplattformID
//   "TFrm_AuswahlLehrerEinwilligung"  Lehrer_IDs: the consent update of those teachers

#include <QApplication>

#include "core/db/transactionhandler.h"
#include "core/tableobjects/basisobjekt.h"
#include "mainwindow/startprozesse.h"
#include "masterdata/datenschutz.h"
#include "masterdata/eintragwiedervorlage.h"
#include "masterdata/lernplattformeinwilligung.h"
#include "signin/mtnuser.h"
#include "students/markierteschueler.h"
#include "ui/modalhook.h"

namespace {

// Yields null while no transaction handler exists. Two of the dialogs below receive that pointer
// as it is; the teacher consent entry tests it first, because it needs a reference.
db::Connection *pdVerbindung()
{
    return TransactionHandler ? TransactionHandler->Connection() : nullptr;
}

// Splits a comma-separated ID string from the dialog arguments: "1, 2,,3" gives "1", "2" and "3".
// A missing argument arrives as an invalid QVariant, turns into an empty string and so gives an
// empty list. The IDs stay text; a caller that needs numbers converts them itself.
QStringList pdIdListe(const QVariant &v)
{
    QStringList ids;
    for (const QString &t : v.toString().split(QLatin1Char(','), Qt::SkipEmptyParts))
        ids << t.trimmed();
    return ids;
}

// The constant is there only for its initializer: the lambda is called on the spot, so the three
// dialogs are registered while the program's static objects are set up. Nothing reads the value,
// hence maybe_unused.
[[maybe_unused]] const bool g_personDialogeRegistriert = [] {
    mainwindow::StartDialogRegistrieren(
        QStringLiteral("TFrm_EintragWiedervorlage"), [](const QVariantMap &a) {
            TFrm_EintragWiedervorlage dlg(pdVerbindung(), QApplication::activeWindow());
            dlg.FTyp = a.value(QStringLiteral("Typ"), 0).toInt();
            dlg.FPersonen_IDs = a.value(QStringLiteral("Personen_IDs")).toString();
            dlg.FKlassen_ID = a.value(QStringLiteral("Klassen_ID"), 0).toInt();
            // The permission is worked out each time the dialog asks, from the user signed in at
            // that moment. Only the class counts here; the first argument is ignored.
            dlg.StammdatenErlaubt = [](qint64, int klasse) {
                return StammdatenAendernErlaubt(BenutzerRechteVon(MtnUser, {12}), klasse);
            };
            return ui::execModal(&dlg) == QDialog::Accepted;
        });
    mainwindow::StartDialogRegistrieren(
        QStringLiteral("TFrm_GruppenLernplattform"), [](const QVariantMap &a) {
            TFrm_GruppenLernplattform dlg(QApplication::activeWindow());
            dlg.FConnection = pdVerbindung();
            dlg.FAlle = a.value(QStringLiteral("Alle")).toBool();
            dlg.FLernplattformID = a.value(QStringLiteral("LernplattformID"), 0).toLongLong();
            const QString art = a.value(QStringLiteral("Gruppenart"), QStringLiteral("S")).toString();
            // The default "S" above covers only a missing key. An argument that is present but
            // empty must be caught here, since at(0) needs at least one character. A lower-case
            // "l" becomes 'L'.
            dlg.FGruppenart = art.isEmpty() ? QLatin1Char('S') : art.at(0).toUpper();
            // The group processing hands the students the user may change beside the whole selection.
            if (a.contains(QStringLiteral("ErlaubteSchueler")))
                dlg.FPersonenIDs = pdIdListe(a.value(QStringLiteral("ErlaubteSchueler")));
            else if (a.contains(QStringLiteral("Schueler_IDs")))
                dlg.FPersonenIDs = pdIdListe(a.value(QStringLiteral("Schueler_IDs")));
            else
                dlg.FPersonenIDs = pdIdListe(a.value(QStringLiteral("Personen_IDs")));
            // Evaluated when the dialog calls it, not when it opens; without a signed-in user
            // writing is refused.
            dlg.DarfSchreiben = [] { return MtnUser && MtnUser->Darf(16); };
            ui::execModal(&dlg);
            // True means only that the dialog was shown; unlike the other two entries, this one
            // does not report how it was closed.
            return true;
        });
    mainwindow::StartDialogRegistrieren(
        QStringLiteral("TFrm_AuswahlLehrerEinwilligung"), [](const QVariantMap &a) {
            db::Connection *c = pdVerbindung();
            // Checked before the dialog is built, so a user without right 16 never sees it, and
            // the connection can be dereferenced below.
            if (!c || !MtnUser || !MtnUser->Darf(16))
                return false;
            TFrm_AuswahlLehrerEinwilligung dlg(DatenschutzObjekt() ? DatenschutzObjekt()->Datenquelle()
                                                                   : nullptr,
                                               QApplication::activeWindow());
            if (ui::execModal(&dlg) != QDialog::Accepted)
                return false;
            QList<qint64> ids;
            for (const QString &t : pdIdListe(a.value(QStringLiteral("Lehrer_IDs"))))
                ids << t.toLongLong();
            // The dialog is closed but still in scope, so its choices can be read here. The result
            // is that of the update, not merely that the dialog was accepted.
            return LehrerEinwilligungenSetzen(*c, ids, dlg.DatenschutzID(), dlg.Abgefragt(),
                                              dlg.Zustimmung());
        });
    return true;
}();

} // namespace
