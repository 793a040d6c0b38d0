/*
 * Puts a student's examination rows and the four commands on them onto one card page. The
 * constructor builds toolbar and grid, Einrichten binds the grid to its dataset and pick lists,
 * and Zeigen recomputes what depends on the current student. ZP10SeiteAnpassen writes the grid's
 * tag and the editing state; the engine commands read that tag back and refuse to run while it is
 * 0. Determining final grades and fixing oral examinations share ausfuehren, while the transfer to
 * the grade rows and the deletion work directly on the student's ZP10 object.
 */
#include "mainwindow/card/zp10seite.h"

#include <QAction>
#include <QApplication>
#include <QToolBar>
#include <QVBoxLayout>

#include "core/datamodule/dm1.h"
#include "core/db/connection.h"
#include "core/db/query.h"
#include "core/school/eigeneschule.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/card/pruefungsseiten.h"
#include "mainwindow/card/spaltenwahl.h"
#include "mainwindow/gruppen/pruefungsnoten.h"
#include "mainwindow/schuelerkartei.h"
#include "rules/pruefungsalgorithmus.h"
#include "students/dm2.h"
#include "students/schueler.h"
#include "students/schuelerzp10.h"
#include "ui/datagrid.h"
#include "ui/msgdialog.h"

namespace mainwindow {

TZP10Seite::TZP10Seite(QWidget *parent) : TKarteiSeitenInhalt(parent)
{
    setObjectName(QStringLiteral("pnlZP10"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    tbZP10 = new QToolBar(this);
    tbZP10->setObjectName(QStringLiteral("tbZP10"));
    tbZP10->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Takes the member pointer by reference, so each call fills the action member itself. The
    // connects further down need all four actions to exist already.
    const auto befehl = [this](QAction *&a, const char *name, const QString &text) {
        a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        tbZP10->addAction(a);
    };
    befehl(Act_ZP10_AbschlussnotenErmitteln, "Act_ZP10_AbschlussnotenErmitteln",
           QStringLiteral("Abschlussnoten ermitteln"));
    befehl(Act_ZP10_MuendlPruefungenFestlegen, "Act_ZP10_MuendlPruefungenFestlegen",
           QStringLiteral("Mündliche Prüfungen festlegen"));
    befehl(Act_ZP10_AbschlussNotenInLeistungsDaten, "Act_ZP10_AbschlussNotenInLeistungsDaten",
           QStringLiteral("Abschlussnoten in Leistungsdaten übertragen"));
    befehl(Act_ZP10_AlleFaecherLoeschen, "Act_ZP10_AlleFaecherLoeschen",
           QStringLiteral("Alle Fächer löschen"));
    lay->addWidget(tbZP10);
    grdZP10 = new DataGrid(this);
    grdZP10->setObjectName(QStringLiteral("grdZP10"));
    // Until the first ZP10SeiteAnpassen the tag stays 0, which makes ausfuehren return without
    // doing anything.
    grdZP10->setProperty("Tag", 0);
    PruefungsGitterEinrichten(grdZP10);
    lay->addWidget(grdZP10, 1);

    connect(Act_ZP10_AbschlussnotenErmitteln, &QAction::triggered, this,
            [this] { AbschlussnotenErmitteln(); });
    connect(Act_ZP10_MuendlPruefungenFestlegen, &QAction::triggered, this,
            [this] { MuendlPruefungenFestlegen(); });
    connect(Act_ZP10_AbschlussNotenInLeistungsDaten, &QAction::triggered, this,
            [this] { AbschlussNotenInLeistungsDaten(); });
    connect(Act_ZP10_AlleFaecherLoeschen, &QAction::triggered, this, [this] { AlleFaecherLoeschen(); });
}

void TZP10Seite::Einrichten(TSchuelerKartei &kartei)
{
    m_kartei = &kartei;
    grdZP10->setDataset(DM2 ? DM2->qrySchuelerZP10 : nullptr);
    grdZP10->setCheckBoxColumn(QStringLiteral("MdlPruefung"));
    grdZP10->setCheckBoxColumn(QStringLiteral("MdlPruefungFW"));
    listenFuellen();
    SpaltenWaehlen(grdZP10, {{QStringLiteral("Fach_ID"), QStringLiteral("Fach")},
                             {QStringLiteral("Fachlehrer_ID"), QStringLiteral("Lehrkraft")},
                             {QStringLiteral("Vornote"), QStringLiteral("Vornote")},
                             {QStringLiteral("NoteSchriftlich"), QStringLiteral("Note schriftl.")},
                             {QStringLiteral("MdlPruefung"), QStringLiteral("Mdl. Prüfung")},
                             {QStringLiteral("MdlPruefungFW"), QStringLiteral("Mdl. freiw.")},
                             {QStringLiteral("NoteMuendlich"), QStringLiteral("Note mündl.")},
                             {QStringLiteral("NoteAbschluss"), QStringLiteral("Abschlussnote")}});
}

// Fills the pick lists that turn the IDs stored in the subject and teacher columns into short
// names. Without a connection the grid's lists are left as they are.
void TZP10Seite::listenFuellen()
{
    db::Connection *c = DM1 ? DM1->connection() : nullptr;
    if (!c)
        return;
    // Pairs column 0 (the key) with column 1 (the text) of each row. A failed select yields an
    // empty list, not an error.
    const auto liste = [c](const QString &sql) {
        DataGrid::ValueList l;
        db::ResultSet rs;
        if (c->select(sql, rs))
            for (const QVariantList &r : rs.rows)
                l.append({r.value(0).toString(), r.value(1).toString()});
        return l;
    };
    grdZP10->setValueList(QStringLiteral("Fach_ID"),
                          liste(QStringLiteral("select ID, FachKrz from EigeneSchule_Faecher order by ID")));
    grdZP10->setValueList(QStringLiteral("Fachlehrer_ID"),
                          liste(QStringLiteral("select ID, Kuerzel from K_Lehrer order by ID")));
}

void TZP10Seite::Zeigen()
{
    ZP10SeiteAnpassen();
}

int TZP10Seite::Tag() const
{
    return grdZP10->property("Tag").toInt();
}

void TZP10Seite::ZP10SeiteAnpassen()
{
    // set for every student shown, so a student without the examination never keeps the commands
    const int tag = gruppen::ZP10PruefungsJahrgang(EigeneSchuleObj ? EigeneSchuleObj->SF() : sfG,
                                                   PruefungsSchuelerFeld("ASDJahrgang").toString());
    // The tag must be stored before anything asks Tag(). With tag 0 the two engine commands
    // disappear, while the transfer and delete commands stay visible and depend on the editing
    // right alone.
    grdZP10->setProperty("Tag", tag);
    PruefungsNotenSetzen(grdZP10, {"Vornote", "NoteSchriftlich", "NoteMuendlich", "NoteAbschluss"});
    Act_ZP10_AbschlussnotenErmitteln->setVisible(tag != 0);
    Act_ZP10_MuendlPruefungenFestlegen->setVisible(tag != 0);
    // Asked silently, because this runs each time the page is shown; the message belongs to the
    // moment a command is used.
    const bool bearbeitbar = darfAendern(false);
    grdZP10->setReadOnly(!bearbeitbar);
    for (QAction *a : {Act_ZP10_AbschlussnotenErmitteln, Act_ZP10_MuendlPruefungenFestlegen,
                       Act_ZP10_AbschlussNotenInLeistungsDaten, Act_ZP10_AlleFaecherLoeschen})
        a->setEnabled(bearbeitbar && !m_laeuft);
}

// Null when no student is loaded; the commands test for this before they use the result.
TSchuelerZP10 *TZP10Seite::zp10() const
{
    return AktSchueler ? TSchueler::Als<TSchuelerZP10>(AktSchueler->ZP10) : nullptr;
}

// Also false before Einrichten has supplied the card, since the rule is evaluated on the card's
// environment. With melden set, a refusal is shown to the user.
bool TZP10Seite::darfAendern(bool melden) const
{
    const bool ja = m_kartei && PruefungsNotenAenderbar(m_kartei->Umgebung());
    if (!ja && melden)
        ui::MessageDialog(KeineBerechtigung(), ui::mtError, ui::mbOK);
    return ja;
}

// Common path of the engine commands: 'A' determines the final grades, 'M' fixes the oral
// examinations. Both modes pass the same tests and differ in the question about oral grades and in
// what the engine is told.
void TZP10Seite::ausfuehren(QChar modus)
{
    // Taken before all tests, so that a call arriving during a run finds the guard occupied and
    // leaves at the check below.
    TPruefungsLauf lauf(m_laeuft);
    TSchuelerZP10 *z = zp10();
    db::Connection *c = DM1 ? DM1->connection() : nullptr;
    const qint64 id = PruefungsSchuelerFeld("ID").toLongLong();
    // darfAendern(true) stands last on purpose: through short-circuiting, its message appears only
    // when nothing else already prevents the run.
    if (!lauf.frei() || !z || !c || id <= 0 || !EigeneSchuleObj || Tag() == 0 || !darfAendern(true))
        return;
    rules::TPruefungsAlgorithmus *algo = rules::PruefungsAlgorithmusErzeugen(
        EigeneSchuleObj->SchulformKrz(), EigeneSchuleObj->SchulformNr(), EigeneSchuleObj->AktAbschnittID(), c,
        EigeneSchuleObj->AnzahlAbschnitte(), EigeneSchuleObj->DauerUnterrichtseinheit());
    if (!algo) {
        ui::MessageDialog(QStringLiteral("Für diese Schulform ist kein Prüfungsalgorithmus vorhanden."),
                          ui::mtError, ui::mbOK);
        return;
    }
    if (!z->ZustandPruefen())
        return;
    const QString ids = QString::number(id);
    // Only mode 'M' asks, and only if the engine reports that oral grades would be lost. Any
    // answer but Yes, closing the dialog included, ends here with nothing written.
    if (modus == QLatin1Char('M') && algo->MuendlicheNotenWuerdenGeloescht(ids) &&
        ui::MessageDialog(QStringLiteral("Bereits eingetragene mündliche Noten werden gelöscht. Trotzdem "
                                         "fortfahren?"),
                          ui::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    // Called while the run guard is held, so the commands are disabled for the duration of the
    // run; the callers enable them again afterwards.
    ZP10SeiteAnpassen();
    // Override cursors are stacked, so this call needs exactly one restore. Do not add a return
    // between the two.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QString ergebnis;
    algo->AusfuehrenZP10(true, ids, ergebnis, modus);
    QApplication::restoreOverrideCursor();
    // The engine works on the connection, not on the grid's dataset, so the rows are read again
    // before the result is reported.
    z->RefreshDatenQuelle();
    if (!ergebnis.isEmpty())
        ui::MessageDialog(ergebnis, ui::mtInformation, ui::mbOK);
}

void TZP10Seite::AbschlussnotenErmitteln()
{
    ausfuehren(QLatin1Char('A'));
    // ausfuehren has released its guard by now. Without this second call the commands would stay
    // disabled after a run.
    ZP10SeiteAnpassen();
}

void TZP10Seite::MuendlPruefungenFestlegen()
{
    ausfuehren(QLatin1Char('M'));
    ZP10SeiteAnpassen();
}

void TZP10Seite::AbschlussNotenInLeistungsDaten()
{
    // Runs without the engine and without the run guard, so it makes its own tests for student and
    // ID.
    TSchuelerZP10 *z = zp10();
    const qint64 id = PruefungsSchuelerFeld("ID").toLongLong();
    if (!z || id <= 0)
        return;
    if (ui::MessageDialog(QStringLiteral("Die vorhandenen Noten im aktuellen Lernabschnitt werden durch die "
                                         "Abschlussnoten überschrieben"),
                          ui::mtInformation, ui::mbOKCancel) != ui::mrOk)
        return;
    // Right and record state are tested after the dialog, immediately before writing, because
    // either may change while the question is open.
    if (!darfAendern(true) || !z->ZustandPruefen())
        return;
    // If the transfer fails, the grade rows are not reloaded.
    if (!z->InLeistungsdatenUebernehmen(id))
        return;
    // the grade rows are shown again when they are open; a failure there changes nothing stored
    if (AktSchueler && AktSchueler->Leistungen && AktSchueler->Leistungen->Datenquelle() &&
        AktSchueler->Leistungen->Datenquelle()->isActive())
        AktSchueler->Leistungen->RefreshDatenQuelle();
}

void TZP10Seite::AlleFaecherLoeschen()
{
    TSchuelerZP10 *z = zp10();
    const qint64 id = PruefungsSchuelerFeld("ID").toLongLong();
    if (!z || id <= 0)
        return;
    if (ui::MessageDialog(QStringLiteral("Alle Fächer löschen?"), ui::mtConfirmation, ui::mbYesNo) !=
        ui::mrYes)
        return;
    // The right is tested after the confirmation, so the answer alone never leads to a deletion.
    if (!darfAendern(true))
        return;
    z->AllesLoeschen(id);
    z->RefreshDatenQuelle();
}

} // namespace mainwindow

TESSIL_KARTEI_SEITE("tsZP10", 0, mainwindow::TZP10Seite);
