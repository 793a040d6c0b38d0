/*
 * Runs a term change by hand: the selected students are fetched into a raster, corrected in the
 * grid and then written together with the school's own term. The form owns the raster but only
 * refers to the engine, which must live as long as the form works with it. The constructor sets
 * texts, defaults and the raster's callbacks; FormShow fetches the students and arranges the
 * columns; btnWechselClick copies the input fields into the raster's options and starts the run.
 * What happens to the surrounding window is left to two optional callbacks, abschnittGewechselt
 * and schliessen.
 */
#include "groups/dialoge/abschnittswechselinteraktiv.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/db/connection.h"
#include "core/db/memtable.h"
#include "core/rest/dmrest.h"
#include "core/school/eigeneschule.h"
#include "core/util/germanformat.h"
#include "core/util/messagedialog.h"
#include "groups/abschnittswechselassistent.h"
#include "groups/dialoge/abschnittswechselgrid.h"
#include "masterdata/versetzer.h"
#include "students/schueler.h"
#include "ui/msgdialog.h"

namespace groups {

namespace {

QLineEdit *iwNurLesen(QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setReadOnly(true);
    return e;
}

QDate iwDatum(QLineEdit *e)
{
    return util::GermanDate(e->text());
}

// "-A-B-" holds "-A-": the list columns carry their entries between hyphens.
bool iwEnthaelt(const QString &liste, const QString &eintrag)
{
    // The hyphens on both sides keep an entry from matching inside a longer one: "0" is not found
    // in "-10-". An empty entry searches for "--" and so does not match a list like "-05-06-".
    return liste.contains(QLatin1Char('-') + eintrag + QLatin1Char('-'));
}

} // namespace

// Scans the loaded catalogue and keeps the table's order. For the branch "A01" and the grade level
// "11" a row with "-A01-B01-" and "-11-12-" is offered, one with "-A01-" and "-12-13-" is not.
DataGrid::ValueList PruefungsordnungenFuer(const QString &sgl, const QString &asdJahrgangNeu,
                                           const QString &schulformKrz)
{
    DataGrid::ValueList liste;
    if (sgl.isEmpty() || !rest::DM_REST || !rest::DM_REST->mtblPruefOrdnungen ||
        !rest::DM_REST->mtblPruefOrdnungen->isActive())
        return liste;
    db::MemTable *t = rest::DM_REST->mtblPruefOrdnungen;
    const int sf = t->fieldIndex(QStringLiteral("PO_Schulform")),
              krz = t->fieldIndex(QStringLiteral("PO_Krz")), name = t->fieldIndex(QStringLiteral("PO_Name")),
              sg = t->fieldIndex(QStringLiteral("PO_SGL")),
              jg = t->fieldIndex(QStringLiteral("PO_Jahrgaenge"));
    for (int i = 0; i < t->recordCount(); ++i) {
        // The school form is compared only for the branch "***"; for other branches PO_SGL and
        // PO_Jahrgaenge decide alone.
        if (sgl == QLatin1String("***") && t->rowValue(i, sf).toString().trimmed() != schulformKrz)
            continue;
        if (!iwEnthaelt(t->rowValue(i, sg).toString(), sgl) ||
            !iwEnthaelt(t->rowValue(i, jg).toString(), asdJahrgangNeu))
            continue;
        liste << qMakePair(t->rowValue(i, krz).toString(), t->rowValue(i, name).toString());
    }
    return liste;
}

TFrm_AbschnittsWechsel::TFrm_AbschnittsWechsel(TTessilVersetzer &engine, QWidget *parent)
    : QWidget(parent), m_raster(std::make_unique<TAbschnittswechselRaster>(engine, TRasterModus::Interaktiv)),
      m_engine(engine)
{
    setObjectName(QStringLiteral("Frm_AbschnittsWechsel"));
    auto *haupt = new QVBoxLayout(this);
    auto *oben = new QHBoxLayout;
    auto *gNeu = new QGroupBox(QStringLiteral("Angaben zu neuem Schuljahr und Abschnitt"), this);
    auto *ln = new QGridLayout(gNeu);
    chbxFaecherKopieren =
        new QCheckBox(QStringLiteral("Fächer ohne Kurseintrag aus altem Abschnitt übernehmen"), gNeu);
    chbxKurseKopieren =
        new QCheckBox(QStringLiteral("Fächer mit Kurseintrag aus altem Abschnitt übernehmen"), gNeu);
    chbxKursartNichtUebernehmen = new QCheckBox(
        QStringLiteral("Kursangaben nicht übernehmen, wenn Kursart aufgrund von Zuweisung wechselt"), gNeu);
    // Hidden and unchecked: the bulk edit never takes data from a chosen class here.
    chbxBenutzeKlassenDaten =
        new QCheckBox(QStringLiteral("Angaben zu Gliederung und Jahrgang aus Folgeklasse übernehmen"), gNeu);
    chbxBenutzeKlassenDaten->setChecked(false);
    chbxBenutzeKlassenDaten->hide();
    // Year and term are read-only because they are derived from the engine's current term below;
    // only the dates can be entered.
    edJahrNeu = iwNurLesen(gNeu);
    edAbschnittNeu = iwNurLesen(gNeu);
    edNeuerAbschnittVon = new QLineEdit(gNeu);
    edNeuerAbschnittBis = new QLineEdit(gNeu);
    ln->addWidget(new QLabel(QStringLiteral("Jahr"), gNeu), 0, 0);
    ln->addWidget(edJahrNeu, 0, 1);
    ln->addWidget(
        new QLabel(EigeneSchuleObj ? EigeneSchuleObj->AbschnittBez() : QStringLiteral("Abschnitt"), gNeu), 0,
        2);
    ln->addWidget(edAbschnittNeu, 0, 3);
    ln->addWidget(new QLabel(QStringLiteral("Beginn"), gNeu), 1, 0);
    ln->addWidget(edNeuerAbschnittVon, 1, 1);
    ln->addWidget(new QLabel(QStringLiteral("Ende"), gNeu), 1, 2);
    ln->addWidget(edNeuerAbschnittBis, 1, 3);
    ln->addWidget(chbxFaecherKopieren, 2, 0, 1, 4);
    ln->addWidget(chbxKurseKopieren, 3, 0, 1, 4);
    ln->addWidget(chbxKursartNichtUebernehmen, 4, 0, 1, 4);
    auto *gAlt = new QGroupBox(QStringLiteral("Angaben zu altem Schuljahr und Abschnitt"), this);
    auto *la = new QGridLayout(gAlt);
    edJahrAlt = iwNurLesen(gAlt);
    edAbschnittAlt = iwNurLesen(gAlt);
    edEntlassdatum = new QLineEdit(gAlt);
    la->addWidget(new QLabel(QStringLiteral("Jahr"), gAlt), 0, 0);
    la->addWidget(edJahrAlt, 0, 1);
    la->addWidget(
        new QLabel(EigeneSchuleObj ? EigeneSchuleObj->AbschnittBez() : QStringLiteral("Abschnitt"), gAlt), 1,
        0);
    la->addWidget(edAbschnittAlt, 1, 1);
    la->addWidget(new QLabel(QStringLiteral("Entlassdatum (bei Abschluss)"), gAlt), 2, 0);
    la->addWidget(edEntlassdatum, 2, 1);
    oben->addWidget(gNeu, 2);
    oben->addWidget(gAlt, 1);
    haupt->addLayout(oben);
    btnHolen = new QPushButton(QStringLiteral("Schülerdaten holen"), this);
    btnHolen->hide();
    lblHinweis =
        new QLabel(QStringLiteral("Um mehrere Datensätze zu bearbeiten, markieren Sie diese. Anschließend "
                                  "können Sie über die rechte Maustaste das Bearbeitungsmenü aufrufen."),
                   this);
    lblHinweis->setWordWrap(true);
    haupt->addWidget(lblHinweis);
    Grid = new TAbschnittswechselGrid(*m_raster, this);
    haupt->addWidget(Grid, 1);
    auto *unten = new QHBoxLayout;
    unten->addStretch(1);
    btnWechsel = new QPushButton(QStringLiteral("Wechsel durchführen"), this);
    btnWechsel->setObjectName(QStringLiteral("btnWechsel"));
    // Stays off until FormShow has filled the raster or the raster reports a change by the user.
    btnWechsel->setEnabled(false);
    btnAbbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    unten->addWidget(btnWechsel);
    unten->addSpacing(10);
    unten->addWidget(btnAbbrechen);
    unten->addSpacing(10);
    haupt->addLayout(unten);
    connect(btnWechsel, &QPushButton::clicked, this, [this] { btnWechselClick(); });
    connect(btnAbbrechen, &QPushButton::clicked, this, &TFrm_AbschnittsWechsel::btnAbbrechenClick);
    connect(btnHolen, &QPushButton::clicked, this, [this] { FormShow(); });
    m_raster->benutzerGeaendert = [this] { btnWechsel->setEnabled(true); };
    m_raster->fortschritt = &AbschnittswechselFortschritt;
    // Without a current student object the check is skipped and the run goes on.
    m_raster->schulpflichtPruefen = [](bool fuerAbgaenger, const QString &ids) {
        if (AktSchueler)
            AktSchueler->SchulpflichtPruefen(fuerAbgaenger, ids, true);
    };

    // Texts of the two groups.
    const int jahr = engine.SchuljahrAktuell(), abschnitt = engine.AbschnittAktuell();
    // With AnzJGS_Jahr 2 the year moves on only out of term 2, otherwise as soon as the raster
    // sees a school-year change. From year 2023, term 2, such a change leads to 2024; with
    // AnzJGS_Jahr 2 and term 1 the year stays 2023. FormShow later compares the two texts set from
    // this.
    const bool naechstes =
        m_raster->SchuljahreswechselNachSchule() && (engine.AnzJGS_Jahr() != 2 || abschnitt == 2);
    edJahrAlt->setText(TAbschnittswechselAssistent::JahrText(jahr));
    edJahrNeu->setText(TAbschnittswechselAssistent::JahrText(naechstes ? jahr + 1 : jahr));
    const QString bez1 = EigeneSchuleObj ? EigeneSchuleObj->BezAbschnitt1() : QStringLiteral("1. Halbjahr");
    const QString bez2 = EigeneSchuleObj ? EigeneSchuleObj->BezAbschnitt2() : QStringLiteral("2. Halbjahr");
    edAbschnittAlt->setText(abschnitt == 1 ? bez1 : bez2);
    edAbschnittNeu->setText(abschnitt == 1 ? bez2 : bez1);
    // Copy options: with one grade level a year unchecked in the last term, else checked.
    const bool kopieren = engine.AnzJGS_Jahr() != 2 && !m_raster->SchuljahreswechselNachSchule();
    chbxFaecherKopieren->setChecked(kopieren);
    chbxKurseKopieren->setChecked(kopieren);
    chbxKursartNichtUebernehmen->setVisible(m_raster->KursartOptionMoeglich());

    // Title buttons copy the first selected row's value into the other selected rows.
    connect(Grid->Grid()->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int spalte) {
        // A column without a field yields null and its click is ignored; TitelKlick decides which
        // of the fields may be copied.
        if (db::Field *f = Grid->Grid()->fieldForColumn(spalte))
            TitelKlick(f->fieldName());
    });
    // The regulations of the row's branch and new grade level.
    Grid->Grid()->OnOpenDropDown = [this](int zeile, int spalte, DataGrid::ValueList &werte) {
        db::Field *f = Grid->Grid()->fieldForColumn(spalte);
        // Other columns keep the value list that SpaltenEinrichten gave them.
        if (!f || f->fieldName() != QLatin1String("PruefOrdnung"))
            return;
        db::MemTable &r = m_raster->Raster();
        // The filter combines the row's current branch SGL, not SGL_neu, with the new grade level.
        const QString sgl = r.rowValue(zeile, r.fieldIndex(QStringLiteral("SGL"))).toString().trimmed();
        if (sgl.isEmpty()) {
            ui::MessageDialog(QStringLiteral("Keine Schulgliederung definiert"), ui::mtError, ui::mbOK);
            // Emptied after the message, so that the full list is not offered for a row without a
            // branch.
            werte.clear();
            return;
        }
        const DataGrid::ValueList gefiltert = PruefungsordnungenFuer(
            sgl, r.rowValue(zeile, r.fieldIndex(QStringLiteral("ASDJahrgangNeu"))).toString().trimmed(),
            EigeneSchuleObj ? EigeneSchuleObj->SchulformKrz() : m_engine.Schulform());
        if (!gefiltert.isEmpty())
            werte = gefiltert; // a filter that finds nothing leaves the list unfiltered
    };
}

TFrm_AbschnittsWechsel::~TFrm_AbschnittsWechsel() = default;

// Replaces the default the constructor chose for both copy options; the option about the course
// kind is not touched.
void TFrm_AbschnittsWechsel::setMitFaechern(bool mit)
{
    chbxFaecherKopieren->setChecked(mit);
    chbxKurseKopieren->setChecked(mit);
}

void TFrm_AbschnittsWechsel::setDatumVon(const QDate &d)
{
    // Written as day, month and year, for example 01.08.2024, the form in which btnWechselClick
    // reads the field back as a German date. An invalid date empties the field.
    edNeuerAbschnittVon->setText(
        d.isValid() ? QLocale(QLocale::German).toString(d, QStringLiteral("dd.MM.yyyy")) : QString());
}

void TFrm_AbschnittsWechsel::setDatumBis(const QDate &d)
{
    edNeuerAbschnittBis->setText(
        d.isValid() ? QLocale(QLocale::German).toString(d, QStringLiteral("dd.MM.yyyy")) : QString());
}

// The selection has to reach the raster before the fetch, and FJahrNeu is read only after it,
// because popup, hint and columns depend on that result.
void TFrm_AbschnittsWechsel::FormShow()
{
    m_raster->Auswahl = Auswahl;
    m_raster->SchuelerdatenHolen();
    fJahrNeu = m_raster->FJahrNeu;
    lblHinweis->setVisible(fJahrNeu);
    Grid->PopupAktiv(fJahrNeu);
    // The mark column also appears when the raster reports no new school year but the two year
    // texts differ.
    const bool mitVermerk = fJahrNeu || edJahrAlt->text() != edJahrNeu->text();
    Grid->SpaltenEinrichten(mitVermerk);
    btnWechsel->setEnabled(true);
}

void TFrm_AbschnittsWechsel::FormActivate()
{
    if (!FGesamteSchule)
        return;
    // Cleared before filling, so that one set flag causes one fill and later activations leave the
    // grid and its edits alone.
    FGesamteSchule = false;
    FAutoWechsel = true;
    FormShow();
}

void TFrm_AbschnittsWechsel::TitelKlick(const QString &feld)
{
    static const QStringList spalten{QStringLiteral("VersetzungKrz"), QStringLiteral("SGL_neu"),
                                     QStringLiteral("PruefOrdnung"), QStringLiteral("Foerderschwerpunkt_ID"),
                                     QStringLiteral("OrgFormKrz")};
    // The rows arrive sorted, so the source is the topmost selected row and not the one clicked
    // first: selecting 7, 3 and 5 passes 3, 5, 7. With fewer than two rows there is no target to
    // copy to.
    const QList<int> zeilen = Grid->AusgewaehlteZeilen();
    if (!spalten.contains(feld) || zeilen.size() < 2)
        return;
    m_raster->SpalteKopieren(feld, zeilen);
    Grid->Grid()->clearSelection();
}

// Returns true only when the change has been written. The button goes off first and comes back on
// after a failure; after a success it stays off until the grid is filled or edited again.
bool TFrm_AbschnittsWechsel::btnWechselClick()
{
    btnWechsel->setEnabled(false);
    // A reference, so each assignment below goes straight into the raster's options; they must all
    // be set before the run starts.
    TRasterOptionen &o = m_raster->Optionen;
    o.FaecherKopieren = chbxFaecherKopieren->isChecked();
    o.KurseKopieren = chbxKurseKopieren->isChecked();
    // A hidden box counts as unchecked whatever its state. isVisible also depends on the parent
    // widgets, so the option takes effect only while the form itself is shown.
    o.KursartNichtUebernehmen =
        chbxKursartNichtUebernehmen->isVisible() && chbxKursartNichtUebernehmen->isChecked();
    o.BenutzeKlassenDaten = false;
    o.NeuerAbschnittVon = iwDatum(edNeuerAbschnittVon);
    o.NeuerAbschnittBis = iwDatum(edNeuerAbschnittBis);
    o.Entlassdatum = iwDatum(edEntlassdatum);
    // Asked by the raster when its consistency check finds something: the lines are listed first,
    // then the user decides. Any answer other than yes returns false.
    m_raster->trotzInkonsistenzFortfahren = [](const QStringList &zeilen) {
        util::ShowMessageList(zeilen, QStringLiteral("Konsistenzprüfung Versetzung"));
        return ui::MessageDialog(QStringLiteral("Trotz der Inkonsistenzen fortfahren"), ui::mtConfirmation,
                                 ui::mbYesNo) == ui::mrYes;
    };
    // The school moves with the students, in the same transaction.
    const int ziel = m_engine.SJA_ID_Neu();
    db::Connection *c = m_engine.Connection();
    // The callback reports failure by returning false and leaves the database's message in fehler.
    // It has to use the engine's connection, as the update could not belong to the same
    // transaction on another one.
    const bool ok = m_raster->AbschnittswechselDurchfuehren(true, [c, ziel](QString &fehler) {
        if (c->execute(QStringLiteral("update EigeneSchule set Schuljahresabschnitts_ID=?"), {ziel}))
            return true;
        fehler = QStringLiteral("Fehler beim Abschnittswechsel: %1").arg(c->lastErrorText());
        return false;
    });
    // Shown before the result is examined, so that collected lines appear after a successful run
    // as well as after a failed one.
    if (!m_raster->Fehlerzeilen().isEmpty())
        util::ShowMessageList(m_raster->Fehlerzeilen(), QStringLiteral("Fehler beim Abschnittswechsel"));
    // On failure the form stays open with the entries as they are, the school data is not read
    // again and neither callback runs.
    if (!ok) {
        btnWechsel->setEnabled(true);
        return false;
    }
    // The school object is refreshed before abschnittGewechselt is called, so that the window's
    // reload already finds the new term in it.
    if (EigeneSchuleObj)
        EigeneSchuleObj->Lese_Daten(true);
    ui::MessageDialog(QStringLiteral("Abschnittswechsel durchgeführt"), ui::mtInformation, ui::mbOK);
    if (abschnittGewechselt)
        abschnittGewechselt();
    // Comes last because the callback may take the form off the screen; no member is used after
    // it.
    if (schliessen)
        schliessen();
    return true;
}

// Only leaves the form; nothing is written here, so edits in the grid remain in the raster and do
// not reach the database.
void TFrm_AbschnittsWechsel::btnAbbrechenClick()
{
    if (schliessen)
        schliessen();
}

} // namespace groups
