// The record dialogs and overview windows of the student card and the main window, registered
// under their class names so that the commands waiting for them appear: previous-school details,
// primary-school data, a support measure, the section's assignments, the next school year at
// vocational schools, the subject overview, the Abitur check lines, the grade list, the overview
// options and a school's address.

#include <QApplication>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "core/datamodule/dm1.h"
#include "core/db/dataset.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "core/school/eigeneschule.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/card/foerderung.h"
#include "mainwindow/card/schulbesuchseite.h"
#include "mainwindow/editorstart.h"
#include "mainwindow/startprozesse.h"
#include "platform/mail/desktopmail.h"
#include "selection/abgangdetails.h"
#include "selection/faecherliste.h"
#include "selection/foerdermassnahme.h"
#include "selection/gsdaten.h"
#include "selection/kleinefenster.h"
#include "selection/zuweisungen.h"
#include "signin/mailsenden.h"
#include "signin/mtnuser.h"
#include "signin/settings.h"
#include "students/dm2.h"
#include "students/markierteschueler.h"
#include "students/schuelergesamtuebersicht.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"
#include "ui/xls4viewer.h"

namespace {

using mainwindow::TDialogErgebnis;

// Yields the student query only while it is open and holds a row, so a non-null result stands for
// a selected student and null for none. The helpers below and several dialogs rely on that one
// test.
db::Dataset *schueler()
{
    return DM1 && DM1->qrySchueler->isActive() && !DM1->qrySchueler->isEmpty() ? DM1->qrySchueler : nullptr;
}

// Reads one column of the selected student as text. No student and no such column both give an
// empty string, so callers can build titles without checks but cannot tell these cases from an
// empty column.
QString schuelerText(const char *feld)
{
    db::Dataset *s = schueler();
    const db::Field *f = s ? s->findField(QString::fromLatin1(feld)) : nullptr;
    return f ? f->asString() : QString();
}

// Window title in the form "Name, Vorname". With no student selected only the separator ", " is
// left.
QString nachVorname()
{
    return schuelerText("Name") + QStringLiteral(", ") + schuelerText("Vorname");
}

// With nobody signed in, every right counts as missing.
bool darf(int recht)
{
    return MtnUser && MtnUser->Darf(recht);
}

void fehler(const QString &text)
{
    ui::MessageDialog(text, ui::mtError, ui::mbOK);
}

// Whether the grades of the current section may be changed: the grade rule for its row and
// neither the school nor the student locks grade entry.
bool abschnittNotenErlaubt()
{
    db::Dataset *la = DM2 ? DM2->qrySchuelerLernabschnitte : nullptr;
    if (!la || !la->isActive() || la->isEmpty() || !EigeneSchuleObj)
        return false;
    // The rule judges the selected row by its own school section and class, not by the student's
    // present ones.
    const TLeistungsSchuelerZeile zeile{la->fieldByName(QStringLiteral("Schuljahresabschnitts_ID"))->asInteger(),
                                        la->fieldByName(QStringLiteral("Klassen_ID"))->asInteger()};
    // Either lock is enough: the school-wide option or the student's own mark, which is stored as
    // the text "+". With no settings loaded, only the student's mark counts.
    const bool gesperrt = (TessilSettings && TessilSettings->FSchulOptionen.NoteneingabeGesperrt) ||
                          schuelerText("NotenGesperrt") == u"+";
    // A lock ends the matter before any rights are looked at. Otherwise the rule weighs rights 22
    // and 23 against the row and the school's current section.
    return !gesperrt && LeistungsdatenAendernErlaubt(BenutzerRechteVon(MtnUser, {22, 23}), zeile,
                                                     EigeneSchuleObj->AktAbschnittID(), zeile.Klassen_ID);
}

// The support-measure rule for the stored row, asked again when the dialog writes.
bool foerderungBearbeitbar(const QString &guid)
{
    if (!DM1 || !DM1->connection() || !MtnUser)
        return false;
    db::ResultSet rs;
    // The state is read from the database, not from the open list, because the row can change
    // while the dialog is open. A failed query and a row deleted meanwhile both refuse the write.
    if (!DM1->connection()->select(
            QStringLiteral("select Abgeschlossen, Lehrer_ID from SchuelerFoerderempfehlungen where GU_ID=?"), rs,
            {guid}) ||
        rs.rows.isEmpty())
        return false;
    mainwindow::TFoerderBenutzer b;
    b.Admin = MtnUser->IsAdmin();
    b.Recht12 = MtnUser->Darf(12);
    b.LehrerID = MtnUser->Lehrer_ID();
    const db::Dataset *s = schueler();
    // The class teacher is derived from the selected student's class. If there is no student, no
    // such column or no class assigned, nobody counts as class teacher here.
    const db::Field *klasse = s ? s->findField(QStringLiteral("Klassen_ID")) : nullptr;
    b.Klassenlehrer = klasse && !klasse->isNull() && MtnUser->IstKlassenLehrerVon(klasse->asInteger());
    // A measure is closed when its column holds "+"; any other content counts as open. The row's
    // teacher goes along so that the rule can compare it with the user's own Lehrer_ID set above.
    return mainwindow::FoerdermassnahmeBearbeitbar(rs.rows[0][0].toString() == u"+", rs.rows[0][1], b);
}

// Looks up the text for a subject group number by a linear search in the REST table; the first
// match wins. A table that is missing or closed, or an unknown number, gives an empty string.
QString fachgruppenText(int schluessel)
{
    db::Dataset *t = rest::DM_REST ? rest::DM_REST->mtblFachgruppen : nullptr;
    if (!t || !t->isActive())
        return {};
    const int k = t->fieldIndex(QStringLiteral("schluessel"));
    const int x = t->fieldIndex(QStringLiteral("text"));
    // The column indexes are part of the loop condition, so a table lacking either column is not
    // searched at all.
    for (int r = 0; k >= 0 && x >= 0 && r < t->recordCount(); ++r)
        if (t->rowValue(r, k).toInt() == schluessel)
            return t->rowValue(r, x).toString();
    return {};
}

// Kept for the run, hidden when closed; parented to the window that was active, recreated when
// that went.
QPointer<TFrm_Notenliste> g_notenliste;
QPointer<TFrm_Zuweisungen> g_zuweisungen;
// Owned here because the window outlives the call that opens it. It is replaced only when no
// window is left, so an open window does not lose the object it was built on.
std::unique_ptr<TZuweisungenDaten> g_zuweisungenDaten;
// A QPointer becomes null when the dataset is destroyed. The comparison made on opening therefore
// notices a renewed student module even if the new dataset happens to get the old address.
QPointer<db::Dataset> g_zuweisungsZeilen; // the student module's rows the window works on

// The lambda runs once during static initialisation and only registers the handlers; the bool
// exists to trigger it. The handlers run much later, when the modules may or may not exist, which
// is why they test the global pointers they need on each call.
[[maybe_unused]] const bool g_detailfenster = [] {
    using mainwindow::StartDialogRegistrieren;

    StartDialogRegistrieren(QString::fromLatin1(mainwindow::DlgAbgangDetails), [](const QVariantMap &args) {
        if (!DM1 || !DM1->connection())
            return false;
        TAbgangDetailsDaten daten(*DM1->connection());
        // right 12 is asked again here: the caller's flag may be stale
        const bool bearbeitbar = args.value(QStringLiteral("Bearbeitbar")).toBool() && darf(12);
        TForm_ABGangDetails dlg(daten, bearbeitbar, QApplication::activeWindow());
        if (rest::DM_REST) {
            dlg.ZulJahrgaenge = rest::DM_REST->mtblASDZulJahrgaenge;
            dlg.Abgangsarten = rest::DM_REST->mtblASDAbgangsarten;
            dlg.Gliederungen = rest::DM_REST->mtblASDSchulgl;
            // The filter is set on the REST module's shared table, not on a copy held by the
            // dialog, so it has to be taken off again after the dialog closes.
            dlg.GliederungenFiltern = [](const QString &sf) { rest::DM_REST->FilterGliederungen(sf); };
        }
        if (!dlg.Oeffnen(args.value(QStringLiteral("ID")).toLongLong()))
            return false;
        ui::execModal(&dlg);
        // Without this, other users of the shared table would go on seeing only the rows of the
        // last filter.
        if (rest::DM_REST)
            rest::DM_REST->mtblASDSchulgl->setFiltered(false);
        // Reports whether something was saved, not how the dialog was closed, so the result of
        // execModal is ignored.
        return dlg.Gespeichert();
    });

    StartDialogRegistrieren(QStringLiteral("TFrm_SchuelerGSDaten"), [](const QVariantMap &args) {
        if (!DM1 || !DM1->connection())
            return false;
        qint64 id = args.value(QStringLiteral("Schueler_ID")).toLongLong();
        // A missing or unreadable Schueler_ID arrives as 0, and then the selected student is used.
        // If that gives no positive ID either, the dialog is not opened.
        if (id <= 0 && schueler())
            id = schueler()->fieldByName(QStringLiteral("ID"))->asLargeInt();
        if (id <= 0)
            return false;
        TGSDatenDaten daten(*DM1->connection());
        TFrm_SchuelerGSDaten dlg(daten, darf(12), QApplication::activeWindow());
        if (!dlg.setSchueler_ID(id, schuelerText("Name"), schuelerText("Vorname")))
            return false;
        return ui::execModal(&dlg) == QDialog::Accepted;
    });

    StartDialogRegistrieren(QString::fromLatin1(mainwindow::DlgFoerdermassnahme), [](const QVariantMap &args) {
        if (!DM1 || !DM1->connection())
            return false;
        QString guid = args.value(QStringLiteral("GU_ID")).toString();
        db::Dataset *liste = DM1->qrySchuelerFoerdermassnahmen;
        // A GU_ID passed by the caller wins; the row selected in the list is only the fallback.
        if (guid.isEmpty() && liste && liste->isActive() && !liste->isEmpty())
            guid = liste->fieldByName(QStringLiteral("GU_ID"))->asString();
        if (guid.isEmpty())
            return false;
        // Callers may use either key. AEndernErlaubt decides whenever it is present, even as
        // false: with AEndernErlaubt=false and Bearbeitbar=true the dialog is read-only. If both
        // are absent, the answer is false.
        const bool erlaubt = args.contains(QStringLiteral("AEndernErlaubt"))
                                 ? args.value(QStringLiteral("AEndernErlaubt")).toBool()
                                 : args.value(QStringLiteral("Bearbeitbar")).toBool();
        TFoerdermassnahmeDaten daten(*DM1->connection());
        TFrm_SchuelerFoerdermassnahme dlg(daten, QApplication::activeWindow());
        dlg.setAEndernErlaubt(erlaubt);
        // The flag above comes from the caller and reflects the moment of opening; this asks the
        // database and the user's rights again at the moment of writing. The GUID is captured by
        // value and stays tied to the measure opened here.
        dlg.DarfSpeichern = [guid] { return foerderungBearbeitbar(guid); };
        // Opens the remark editor for a text of the dialog. An empty optional means there is no
        // new text, either because no editor could be created or because the editor returned
        // nothing. The dialog is captured by reference, as the callback is stored in it and goes
        // with it.
        dlg.BemerkungBearbeiten = [&dlg](const QString &titel, const QString &text) -> std::optional<QString> {
            // The editor has the dialog as its parent but belongs to the unique_ptr, so it is gone
            // when this callback returns, before the dialog itself.
            std::unique_ptr<IBemerkungsEditor> editor = EditorErzeugen(QString::fromLatin1(REMARK_EDITOR), &dlg);
            if (!editor)
                return std::nullopt;
            TEditorAuftrag a;
            a.FloskelObergruppe = QStringLiteral("FÖRD");
            a.Titel = titel;
            a.Text = text;
            // The sense is reversed here: the editor is told when it is locked, the dialog when
            // changing is allowed.
            a.Gesperrt = !dlg.AEndernErlaubt();
            a.IstGrundschule = EigeneSchuleObj && EigeneSchuleObj->SF() == sfG;
            a.SchuelerName = schuelerText("Name");
            a.SchuelerVorName = schuelerText("Vorname");
            a.SchuelerGeschlecht = schuelerText("Geschlecht");
            // Without the student module the three sources keep their initial values and the
            // editor still opens.
            if (DM2) {
                a.DatenquelleFloskeln = DM2->qryFloskeln;
                a.DatenquelleFloskelGruppe = DM2->qryFloskelgruppen;
                a.DatenquelleFaecher = DM2->qryAlleFaecher;
            }
            a.DatenquelleJahrgaenge = DM1->qryEigeneSchule_Jahrgaenge;
            const std::optional<QStringList> zeilen = editor->Bearbeiten(a);
            if (!zeilen)
                return std::nullopt;
            // The lines "a" and "b" become "a\nb" with no trailing break. An empty list gives an
            // empty text, which is a result and differs from the empty optional above.
            return zeilen->join(QLatin1Char('\n'));
        };
        if (!dlg.Oeffnen(guid, nachVorname()))
            return false;
        ui::execModal(&dlg);
        // True means the measure was shown; it does not say that anything was saved.
        return true;
    });

    StartDialogRegistrieren(QStringLiteral("TFrm_Zuweisungen"), [](const QVariantMap &) {
        db::Dataset *la = DM2 ? DM2->qrySchuelerLernabschnitte : nullptr;
        // The window works on the rows of a learning section, so it needs an open section query
        // with a row in it.
        if (!DM1 || !DM1->connection() || !la || !la->isActive() || la->isEmpty()) {
            fehler(QStringLiteral("Für den Schüler ist kein Lernabschnitt ausgewählt"));
            return false;
        }
        // Deleting the window also clears the QPointer, which makes the next test build a new one.
        // The old window must go first, because its data object is replaced there.
        if (g_zuweisungen && g_zuweisungsZeilen != DM2->qrySchuelerZuweisungen)
            delete g_zuweisungen; // the student module was made anew
        if (!g_zuweisungen) {
            g_zuweisungsZeilen = DM2->qrySchuelerZuweisungen;
            g_zuweisungenDaten =
                std::make_unique<TZuweisungenDaten>(*DM1->connection(), *DM2->qrySchuelerZuweisungen);
            g_zuweisungen = new TFrm_Zuweisungen(*g_zuweisungenDaten, QApplication::activeWindow());
        }
        // Runs on every call, since a reused window would otherwise keep the name and the grade
        // permission of the student shown before.
        g_zuweisungen->Zeigen(nachVorname(), abschnittNotenErlaubt());
        g_zuweisungen->show();
        // show() alone does not bring a window that is already visible to the front.
        g_zuweisungen->raise();
        return true;
    });

    StartDialogRegistrieren(QStringLiteral("TFrm_NSJ_BK"), [](const QVariantMap &) {
        db::Dataset *s = schueler();
        if (!s || !DM1->connection())
            return false;
        QList<std::pair<int, QString>> stati;
        if (db::Dataset *t = rest::DM_REST ? rest::DM_REST->mtblSchuelerStatus : nullptr) {
            const int k = t->fieldIndex(QStringLiteral("schluessel"));
            const int x = t->fieldIndex(QStringLiteral("text"));
            for (int r = 0; k >= 0 && x >= 0 && r < t->recordCount(); ++r)
                stati.append({t->rowValue(r, k).toInt(), t->rowValue(r, x).toString()});
        }
        QList<TFachklasseEintrag> fachklassen;
        db::ResultSet rs;
        // Only visible classes are offered. If the query fails, the list stays empty and the
        // dialog opens all the same.
        if (DM1->connection()->select(QStringLiteral("select ID, Kennung, BKIndexTyp, Bezeichnung from "
                                                     "EigeneSchule_Fachklassen where Sichtbar=? order by Kennung"),
                                      rs, {QStringLiteral("+")}))
            for (const QVariantList &r : rs.rows) {
                // Keeps the second and third part of the identifier: "A-10-123-00" is shown as
                // "10-123". value() returns an empty string for a missing part, so an identifier
                // without hyphens gives "-" and does not index past the end.
                const QStringList teile = r[1].toString().split(u'-');
                fachklassen.append({r[0].toLongLong(), teile.value(1) + u'-' + teile.value(2), r[2].toString(),
                                    r[3].toString()});
            }
        // A null column becomes an empty optional, so "not set" stays distinct from a stored 0.
        const auto zahl = [s](const char *feld) -> std::optional<qint64> {
            const db::Field *f = s->findField(QString::fromLatin1(feld));
            return f && !f->isNull() ? std::optional<qint64>(f->asLargeInt()) : std::nullopt;
        };
        TNSJWerte w;
        if (auto v = zahl("Status"))
            w.Status = int(*v);
        if (auto v = zahl("StatusNSJ"))
            w.StatusNSJ = int(*v);
        w.Fachklasse_ID = zahl("Fachklasse_ID");
        w.FachklasseNSJ_ID = zahl("FachklasseNSJ_ID");
        TFrm_NSJ_BK dlg(stati, fachklassen, QApplication::activeWindow());
        dlg.setWerte(w);
        if (ui::execModal(&dlg) != QDialog::Accepted)
            return false;
        const TNSJWerte neu = dlg.Werte();
        // Only the two next-year values are compared, since only they are written back. Two empty
        // optionals are equal, while clearing a stored value counts as a change. Without a change
        // the row is not put into edit mode.
        if (neu.StatusNSJ == w.StatusNSJ && neu.FachklasseNSJ_ID == w.FachklasseNSJ_ID)
            return false;
        // The right is checked only once a change is to be written, so users without it can still
        // open the dialog and look.
        if (!darf(12)) {
            fehler(QStringLiteral("Sie haben nicht das Recht, die Daten des Schülers zu ändern."));
            return false;
        }
        // the values go into the student's row; it is saved with the student
        if (s->state() == db::DatasetState::Browse && !s->edit())
            return false;
        // A cleared choice is written as an empty QVariant, not as 0, to match how zahl reads the
        // column.
        s->fieldByName(QStringLiteral("StatusNSJ"))->setValue(neu.StatusNSJ ? QVariant(*neu.StatusNSJ) : QVariant());
        s->fieldByName(QStringLiteral("FachklasseNSJ_ID"))
            ->setValue(neu.FachklasseNSJ_ID ? QVariant(*neu.FachklasseNSJ_ID) : QVariant());
        return true;
    });

    StartDialogRegistrieren(QStringLiteral("TFrm_FaecherListe"), [](const QVariantMap &) {
        if (!DM1 || !DM1->connection())
            return false;
        TFrm_FaecherListe dlg(QApplication::activeWindow());
        dlg.Exportieren = [](TJvStringGrid *grid) {
            ui::ExportStringGridToExcelViewer(grid, QStringLiteral("0.0"), QString(), false, true,
                                              TessilSettings && TessilSettings->FAutoStartExcel);
        };
        // Group numbers are turned into text through the callback, so the dialog needs no access
        // to the REST module. The error text is read from the connection at once, before another
        // query can replace it.
        if (!dlg.Fuellen(*DM1->connection(), fachgruppenText)) {
            fehler(QStringLiteral("Die Fächereigenschaften konnten nicht gelesen werden: ") +
                   DM1->connection()->lastErrorText());
            return false;
        }
        ui::execModal(&dlg);
        return true;
    });

    StartDialogRegistrieren(QStringLiteral("TFrm_AbiErgebnisKontrolle"), [](const QVariantMap &args) {
        TFrm_AbiErgebnisKontrolle dlg(QApplication::activeWindow());
        dlg.ErgebnisZeigen(args.value(QStringLiteral("Zeilen")).toStringList());
        ui::execModal(&dlg);
        return true;
    });

    StartDialogRegistrieren(QStringLiteral("TFm_UebersichtOptionen"), [](const QVariantMap &) {
        // The options belong to the overview window, so without one there is nothing to set.
        if (!SchuelerGesamtUebersicht)
            return false;
        TFm_UebersichtOptionen dlg(SchuelerGesamtUebersicht->Optionen(),
                                   EigeneSchuleObj ? EigeneSchuleObj->SF() : sfG, QApplication::activeWindow());
        ui::execModal(&dlg);
        return true;
    });

    StartDialogRegistrieren(QStringLiteral("TFrm_SchulanSchrift"), [](const QVariantMap &args) {
        // A key the caller left out gives an empty string, so incomplete addresses can be shown
        // too.
        const auto a = [&args](const char *k) { return args.value(QString::fromLatin1(k)).toString(); };
        // The values are matched by position, so their order must follow the fields of the type
        // being initialised.
        TFrm_SchulanSchrift dlg({a("Name"), a("PLZ"), a("Ort"), a("Strasse"), a("Telefon"), a("Fax"), a("EMail"),
                                 a("Schulleiter")},
                                QApplication::activeWindow());
        // only digits reach the dialler, only a checked address the mail program
        dlg.Waehlen = [](const QString &nummer) {
            // The configured prefix goes in front of the whole number: prefix "0" and number
            // "0211" give "00211". Without settings the number is passed on with no prefix.
            TelefonnummerWaehlen((TessilSettings ? TessilSettings->FTelVorwahl : QString()) + nummer);
        };
        dlg.EMailOeffnen = [](const QString &adresse) {
            if (mail::IsValidMailAddress(adresse))
                mail::openUrl(mail::MailtoUrl({adresse}, {}, {}, QString(), QString()));
            else
                fehler(QStringLiteral("Die E-Mail-Adresse \"%1\" ist ungültig.").arg(adresse));
        };
        ui::execModal(&dlg);
        return true;
    });

    mainwindow::AktionsHandlerRegistrieren(QStringLiteral("Act_Help_ShowNotelist"), [](QAction *) {
        // Null on first use and also after the former parent window was destroyed and took this
        // one with it.
        if (!g_notenliste) {
            g_notenliste = new TFrm_Notenliste(QApplication::activeWindow());
            g_notenliste->setAttribute(Qt::WA_DeleteOnClose, false); // closing hides it
        }
        // Filled on each call, not just on creation, because the window is reused and the grade
        // table may have changed or been loaded since.
        g_notenliste->Fuellen(rest::DM_REST ? rest::DM_REST->mtblNoten : nullptr);
        g_notenliste->show();
        g_notenliste->raise();
    });
    return true;
}();

} // namespace
