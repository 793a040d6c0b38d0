/*
 * Runs two card pages: the list of schools a student has attended, with its actions, and a small
 * page with a resubmission button. Einrichten receives the card, and on the school page also ties
 * the grid to the student's list; Zeigen then sets the buttons from the student's presence, the
 * rights and the dialogs registered. Clicks lead to methods that test their conditions again,
 * since the button state may be out of date. Changes to the list go through functions in
 * personaldaten or the query, and both pages share SchuelerInWiedervorlage.
 */
#include "mainwindow/card/schulbesuchseite.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/datamodule/dm1.h"
#include "core/db/datasetmodel.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/school/eigeneschule.h"
#include "core/util/messagedialog.h"
#include "mainwindow/card/karteinavigator.h"
#include "mainwindow/schuelerkartei.h"
#include "mainwindow/startprozesse.h"
#include "students/schueler.h"
#include "students/schuelerabhaengigedaten.h"
#include "students/schuelerpersonaldaten.h"
#include "ui/datagrid.h"

namespace mainwindow {

namespace {

// The list belongs to the current student object; null while there is no student object or it has
// no list.
db::Query *abgaenge()
{
    return AktSchueler && AktSchueler->ABGaenge ? AktSchueler->ABGaenge->Datenquelle() : nullptr;
}

// Needs both an actual row in the student query and the student object, because the actions below
// read from one or the other.
bool schuelerDa()
{
    return DM1 && DM1->qrySchueler->isActive() && !DM1->qrySchueler->isEmpty() && AktSchueler;
}

} // namespace

// Builds the widgets and connections only. The grid starts read-only and has no data until
// Einrichten, and the rights take effect in Zeigen.
TSchulbesuchSeite::TSchulbesuchSeite(QWidget *parent) : TKarteiSeitenInhalt(parent)
{
    setObjectName(QStringLiteral("pnlSchulbesuch"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    auto *leiste = new QHBoxLayout;
    btnLSInAbgangsliste = new QPushButton(QStringLiteral("→ Zuletzt besuchte Schule in die Liste"), this);
    btnLSInAbgangsliste->setObjectName(QStringLiteral("btnLSInAbgangsliste"));
    btnInAbgangsliste = new QPushButton(QStringLiteral("↓ Entlassung in die Liste"), this);
    btnInAbgangsliste->setObjectName(QStringLiteral("btnInAbgangsliste"));
    btnAbschlussLoeschen = new QPushButton(QStringLiteral("Eintrag löschen"), this);
    btnAbschlussLoeschen->setObjectName(QStringLiteral("btnAbschlussLoeschen"));
    btnAbschlussDetails = new QPushButton(QStringLiteral("Details zeigen/ändern"), this);
    btnAbschlussDetails->setObjectName(QStringLiteral("btnAbschlussDetails"));
    btnAbschlussDetails->hide(); // the details dialog comes with a later module
    btnInWiedervorlage = new QPushButton(QStringLiteral("Wiedervorlage"), this);
    btnInWiedervorlage->setObjectName(QStringLiteral("btnInWiedervorlage"));
    btnInWiedervorlage->setToolTip(QStringLiteral("Eintrag in Wiedervorlage hinzufügen"));
    for (QPushButton *b : {btnLSInAbgangsliste, btnInAbgangsliste, btnAbschlussDetails, btnAbschlussLoeschen})
        leiste->addWidget(b);
    leiste->addStretch(1);

    gbAlleSchulen = new QGroupBox(QStringLiteral("Alle bisher besuchten Schulen"), this);
    gbAlleSchulen->setObjectName(QStringLiteral("gbAlleSchulen"));
    auto *alleLay = new QVBoxLayout(gbAlleSchulen);
    alleLay->addLayout(leiste);
    grdABGaenge = new DataGrid(gbAlleSchulen);
    grdABGaenge->setObjectName(QStringLiteral("grdABGaenge"));
    grdABGaenge->setReadOnly(true);
    navAlleSchulen = new TKarteiNavigator("navAlleSchulen", grdABGaenge, gbAlleSchulen);
    alleLay->addWidget(navAlleSchulen);
    alleLay->addWidget(grdABGaenge, 1);
    // the list's pop-up holds the two entries of the buttons above it
    pumAbschluesse = new QMenu(grdABGaenge);
    pumAbschluesse->setObjectName(QStringLiteral("pumAbschluesse"));
    pmnuAbschlWeg = pumAbschluesse->addAction(QStringLiteral("Eintrag löschen"));
    pmnuAbschlWeg->setObjectName(QStringLiteral("pmnuAbschlWeg"));
    pmnuAbschlDetails = pumAbschluesse->addAction(QStringLiteral("Details zeigen/ändern"));
    pmnuAbschlDetails->setObjectName(QStringLiteral("pmnuAbschlDetails"));
    grdABGaenge->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in viewport coordinates, as usual for scroll areas, so it is the
    // viewport that maps it to the screen.
    connect(grdABGaenge, &QWidget::customContextMenuRequested, pumAbschluesse,
            [this](const QPoint &p) { pumAbschluesse->popup(grdABGaenge->viewport()->mapToGlobal(p)); });
    connect(pmnuAbschlWeg, &QAction::triggered, this, [this] { EintragLoeschen(); });
    connect(pmnuAbschlDetails, &QAction::triggered, this, [this] { AbschlussDetailsZeigen(); });
    lay->addWidget(gbAlleSchulen, 1);

    gbWechselIntern = new QGroupBox(QStringLiteral("Wechsel innerhalb der eigenen Schule"), this);
    gbWechselIntern->setObjectName(QStringLiteral("gbWechselIntern"));
    auto *wechselLay = new QHBoxLayout(gbWechselIntern);
    btnZSEigene = new QPushButton(QStringLiteral("Wechsel innerhalb der eigenen Schule"), gbWechselIntern);
    btnZSEigene->setObjectName(QStringLiteral("btnZSEigene"));
    wechselLay->addWidget(btnZSEigene);
    wechselLay->addStretch(1);
    // beside the list, since right 22 alone files a resubmission but does not see the list
    // shown by the layout rules; it has no effect
    btnZuruecksTellungGS = new QPushButton(QStringLiteral("Zurückstsellung durchführen"), this);
    btnZuruecksTellungGS->setObjectName(QStringLiteral("btnZuruecksTellungGS"));
    btnZuruecksTellungGS->hide();
    auto *unten = new QHBoxLayout;
    unten->addWidget(btnZuruecksTellungGS);
    unten->addWidget(gbWechselIntern, 1);
    unten->addWidget(btnInWiedervorlage);
    lay->addLayout(unten);
    connect(btnLSInAbgangsliste, &QPushButton::clicked, this, [this] { LetzteSchuleUebernehmen(); });
    // The question is asked here and not in EntlassungUebernehmen, so a direct call of that method
    // acts without asking.
    connect(btnInAbgangsliste, &QPushButton::clicked, this, [this] {
        if (util::MessageDialog(personaldaten::kEntlassungFrage, util::mtConfirmation, util::mbOKCancel) ==
            util::mrOk)
            EntlassungUebernehmen();
    });
    connect(btnAbschlussLoeschen, &QPushButton::clicked, this, [this] { EintragLoeschen(); });
    connect(btnAbschlussDetails, &QPushButton::clicked, this, [this] { AbschlussDetailsZeigen(); });
    // A double click cannot be hidden like the button, so it checks for itself that the details
    // dialog is registered.
    connect(grdABGaenge, &QAbstractItemView::doubleClicked, this, [this] {
        if (StartDialogRegistriert(QString::fromLatin1(DlgAbgangDetails)))
            AbschlussDetailsZeigen();
    });
    connect(btnZSEigene, &QPushButton::clicked, this, [this] { WechselInnerhalbSchule(); });
    connect(btnInWiedervorlage, &QPushButton::clicked, this, [this] { InWiedervorlage(); });
}

// Nothing is allowed before Einrichten has stored the card.
bool TSchulbesuchSeite::darf(int recht) const
{
    if (!m_kartei)
        return false;
    const TKarteiUmgebung &u = m_kartei->Umgebung();
    return u.Erlaubt(recht);
}

void TSchulbesuchSeite::Einrichten(TSchuelerKartei &kartei)
{
    m_kartei = &kartei;
    db::Query *q = abgaenge();
    // The same list needs no second set-up, which would also connect the column handler to the
    // model once more.
    if (q == grdABGaenge->dataset())
        return;
    grdABGaenge->setDataset(q);
    const QList<QPair<QString, QString>> spalten{
        {QStringLiteral("AbgangsSchule"), QStringLiteral("Schule")},
        {QStringLiteral("AbgangsSchulform"), QStringLiteral("Schulform")},
        {QStringLiteral("LSJahrgang"), QStringLiteral("Jahrgang")},
        {QStringLiteral("LSSchulEntlassDatum"), QStringLiteral("Entlassung")},
        {QStringLiteral("AbgangsBeschreibung"), QStringLiteral("Abschluss")}};
    for (const auto &[feld, titel] : spalten)
        grdABGaenge->setColumnTitle(feld, titel);
    // Hides all columns first and then brings back the wanted ones in the order of spalten. It
    // holds its own copy of that list because it runs again long after Einrichten has returned.
    const auto anwenden = [this, spalten] {
        db::DatasetModel *m = grdABGaenge->datasetModel();
        if (!m)
            return;
        for (int c = 0; c < m->columnCount(); ++c)
            grdABGaenge->setColumnHidden(c, true);
        // Counts only columns that exist: if LSJahrgang were missing, LSSchulEntlassDatum would
        // take position 2 instead of 3, leaving no gap.
        int ziel = 0;
        for (const auto &[feld, titel] : spalten) {
            const int c = m->columnForField(feld);
            if (c < 0)
                continue;
            grdABGaenge->setColumnHidden(c, false);
            // moveSection expects visual positions, while c is the model's column, so c is
            // translated first; earlier moves may already have shifted it.
            grdABGaenge->horizontalHeader()->moveSection(grdABGaenge->horizontalHeader()->visualIndex(c),
                                                         ziel++);
        }
    };
    // A model reset can bring other columns, so the choice and order are applied again after it.
    // The grid as context ends the connection when it is destroyed.
    if (db::DatasetModel *m = grdABGaenge->datasetModel())
        connect(m, &QAbstractItemModel::modelReset, grdABGaenge, anwenden);
    // The first pass is made by hand, as the columns may already be there without a further reset.
    anwenden();
    navAlleSchulen->Binden(kartei);
}

// Sets states only and can be called repeatedly, for instance after a change of student or rights.
void TSchulbesuchSeite::Zeigen()
{
    // Right 12 is the basis for changing the list; typing into rows needs right 11 on top of it.
    const bool schreibbar = schuelerDa() && darf(12);
    btnLSInAbgangsliste->setEnabled(schreibbar);
    btnInAbgangsliste->setEnabled(schreibbar);
    btnAbschlussLoeschen->setEnabled(schreibbar);
    pmnuAbschlWeg->setEnabled(schreibbar);
    // rows are typed into the list as the school-career rights allow (rights 11 and 12)
    const bool laufbahn = schreibbar && darf(11);
    grdABGaenge->setReadOnly(!laufbahn);
    // Deleting is not among the operations granted; it goes through EintragLoeschen, which asks
    // first.
    grdABGaenge->setAllowedOperations(laufbahn ? DataGrid::AllowInsert | DataGrid::AllowUpdate |
                                                     DataGrid::AllowAppend
                                               : 0);
    // Only the student's presence counts here; the rights are tested at the click in
    // SchuelerInWiedervorlage.
    btnInWiedervorlage->setEnabled(schuelerDa());
    // Button and menu entry appear together and only if the details dialog is registered, so
    // neither leads nowhere.
    const bool details = StartDialogRegistriert(QString::fromLatin1(DlgAbgangDetails));
    btnAbschlussDetails->setVisible(details);
    pmnuAbschlDetails->setVisible(details);
    // the change needs the class chooser and what enables it: rights 11 and 12
    btnZSEigene->setVisible(StartDialogRegistriert(QString::fromLatin1(DlgKlassenAuswahl)));
    btnZSEigene->setEnabled(schuelerDa() && darf(11) && darf(12));
}

// Returns false without a message when the student, the list, right 12 or the connection is
// missing; otherwise the result is that of the personaldaten function.
bool TSchulbesuchSeite::LetzteSchuleUebernehmen()
{
    db::Query *q = abgaenge();
    if (!schuelerDa() || !q || !darf(12) || !DM1->connection())
        return false;
    // The last argument is true only for the school form sfG; without a school object it is false.
    return personaldaten::LetzteSchuleInListe(*DM1->connection(), *AktSchueler, *q,
                                              EigeneSchuleObj && EigeneSchuleObj->SF() == sfG);
}

bool TSchulbesuchSeite::EntlassungUebernehmen()
{
    db::Query *q = abgaenge();
    if (!schuelerDa() || !q || !darf(12) || !DM1->connection())
        return false;
    return personaldaten::EntlassungInAbgangslisteUebernehmen(*DM1->connection(), *AktSchueler, *q);
}

bool TSchulbesuchSeite::EintragLoeschen()
{
    db::Query *q = abgaenge();
    // An empty list is reported before the right is looked at, whereas a missing right is refused
    // silently.
    if (!q || !q->isActive() || q->isEmpty()) {
        util::MessageDialog(QStringLiteral("Kein Eintrag vorhanden"), util::mtError, util::mbOK);
        return false;
    }
    if (!darf(12))
        return false;
    if (util::MessageDialog(QStringLiteral("Datensatz löschen?"), util::mtConfirmation, util::mbYesNo) !=
        util::mrYes)
        return false;
    // Removes the row the cursor stands on, which is the one selected in the grid, and passes on
    // whether that worked.
    return q->remove();
}

// Serves both pages, so it takes the card as a parameter and asks its environment for the rights.
bool SchuelerInWiedervorlage(const TSchuelerKartei &kartei)
{
    const TKarteiUmgebung &u = kartei.Umgebung();
    const auto darf = [&u](int recht) { return u.Erlaubt(recht); };
    // Either right is enough, unlike the changes to the list, which insist on right 12.
    if (!schuelerDa() || !(darf(12) || darf(22)))
        return false;
    // An unknown field gives a null value, so a student without a class is passed on with class 0.
    const auto wert = [](const char *feld) {
        const db::Field *f = DM1->qrySchueler->findField(QString::fromLatin1(feld));
        return f ? f->value() : QVariant();
    };
    // kind 2: a student, with the class the entry is filed under
    return StartDialogAufrufen(QStringLiteral("TFrm_EintragWiedervorlage"),
                               {{QStringLiteral("Typ"), 2},
                                {QStringLiteral("Personen_IDs"), wert("ID").toString()},
                                {QStringLiteral("Klassen_ID"), wert("Klassen_ID").toInt()}});
}

bool TSchulbesuchSeite::InWiedervorlage()
{
    return m_kartei && SchuelerInWiedervorlage(*m_kartei);
}

// Needs a current row but no right to open; the right only decides whether the dialog may edit.
bool TSchulbesuchSeite::AbschlussDetailsZeigen()
{
    db::Query *q = abgaenge();
    if (!q || !q->isActive() || q->isEmpty()) {
        util::MessageDialog(QStringLiteral("Kein Eintrag vorhanden"), util::mtError, util::mbOK);
        return false;
    }
    // the dialog edits only with right 12; the list shows what it stored
    const QVariant id = q->fieldByName(QStringLiteral("ID"))->value();
    // The ID was read beforehand because the cursor is lost when the query is reopened below.
    if (!StartDialogAufrufen(QString::fromLatin1(DlgAbgangDetails),
                             {{QStringLiteral("ID"), id}, {QStringLiteral("Bearbeitbar"), darf(12)}}))
        return false;
    // Closing and opening reads the rows afresh; locate then returns to the entry just shown. If
    // it is no longer there, the method still reports success.
    q->close();
    q->open();
    q->locate(QStringLiteral("ID"), id);
    return true;
}

// Runs in fixed steps: test the conditions, let the user choose a class, carry out the change,
// then reset the card. Leaving at an earlier step keeps the later ones from happening.
bool TSchulbesuchSeite::WechselInnerhalbSchule()
{
    db::Query *q = abgaenge();
    if (!schuelerDa() || !q || !DM1->connection())
        return false;
    // tested here as well: the button may be enabled by a stale state
    const personaldaten::TRechtPruefung recht = [this](int r) { return darf(r); };
    if (!recht(11) || !recht(12)) {
        util::MessageDialog(personaldaten::kWechselKeinRecht, util::mtError, util::mbOK);
        return false;
    }
    // The dialog writes its answers into this map; the arguments carry the pointer, so they can be
    // read here once it has closed.
    TDialogErgebnis ergebnis(new QVariantMap);
    QVariantMap args;
    args[QStringLiteral("Titel")] =
        QStringLiteral("Bitte wählen Sie die Klasse aus, in die der Schüler wechselt");
    args[QStringLiteral("MitCheckboxen")] = true;
    args[QStringLiteral("Ergebnis")] = QVariant::fromValue(ergebnis);
    if (!StartDialogAufrufen(QString::fromLatin1(DlgKlassenAuswahl), args))
        return false;
    personaldaten::TKlassenWahl wahl;
    wahl.klassenID = ergebnis->value(QStringLiteral("Klassen_ID")).toLongLong();
    // A missing InLS counts as true and a missing InAbgListe as false. If the dialog fills in only
    // Klassen_ID = 17, the choice is class 17, inLS true, inAbgListe false.
    wahl.inLS = ergebnis->value(QStringLiteral("InLS"), true).toBool();
    wahl.inAbgListe = ergebnis->value(QStringLiteral("InAbgListe")).toBool();
    // True for either of the two school forms sfBK and sfSB; without a school object it is false.
    const bool bk = EigeneSchuleObj && (EigeneSchuleObj->SF() == sfBK || EigeneSchuleObj->SF() == sfSB);
    // The rights check is handed on as a function, so the called code can ask for the rights
    // itself.
    if (!personaldaten::WechselInnerhalbSchule(*DM1->connection(), *AktSchueler, *q, wahl, recht, bk))
        return false;
    // Reached only after a successful change, so a cancelled or failed one leaves the card as it
    // was.
    if (m_kartei)
        m_kartei->ResetStandardPage();
    return true;
}

// ---------------------------------------------------------------- BW-Daten

TBWDatenSeite::TBWDatenSeite(QWidget *parent) : TKarteiSeitenInhalt(parent)
{
    setObjectName(QStringLiteral("pnlBWDaten"));
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    btnWiedervorlageBW = new QPushButton(QStringLiteral("Wiedervorlage"), this);
    btnWiedervorlageBW->setObjectName(QStringLiteral("btnWiedervorlageBW"));
    btnWiedervorlageBW->setToolTip(QStringLiteral("Eintrag in Wiedervorlage hinzufügen"));
    lay->addWidget(btnWiedervorlageBW);
    btnBerufsQualiSuchen = new QPushButton(QStringLiteral("Suchen"), this);
    btnBerufsQualiSuchen->setObjectName(QStringLiteral("btnBerufsQualiSuchen"));
    lay->addWidget(btnBerufsQualiSuchen);
    lay->addStretch(1);
    connect(btnWiedervorlageBW, &QPushButton::clicked, this, [this] { InWiedervorlage(); });
}

// There is no data of its own to bind here; the card is kept for the resubmission call.
void TBWDatenSeite::Einrichten(TSchuelerKartei &kartei)
{
    m_kartei = &kartei;
}

// As on the school page, only the student's presence decides; missing rights show at the click,
// when InWiedervorlage returns false.
void TBWDatenSeite::Zeigen()
{
    btnWiedervorlageBW->setEnabled(schuelerDa());
}

bool TBWDatenSeite::InWiedervorlage()
{
    return m_kartei && SchuelerInWiedervorlage(*m_kartei);
}

} // namespace mainwindow

TESSIL_KARTEI_SEITE("tsSchulbesuch", 10, mainwindow::TSchulbesuchSeite);
TESSIL_KARTEI_SEITE("tsBWDaten", 10, mainwindow::TBWDatenSeite);
