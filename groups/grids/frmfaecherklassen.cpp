/*
 * Shows the subjects not tied to a course in an editable table and saves the edits as one unit.
 * TFaecherKlassenDaten holds the rows, the loaded term and the modified flag; the window shows
 * them and passes each edit back through zeileGeaendert to Setzen. Changing the term or closing
 * goes through speichernFragen first, since loading replaces the rows. The m_fuellen flag marks
 * changes made by the code itself, so that they are not taken for user input. At the end, the
 * window is run modally as a group operation.
 */
#include "groups/grids/frmfaecherklassen.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/db/connection.h"
#include "groups/grids/auswahllisten.h"
#include "groups/grids/gitterhilfen.h"
#include "groups/gruppenaktion.h"
#include "groups/gruppenlauf.h"
#include "ui/modalhook.h"
#include "ui/msgdialog.h"

namespace groups {

bool TFaecherKlassenDaten::DatenHolen(int sjaId)
{
    // AenderungenSpeichern writes to this term and not to the one the box shows by then, so edits
    // go back to where they were loaded from.
    m_sja = sjaId;
    // Pending edits are forgotten from here on, so a caller has to ask about saving first.
    FModified = false;
    if (!m_k.con)
        return false;
    return NichtKursgebundeneFaecherHolen(*m_k.con, m_k.schueler, sjaId, m_zeilen);
}

void TFaecherKlassenDaten::Setzen(int zeile, int lehrerId, int wstd, const QString &kursart)
{
    if (zeile < 0 || zeile >= m_zeilen.size())
        return;
    TKlassenFach &z = m_zeilen[zeile];
    // Equal values are dropped, so picking the same entry again brings no save question. The
    // comparison is with the latest value, not the stored one: hours going from 3 to 4 and back to
    // 3 leave the row marked.
    if (z.Fachlehrer_ID == lehrerId && z.WStd == wstd && z.Kursart == kursart)
        return;
    z.Fachlehrer_ID = lehrerId;
    z.WStd = wstd;
    z.Kursart = kursart;
    z.Modified = QStringLiteral("E");
    FModified = true;
}

// Saves all rows or none. It returns false with a text in fehler when a student or the commit
// fails, and false with an empty fehler when there is no connection. In these cases the modified
// flag stays set, so saving can be tried again.
bool TFaecherKlassenDaten::AenderungenSpeichern(QString &fehler)
{
    fehler.clear();
    // Also called from inside the kind's own run: the run frame's savepoints nest in this transaction.
    if (!m_k.con)
        return false;
    TLaufErgebnis ergebnis;
    {
        db::Transaction t(*m_k.con);
        {
            // The inner block ends the run before the transaction around it is committed or rolled
            // back.
            TGruppenLauf lauf(*m_k.con);
            if (m_k.namen)
                lauf.setNamen(m_k.namen);
            TGruppenAufruf aufruf{lauf, m_k.schueler, m_k.erlaubte, m_k.erlaubteLD, m_sja, {}};
            ergebnis = NichtKursgebundeneFaecherBearbeiten(aufruf, m_zeilen);
        }
        // A single failing student undoes the whole save. Only the first error is reported, by
        // name or, when the name is empty, by the student's number.
        if (!ergebnis.fehler.isEmpty()) {
            const TLaufFehler &f = ergebnis.fehler.first();
            fehler = QStringLiteral("Die Änderungen wurden nicht gespeichert.\n%1: %2")
                         .arg(f.name.isEmpty() ? QString::number(f.schuelerId) : f.name, f.meldung);
            return false; // the transaction rolls back
        }
        if (!t.commit()) {
            fehler = m_k.con->lastErrorText();
            return false;
        }
    }
    // What is stored now is the state the next save compares with.
    for (TKlassenFach &z : m_zeilen)
        z.AlsGespeichertMerken();
    FModified = false;
    return true;
}

// ---------------------------------------------------------------- window

namespace {
// These are column numbers, so they must keep the order of the header labels and match the column
// count given to the table.
enum Spalte { spKlasse, spFach, spKursart, spLehrer, spWZE };
}

TFrm_FaecherKlassen::TFrm_FaecherKlassen(TGruppenKontext kontext, QWidget *parent)
    : QDialog(parent), m_daten(std::move(kontext))
{
    setObjectName(QStringLiteral("TFrm_FaecherKlassen"));
    setWindowTitle(QStringLiteral("Nicht-kursgebundene Fächer bearbeiten"));
    resize(760, 520);
    auto *lay = new QVBoxLayout(this);
    auto *text = new QLabel(
        QStringLiteral(
            "Hier erscheinen die bei den ausgewählten Schülern eingetragenen nicht-kursgebundenen "
            "Fächer. Falls ein Fach mehrfach auftritt, ist es bei den Schülern mit unterschiedlichen "
            "Kursarten oder Wochenstunden eingetragen. Sie können hier die Angaben korrigieren bzw. "
            "eine Lehrkraft zuweisen. Neueingaben sind nicht möglich."),
        this);
    text->setWordWrap(true);
    lay->addWidget(text);
    auto *gb = new QGroupBox(QStringLiteral("Jahr und Abschnitt"), this);
    auto *gbl = new QHBoxLayout(gb);
    gbl->addWidget(new QLabel(QStringLiteral("Schuljahr"), gb));
    edJahr = new QComboBox(gb);
    gbl->addWidget(edJahr);
    btnAct = new QPushButton(QStringLiteral("Anzeige aktualisieren"), gb);
    // The button stays hidden; choosing another term in edJahr calls the same method.
    btnAct->hide();
    gbl->addWidget(btnAct);
    gbl->addStretch();
    lay->addWidget(gb);
    grdFaecher = new QTableWidget(0, 5, this);
    grdFaecher->setObjectName(QStringLiteral("grdFaecher"));
    grdFaecher->setHorizontalHeaderLabels({QStringLiteral("Klasse"), QStringLiteral("Fach"),
                                           QStringLiteral("Kursart"), QStringLiteral("Lehrkraft"),
                                           QStringLiteral("WZE")});
    grdFaecher->setColumnWidth(spKlasse, 65);
    grdFaecher->setColumnWidth(spLehrer, 300);
    grdFaecher->verticalHeader()->hide();
    lay->addWidget(grdFaecher, 1);
    auto *unten = new QHBoxLayout;
    unten->addWidget(new QLabel(QStringLiteral("WZE = WochenZeitEinheiten"), this));
    unten->addStretch();
    btnSchliessen = new QPushButton(QStringLiteral("Schließen"), this);
    unten->addWidget(btnSchliessen);
    lay->addLayout(unten);
    // accept ends in done, which asks about unsaved edits.
    connect(btnSchliessen, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnAct, &QPushButton::clicked, this, &TFrm_FaecherKlassen::btnActClick);

    TGruppenKontext &k = m_daten.Kontext();
    // Filled before the signal is connected below, so building the list does not start a reload.
    if (k.con)
        listen::Abschnitte(edJahr, *k.con, k.rahmen.aktAbschnittID);
    connect(edJahr, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_fuellen)
            btnActClick();
    });
    gitter::Gitterlinien(this);
    FormShow();
}

void TFrm_FaecherKlassen::FormShow()
{
    // Without the flag, selecting the term would run btnActClick through the connected signal and
    // load the rows an extra time.
    m_fuellen = true;
    listen::Waehle(edJahr, m_daten.Kontext().rahmen.aktAbschnittID);
    m_fuellen = false;
    m_daten.DatenHolen(listen::SchluesselInt(edJahr));
    m_sjaAngezeigt = listen::SchluesselInt(edJahr);
    anzeigen();
}

// True means the caller may go on: nothing was changed, the edits were saved, or the user chose
// No. After No the edits are still in m_daten until the caller reloads or the window goes away.
bool TFrm_FaecherKlassen::speichernFragen()
{
    if (!m_daten.Modified())
        return true;
    const int a =
        ui::MessageDialog(QStringLiteral("Änderungen speichern?"), ui::mtConfirmation, ui::mbYesNoCancel);
    if (a == ui::mrCancel)
        return false;
    if (a == ui::mrYes) {
        QString fehler;
        // A failed save counts like Cancel, so the edits stay on screen. An empty text means there
        // was no connection, and no message is shown.
        if (!m_daten.AenderungenSpeichern(fehler)) {
            if (!fehler.isEmpty())
                ui::MessageDialog(fehler, ui::mtError, ui::mbOK);
            return false;
        }
    }
    return true;
}

bool TFrm_FaecherKlassen::btnActClick()
{
    if (!speichernFragen()) {
        // Cancel keeps everything, the term box included.
        m_fuellen = true;
        // The box has already moved on by now: going from term 12 to 13 and choosing Cancel puts
        // 12 back. The flag keeps this step from asking again.
        listen::Waehle(edJahr, m_sjaAngezeigt);
        m_fuellen = false;
        return false;
    }
    // Remembered only once the question is settled, as this is the term a later Cancel returns to.
    m_sjaAngezeigt = listen::SchluesselInt(edJahr);
    m_daten.DatenHolen(m_sjaAngezeigt);
    anzeigen();
    return true;
}

void TFrm_FaecherKlassen::anzeigen()
{
    m_fuellen = true;
    TGruppenKontext &k = m_daten.Kontext();
    // Row i of the table is entry i of this list. The lambdas connected below rely on that, so the
    // table must not be sorted or given rows of its own.
    const QList<TKlassenFach> &zeilen = m_daten.Zeilen();
    grdFaecher->clearContents();
    grdFaecher->setRowCount(int(zeilen.size()));
    for (int i = 0; i < zeilen.size(); ++i) {
        const TKlassenFach &z = zeilen.at(i);
        auto nurLesen = [](const QString &t) {
            auto *item = new QTableWidgetItem(t);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            return item;
        };
        grdFaecher->setItem(i, spKlasse, nurLesen(z.Klasse));
        grdFaecher->setItem(i, spFach, nurLesen(z.FachKrz));
        auto *kursart = new QComboBox(grdFaecher);
        auto *lehrer = new QComboBox(grdFaecher);
        if (k.con) {
            listen::Kursarten(kursart, *k.con, true);
            listen::Lehrer(lehrer, *k.con, true);
        }
        // A kind missing from the list is added as an entry. zeileGeaendert reads all three
        // controls of the row, so without it an edit of the hours alone would also replace the
        // stored kind.
        if (!listen::Waehle(kursart, z.Kursart) && !z.Kursart.isEmpty()) {
            kursart->addItem(z.Kursart, z.Kursart);
            kursart->setCurrentIndex(kursart->count() - 1);
        }
        // The same holds for a teacher who is not in the list; he appears with his number, as no
        // name is at hand. An id of 0 means no teacher and needs no entry.
        if (!listen::Waehle(lehrer, z.Fachlehrer_ID) && z.Fachlehrer_ID > 0) {
            lehrer->addItem(QString::number(z.Fachlehrer_ID), z.Fachlehrer_ID);
            lehrer->setCurrentIndex(lehrer->count() - 1);
        }
        auto *wze = new QSpinBox(grdFaecher);
        wze->setRange(0, 99);
        wze->setAlignment(Qt::AlignCenter);
        wze->setValue(z.WStd);
        grdFaecher->setCellWidget(i, spKursart, kursart);
        grdFaecher->setCellWidget(i, spLehrer, lehrer);
        grdFaecher->setCellWidget(i, spWZE, wze);
        // Connected only after the stored values are set, so filling the row does not count as an
        // edit. The table owns the cell widgets, and the connections end with them.
        connect(kursart, &QComboBox::currentIndexChanged, this, [this, i] { zeileGeaendert(i); });
        connect(lehrer, &QComboBox::currentIndexChanged, this, [this, i] { zeileGeaendert(i); });
        connect(wze, &QSpinBox::valueChanged, this, [this, i] { zeileGeaendert(i); });
    }
    m_fuellen = false;
}

void TFrm_FaecherKlassen::zeileGeaendert(int zeile)
{
    if (m_fuellen)
        return;
    auto *kursart = qobject_cast<QComboBox *>(grdFaecher->cellWidget(zeile, spKursart));
    auto *lehrer = qobject_cast<QComboBox *>(grdFaecher->cellWidget(zeile, spLehrer));
    auto *wze = qobject_cast<QSpinBox *>(grdFaecher->cellWidget(zeile, spWZE));
    // The three values go over together, whichever control changed; Setzen drops a call that
    // brings nothing new.
    if (kursart && lehrer && wze)
        m_daten.Setzen(zeile, listen::SchluesselInt(lehrer), wze->value(), listen::SchluesselText(kursart));
}

void TFrm_FaecherKlassen::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window open after Cancel or a failed save.
    if (!speichernFragen()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TFrm_FaecherKlassen::done(int r)
{
    // accept and reject both arrive here, so the close button and Escape cannot bypass the
    // question. A dialog that is not on screen finishes without asking.
    if (isVisible() && !speichernFragen())
        return;
    QDialog::done(r);
}

namespace {

// The kind runs as an operation: the editor, modal, over the engine's selection.
TLaufErgebnis faecherKlassenArt(TGruppenAufruf &aufruf)
{
    // Without a widget application or an engine the editor cannot open; the run then gets a note
    // and an empty result, not an error.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()) || !GruppenAktion) {
        aufruf.lauf.befunde() << QStringLiteral("Die Bearbeitung ist nur im Programmfenster möglich.");
        return {};
    }
    TGruppenKontext k = TGruppenKontext::AusEngine(*GruppenAktion);
    // The selection and erlaubteLD come from this call, so the editor works on what the run was
    // given; the rest of the context stays as the engine supplied it.
    k.schueler = aufruf.schueler;
    k.erlaubteLD = aufruf.erlaubteLD;
    TFrm_FaecherKlassen dlg(std::move(k), QApplication::activeWindow());
    // Blocks until the window is closed. Saving happens inside, through AenderungenSpeichern with
    // a run of its own, so its errors are shown there and do not reach e.
    ui::execModal(&dlg);
    TLaufErgebnis e;
    // Counts the permitted students the editor was opened for, whether or not a row was changed.
    e.bearbeitet = int(aufruf.erlaubteLD.size());
    return e;
}

} // namespace

TESSIL_GRUPPEN_OPERATION(gaFaechergruppenAEndern, faecherKlassenArt);

} // namespace groups
