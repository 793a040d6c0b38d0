/*
 * Shows the FHR subjects of the current student with their half-year columns and the resulting
 * figures, and lets the user mark courses and half-years and start the calculations.
 * FHRSeiteAnpassen rebuilds the whole view from the FHR record: rights, column order, titles, then
 * figures. The handlers act on the selected cell or clicked header, check the right to change,
 * pass the work to the student's FHR objects and then read again what may have changed. A
 * half-year is known by its key, which is prefixed with a letter to name its fields.
 */
#include "mainwindow/card/fhrseite.h"

#include <QAction>
#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>

#include "core/datamodule/dm1.h"
#include "core/db/connection.h"
#include "core/db/datasetmodel.h"
#include "core/db/field.h"
#include "core/db/query.h"
#include "core/rest/dmrest.h"
#include "core/school/eigeneschule.h"
#include "mainwindow/aktionstabelle.h"
#include "mainwindow/card/pruefungsseiten.h"
#include "mainwindow/schuelerkartei.h"
#include "students/dm2.h"
#include "students/schueler.h"
#include "students/schuelerfhr.h"
#include "ui/datagrid.h"
#include "ui/formhelpers.h"
#include "ui/msgdialog.h"
#include "upperschool/abitur.h"
#include "upperschool/fhralgorithmus.h"

namespace mainwindow {

namespace {

// Each name is both a field of the FHR record and the key of its edit in Felder. A name without an
// edit is skipped when the figures are shown.
const QStringList kFHRFelder{
    QStringLiteral("AnzRelGK"),        QStringLiteral("AnzDefGK"),        QStringLiteral("SummeGK"),
    QStringLiteral("AnzRelLK"),        QStringLiteral("AnzDefLK"),        QStringLiteral("SummeLK"),
    QStringLiteral("FHRErreichtText"), QStringLiteral("GesamtPunktzahl"), QStringLiteral("Note")};

// Sets weight and colour in both directions, so a call with false removes an earlier mark. Null is
// accepted because Felder.value gives null for an unknown name.
void fsMarkieren(QLineEdit *e, bool rot)
{
    if (!e)
        return;
    QFont f = e->font();
    f.setBold(rot);
    e->setFont(f);
    ui::StilSetzen(e, rot ? QStringLiteral("color: red") : QString());
}

// An inactive or empty dataset, an unknown field and a null value all give an empty text, so
// callers need no checks of their own.
QString fsText(const db::Dataset *d, const QString &feld)
{
    const db::Field *f = d && d->isActive() && !d->isEmpty() ? d->findField(feld) : nullptr;
    return f && !f->isNull() ? f->asString() : QString();
}

} // namespace

TFHRSeite::TFHRSeite(QWidget *parent) : TKarteiSeitenInhalt(parent)
{
    setObjectName(QStringLiteral("pnlFHR"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);

    tbFHR = new QToolBar(this);
    tbFHR->setObjectName(QStringLiteral("tbFHR"));
    tbFHR->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Takes the member pointer by reference, so the action is stored before the connections
    // further down use it.
    const auto befehl = [this](QAction *&a, const char *name, const QString &text) {
        a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
    };
    befehl(Act_FHR_LD_Holen, "Act_FHR_LD_Holen", QStringLiteral("Leistungsdaten holen"));
    befehl(Act_FHR_Algo_StArt, "Act_FHR_Algo_StArt", QStringLiteral("FHR-Algorithmus starten"));
    befehl(Act_FHR_Algo_NewRecalc, "Act_FHR_Algo_NewRecalc", QStringLiteral("FHR erneut berechnen"));
    for (QAction *a : {Act_FHR_LD_Holen, Act_FHR_Algo_StArt, Act_FHR_Algo_NewRecalc})
        tbFHR->addAction(a);
    lay->addWidget(tbFHR);

    auto *gbFaecher = new QGroupBox(QStringLiteral("FHR-Fächer"), this);
    gbFaecher->setObjectName(QStringLiteral("gbFHRFaecher"));
    auto *fl = new QVBoxLayout(gbFaecher);
    fl->setContentsMargins(4, 4, 4, 4);
    grdFHR = new DataGrid(gbFaecher);
    grdFHR->setObjectName(QStringLiteral("grdFHR"));
    grdFHR->setReadOnly(true);
    grdFHR->setWordWrap(true);
    grdFHR->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    fl->addWidget(grdFHR);
    lay->addWidget(gbFaecher, 1);

    befehl(actKursEinbringen, "mniFHRKursEinbringen", QStringLiteral("Kurs einbringen"));
    befehl(actKursHerausnehmen, "mniFHRKursHerausnehmen", QStringLiteral("Kurs herausnehmen"));
    befehl(actInZeugnis, "mniFHRInZeugnis", QStringLiteral("In FHR-Zeugnis ausgeben"));
    befehl(actNichtInZeugnis, "mniFHRNichtInZeugnis", QStringLiteral("Nicht im FHR-Zeugnis ausgeben"));
    // With this policy the context menu is made of the grid's own actions, in the order they are
    // added.
    grdFHR->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (QAction *a : {actKursEinbringen, actKursHerausnehmen, actInZeugnis, actNichtInZeugnis})
        grdFHR->addAction(a);

    auto *unten = new QHBoxLayout;
    // Builds one group of read-only edits and enters each in Felder under its field name; that map
    // is how the figures later find their edit.
    const auto box = [this, unten](QGroupBox *&gb, const char *name, const QString &titel,
                                   const QList<QPair<QString, QString>> &felder) {
        gb = new QGroupBox(titel, this);
        gb->setObjectName(QString::fromLatin1(name));
        auto *f = new QFormLayout(gb);
        for (const auto &[feld, caption] : felder) {
            auto *e = new QLineEdit(gb);
            e->setObjectName(QStringLiteral("ed") + feld);
            e->setReadOnly(true);
            e->setMaximumWidth(120);
            f->addRow(caption, e);
            Felder.insert(feld, e);
        }
        unten->addWidget(gb);
    };
    box(gbGrundkurse, "gbFHRGrundkurse", QStringLiteral("Grundkurse"),
        {{QStringLiteral("AnzRelGK"), QStringLiteral("Relevante Kurse")},
         {QStringLiteral("AnzDefGK"), QStringLiteral("Anzahl Defizite")},
         {QStringLiteral("SummeGK"), QStringLiteral("Summe Punkte")}});
    box(gbLeistungskurse, "gbFHRLeistungskurse", QStringLiteral("Leistungskurse"),
        {{QStringLiteral("AnzRelLK"), QStringLiteral("Relevante Kurse")},
         {QStringLiteral("AnzDefLK"), QStringLiteral("Anzahl Defizite")},
         {QStringLiteral("SummeLK"), QStringLiteral("Summe Punkte")}});
    box(gbGesamt, "gbFHRGesamt", QStringLiteral("Gesamt"),
        {{QStringLiteral("FHRErreichtText"), QStringLiteral("FHR erreicht")},
         {QStringLiteral("GesamtPunktzahl"), QStringLiteral("Gesamt-Punktzahl")},
         {QStringLiteral("Note"), QStringLiteral("Note")}});
    unten->addStretch(1);
    lay->addLayout(unten);

    connect(Act_FHR_LD_Holen, &QAction::triggered, this, [this] { LeistungsdatenHolen(); });
    connect(Act_FHR_Algo_StArt, &QAction::triggered, this, [this] { AlgorithmusStarten(); });
    connect(Act_FHR_Algo_NewRecalc, &QAction::triggered, this, [this] { NeuBerechnen(); });
    connect(actKursEinbringen, &QAction::triggered, this, [this] { FHRKursMarkieren(QStringLiteral("+")); });
    connect(actKursHerausnehmen, &QAction::triggered, this,
            [this] { FHRKursMarkieren(QStringLiteral("-")); });
    connect(actInZeugnis, &QAction::triggered, this, [this] { InZeugnisZeigen(true); });
    connect(actNichtInZeugnis, &QAction::triggered, this, [this] { InZeugnisZeigen(false); });
    // A double-click passes an empty mark, which toggles the course instead of setting a fixed
    // state.
    connect(grdFHR, &QAbstractItemView::doubleClicked, this, [this] { FHRKursMarkieren(QString()); });
    // The header reports the logical column, so the field is found even after columns were moved.
    // Cutting the leading "P" from the field name leaves the half-year key.
    connect(grdFHR->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) {
        const db::Field *f = grdFHR->fieldForColumn(c);
        if (f && f->fieldName().startsWith(QLatin1String("PSII"), Qt::CaseInsensitive))
            TitelKlick(f->fieldName().mid(1).toUpper());
    });
    grdFHR->OnGetCellParams = [this](int row, int column, QStyleOptionViewItem &o) {
        zellStil(row, column, o);
    };
}

void TFHRSeite::Einrichten(TSchuelerKartei &kartei)
{
    m_kartei = &kartei;
    grdFHR->setDataset(DM2 ? DM2->qrySchuelerFHRFaecher : nullptr);
    // A reset or new columns can bring back the model's own order and visibility, so the layout is
    // applied again.
    if (QAbstractItemModel *m = grdFHR->model()) {
        connect(m, &QAbstractItemModel::modelReset, this, [this] { spaltenAnwenden(); });
        connect(m, &QAbstractItemModel::columnsInserted, this, [this] { spaltenAnwenden(); });
    }
}

void TFHRSeite::Zeigen()
{
    FHRSeiteAnpassen();
}

// Asked anew on each call instead of being kept, so the page follows a change of the current
// student. Null without a student.
TSchuelerFHR *TFHRSeite::fhr() const
{
    return AktSchueler ? TSchueler::Als<TSchuelerFHR>(AktSchueler->FHR) : nullptr;
}

TSchuelerFHRFaecher *TFHRSeite::faecher() const
{
    return AktSchueler ? TSchueler::Als<TSchuelerFHRFaecher>(AktSchueler->FHRFaecher) : nullptr;
}

// Empty or non-numeric text gives 0, so a missing record reads like a half-year with the value 0.
int TFHRSeite::fhrWert(const QString &feld) const
{
    return fhrText(feld).toInt();
}

QString TFHRSeite::fhrText(const QString &feld) const
{
    return fsText(DM2 ? DM2->qrySchuelerFHR : nullptr, feld);
}

// Without a card nothing may be changed.
bool TFHRSeite::darfAendern() const
{
    return m_kartei && PruefungsNotenAenderbar(m_kartei->Umgebung());
}

// The order matters: m_plaetze has to be filled before spaltenAnwenden reads it, and titles and
// fonts have to be set before the widths are measured from them.
void TFHRSeite::FHRSeiteAnpassen()
{
    const bool bearbeitbar = darfAendern();
    for (QWidget *w : {static_cast<QWidget *>(grdFHR), static_cast<QWidget *>(gbGrundkurse),
                       static_cast<QWidget *>(gbLeistungskurse), static_cast<QWidget *>(gbGesamt)})
        w->setEnabled(bearbeitbar);

    // Collects for each half-year its J and A values from the FHR record; the order and visibility
    // of the columns are worked out from these.
    QList<TFHRSpalte> spalten;
    for (const QString &k : FHRHalbjahre())
        spalten.append({k, fhrWert(QLatin1Char('J') + k), fhrWert(QLatin1Char('A') + k)});
    m_plaetze = FHRSpaltenOrdnen(spalten);

    TFHRTitelRahmen r;
    if (EigeneSchuleObj) {
        r.anzJGS_Jahr = EigeneSchuleObj->AnzJGS_Jahr();
        r.sf = EigeneSchuleObj->SF();
        r.abschnitt1 = EigeneSchuleObj->BezAbschnitt1();
        r.abschnitt2 = EigeneSchuleObj->BezAbschnitt2();
    }
    r.g8 = AktSchueler && AktSchueler->AbiturArt() == aaG8;
    if (db::Connection *c = DM1 ? DM1->connection() : nullptr) {
        const auto titel = [c](const char *stufe) {
            return c
                ->scalar(QStringLiteral("select Spaltentitel from EigeneSchule_Jahrgaenge where SekStufe=? "
                                        "order by ID"),
                         {QString::fromLatin1(stufe)})
                .toString();
        };
        // The two titles are looked up only for schools with one term per year that have none of
        // these four forms. Otherwise both stay empty.
        if (r.anzJGS_Jahr == 1 && !(r.sf == sfGE || r.sf == sfGY || r.sf == sfSG || r.sf == sfBA)) {
            r.titelSII2 = titel("SII-2");
            r.titelSII3 = titel("SII-3");
        }
    }
    // Titles and fonts depend on the student, so those of the one shown before are dropped first.
    m_titel.clear();
    grdFHR->clearColumnTitleFonts();
    // Each column font starts from this header font, so bold or underline does not carry over from
    // one column to the next.
    const QFont basis = grdFHR->horizontalHeader()->font();
    for (const TFHRSpalte &s : spalten) {
        const QString feld = QLatin1Char('P') + s.schluessel;
        const QString titel = FHRSpaltenTitel(s, r);
        m_titel.insert(s.schluessel, titel);
        grdFHR->setColumnTitle(feld, titel);
        const TFHRTitelStil st = FHRTitelStil(s.jahr, fhrText(QLatin1Char('W') + s.schluessel));
        QFont f = basis;
        f.setBold(st.fett);
        f.setUnderline(st.unterstrichen);
        f.setItalic(st.kursiv);
        grdFHR->setColumnTitleFont(feld, f);
    }
    grdFHR->setColumnTitle(QStringLiteral("FachKrz"), QStringLiteral("Fach"));
    spaltenAnwenden();
    FHRAnzeigeAktualisieren();
    grdFHR->viewport()->update();
}

// Moves the subject column to the front, followed by all half-years in the order of m_plaetze,
// hidden ones included, then hides everything that is not to be seen. While m_plaetze is still
// empty, only the subject column shows.
void TFHRSeite::spaltenAnwenden()
{
    QAbstractItemModel *m = grdFHR->model();
    if (!m)
        return;
    QStringList reihe{QStringLiteral("FACHKRZ")};
    QStringList sichtbar{QStringLiteral("FACHKRZ")};
    for (const TFHRSpaltenPlatz &p : m_plaetze) {
        reihe << QStringLiteral("P") + p.schluessel;
        if (p.sichtbar)
            sichtbar << QStringLiteral("P") + p.schluessel;
    }
    QHeaderView *kopf = grdFHR->horizontalHeader();
    int ziel = 0;
    for (const QString &feld : reihe)
        for (int c = 0; c < m->columnCount(); ++c) {
            const db::Field *f = grdFHR->fieldForColumn(c);
            if (f && f->fieldName().toUpper() == feld) {
                // ziel advances only for a field the model really has, so a missing half-year
                // leaves no gap. Filling from the left keeps the columns already placed where they
                // are.
                kopf->moveSection(kopf->visualIndex(c), ziel++);
                break;
            }
        }
    const int zeile = grdFHR->fontMetrics().height();
    // Room for three lines of title: with a text height of 15 the header gets at least 55 pixels.
    kopf->setMinimumHeight(3 * zeile + 10);
    for (int c = 0; c < m->columnCount(); ++c) {
        const db::Field *f = grdFHR->fieldForColumn(c);
        const bool zeigen = f && sichtbar.contains(f->fieldName().toUpper());
        grdFHR->setColumnHidden(c, !zeigen);
        // The width follows the title but does not drop below 70: a hint of 48 gives 70, a hint of
        // 92 stays 92.
        if (zeigen)
            kopf->resizeSection(c, std::max(70, kopf->sectionSizeHint(c)));
    }
}

// Writes all figures and clears their marks first, so red from an earlier result does not remain
// when the new one has no failure.
void TFHRSeite::FHRAnzeigeAktualisieren()
{
    for (const QString &feld : kFHRFelder) {
        QLineEdit *e = Felder.value(feld);
        if (!e)
            continue;
        e->setText(fhrText(feld));
        fsMarkieren(e, false);
    }
    // negative figures carry failure bits: 1 the basic courses, 2 the advanced courses
    const auto bits = [this](const char *ok, const char *gk, const char *lk) {
        const int v = fhrWert(QString::fromLatin1(ok));
        if (v >= 0)
            return;
        // Worked through: -1 marks only the basic courses, -2 only the advanced courses, and -3
        // both, since 3 has both bits set. Zero and positive values returned above and leave both
        // plain.
        const int a = std::abs(v);
        fsMarkieren(Felder.value(QString::fromLatin1(gk)), (a & 1) != 0);
        fsMarkieren(Felder.value(QString::fromLatin1(lk)), (a & 2) != 0);
    };
    bits("AnzRelOK", "AnzRelGK", "AnzRelLK");
    bits("AnzDefOK", "AnzDefGK", "AnzDefLK");
    bits("SummenOK", "SummeGK", "SummeLK");
    // The edit shows the text field, but its colour hangs on the separate field FHRErreicht.
    fsMarkieren(Felder.value(QStringLiteral("FHRErreichtText")),
                fhrText(QStringLiteral("FHRErreicht")) == u"-");
}

// Styles one cell as the grid asks for it. Values come from the row being painted, not from the
// current record, which may be a different one.
void TFHRSeite::zellStil(int row, int column, QStyleOptionViewItem &o)
{
    db::DatasetModel *m = grdFHR->datasetModel();
    db::Dataset *d = m ? m->dataset() : nullptr;
    const db::Field *f = m ? m->fieldForColumn(column) : nullptr;
    if (!d || !f)
        return;
    // A missing field gives an invalid value, which then reads as 0 or as empty text.
    const auto wert = [d, row](const QString &feld) {
        const int i = d->fieldIndex(feld);
        return i >= 0 ? d->rowValue(row, i) : QVariant();
    };
    const QString feld = f->fieldName().toUpper();
    if (feld == QLatin1String("FACHKRZ")) {
        const qint64 farbe = wert(QStringLiteral("FaecherFarbe")).toLongLong();
        // A selected cell keeps its selection colour, or the current subject could not be seen. A
        // value of 65535 gives red 255, green 255 and blue 0, so yellow; 0 or null leaves the
        // background alone.
        if (farbe > 0 && !(o.state & QStyle::State_Selected)) {
            // stored as Windows colour numbers: red in the low byte
            o.backgroundBrush =
                QColor(int(farbe & 0xFF), int((farbe >> 8) & 0xFF), int((farbe >> 16) & 0xFF));
        }
        return;
    }
    if (!feld.startsWith(QLatin1String("PSII")))
        return;
    const QString k = feld.mid(1);
    // The font arrives with whatever style it had, so it is cleared before the cell's own style is
    // applied. Italic is not set again below and stays off for half-year cells.
    o.font.setBold(false);
    o.font.setUnderline(false);
    o.font.setItalic(false);
    // The points come from the P field; the H, R and K fields of the same half-year decide the
    // style with them.
    const TFHRZellStil s =
        FHRZellStil(wert(feld).toString().trimmed(), wert(QLatin1Char('H') + k).toInt(),
                    wert(QLatin1Char('R') + k).toString(), wert(QLatin1Char('K') + k).toString());
    if (s.schrift.isValid())
        o.palette.setColor(QPalette::Text, s.schrift);
    if (s.hintergrund.isValid())
        o.backgroundBrush = s.hintergrund;
    o.font.setBold(s.fett);
    o.font.setUnderline(s.unterstrichen);
}

// Empty when the current cell is not in a half-year column, for example in the subject column.
// Callers therefore have to expect an empty key.
QString TFHRSeite::AuswahlSchluessel() const
{
    const db::Field *f = grdFHR->fieldForColumn(grdFHR->currentIndex().column());
    if (!f || !f->fieldName().startsWith(QLatin1String("PSII"), Qt::CaseInsensitive))
        return {};
    return f->fieldName().mid(1).toUpper();
}

// Makes the subject the dataset's current record and puts the grid's cell on it. An empty key
// selects the subject column. False if the subject or the column is not found; by then the record
// may already have moved.
bool TFHRSeite::ZelleWaehlen(qint64 fachID, const QString &schluessel)
{
    db::DatasetModel *m = grdFHR->datasetModel();
    db::Dataset *d = m ? m->dataset() : nullptr;
    if (!d || !d->locate(QStringLiteral("Fach_ID"), fachID))
        return false;
    const int c = schluessel.isEmpty() ? m->columnForField(QStringLiteral("FachKrz"))
                                       : m->columnForField(QLatin1Char('P') + schluessel);
    if (c < 0)
        return false;
    // Records count from 1 and model rows from 0, so record 3 is row 2.
    grdFHR->setCurrentIndex(m->index(d->recNo() - 1, c));
    return true;
}

// Walks the header by visual position, so the keys come in the order seen on screen, from left to
// right. TitelKlick hands them on in this order.
QList<QString> TFHRSeite::SichtbareHalbjahre() const
{
    QList<QString> l;
    QHeaderView *kopf = grdFHR->horizontalHeader();
    for (int v = 0; v < kopf->count(); ++v) {
        const int c = kopf->logicalIndex(v);
        const db::Field *f = grdFHR->fieldForColumn(c);
        if (!grdFHR->isColumnHidden(c) && f && f->fieldName().startsWith(QLatin1String("PSII")))
            l << f->fieldName().mid(1);
    }
    return l;
}

QString TFHRSeite::SpaltenTitel(const QString &schluessel) const
{
    return m_titel.value(schluessel);
}

// Tells the user itself when the selected half-year is not active, so callers only have to return.
// Without a key the value 0 is checked. The namespace in front of the call is needed: the bare
// name would find this method and not the free function.
bool TFHRSeite::FHRAbschnittAktiv()
{
    const QString k = AuswahlSchluessel();
    if (mainwindow::FHRAbschnittAktiv(k, k.isEmpty() ? 0 : fhrWert(QLatin1Char('J') + k)))
        return true;
    ui::MessageDialog(FHRNichtAktivMeldung(), ui::mtInformation, ui::mbOK);
    return false;
}

void TFHRSeite::faecherNeuLesen()
{
    TSchuelerFHRFaecher *fa = faecher();
    db::Query *q = fa ? fa->Datenquelle() : nullptr;
    if (!q)
        return;
    // The refresh can lose the current record, so its ID is kept and looked up again afterwards.
    // The mark handlers work on that record, and the user's selection should stay on the same
    // subject.
    const QVariant id = fsText(q, QStringLiteral("ID"));
    fa->RefreshDatenQuelle();
    if (id.isValid() && !id.toString().isEmpty())
        q->locate(QStringLiteral("ID"), id);
    grdFHR->viewport()->update();
}

// Takes "+" to bring the course in, "-" to take it out, and an empty text to toggle. The checks
// run from the half-year to the data, the points and the right, and end with whether the mark
// would change at all.
void TFHRSeite::FHRKursMarkieren(const QString &mark)
{
    if (!FHRAbschnittAktiv())
        return;
    TSchuelerFHR *f = fhr();
    TSchuelerFHRFaecher *fa = faecher();
    db::Query *q = fa ? fa->Datenquelle() : nullptr;
    if (!f || !q || q->isEmpty())
        return;
    const QString k = AuswahlSchluessel();
    const int punkte = fsText(q, QLatin1Char('P') + k).trimmed().toInt();
    // the right and the lock before anything changes; a cell without points changes nothing
    if (punkte <= 0 || !darfAendern())
        return;
    const QString alt = fsText(q, QLatin1Char('R') + k);
    // Both "+" and "D" count as brought in. With "D" stored, "+" changes nothing and returns
    // below, while an empty mark takes the course out. With nothing stored, an empty mark brings
    // it in and "-" does nothing.
    const bool drin = alt == QLatin1String("+") || alt == QLatin1String("D");
    const bool neu = mark.isEmpty() ? !drin : mark == QLatin1String("+");
    if (neu == drin)
        return;
    // When the mark could not be set, the results are kept, as they still match the old marks.
    if (!fa->RelevanzAktivieren(QLatin1Char('P') + k, mark))
        return;
    // the results no longer fit the marks; the half-year choice stays
    f->DatenZuruecksetzen(QLatin1Char(' '));
    faecherNeuLesen();
    FHRAnzeigeAktualisieren();
}

// Changes only the certificate field of the selected half-year, named "CP" plus key. The results
// do not depend on it here, so just the subject rows are read again.
void TFHRSeite::InZeugnisZeigen(bool zeigen)
{
    if (!FHRAbschnittAktiv() || !darfAendern())
        return;
    TSchuelerFHRFaecher *fa = faecher();
    if (!fa)
        return;
    fa->InZeugnisZeigen(QStringLiteral("CP") + AuswahlSchluessel(), zeigen);
    faecherNeuLesen();
}

// FHRTitelKlick decides from the visible half-years what a click means, and this method carries it
// out. Refused clicks return after their message; the cases that may write end in the common
// refresh at the bottom.
void TFHRSeite::TitelKlick(const QString &schluessel)
{
    TSchuelerFHR *f = fhr();
    if (!f || !darfAendern())
        return;
    QList<TFHRKopfSpalte> sichtbar;
    for (const QString &k : SichtbareHalbjahre())
        sichtbar.append({k, fhrWert(QLatin1Char('J') + k), fhrText(QLatin1Char('W') + k)});
    // Without a school object one term per year is assumed.
    const int anzJGS = EigeneSchuleObj ? EigeneSchuleObj->AnzJGS_Jahr() : 1;
    const TFHRKlick e = FHRTitelKlick(sichtbar, schluessel, anzJGS);
    switch (e.art) {
    case TFHRKlickArt::Nichts:
        return;
    case TFHRKlickArt::KeinZweiter:
        ui::MessageDialog(FHRKeinZweiterMeldung(), ui::mtError, ui::mbOK);
        return;
    case TFHRKlickArt::Unzulaessig:
        ui::MessageDialog(FHRUnzulaessigMeldung(), ui::mtError, ui::mbOK);
        return;
    case TFHRKlickArt::PaarNeu:
        // The new pair is set only once the old course marks are gone, otherwise marks of the
        // previous pair would mix with it.
        if (f->FaecherMarkierungenEntfernen())
            f->RelevanzSetzen(e.p1, e.p2);
        break;
    case TFHRKlickArt::PaarSetzen:
        f->RelevanzSetzen(e.p1, e.p2);
        break;
    case TFHRKlickArt::Zuruecksetzen:
        f->RelevanzZurueck();
        break;
    case TFHRKlickArt::Aktivieren:
    case TFHRKlickArt::Deaktivieren: {
        db::Query *q = f->Datenquelle();
        db::Field *j =
            q && q->isActive() && !q->isEmpty() ? q->findField(QLatin1Char('J') + schluessel) : nullptr;
        if (!j || !q->edit())
            break;
        // The sign holds the state and the amount is kept: 2 becomes -2 when activated and 2 again
        // when deactivated. Taking the absolute value first makes repeating harmless, as -2
        // activated again stays -2.
        const int v = std::abs(j->asInteger());
        j->setValue(e.art == TFHRKlickArt::Aktivieren ? -v : v);
        // A failed post is cancelled so that the dataset does not stay in edit mode.
        if (!q->post())
            q->cancel();
        break;
    }
    }
    // A click can change marks, titles and column order together, so the rows are read again
    // before the whole page is rebuilt.
    faecherNeuLesen();
    FHRSeiteAnpassen();
}

// Switches all seven commands together, so that none can be triggered while a run is changing the
// data beneath the grid.
void TFHRSeite::befehleFreigeben(bool an)
{
    for (QAction *a : {Act_FHR_LD_Holen, Act_FHR_Algo_StArt, Act_FHR_Algo_NewRecalc, actKursEinbringen,
                       actKursHerausnehmen, actInZeugnis, actNichtInZeugnis})
        a->setEnabled(an);
}

void TFHRSeite::LeistungsdatenHolen()
{
    // The three run handlers share m_laeuft through this object, and one that does not find it
    // free returns without doing anything.
    TPruefungsLauf lauf(m_laeuft);
    if (!lauf.frei() || !AktSchueler)
        return;
    if (PruefungsSchuelerFeld("PruefOrdnung").toString().isEmpty()) {
        ui::MessageDialog(QStringLiteral("Keine Prüfungsordnung zugewiesen"), ui::mtWarning, ui::mbOK);
    } else if (ui::MessageDialog(QStringLiteral("Vorhandene Daten werden zuvor gelöscht"), ui::mtWarning,
                                 ui::mbOKCancel) == ui::mrOk) {
        // The right is checked after the user has confirmed and directly before the old data is
        // replaced.
        if (!darfAendern()) {
            ui::MessageDialog(KeineBerechtigung(), ui::mtError, ui::mbOK);
        } else {
            befehleFreigeben(false);
            AktSchueler->FHRDatenAktualisieren();
            befehleFreigeben(true);
            FHRSeiteAnpassen();
        }
    }
    grdFHR->viewport()->update();
}

void TFHRSeite::AlgorithmusStarten()
{
    TPruefungsLauf lauf(m_laeuft);
    TSchuelerFHR *f = fhr();
    db::Connection *c = DM1 ? DM1->connection() : nullptr;
    // A missing student gives 0 here and ends the run below, before any command is disabled.
    const qint64 id = PruefungsSchuelerFeld("ID").toLongLong();
    if (!lauf.frei() || !f || !c || id <= 0)
        return;
    if (!darfAendern()) {
        ui::MessageDialog(KeineBerechtigung(), ui::mtError, ui::mbOK);
        return;
    }
    befehleFreigeben(false);
    // Qt stacks override cursors, so each one set needs its restore; an exit added in between
    // would have to restore it too.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    {
        // a new engine for every run; the subject groups come from the server's catalogue
        upperschool::TFHRAlgorithmus algo(f, true, c,
                                          rest::DM_REST
                                              ? upperschool::TAbitur::FachgruppenAusKatalog(*rest::DM_REST)
                                              : QMap<QString, QString>());
        algo.AuSFuehren(QString::number(id));
    }
    QApplication::restoreOverrideCursor();
    befehleFreigeben(true);
    // The engine works on the FHR object and may change marks as well as results, so the subject
    // rows are read again before the page is rebuilt from both.
    faecherNeuLesen();
    FHRSeiteAnpassen();
}

// Calculates again from the half-years already marked and leaves the choice to the user; without
// marked half-years it only explains how to set them.
void TFHRSeite::NeuBerechnen()
{
    TPruefungsLauf lauf(m_laeuft);
    TSchuelerFHR *f = fhr();
    if (!lauf.frei() || !f || !AktSchueler)
        return;
    if (f->RelevanzGesetzt()) {
        if (!darfAendern()) {
            ui::MessageDialog(KeineBerechtigung(), ui::mtError, ui::mbOK);
        } else {
            befehleFreigeben(false);
            f->fShowMsg = true;
            AktSchueler->FHRZulassungBerechnen();
            befehleFreigeben(true);
            // Only the figures are shown anew; titles, column order and subject rows are left as
            // they are.
            FHRAnzeigeAktualisieren();
        }
    } else {
        ui::MessageDialog(
            QStringLiteral("Keine relevanten Abschnitte definiert!\n\rRelevante HalbJahre durch "
                           "Mausklick in Spaltenkopf, relevante Kurse durch Doppelklick an- oder "
                           "abwählen"),
            ui::mtInformation, ui::mbOK);
    }
    grdFHR->viewport()->update();
}

} // namespace mainwindow

TESSIL_KARTEI_SEITE("tSFHR", 0, mainwindow::TFHRSeite);
