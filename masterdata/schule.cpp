/*
 * Maintains the rows of K_Schule while the catalogue is edited, in a view of the state's schools
 * or of those outside it. OnBeforeEdit sets the condition for one view and reads the rows;
 * OnAfterEdit removes it and refreshes what depends on the table. A new grid row reaches
 * DoAfterInsert, which lets the user pick from a list. Outside the state the pick fills the
 * started row and is posted, with DoBeforePost giving the number. Inside the state each pick goes
 * through SchuleEinfuegen as an SQL statement, so the query has to be read again before the new
 * schools show.
 */
#include "masterdata/schule.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QVariantList>

#include "core/datamodule/dm1.h"
#include "core/db/connection.h"
#include "core/db/field.h"
#include "core/db/memtable.h"
#include "core/db/query.h"
#include "core/db/sqlutils.h"
#include "core/db/transactionhandler.h"
#include "core/rest/dmrest.h"
#include "core/tableobjects/catalogdefinition.h"
#include "core/tableobjects/katalogklassen.h"
#include "core/util/messagedialog.h"
#include "masterdata/schulauswahl.h"
#include "masterdata/strassenverwalter.h"
#include "signin/adminini.h"
#include "ui/auswahlausliste.h"
#include "ui/modalhook.h"

TESSIL_KATALOG_KLASSE(TSchule);

namespace {

const QString kSchuleLandFeld = QStringLiteral("SchulNr_SIM_Text");

// Gives an empty text for a null dataset or an unknown field, so callers need no check of their
// own.
QString schuleFeldText(const db::Dataset *d, const char *feld)
{
    const db::Field *f = d ? d->findField(QLatin1String(feld)) : nullptr;
    return f ? f->asString() : QString();
}

} // namespace

TSchule *SchuleObjekt()
{
    return KatalogObjektAls<TSchule>(QStringLiteral("SchuleObjekt"));
}

TSchule::TSchule(db::Query *query) : TBasisObjekt(query)
{
    // Ties the choice dialogs to the query: a row started there runs DoAfterInsert.
    bindEvent(&db::Dataset::afterInsert, &TSchule::DoAfterInsert);
    if (AdminIniReader)
        SchulMailDomain = AdminIniReader->SchulMailDomain();
    if (rest::DM_REST) {
        KelvSchulen = rest::DM_REST->mtblKelvSchulen;
        Schulformen = rest::DM_REST->mtblSchulformen;
        HerkunftsSchulnummern = rest::DM_REST->mtblASDHerkunftsSchulnummern;
    }
}

TSchule::~TSchule() = default;

void TSchule::OnBeforeEdit()
{
    // The column "Land" is shown only with the schools outside the state.
    for (QString &definition : Felder()) {
        // The field definitions are changed in place. Each one is parsed to compare its name, and
        // only the one for "Land" is rewritten, with a closing plus or minus that follows
        // NichtKelv.
        if (TFeldDefinition::parse(definition).name.compare(kSchuleLandFeld, Qt::CaseInsensitive) == 0)
            definition = kSchuleLandFeld + QStringLiteral(";Land;-;") +
                         (NichtKelv ? QLatin1Char('+') : QLatin1Char('-'));
    }
    // The numbers are texts: the comparison is one of texts, as the stored rows expect.
    if (NichtKelv) {
        // Compared as texts, "200057" belongs to this view and "199999" to the other one.
        Zusatzbedingung = QStringLiteral("SchulNr>='%1'").arg(kErsteNichtKelvSchulNr);
    } else {
        Zusatzbedingung = QStringLiteral("SchulNr<'%1'").arg(kErsteNichtKelvSchulNr);
        // Kept for the whole edit, so each new row reuses the same dialog in neueKelvSchulen.
        // OnAfterEdit drops it.
        m_auswahl = std::make_unique<Tfrm_SchulAuswahl>(KelvSchulen, NichtKelv);
    }
    if (db::Query *q = Datenquelle())
        q->close();
    Lese_Alle_Daten();
}

void TSchule::OnAfterEdit()
{
    if (db::Query *q = Datenquelle())
        q->close();
    // The size is one past the last index, so this sort kind names none of the defined sort
    // fields.
    if (ErzwingeSortierung)
        setSortierArtDirect(int(SortierFelder().size()));
    // The condition belongs to the edited view alone and has to go before the next read.
    Zusatzbedingung.clear();
    Lese_Sichtbare_Daten();
    // Destroying the dialog also closes the state's list and takes its filter off. Outside the
    // state there is no dialog and this does nothing.
    m_auswahl.reset();
    if (DM1) {
        DM1->LookupListenAktualisieren(Datenquelle());
        // An open query still holds the rows from before the edit. One that is closed stays
        // closed.
        if (DM1->qrySchuleMitKuerzel && DM1->qrySchuleMitKuerzel->isActive()) {
            DM1->qrySchuleMitKuerzel->close();
            DM1->qrySchuleMitKuerzel->open();
        }
    }
}

void TSchule::DoBeforePost()
{
    TBasisObjekt::DoBeforePost();
    db::Query *q = Datenquelle();
    if (!q)
        return;
    if (NichtKelv) {
        // The number follows from the key on each post: ID 57 gives "200057". The return leaves
        // SchulNr_SIM alone, which here holds the number from the catalogue of origin and not a
        // copy of SchulNr.
        if (db::Field *nr = q->findField(QStringLiteral("SchulNr")))
            nr->setValue(
                QString::number(q->fieldByName(QStringLiteral("ID"))->asLargeInt() + kErsteNichtKelvSchulNr));
        return;
    }
    db::Field *nr = q->fieldByName(QStringLiteral("SchulNr"));
    db::Field *sim = q->fieldByName(QStringLiteral("SchulNr_SIM"));
    // A row typed in the grid has only the shown number: it becomes the school number, so that
    // the typed number is not overwritten by an empty one.
    if (nr->asString().isEmpty() && !sim->asString().isEmpty())
        nr->setValue(sim->asString());
    const QString schulNr = nr->asString();
    // Inside the state both number fields hold the same value. Without a number the second one
    // becomes null, not an empty text.
    sim->setValue(schulNr.isEmpty() ? QVariant() : QVariant(schulNr));
    db::Field *mail = q->findField(QStringLiteral("EMail"));
    // A mail address already entered stays. The default needs both a number and a domain, or it
    // would be half an address.
    if (mail && mail->asString().trimmed().isEmpty() && !SchulMailDomain.isEmpty() && !schulNr.isEmpty())
        mail->setValue(schulNr + QLatin1Char('@') + SchulMailDomain);
}

void TSchule::DoAfterInsert()
{
    // NeuerWert opens its own dialog and writes the row itself, so a second dialog must not appear
    // here.
    if (AutoInsert)
        return;
    if (NichtKelv)
        neueNichtKelvSchule();
    else
        neueKelvSchulen();
}

void TSchule::neueNichtKelvSchule()
{
    db::Query *q = Datenquelle();
    TFrm_AuswahlAusListe dlg;
    dlg.setWindowTitle(QStringLiteral("Schule außerhalb Kelv auswählen"));
    if (QScreen *screen = QGuiApplication::primaryScreen())
        dlg.MaxHeight = screen->availableGeometry().height() / 2;
    dlg.setDataset(HerkunftsSchulnummern);
    dlg.GrIDFields = QStringLiteral("bezeichnung");
    dlg.GrIDTitles = QStringLiteral("Bezeichnung");
    dlg.SearchFields = QStringLiteral("bezeichnung");
    if (HerkunftsSchulnummern && !HerkunftsSchulnummern->isActive())
        HerkunftsSchulnummern->open();
    // Accepting a list without rows counts as cancelling, since there is no current row to copy
    // from.
    if (ui::execModal(&dlg) == QDialog::Accepted && HerkunftsSchulnummern &&
        !HerkunftsSchulnummern->isEmpty()) {
        const QString bezeichnung = schuleFeldText(HerkunftsSchulnummern, "bezeichnung");
        q->fieldByName(QStringLiteral("SchulNr_SIM"))
            ->setValue(schuleFeldText(HerkunftsSchulnummern, "schulnummer"));
        q->fieldByName(QStringLiteral("Name"))->setValue(bezeichnung);
        q->fieldByName(QStringLiteral("KurzBez"))->setValue(bezeichnung.left(40));
        // Posting runs DoBeforePost, which sets SchulNr from the ID; that is why SchulNr is not
        // filled above.
        q->post();
    } else {
        // Takes back the row the grid had started, so no empty school stays behind.
        q->cancel();
    }
}

void TSchule::neueKelvSchulen()
{
    db::Query *q = Datenquelle();
    // Outside the editor (no kept choice) a choice of its own serves this one insert.
    std::unique_ptr<Tfrm_SchulAuswahl> eigene;
    Tfrm_SchulAuswahl *auswahl = m_auswahl.get();
    if (!auswahl) {
        eigene = std::make_unique<Tfrm_SchulAuswahl>(KelvSchulen, NichtKelv);
        auswahl = eigene.get();
    }
    if (auswahl->Ausfuehren() == QDialog::Accepted) {
        for (const QString &nr : auswahl->FSchulNrListe()) {
            auswahl->SucheSchulNr(nr);
            // A failed insert has shown its message; the next school follows.
            SchuleEinfuegen(auswahl->Ergebnis(), true);
        }
    }
    // The started row was just the trigger for the dialog. It is dropped whether or not schools
    // were chosen, and before the query is closed and opened again.
    q->cancel();
    neuLesen();
}

QString TSchule::NeuerWert()
{
    // Reading again and leaving the insert mode happen also when the insert failed.
    struct Abschluss
    {
        TSchule *schule;
        ~Abschluss()
        {
            schule->neuLesen();
            schule->AutoInsert = false;
        }
    };
    // Set before the guard object exists, whose destructor resets it on each way out. The dialog
    // is declared after the guard and so is destroyed before the query is read again.
    AutoInsert = true;
    const Abschluss abschluss{this};
    Tfrm_SchulAuswahl auswahl(KelvSchulen, NichtKelv);
    if (auswahl.Ausfuehren() != QDialog::Accepted || auswahl.FSchulNrListe().isEmpty())
        return QString();
    // One value is wanted, so the first chosen number counts and further marks are ignored.
    auswahl.SucheSchulNr(auswahl.FSchulNrListe().constFirst());
    return SchuleEinfuegen(auswahl.Ergebnis(), false) ? auswahl.Ergebnis().fSchulNr : QString();
}

void TSchule::neuLesen()
{
    db::Query *q = Datenquelle();
    if (!q)
        return;
    // Rows written by SQL past the query appear only after it has run again.
    q->close();
    q->open();
}

qint64 TSchule::NeueSchulID()
{
    db::Query *q = Datenquelle();
    return GetNextID(q ? q->connection() : nullptr, QStringLiteral("K_Schule"), QStringLiteral("ID"));
}

bool TSchule::SchuleEinfuegen(const TSchulAuswahlDaten &schule, bool kurzBezKuerzen)
{
    QStringList spalten;
    QVariantList werte;
    // Adds a column and its value together, so both lists match by position. An empty value leaves
    // its column out of the statement, and the database then uses the column's default.
    auto dazu = [&](const char *spalte, const QString &wert) {
        if (wert.isEmpty())
            return;
        spalten.append(QLatin1String(spalte));
        werte.append(wert);
    };
    dazu("SchulNr", schule.fSchulNr);
    dazu("SchulNr_SIM", schule.fSchulNr);
    QStringList teile;
    // Empty parts are skipped so that no double blanks arise: "A", "" and "C" give "A C".
    for (const QString &t : {schule.fBez1, schule.fBez2, schule.fBez3})
        if (!t.isEmpty())
            teile.append(t);
    dazu("Name", teile.join(QLatin1Char(' ')).left(100));
    dazu("SchulformNr", schule.fSchulformNr);
    // An unknown school form leaves its texts out.
    if (Schulformen && Schulformen->isActive() && !schule.fSchulformNr.isEmpty()) {
        const int key = Schulformen->fieldIndex(QStringLiteral("schluessel"));
        const int text = Schulformen->fieldIndex(QStringLiteral("text"));
        const int krz = Schulformen->fieldIndex(QStringLiteral("kuerzel"));
        for (int row = 0; key >= 0 && row < Schulformen->recordCount(); ++row) {
            // The key is trimmed because the school's value already is; without that, padded keys
            // would not match.
            if (Schulformen->rowValue(row, key).toString().trimmed() == schule.fSchulformNr) {
                dazu("SchulformBez", Schulformen->rowValue(row, text).toString().left(50));
                dazu("SchulformKrz", Schulformen->rowValue(row, krz).toString().left(3));
                break;
            }
        }
    }
    QString strasse, hausNr;
    StrassenVerwalter()->StrasseHausnrTrennen(schule.fStrasse, strasse, hausNr);
    dazu("Strassenname", strasse.left(55));
    dazu("HausNr", hausNr.left(10));
    dazu("PLZ", schule.fPLZ);
    dazu("Ort", schule.fOrt.left(50));
    // "-" alone stands for a number the list does not give.
    dazu("Telefon", schule.fTelNr == QLatin1String("-") ? QString() : schule.fTelNr.left(20));
    dazu("Fax", schule.fFaxNr == QLatin1String("-") ? QString() : schule.fFaxNr.left(20));
    dazu("KurzBez", kurzBezKuerzen ? schule.fKurzBez.left(40) : schule.fKurzBez);
    // Only the name is put in front here, and its value follows in each attempt. With ID, SchulNr
    // and Ort the statement reads "(ID,SchulNr,Ort) values (?,?,?)".
    spalten.prepend(QStringLiteral("ID"));
    QStringList platzhalter(spalten.size(), QStringLiteral("?"));
    const QString sql = QStringLiteral("insert into K_Schule (%1) values (%2)")
                            .arg(spalten.join(QLatin1Char(',')), platzhalter.join(QLatin1Char(',')));

    // Two clients on one server can take the same next key: on a duplicate key, once more
    // with a fresh one.
    bool ok = false;
    for (int versuch = 0; versuch < 2 && !ok; ++versuch) {
        const qint64 id = NeueSchulID();
        if (id <= 0)
            break;
        // A copy, because the second attempt would otherwise carry two IDs and one value too many.
        QVariantList params = werte;
        params.prepend(id);
        ok = execute(sql, params);
        // Any other error would come back with a new key too, so it ends the loop at once.
        if (!ok && !executor()->LastError().isDuplicateKey())
            break;
    }
    if (!ok)
        util::MessageDialog(QStringLiteral("Die Schule %1 konnte nicht eingefügt werden: %2")
                                .arg(schule.fSchulNr, LastMessage()),
                            util::mtError, util::mbOK);
    return ok;
}
