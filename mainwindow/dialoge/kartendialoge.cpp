// The small choosers of the student card, registered under their class names so that the card's
// commands appear: the class chooser, the extra address line, a subject's absence and the
// section's certificates, a contact person of a company address.

#include <QDialog>
#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QVariantMap>

#include "core/datamodule/dm1.h"
#include "core/db/dataset.h"
#include "core/db/query.h"
#include "core/school/eigeneschule.h"
#include "mainwindow/card/personaldatenzusatz.h"
#include "mainwindow/card/schulbesuchseite.h"
#include "mainwindow/card/weitereseiten.h"
#include "mainwindow/startprozesse.h"
#include "masterdata/schulklasse.h"
#include "platform/mail/desktopmail.h"
#include "selection/ansprechpartner.h"
#include "selection/detaildialoge.h"
#include "selection/klassenauswahl.h"
#include "signin/mtnuser.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace {

using mainwindow::TDialogErgebnis;

// The visible classes of the school's current section.
QList<TKlassenEintrag> aktuelleKlassen()
{
    // Every early exit returns this empty list, so the chooser opens without classes when the
    // class object, the school, the query or a column is missing.
    QList<TKlassenEintrag> liste;
    TSchulKlasse *klassen = KlassenObjekt();
    if (!klassen || !EigeneSchuleObj)
        return liste;
    // The filter has to be set before the rows are read, as the class object is shared and may
    // still stand on another section.
    klassen->Filtern(EigeneSchuleObj->AktAbschnittID(), 0, true);
    db::Query *q = klassen->Datenquelle();
    if (!q || !q->isActive())
        return liste;
    const int id = q->fieldIndex(QStringLiteral("ID"));
    const int name = q->fieldIndex(QStringLiteral("Klasse"));
    if (id < 0 || name < 0)
        return liste;
    for (int r = 0; r < q->recordCount(); ++r)
        liste.append({q->rowValue(r, id).toLongLong(), q->rowValue(r, name).toString()});
    return liste;
}

// Fetches the result map shared with the caller. If the key is absent or holds another type, a
// null pointer comes back, so each use has to test it.
TDialogErgebnis ergebnisAus(const QVariantMap &args)
{
    return args.value(QStringLiteral("Ergebnis")).value<TDialogErgebnis>();
}

// As the initialiser of a static object, this registers the choosers before any command can ask
// for them. Nothing is opened here.
[[maybe_unused]] const bool g_kartendialoge = [] {
    mainwindow::StartDialogRegistrieren(
        QString::fromLatin1(mainwindow::DlgKlassenAuswahl), [](const QVariantMap &args) {
            TFrm_KlassenAuswahl dlg;
            dlg.setTitel(args.value(QStringLiteral("Titel")).toString());
            dlg.setKlassen(aktuelleKlassen());
            dlg.setMitCheckboxen(args.value(QStringLiteral("MitCheckboxen")).toBool());
            const bool ok = ui::execModal(&dlg) == QDialog::Accepted;
            // Unlike the other choosers, this one fills the map after a cancel too, so the caller
            // finds all three keys either way.
            if (const TDialogErgebnis e = ergebnisAus(args)) {
                // 0 stands for no class, so a cancelled selection does not leak out through the
                // map.
                e->insert(QStringLiteral("Klassen_ID"), ok ? dlg.DieKlassen_ID() : 0);
                e->insert(QStringLiteral("InLS"), dlg.InLS());
                e->insert(QStringLiteral("InAbgListe"), dlg.InAbgListe());
            }
            return ok;
        });
    mainwindow::StartDialogRegistrieren(
        QString::fromLatin1(mainwindow::DlgWeitereAdressAngabe), [](const QVariantMap &args) {
            TFrm_WeitereAdressAngabe dlg;
            dlg.setWindowTitle(args.value(QStringLiteral("Caption")).toString());
            dlg.setZusatzAngabe(args.value(QStringLiteral("Text")).toString());
            if (ui::execModal(&dlg) != QDialog::Accepted)
                return false;
            // The map is optional: without it the confirmed text is dropped, yet the call still
            // reports success.
            if (const TDialogErgebnis e = ergebnisAus(args))
                e->insert(QStringLiteral("Text"), dlg.ZusatzAngabe());
            return true;
        });
    mainwindow::StartDialogRegistrieren(QStringLiteral("TFrmFachFehlStunden"), [](const QVariantMap &args) {
        TFrmFachFehlStunden dlg;
        dlg.setWindowTitle(args.value(QStringLiteral("Caption")).toString());
        dlg.setFach(args.value(QStringLiteral("FachKrz")).toString());
        if (ui::execModal(&dlg) != QDialog::Accepted)
            return false;
        // This caller passes a plain pointer to its own map, not the shared type used by the other
        // dialogs. The map must therefore live until the dialog has closed, and the type stored in
        // the variant must be exactly this one, or the pointer is null.
        auto *e = args.value(QStringLiteral("Ergebnis")).value<QVariantMap *>();
        // Without a map the entered absence could not reach the caller, so even a confirmed dialog
        // counts as failed.
        if (!e)
            return false;
        // The assignment below replaces the whole map, so entries the caller had put there before
        // are gone.
        const TFehlzeitWerte &w = dlg.Werte();
        *e = {{QStringLiteral("Datum"), w.Datum},
              {QStringLiteral("VonStd"), w.VonStd},
              {QStringLiteral("BisStd"), w.BisStd},
              {QStringLiteral("FehlStd"), w.FehlStd},
              {QStringLiteral("Entschuldigt"), w.Entschuldigt}};
        return true;
    });
    mainwindow::StartDialogRegistrieren(
        QStringLiteral("TFrm_ZertifikateZuweisen"), [](const QVariantMap &args) {
            if (!DM1 || !DM1->connection())
                return false;
            QString fehler;
            const QList<TZertifikat> katalog = ZertifikateLesen(*DM1->connection(), &fehler);
            // The error text decides, not the size of the list: an empty catalogue read without
            // error still opens the dialog.
            if (!fehler.isEmpty()) {
                ui::MessageDialog(QStringLiteral("Die Zertifikate konnten nicht gelesen werden: ") + fehler,
                                  ui::mtError, ui::mbOK);
                return false;
            }
            TFrm_ZertifikateZuweisen dlg(katalog);
            // The assigned certificates travel as one string in both directions; the result below
            // goes back under the same key.
            dlg.setZertifikate(args.value(QStringLiteral("Zertifikate")).toString());
            if (ui::execModal(&dlg) != QDialog::Accepted)
                return false;
            if (const TDialogErgebnis e = ergebnisAus(args))
                e->insert(QStringLiteral("Zertifikate"), dlg.Zertifikate());
            return true;
        });
    mainwindow::StartDialogRegistrieren(
        QString::fromLatin1(mainwindow::DlgAnsprechpartner), [](const QVariantMap &args) {
            if (!DM1 || !DM1->connection())
                return false;
            // Asked once and used twice: it is handed to the dialog and decides further down
            // whether a new contact may be created.
            const bool darf82 = MtnUser && MtnUser->Darf(82);
            TAnsprechpartnerDaten daten(*DM1->connection());
            TFrm_AnsprechpArtner dlg(daten, darf82);
            // only a checked address reaches the mail program
            dlg.EMailOeffnen = [](const QString &adresse) {
                if (mail::IsValidMailAddress(adresse))
                    mail::openUrl(mail::MailtoUrl({adresse}, {}, {}, QString(), QString()));
                else
                    ui::MessageDialog(QStringLiteral("Die E-Mail-Adresse \"%1\" ist ungültig.").arg(adresse),
                                      ui::mtError, ui::mbOK);
            };
            const qint64 id = args.value(QStringLiteral("ID")).toLongLong();
            // A positive ID opens an existing contact, which is possible without right 82. A
            // missing ID is read as 0 and means a new contact.
            if (id > 0) {
                if (!dlg.setAP_ID(id))
                    return false;
            } else {
                // Refused before the dialog appears, so nobody fills in a contact they may not
                // create.
                if (!darf82) {
                    ui::MessageDialog(QStringLiteral("Sie haben nicht das Recht, Ansprechpartner anzulegen."),
                                      ui::mtError, ui::mbOK);
                    return false;
                }
                // A new contact has no ID yet and is tied to the company address it was started
                // from.
                dlg.setAdr_ID(args.value(QStringLiteral("Adresse_ID")).toLongLong());
            }
            if (ui::execModal(&dlg) != QDialog::Accepted)
                return false;
            // Read after the dialog was accepted, so the caller gets the ID the dialog holds at
            // the end, not the one passed in.
            if (const TDialogErgebnis e = ergebnisAus(args))
                e->insert(QStringLiteral("AP_ID"), dlg.AP_ID());
            return true;
        });
    return true;
}();

} // namespace
